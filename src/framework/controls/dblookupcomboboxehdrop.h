#pragma once

// A lookup combo box, 127 pixels wide with an 11-pixel font, whose text is a
// key of its list (the list shows the key field unless a list field is set)
// and that accepts only such a key. F4 drops the list down.
//
// Leaving the box (exited() first, as the form's handler sees the text as
// typed), while its list source is open and has the key field:
//  1. the text loses its blanks; an empty text is left alone;
//  2. the text, upper-cased, is compared with the key of every row,
//     upper-cased; a match makes the text that key in its own spelling (of
//     two keys that differ only in case the last wins) and picks the row;
//  3. no match empties the text and the value; when the last character key
//     the box received was Enter it takes the focus back, otherwise the
//     focus goes where the user sent it.

#include "dblookupcomboboxeh.h"

class TDBLookupComboboxEhDrop : public TDBLookupComboboxEh {
    Q_OBJECT
public:
    static constexpr int default_width = 127;

    explicit TDBLookupComboboxEhDrop(QWidget* parent = nullptr);

    // True when the last character key the box received was Enter.
    bool last_key_enter() const { return last_key_enter_; }

    QSize sizeHint() const override;

protected:
    void field_exited() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void check();

    bool last_key_enter_ = false;
};
