#pragma once

// The free-text combo boxes that accept only their own items (TComboBox_new,
// TComboboxdrop), written once: editable, typed text never added to the
// items, the Enter flag kept (note_enter_key()), and the list-only check run
// when the user leaves the box, after exited() (leave_list_only()).

#include "fieldfocus.h"
#include "listonly.h"

#include <QComboBox>
#include <QKeyEvent>

template <class Self, FocusPaint paint>
class ListOnlyCombo : public FieldFocus<QComboBox, Self, paint> {
public:
    explicit ListOnlyCombo(QWidget* parent) : FieldFocus<QComboBox, Self, paint>(parent)
    {
        this->setEditable(true);
        this->setInsertPolicy(QComboBox::NoInsert);
    }

    // True when the last character key the box received was Enter.
    bool last_key_enter() const { return last_key_enter_; }

protected:
    bool field_left() override { return leave_list_only(this, last_key_enter_); }

    void keyPressEvent(QKeyEvent* event) override
    {
        QComboBox::keyPressEvent(event);
        note_enter_key(event, last_key_enter_);
    }

private:
    bool last_key_enter_ = false;
};
