#pragma once

// The older base of the add and edit dialogs: 保存(F2) and 取消(ESC) on a
// panel along the bottom, F2 to save, and a count query that tells whether a
// key is still free. The heir binds BitBtn_save to its save.

#include "dialogfrm.h"

#include <QVariantList>

class QKeyEvent;
class RecordSet;
class ServerLink;

// F2 of the add/edit dialogs: when `save` is visible and enabled it takes the
// focus - so the exit check of the field being left runs first - and is
// clicked once the focus change has settled, only if it still holds the
// focus then. A check that refused its value and took the focus back
// (directly or queued) thus stops the save. Hidden or disabled: nothing.
void save_by_key(QPushButton* save);
// F2 without modifiers: save_by_key(save). True when the key was that F2.
bool save_on_f2(const QKeyEvent* key, QPushButton* save);

// The key a window previews before its controls: a key press that goes to
// the focused control of `window` itself (not one passed on to a parent, not
// one in another window such as an open drop-down list). `window` may be a
// form inside an MDI sub-window. nullptr otherwise.
QKeyEvent* previewed_key(const QWidget* window, QObject* watched, QEvent* event);

// At the show: unless the heir gave a field the focus, the focus goes to the
// first control after `buttons` (made by the base, so before the heir's
// fields) in the tab order - the heir's first field. The tab order runs
// round: from the heir's last field on to the buttons.
void focus_first_field(QWidget* window, const QList<QWidget*>& buttons);

class Taddbasicdialog : public TdialogForm {
    Q_OBJECT
public:
    explicit Taddbasicdialog(QWidget* parent = nullptr);
    ~Taddbasicdialog() override;

    // The count query of is_count_zero(); a record set holds rows, not a
    // connection, so the link it runs on is kept beside it.
    RecordSet* ADOQuery1 = nullptr;
    ServerLink* ADOQuery1_link = nullptr;

    // Runs `count_sql` (its "?" bound to `values` in order) on TDataModule1's
    // server link in ADOQuery1. True when the first field of the first row,
    // read as an integer, is 0 (NULL and no row count as 0): nothing holds
    // the key yet. A query that cannot run shows "打開表失敗！！！" (title
    // "錯誤", error icon) on `owner` and answers false, so the heir treats
    // the key as taken.
    bool is_count_zero(QWidget* owner, const QString& count_sql, const QVariantList& values = {});

protected:
    // 59 pixels along the bottom, holding the two buttons.
    QFrame* Panel2 = nullptr;
    // "保存(F2)": no handler in the base; the heir binds its save.
    QPushButton* BitBtn_save = nullptr;
    // "取消(ESC)": closes the dialog.
    QPushButton* BitBtn_close = nullptr;

    // F2 saves (save_by_key). True when the key was taken. Heirs with
    // shortcuts of their own call this first.
    virtual bool FormShortCut(const QKeyEvent* key);
    void BitBtn_closeClick();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool first_show_done_ = false;
};
