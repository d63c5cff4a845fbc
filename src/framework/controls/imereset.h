#pragma once

// The one-shot input-method reset that dialogs and MDI windows run a second
// after they are shown: forms are designed with a Chinese input method named
// on many fields, and focusing a field must never switch the keyboard to it.

class QWidget;

// The dynamic property in which a form names the input method it wants in a
// field; Qt cannot switch to a named input method, so the name is kept for
// the form's own use and cleared by reset_input_methods().
inline constexpr const char* ime_name_property_name = "ime_name";

// True for the controls that take text: a QLineEdit, QComboBox, QTextEdit,
// QPlainTextEdit, QDateTimeEdit, QListView (QListWidget) or QTableView (the
// data grids), or any class derived from one of them, which includes the
// program's own edit controls and the field-bound controls.
bool takes_input_text(const QWidget* widget);

// Walks every control `form` owns (its QObject descendants, in ownership
// order) and, for each one that takes text,
//  - sets its input method hints to Qt::ImhNone (no preference: the
//    platform's input method decides), except that the privacy hints of a
//    password field (hidden text, sensitive data, no prediction, no
//    auto-uppercase) are kept, so an input method never learns a password;
//  - clears its "ime_name" property (sets it to an empty text) when the
//    control has one.
// Then it resets the platform's input context once (a composition in
// progress is dropped). Other controls keep their hints and their "ime_name".
void reset_input_methods(QWidget* form);
