#pragma once

// Matching typed text against the items of combo boxes.

#include <QString>

class DbComboBox;
class QComboBox;

// True when the trimmed text equals an item (trimmed, without regard to
// case); the text then becomes that item's own text. The first such item
// wins.
bool match_combo_item(QComboBox* combo);
// The same for a bound combo box: items are compared untrimmed, and a
// matched text is written to the field.
bool match_dbcombo_item(DbComboBox* combo);
// Selects the first item that equals the text (both trimmed, without regard
// to case); nothing changes when none does.
void select_combo_item(QComboBox* combo, const QString& text);
// Trims the text (writing it to the field); when it is not exactly one of
// the items, the box takes the focus with its text selected.
void check_dbcombo_in_list(DbComboBox* combo);
