#pragma once

// The editor of every simple code table (codetables.h): "新增…" / "修改…"
// over the current row of its list (codetabledlg.h), which the list has
// appended (add mode) or put into edit (change mode) before it shows the
// editor. Its fields are bound to that row; 保存(F2) posts it to the server
// table. Its objectName is the description's editor name.
//
// Controls (objectNames): per field of the description, in tab order,
// "Label_<field>" and "DBEdit_<field>" (a text or number edit) or
// "DBCheckBox_<field>" (a flag); BitBtn_save "保存(F2)" and BitBtn_close
// "取消(ESC)" of Taddbasicdialog.
//
// - Shown in add mode: the add caption, the code enabled and focused; in
//   change mode: the change caption, the code disabled, the next field
//   focused.
// - Leaving a field applies its rule (upper-casing, trimming; the goods
//   code is emptied and focused again, without a message, when the server
//   has it already).
// - 保存: every text trimmed (and cut to its column); the checks in the
//   description's order, each a message with the focus back in its field;
//   isserver set where the table keeps it; the row posted. A post the server
//   refuses shows why and leaves the row in edit with the editor open. Add
//   mode then starts the next row, change mode closes.
// - Enter moves to the next field, from the last one to 保存; F2 saves; Esc
//   and 取消 close, dropping a row that was not posted.

#include "addbasicdlg.h"
#include "codetables.h"
#include "dbcontrols.h"
#include "fieldfocus.h"

#include <QList>

class QLabel;
class RecordSet;

// A bound edit with the form's enter and exit handlers.
class TCodeTableDbEdit : public FieldFocus<DbEdit, TCodeTableDbEdit> {
    Q_OBJECT
public:
    explicit TCodeTableDbEdit(QWidget* parent = nullptr) : FieldFocus(parent) {}

signals:
    void entered();
    void exited();
};

class Taddcodetabledialog : public Taddbasicdialog {
    Q_OBJECT
public:
    // `rows`: the list whose current row the editor edits; not owned.
    Taddcodetabledialog(const codetable::Description& description, RecordSet* rows, bool add_mode,
                        QWidget* parent = nullptr);
    ~Taddcodetabledialog() override;

    const bool add_mode;

    // The control of a field of the description (nullptr for none).
    QWidget* field_control(const QString& field) const;

    void BitBtn_saveClick();

protected:
    void FormShow() override;
    bool FormShortCut(const QKeyEvent* key) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct Control {
        const codetable::Field* field = nullptr;
        QLabel* label = nullptr;
        QWidget* widget = nullptr;
    };

    bool editing() const;
    // The new row's values of the description.
    void start_new_row();
    void field_left(const Control& control);
    // Trims every text the editor writes, cuts it to its column and applies
    // its leave rule (a save need not come after leaving the field).
    void tidy_texts();
    bool passes(const codetable::Check& check);
    void report_post_error(const DbError& error);
    void focus_code();

    const codetable::Description& description_;
    RecordSet* rows_;
    QList<Control> controls_;
};
