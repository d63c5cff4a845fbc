#pragma once

// What the company, system and upgrade parameter dialogs share: each edits
// the company row of the user's network (login_network) through controls
// bound to ADOQuery, saves it with 確定 and tells the user that the program
// must be restarted, because the company values are read only at login.
//
// Showing: the row is read (companyrow.h). A failure shows the dialog's load
// message (title "錯誤"); without a row the dialog warns and closes its
// query, so that nothing can be saved. With a row the first field gets the
// focus.
//
// 確定 (with the row open): the heir's check, then the row is put into edit
// mode, the heir's last values set, the changed texts trimmed, and the
// changed columns saved (d_company_save.h). A save that fails (the server's
// refusal, or a change another workstation saved first to the same column)
// is shown with the reason; the row stays in edit mode and the dialog open.
// After a good save: the restart note (title "提示"), and the dialog closes.
//
// 取消: with the row open, asks whether to save (Yes/No, default No); Yes
// saves as 確定 does, No closes without saving. Esc closes without saving.
//
// Keys: Enter and Down move to the next field (from the last one to 確定),
// Up (without Alt) to the previous one; Enter on a button presses it.
//
// Controls (objectNames): ADOQuery (the row), BitBtn_ok "確定",
// BitBtn_cancel "取消"; the heirs' fields.

#include "dialogfrm.h"

#include <QList>
#include <QString>

#include <memory>

class QPushButton;
class RecordSet;
class Tcompany_save;

class CompanyRowDialog : public TdialogForm {
    Q_OBJECT
public:
    ~CompanyRowDialog() override;

    // The messages of one dialog.
    struct Texts {
        QString load_failed;   // error, title "錯誤"
        QString no_row;        // warning
        QString save_question; // 取消's question
        QString saved;         // the restart note
    };

    RecordSet* ADOQuery = nullptr;
    QPushButton* BitBtn_ok = nullptr;
    QPushButton* BitBtn_cancel = nullptr;

    // True while the row is open, so that 確定 can save it.
    bool row_open() const;

    // 確定 / 取消.
    void BitBtn_okClick();
    void BitBtn_cancelClick();

protected:
    CompanyRowDialog(QWidget* parent, Texts texts);

    // Reads the row each time the dialog is shown.
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The fields in the order the keys walk them; the first gets the focus.
    // Heirs call it once, after building them.
    void set_fields(const QList<QWidget*>& fields);

    // Before anything is saved: false refuses the save (the heir has said
    // why and put the focus where it belongs).
    virtual bool check_before_save() { return true; }
    // With the row in edit mode, just before the post.
    virtual void before_post() {}
    // After the row was read: `has_row` tells whether there is one.
    virtual void row_read(bool has_row) { Q_UNUSED(has_row); }
    // Enter in a field: true when the heir has handled it.
    virtual bool enter_pressed(QWidget* field)
    {
        Q_UNUSED(field);
        return false;
    }

    void focus_next(QWidget* from);
    void focus_previous(QWidget* from);

private:
    bool save();
    // The texts the user changed lose their outer blanks; an emptied number
    // is 0.
    void tidy_changed_values();

    Texts texts_;
    std::unique_ptr<Tcompany_save> save_proc_;
    QList<QWidget*> fields_;
};
