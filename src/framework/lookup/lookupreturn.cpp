/*
 * Keeps a table from caller code to a pair of functions, one that finds the calling window and one
 * that writes a chosen row into it. Modules fill it with add(); deliver() later looks up the code,
 * asks for the window and runs the writer. Row gives the writers access to the chosen fields by
 * name, and set_control_text() puts a text into whatever kind of control they name.
 */
#include "lookupreturn.h"

#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

struct Route {
    lookup_return::WindowFinder window;
    lookup_return::Writer write;
};

// Filled and read on the GUI thread only.
QHash<int, Route>& routes()
{
    static QHash<int, Route> table;
    return table;
}

}  // namespace

namespace lookup_return {

Row::Row(QList<FieldDef> fields, QVariantList values) : fields_(std::move(fields)), values_(std::move(values))
{
    // Keeps both lists equally long, so an index found in fields_ is valid in values_. With three
    // fields and two values the third value becomes an invalid QVariant; surplus values are
    // dropped.
    values_.resize(fields_.size());
}

// Scans from the front, so of two fields with the same name the first one answers.
int Row::index(const QString& field) const
{
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_.at(i).name.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool Row::has(const QString& field) const
{
    return index(field) >= 0;
}

QVariant Row::value(const QString& field) const
{
    const int i = index(field);
    return i < 0 ? QVariant() : values_.at(i);
}

QString Row::text(const QString& field) const
{
    const int i = index(field);
    return i < 0 ? QString() : shown_text(values_.at(i), fields_.at(i));
}

QString target_text(const Target& target, const Choice& choice)
{
    switch (target.value) {
    case Value::Code:
        return choice.code;
    case Value::Name:
        return choice.name;
    case Value::Field:
        break;
    }
    return choice.row.text(target.field);
}

void add(int caller_code, WindowFinder window, Writer write)
{
    // Calling an empty std::function throws, so a route lacking either half is refused here and
    // deliver() can call both unchecked.
    if (caller_code == 0 || !window || !write)
        return;
    routes().insert(caller_code, {std::move(window), std::move(write)});
}

void remove(int caller_code)
{
    routes().remove(caller_code);
}

bool has(int caller_code)
{
    return routes().contains(caller_code);
}

void clear()
{
    routes().clear();
}

bool deliver(int caller_code, const Choice& choice)
{
    const auto it = routes().constFind(caller_code);
    if (it == routes().constEnd()) {
        qWarning("lookup: no window takes the choice of caller code %d", caller_code);
        return false;
    }
    // The route may be replaced while it writes (a window that registers
    // again), so it runs from a copy.
    const Route route = *it;
    // The window is looked up at delivery, not at registration, so a form opened after its route
    // was added is found.
    QWidget* window = route.window();
    if (!window || !window->isVisible())
        return false;
    route.write(window, choice);
    return true;
}

bool set_control_text(QWidget* control, const QString& text)
{
    if (!control)
        return false;
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(text);
        return true;
    }
    // A fixed combo box ignores an edit text, so its item is selected instead; a text that is not
    // in its list gives index -1, which clears the selection.
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        if (combo->isEditable())
            combo->setEditText(text);
        else
            combo->setCurrentIndex(combo->findText(text));
        return true;
    }
    if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(text);
        return true;
    }
    if (auto* edit = qobject_cast<QPlainTextEdit*>(control)) {
        edit->setPlainText(text);
        return true;
    }
    if (auto* edit = qobject_cast<QTextEdit*>(control)) {
        edit->setPlainText(text);
        return true;
    }
    // Field-bound and other controls that declare a text.
    if (control->metaObject()->indexOfProperty("text") < 0)
        return false;
    // The property is known to be declared here. For an undeclared name setProperty() would only
    // add a dynamic property that the control never shows.
    return control->setProperty("text", text);
}

}  // namespace lookup_return
