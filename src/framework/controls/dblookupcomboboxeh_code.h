#pragma once

// A lookup combo box over a list with the fields `code` and `name` that takes
// a typed code or name. The text shows the name; matched_code and
// matched_name are the row the text matched, empty while none did.
//
// Entering the box empties matched_code and matched_name (before entered()).
// Leaving it runs the check, and so does Enter, at once, before the key goes
// on (the check runs again when the focus then leaves):
//  1. the text loses its blanks; an empty text empties matched_code and
//     matched_name and ends the check - exited() is not emitted;
//  2. the first list row whose code, or else whose name, equals the text
//     without regard to case is the match: the text becomes its name,
//     matched_code and matched_name its code and name, and it is the box's
//     value;
//  3. no match: matched_code, matched_name and the value are emptied,
//     not_found_label + "不存在！" is shown (not when the label is "1") and
//     the box takes the focus back;
//  4. exited() is emitted - the heir reads matched_code and matched_name in
//     its handler.
// F4 drops the list down.

#include "dblookupcomboboxeh.h"

class tdblookupcomboboxeh_code : public TDBLookupComboboxEh {
    Q_OBJECT
public:
    explicit tdblookupcomboboxeh_code(QWidget* parent = nullptr);

    QString matched_code;
    QString matched_name;
    // The field's caption for the not-found message; "1" silences it.
    QString not_found_label;

protected:
    void field_entered() override;
    void field_exited() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void check();
};
