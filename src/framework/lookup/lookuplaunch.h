#pragma once

// Opening the code/name lookup from a form's "..." button or F4: the
// lookup runs with caller code 0 and the chosen row's code and name go where
// the caller says. Each lookup starts without a choice, so one closed
// without a choice changes nothing, however an earlier one ended. Each
// routine answers whether a row was chosen.

#include "lookupreturn.h"

#include <QString>

class QLineEdit;
class QWidget;
class TButtonEdit;

// Runs the lookup for the list kind and caller code modally, as the
// program's current lookup dialog, and releases it; true when the user chose
// a row (double click or Enter), false on Esc.
bool open_lookup(int list_kind, int caller_code, QWidget* owner = nullptr);

// The edit's text and strcurrstation take the name, strcurrstano the code.
bool pick_into_button_edit(TButtonEdit* edit, int list_kind);
// The edit's text takes the name; `code` and `name` the code and the name.
bool pick_into_edit(QLineEdit* edit, QString& code, QString& name, int list_kind);
bool pick_code_name(QString& code, QString& name, int list_kind);
// The first control shows the code, the second the name.
bool pick_into_controls(QWidget* code_control, QWidget* name_control, int list_kind);
// The whole choice, for a caller that takes other fields of the row too;
// `choice` is left alone when nothing was chosen.
bool pick_choice(lookup_return::Choice& choice, int list_kind, QWidget* owner = nullptr);
