#include "bitbtn.h"

TBitBtn::TBitBtn(const QString& caption, QWidget* parent) : QPushButton(caption, parent), hint_(caption)
{
    // Enter in a field of a dialog must not press a toolbar button.
    setAutoDefault(false);
    apply_hint();
}

void TBitBtn::set_hint(const QString& hint)
{
    hint_ = hint;
    apply_hint();
}

void TBitBtn::set_hint_shown(bool shown)
{
    hint_shown_ = shown;
    apply_hint();
}

void TBitBtn::apply_hint()
{
    setToolTip(hint_shown_ ? hint_ : QString());
}
