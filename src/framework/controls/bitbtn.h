#pragma once

// The program's toolbar buttons (新增, 保存, 刪除 …): a push button with a
// hint that can be switched off and on again without losing its text. The
// button rights of the MDI windows act on the buttons of this class only,
// not on plain buttons such as a form's hidden Cancel button.

#include <QPushButton>

class TBitBtn : public QPushButton {
    Q_OBJECT
public:
    // The caption is the hint too, as on the toolbars.
    explicit TBitBtn(const QString& caption, QWidget* parent = nullptr);

    QString hint() const { return hint_; }
    void set_hint(const QString& hint);
    // The hint shows as the button's tool tip while it is switched on.
    bool hint_shown() const { return hint_shown_; }
    void set_hint_shown(bool shown);

private:
    void apply_hint();

    QString hint_;
    bool hint_shown_ = true;
};
