#pragma once

// The module window with a toolbar: TcommonForm with a header area for the
// heir (Panel1) and the toolbar of standard buttons (Panel5). One second
// after the window is shown, the toolbar buttons are switched on or off from
// the window's rows of the button-rights cache, and the input method of its
// fields is reset.
//
// Button rights: the cache "stagg_control" (datas/stagg_control.cache, a
// master cache file of localcache.h) is delivered with the installation or
// absent; the program never writes it. Columns: form_name (the window's
// objectName), control_no (a button's objectName, compared without regard to
// case) and noexists (true: the button is enabled and shows its hint; false:
// it is disabled).

#include "commonfrm.h"

class QHBoxLayout;
class QVBoxLayout;
class QTimer;
class RecordSet;
class TBitBtn;

class TtoolcommonForm : public TcommonForm {
    Q_OBJECT
public:
    explicit TtoolcommonForm(QWidget* parent = nullptr);
    ~TtoolcommonForm() override;

    static constexpr int rights_delay_ms = 1000;
    static inline const QString rights_cache = QStringLiteral("stagg_control");

    // One-shot, started by FormShow().
    QTimer* Timer_stagg_control = nullptr;
    // This window's rows of the button-rights cache; loaded by the first
    // apply_button_rights(), closed while the cache file is missing.
    RecordSet* ADOQuery_stagg_control = nullptr;

    // Switches every toolbar button of the window (every TBitBtn it owns,
    // in ownership order) by the rights rows: when the cache file is
    // missing, nothing changes. Otherwise each button's hint goes off; the
    // first row for the button (file order) sets its enabled state to the
    // row's noexists and, when that is true, switches the hint back on. A
    // button without a row keeps its state, its hint off.
    void apply_button_rights();

protected:
    // The heir's header area, under the toolbar. Empty in the base.
    QFrame* Panel1 = nullptr;
    // The toolbar.
    QFrame* Panel5 = nullptr;
    // Captions and hints "新增", "保存", "修改", "刪除", "EXCEL", "關閉",
    // "打印". Only 關閉 has a handler in the base (it closes the window);
    // each heir binds the ones it uses and hides the others.
    TBitBtn* BitBtn_add = nullptr;
    TBitBtn* BitBtn_save = nullptr;
    TBitBtn* BitBtn_edit = nullptr;
    TBitBtn* BitBtn_delete = nullptr;
    TBitBtn* BitBtn_excel = nullptr;
    TBitBtn* BitBtn_close = nullptr;
    TBitBtn* BitBtn_print = nullptr;

    // TcommonForm::FormShow(), then starts Timer_stagg_control. Heirs call
    // it first.
    void FormShow() override;
    // The base acts on no key; heirs call it first.
    bool FormShortCut(const QKeyEvent& key) override;
    // Disables the timer, applies the button rights and resets the input
    // method, in this order. An heir that binds its own handler calls this
    // one first.
    virtual void Timer_stagg_controlTimer();
    void BitBtn_closeClick();

    // The toolbar's row of buttons: heirs insert their own buttons into it.
    QHBoxLayout* toolbar_layout() const { return toolbar_layout_; }
    // The column of panels in Panel1 (no margins), made at the first call.
    QVBoxLayout* header_layout();

private:
    QHBoxLayout* toolbar_layout_ = nullptr;
    QVBoxLayout* header_layout_ = nullptr;
};
