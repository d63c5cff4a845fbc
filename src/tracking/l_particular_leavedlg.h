#pragma once

// The message detail "詳細留言": one note of the notes table (subject,
// author's station, author, date-time, target stations and text) and the
// list it was opened from, through which 上一條 and 下一條 move.
//
// Controls (objectNames):
//   Label1 .. Label6       the captions "主    題：", "留言站點：", "留 言 人：",
//                          "留言時間：", "瀏覽站點：", "內    容："
//   Label_subject          subject
//   Label_lstation         author's station name
//   Label_name             author
//   Label_datestr          date-time of the note
//   Memo_sstation          target stations (read-only)
//   Memo_dialog            text (read-only)
//   BitBtn_prior "上一條", BitBtn_next "下一條", BitBtn_print "打印",
//   BitBtn_close "關閉"
//
// 打印 prints the message on report_kestrova/l_see.frf and previews it.

#include "dialogfrm.h"

#include <QPointer>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class RecordSet;

class Tl_particular_leavedialog : public TdialogForm {
    Q_OBJECT
public:
    explicit Tl_particular_leavedialog(QWidget* parent = nullptr);
    ~Tl_particular_leavedialog() override;

    // A detail dialog showing the given message, opened on `list` (not owned;
    // its current row is the message shown). `mode` is kept as given (every
    // caller passes 1). The caller runs it modally and then releases it.
    static Tl_particular_leavedialog* create_for_message(QWidget* owner, const QString& subject, RecordSet* list,
                                                         int mode, const QString& dialog, const QString& ctrname,
                                                         const QString& datestr, const QString& name,
                                                         const QString& loc_name);

    // The message shown.
    QString subject() const { return subject_; }
    QString dialog_text() const { return dialog_; }
    QString ctrname() const { return ctrname_; }
    QString datestr() const { return datestr_; }
    QString author() const { return name_; }
    QString loc_name() const { return loc_name_; }
    int mode() const { return mode_; }
    RecordSet* list() const;

    // 上一條 / 下一條: the list's previous or next row, unless the list is
    // already at its first or last row; then that row is shown.
    void BitBtn_priorClick();
    void BitBtn_nextClick();
    // 打印: the message shown, on the template report_file(), in the preview.
    void BitBtn_printClick();

    // The template of 打印 and the memos it fills: company name, subject,
    // author's station, author, date-time, targets, text.
    static QString report_file();
    static QStringList report_memos();

protected:
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label_subject = nullptr;
    QLabel* Label_lstation = nullptr;
    QLabel* Label_name = nullptr;
    QLabel* Label_datestr = nullptr;
    QPlainTextEdit* Memo_sstation = nullptr;
    QPlainTextEdit* Memo_dialog = nullptr;
    QPushButton* BitBtn_prior = nullptr;
    QPushButton* BitBtn_next = nullptr;
    QPushButton* BitBtn_print = nullptr;
    QPushButton* BitBtn_close = nullptr;

private:
    void set_message(const QString& subject, const QString& dialog, const QString& ctrname, const QString& datestr,
                     const QString& name, const QString& loc_name);
    // The list's current row becomes the message shown.
    void show_current_row();

    QPointer<RecordSet> list_;
    int mode_ = 1;
    QString subject_;
    QString dialog_;
    QString ctrname_;
    QString datestr_;
    QString name_;
    QString loc_name_;
};
