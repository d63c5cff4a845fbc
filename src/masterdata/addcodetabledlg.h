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
//   The bank and currency lists save through their procedure instead
//   (d_codetable_save.h), which makes the checks again and decides balance
//   and isserver itself: its refusal shows as the matching check's message
//   (a code a rival station took meanwhile as a taken code), a row gone
//   meanwhile as "此記錄已不存在，請重新刷新！！！"; the saved row takes the
//   server's values into the list, which writes nothing itself.
// - Enter moves to the next field, from the last one to 保存; F2 saves; Esc
//   and 取消 close, dropping a row that was not posted.

#include "addbasicdlg.h"
#include "codetables.h"
#include "dbcontrols.h"
#include "fieldfocus.h"

#include <QList>

#include <memory>

class QLabel;
class RecordSet;
class Tcodetable_save;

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
    // A check's message, the focus back in its field.
    void refuse(const codetable::Check& check);
    const codetable::Check* check_of(codetable::Check::Kind kind, const QString& field) const;
    // The row through the table's procedure; false (the row still in edit)
    // after the refusal's or the failure's message.
    bool save_through_procedure();
    void report_post_error(const QString& error_text);
    void focus_code();

    const codetable::Description& description_;
    RecordSet* rows_;
    // The table's procedure, for a table stations may not write themselves.
    std::unique_ptr<Tcodetable_save> writer_;
    QList<Control> controls_;
};
