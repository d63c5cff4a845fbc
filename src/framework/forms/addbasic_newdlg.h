#pragma once

// The newer base of the add, edit and copy dialogs. It is created with a mode
// that sets its caption, shows the calling list's current record through
// DataSource, and moves between the fields with the keyboard:
//
// Enter (decided before the focused control sees the key; Alt held turns the
// rule off):
//  - in a combo box whose list is open: left to the list, which picks the
//    item; the focus stays;
//  - in a memo: swallowed, the focus stays;
//  - anywhere else (a closed combo box included): a Tab goes to the focused
//    control - the focus moves on exactly as with Tab, exit checks and all -
//    and Enter is swallowed. A combo box that remembers an Enter for its
//    list-only check (TComboBox_new, TComboboxdrop, TDBLookupComboboxEhDrop)
//    gets the Enter first, so a value it refuses keeps the focus there.
// Up (Alt held turns it off too):
//  - in a combo box whose list is open, or in a data grid: left to it;
//  - anywhere else: the focus moves to the previous tab stop (from the first
//    one round to the last), and Up is swallowed.
// F2: save_by_key(BitBtn_save) (addbasicdlg.h).
//
// The dialog opens in the heir's first field; the buttons follow its last
// field in the tab order.

#include "dialogfrm.h"

#include <QPointer>

class QKeyEvent;
class RecordSet;

class Taddbasic_newdialog : public TdialogForm {
    Q_OBJECT
public:
    // The modes the base gives a caption to; heirs pass others (10) too.
    enum { mode_add = 1, mode_edit = 2, mode_copy = 4, mode_caption = 1000 };

    // Created without an owner. Caption and hint by mode: 1 "新增" + suffix,
    // 2 "修改" + suffix, 4 "復制" + suffix, 1000 the suffix alone; any other
    // mode keeps `own_caption`, the heir's own caption ("新增", the base's,
    // when empty). DataSource becomes `source`: the calling list's record
    // set, whose current row the heir's bound controls show and edit.
    Taddbasic_newdialog(int mode, const QString& suffix, RecordSet* source, const QString& own_caption = {});
    ~Taddbasic_newdialog() override;

    // The caller's record set, or nullptr; heirs bind their controls to it.
    RecordSet* DataSource = nullptr;

    // Given to the constructor; heirs branch on it when they save.
    const int mode;

    // The caption a mode gives with `suffix`; empty for the modes that keep
    // the heir's own.
    static QString caption_for(int mode, const QString& suffix);

protected:
    // "保存(F2)": no handler in the base; the heir binds its save.
    QPushButton* BitBtn_save = nullptr;
    // "取消(ESC)": closes the dialog.
    QPushButton* BitBtn_close = nullptr;

    // F2 saves. True when the key was taken; heirs with shortcuts of their
    // own call this first.
    virtual bool FormShortCut(const QKeyEvent* key);
    // The Enter and Up moves. True when the key was taken.
    virtual bool FormKeyDown(QKeyEvent* key);
    void BitBtn_closeClick();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Gives the focused control the Enter it remembers, keeping it from the
    // parents the control passes it on to.
    void hand_enter_to(QWidget* control, const QKeyEvent* key);

    QPointer<QWidget> enter_target_;
    bool first_show_done_ = false;
};
