#pragma once

// The widget side of core routines that work on text: they read an edit or
// fill a combo box and call the widget-free routine.

#include "decimal.h"

#include <QString>

class QComboBox;
class QLineEdit;
class RecordSet;
class Tlink_masterdata;

// Mask edits are line edits; maxLength() is the mask's width. A line edit
// whose maxLength() is Qt's default (32767, no width) gets no padding.
//
// Writes the value rounded half to even to `decimals` decimals (0-6), with
// blanks on the left up to the width (mask_number_text).
void set_mask_number(QLineEdit* edit, int decimals, const Decimal& value);
// Removes every blank from the edit's text and pads it with blanks on the
// right up to the width (padded_mask_text).
void pad_mask_edit_text(QLineEdit* edit);

// Writes the edit's text back upper-cased and trimmed, then checks it as
// check_format_rule does. False for no edit.
bool check_edit_format_rule(const QString& type, QLineEdit* edit);

// code_to_name_from_cache on the text of `code`: the edits show the stored
// spelling and the name, or are cleared (only `name` for an empty code).
void code_to_name_from_cache(QLineEdit* code, QLineEdit* name, const QString& cache_name, const QString& name_field,
                             const QString& code_field, RecordSet* source);

// The combo's items become Tlink_masterdata::combo_items.
void fill_combo(Tlink_masterdata& binder, QComboBox* combo, int type, const QString& field, RecordSet*& source);
// The combo's items become table_field_texts; false, with the combo
// unchanged, when the data set stays closed.
bool fill_combo_from_table(QComboBox* combo, RecordSet* data_set, bool local, const QString& field,
                           const QString& table);

// The characters a list's text column holds; 0 when the list lacks the
// column or its width is unknown.
int column_width(const RecordSet* list, const QString& column);
// The edit takes no more characters than the list's column holds, counted
// as the server counts them (a character outside the basic plane is one),
// so that the list shows what the server stores: what is typed or pasted
// beyond the width is dropped (CharLimitValidator). A text set by the
// program is shown whole, never cut inside a character. Nothing changes
// without a width. An edit with a validator of another kind keeps it and
// gets Qt's maxLength instead, which counts UTF-16 units.
void limit_to_column(QLineEdit* edit, const RecordSet* list, const QString& column);
// The width the edit takes: limit_to_column's (or a bound edit's) limit in
// characters, else its maxLength when it has one; 0 for none.
int text_limit(const QLineEdit* edit);
