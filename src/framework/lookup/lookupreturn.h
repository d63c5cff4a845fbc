#pragma once

// Where a choice made in the code/name lookup goes. Each calling window owns
// a few caller codes, one per lookup button; the lookup hands the chosen
// row - its code, its name and all its other fields - to the route
// registered for its caller code, which writes what its window takes into
// that window's controls. The windows belong to modules above the
// framework, so each module registers its own codes when the program starts
// (a window that does not exist in this build registers nothing). Caller
// code 0 is not routed here: the lookup dialog keeps that choice itself
// (Tsearch_basicdialog::choice()) for the launchers (lookuplaunch.h).
//
// A route finds its window through the form's variable, which is empty once
// the window is gone; a window that is gone or no longer shown is not
// touched.

#include "rowset.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <utility>

namespace lookup_return {

// The fields of a row chosen in the lookup, by name, as the list holds
// them: a product row brings its English name, unit and price along with
// its code and name.
class Row {
public:
    Row() = default;
    Row(QList<FieldDef> fields, QVariantList values);

    // Empty when no row was chosen.
    bool is_empty() const { return fields_.isEmpty(); }
    // Field names without regard to case.
    bool has(const QString& field) const;
    // The field's value; an invalid QVariant for a field the list lacks.
    QVariant value(const QString& field) const;
    // The field's text as the list shows it (shown_text()); NULL and a field
    // the list lacks give an empty text.
    QString text(const QString& field) const;

    const QList<FieldDef>& fields() const { return fields_; }
    const QVariantList& values() const { return values_; }

private:
    int index(const QString& field) const;

    QList<FieldDef> fields_;
    QVariantList values_;
};

// A row chosen in the lookup: its code and name, and the whole row. An
// empty code is no choice.
struct Choice {
    Choice() = default;
    Choice(QString code_, QString name_, Row row_ = {})
        : code(std::move(code_)), name(std::move(name_)), row(std::move(row_))
    {
    }

    QString code;
    QString name;
    Row row;
};

// The window that the caller code's form variable holds now; nullptr when
// none is open.
using WindowFinder = std::function<QWidget*()>;
// Writes the choice into the window (found open).
using Writer = std::function<void(QWidget* window, const Choice& choice)>;

// Replaces an earlier route of the same code. Code 0 is refused.
void add(int caller_code, WindowFinder window, Writer write);
void remove(int caller_code);
bool has(int caller_code);
void clear();

// Writes the choice by the caller code. False, with nothing written, for a
// code that has no route (which is logged) or whose window is gone or hidden.
bool deliver(int caller_code, const Choice& choice);

// Sets the text a control shows: an edit's text, an editable combo box's
// edit text (a fixed one's item of that text), a label's text, or the
// "text" property of any other control. False when the control has none.
bool set_control_text(QWidget* control, const QString& text);

// --- The two shapes most routes have -------------------------------------------

// An edit with remembered texts: the edit shows the name; the form's
// remembered name and code for that edit take the name and the code. The
// focus stays where it is unless `focus` names a control of the form.
template <class Form, class Edit, class Focus = QWidget>
void add_remembered_edit(int caller_code, QPointer<Form>& form_variable, Edit* Form::*edit,
                         QString Form::*remembered_code, QString Form::*remembered_name, Focus* Form::*focus = nullptr)
{
    QPointer<Form>* variable = &form_variable;
    add(
        caller_code, [variable]() -> QWidget* { return variable->data(); },
        [edit, remembered_code, remembered_name, focus](QWidget* window, const Choice& choice) {
            Form* form = static_cast<Form*>(window);
            if (Edit* e = form->*edit)
                set_control_text(e, choice.name);
            form->*remembered_name = choice.name;
            form->*remembered_code = choice.code;
            if (focus && form->*focus)
                (form->*focus)->setFocus(Qt::OtherFocusReason);
        });
}

// Controls that take the code, the name or the text of another field of the
// row (Row::text()), written in the order given, then the focus to the
// control named `focus` (none when empty). Controls are found by objectName
// among the window's children.
enum class Value { Code, Name, Field };
struct Target {
    // The control takes the code or the name.
    Target(QString control_, Value value_) : control(std::move(control_)), value(value_) {}
    // The control takes the text of the row's field.
    Target(QString control_, QString field_)
        : control(std::move(control_)), value(Value::Field), field(std::move(field_))
    {
    }

    QString control;
    Value value;
    QString field;
};
// The text a target takes from the choice.
QString target_text(const Target& target, const Choice& choice);

template <class Form>
void add_controls(int caller_code, QPointer<Form>& form_variable, QList<Target> targets, QString focus = {})
{
    QPointer<Form>* variable = &form_variable;
    add(
        caller_code, [variable]() -> QWidget* { return variable->data(); },
        [targets = std::move(targets), focus = std::move(focus)](QWidget* window, const Choice& choice) {
            for (const Target& t : targets)
                if (auto* control = window->findChild<QWidget*>(t.control))
                    set_control_text(control, target_text(t, choice));
            if (!focus.isEmpty())
                if (auto* control = window->findChild<QWidget*>(focus))
                    control->setFocus(Qt::OtherFocusReason);
        });
}

}  // namespace lookup_return
