/*
 * Lays out radio buttons, an editable box and a button in one row, and turns a button click or
 * Enter into a single search signal. It does no searching itself: the receiver can ask field() for
 * the column of the checked radio button. The creation order of `radios` ties each one to its
 * field, title and member pointer, so that order must not change.
 */
#include "searchgroup.h"

#include "bitbtn.h"
#include "gridsearch.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>

SearchGroup::SearchGroup(QWidget* parent, const QString& name, const QStringList& radio_names,
                         const QString& combo_name, const QString& button_name, const QString& button_caption)
    : QGroupBox(QStringLiteral("查詢"), parent)
{
    setObjectName(name);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    for (const QString& radio_name : radio_names) {
        auto* radio = new QRadioButton(radio_name, this);
        radio->setObjectName(radio_name);
        // The lambda reads `combo` when the click arrives, so connecting before the box is created
        // works. Checking a radio button from code emits no clicked() and moves no focus.
        connect(radio, &QRadioButton::clicked, this, [this] { combo->setFocus(Qt::OtherFocusReason); });
        layout->addWidget(radio);
        radios.append(radio);
    }
    if (!radios.isEmpty())
        radios.first()->setChecked(true);
    combo = new QComboBox(this);
    combo->setObjectName(combo_name);
    combo->setEditable(true);
    // The searches keep the history themselves; Enter only searches.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMinimumWidth(140);
    combo->installEventFilter(this);
    // lineEdit() is null until setEditable(true) has run, so this line must stay after it.
    combo->lineEdit()->installEventFilter(this);
    layout->addWidget(combo, 1);
    button = new TBitBtn(button_caption, this);
    button->setObjectName(button_name);
    connect(button, &QPushButton::clicked, this, &SearchGroup::search_requested);
    layout->addWidget(button);
}

QStringList SearchGroup::numbered(const QString& prefix, int first, int count)
{
    QStringList names;
    // Prefix "Radio_" with first 1 and count 3 gives Radio_1, Radio_2, Radio_3; a count of 0 gives
    // an empty list.
    for (int i = first; i < first + count; ++i)
        names << prefix + QString::number(i);
    return names;
}

QString SearchGroup::field(const QStringList& fields) const
{
    return grid_search::search_field(radios, fields);
}

bool SearchGroup::focus_box(const QWidget* window) const
{
    // Visibility is judged relative to `window`, so the test can succeed before the window itself
    // is shown.
    if (!isVisibleTo(window) || !combo->isVisibleTo(window))
        return false;
    combo->setFocus(Qt::ShortcutFocusReason);
    return true;
}

void SearchGroup::set_titles(const QStringList& titles)
{
    for (int i = 0; i < radios.size(); ++i) {
        // With five radio buttons and three titles, the last two are hidden and keep their
        // captions; surplus titles are ignored.
        radios.at(i)->setVisible(i < titles.size());
        if (i < titles.size())
            radios.at(i)->setText(titles.at(i));
    }
    // The button checked until now may just have been hidden, so the choice returns to the first.
    if (!radios.isEmpty())
        radios.first()->setChecked(true);
}

void SearchGroup::hand_radios_to(std::initializer_list<QRadioButton**> members) const
{
    int i = 0;
    // value() yields null past the end of the list, so surplus members become null pointers.
    for (QRadioButton** member : members)
        *member = radios.value(i++);
}

bool SearchGroup::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == combo || watched == combo->lineEdit()) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            emit search_requested();
            // Returning true ends the key's handling here, so neither the box nor a dialog's
            // default button reacts to the same Enter.
            return true;
        }
    }
    return QGroupBox::eventFilter(watched, event);
}
