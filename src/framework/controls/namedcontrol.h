#pragma once

// One way to make a control of a form: created on its parent with its
// objectName (the name tests and lookups find it by) and its caption, so a
// form's constructor lists its controls one line each.
//
//   Label_title = make_control<QLabel>(Panel1, "Label_title", QStringLiteral("快遞服務系統"));
//   BitBtn_save = make_button(Panel5, "BitBtn_save", QStringLiteral("保存"));

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <type_traits>

// A control of type W on `parent` named `name`; `args` go to W's
// constructor before the parent (a caption, say).
template <class W, class... Args>
W* make_control(QWidget* parent, const char* name, Args&&... args)
{
    W* control;
    if constexpr (std::is_constructible_v<W, Args..., QWidget*>)
        control = new W(std::forward<Args>(args)..., parent);
    else {
        control = new W(std::forward<Args>(args)...);
        control->setParent(parent);
    }
    control->setObjectName(QString::fromLatin1(name));
    // Typed notes and names are never read as rich text.
    if constexpr (std::is_base_of_v<QLabel, W>)
        control->setTextFormat(Qt::PlainText);
    return control;
}

// A push button (or a TBitBtn) that Enter on another control does not press:
// the forms move the focus with Enter.
template <class B = QPushButton>
B* make_button(QWidget* parent, const char* name, const QString& caption)
{
    B* button = make_control<B>(parent, name, caption);
    button->setAutoDefault(false);
    return button;
}
