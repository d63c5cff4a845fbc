/*
 * Shows one message in a dialog, pages through the list it was opened from, and prints what is
 * shown. The first message arrives as texts through create_for_message; later ones are read from
 * the list's current row by show_current_row. Both ways end in set_message, which keeps the
 * strings and fills the controls together. Paging moves the caller's own record set, and printing
 * works from the kept strings, not from the list.
 */
#include "l_particular_leavedlg.h"

#include "company.h"
#include "mycommon.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "reportprint.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPlainTextEdit* make_memo(QWidget* parent, const char* name)
{
    auto* memo = make_control<QPlainTextEdit>(parent, name);
    memo->setReadOnly(true);
    return memo;
}

}  // namespace

Tl_particular_leavedialog::Tl_particular_leavedialog(QWidget* parent) : TdialogForm(parent)
{
    setObjectName(QStringLiteral("l_particular_leavedialog"));
    setWindowTitle(QStringLiteral("詳細留言"));
    resize(520, 420);

    Label1 = make_control<QLabel>(Panel1, "Label1", QStringLiteral("主    題："));
    Label2 = make_control<QLabel>(Panel1, "Label2", QStringLiteral("留言站點："));
    Label3 = make_control<QLabel>(Panel1, "Label3", QStringLiteral("留 言 人："));
    Label4 = make_control<QLabel>(Panel1, "Label4", QStringLiteral("留言時間："));
    Label5 = make_control<QLabel>(Panel1, "Label5", QStringLiteral("瀏覽站點："));
    Label6 = make_control<QLabel>(Panel1, "Label6", QStringLiteral("內    容："));
    Label_subject = make_control<QLabel>(Panel1, "Label_subject");
    Label_lstation = make_control<QLabel>(Panel1, "Label_lstation");
    Label_name = make_control<QLabel>(Panel1, "Label_name");
    Label_datestr = make_control<QLabel>(Panel1, "Label_datestr");
    Memo_sstation = make_memo(Panel1, "Memo_sstation");
    Memo_sstation->setFixedHeight(60);
    Memo_dialog = make_memo(Panel1, "Memo_dialog");

    BitBtn_prior = make_button(Panel1, "BitBtn_prior", QStringLiteral("上一條"));
    BitBtn_next = make_button(Panel1, "BitBtn_next", QStringLiteral("下一條"));
    BitBtn_print = make_button(Panel1, "BitBtn_print", QStringLiteral("打印"));
    BitBtn_close = make_button(Panel1, "BitBtn_close", QStringLiteral("關閉"));

    auto* fields = new QGridLayout;
    fields->setColumnStretch(1, 1);
    // Each caption is paired with its value widget, and the position in this list becomes the grid
    // row.
    const QList<QPair<QLabel*, QWidget*>> rows{{Label1, Label_subject}, {Label2, Label_lstation},
                                               {Label3, Label_name},    {Label4, Label_datestr},
                                               {Label5, Memo_sstation}, {Label6, Memo_dialog}};
    for (int i = 0; i < rows.size(); ++i) {
        fields->addWidget(rows.at(i).first, i, 0, Qt::AlignTop);
        fields->addWidget(rows.at(i).second, i, 1);
    }
    // The last row, index 5, takes the spare height, so the message text grows with the dialog
    // while the station box keeps its 60 pixels.
    fields->setRowStretch(rows.size() - 1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn_prior);
    buttons->addWidget(BitBtn_next);
    buttons->addWidget(BitBtn_print);
    buttons->addWidget(BitBtn_close);

    auto* client = new QVBoxLayout(Panel1);
    client->setContentsMargins(10, 10, 10, 8);
    client->addLayout(fields, 1);
    client->addLayout(buttons);

    connect(BitBtn_prior, &QPushButton::clicked, this, &Tl_particular_leavedialog::BitBtn_priorClick);
    connect(BitBtn_next, &QPushButton::clicked, this, &Tl_particular_leavedialog::BitBtn_nextClick);
    connect(BitBtn_print, &QPushButton::clicked, this, &Tl_particular_leavedialog::BitBtn_printClick);
    connect(BitBtn_close, &QPushButton::clicked, this, &Tl_particular_leavedialog::BitBtn1Click);
}

Tl_particular_leavedialog::~Tl_particular_leavedialog() = default;

// The list is only remembered here, not read. Its current row must already be the message passed
// in, because prior and next count from that row. The dialog is a child of owner, but the caller
// may delete it earlier.
Tl_particular_leavedialog* Tl_particular_leavedialog::create_for_message(
    QWidget* owner, const QString& subject, RecordSet* list, int mode, const QString& dialog, const QString& ctrname,
    const QString& datestr, const QString& name, const QString& loc_name)
{
    auto* form = new Tl_particular_leavedialog(owner);
    form->list_ = list;
    form->mode_ = mode;
    form->set_message(subject, dialog, ctrname, datestr, name, loc_name);
    return form;
}

// Null when no list was given or when the record set has since been destroyed, as list_ is a
// QPointer. The conversion needs the full RecordSet type, which the header only declares.
RecordSet* Tl_particular_leavedialog::list() const
{
    return list_;
}

// Strings and controls have to change together: the accessors and the print job read the strings,
// the user sees the controls.
void Tl_particular_leavedialog::set_message(const QString& subject, const QString& dialog, const QString& ctrname,
                                            const QString& datestr, const QString& name, const QString& loc_name)
{
    subject_ = subject;
    dialog_ = dialog;
    ctrname_ = ctrname;
    datestr_ = datestr;
    name_ = name;
    loc_name_ = loc_name;
    Label_subject->setText(subject);
    Label_lstation->setText(loc_name);
    Label_name->setText(name);
    Label_datestr->setText(datestr);
    Memo_sstation->setPlainText(ctrname);
    Memo_dialog->setPlainText(dialog);
}

// Reads list_ without a null check, so callers test it first and call this only after a successful
// move.
void Tl_particular_leavedialog::show_current_row()
{
    const auto text = [this](const char* field) { return list_->field(QString::fromLatin1(field)).toString(); };
    set_message(text("subject"), text("dialog"), text("ctrname"),
                date_time_text(list_->field(QStringLiteral("date")).toDateTime()), text("name"), text("loc_name"));
}

void Tl_particular_leavedialog::BitBtn_priorClick()
{
    // Record numbers start at 1, so this stops on the first row and also when there is no current
    // row (0).
    if (!list_ || !list_->is_active() || list_->record_number() <= 1)
        return;
    if (list_->prior())
        show_current_row();
}

void Tl_particular_leavedialog::BitBtn_nextClick()
{
    // With five rows, row 4 moves on to 5 and row 5 stays. Number 0 needs its own test, since 0 is
    // below the count and would otherwise pass.
    if (!list_ || !list_->is_active() || list_->record_number() == 0
        || list_->record_number() >= list_->record_count())
        return;
    if (list_->next())
        show_current_row();
}

QString Tl_particular_leavedialog::report_file()
{
    return QStringLiteral("l_see.frf");
}

// The order is tied to the values list in BitBtn_printClick, which pairs name and value by index.
QStringList Tl_particular_leavedialog::report_memos()
{
    return {QStringLiteral("Memo_companyname"), QStringLiteral("Memo_subject"), QStringLiteral("Memo_lstation"),
            QStringLiteral("Memo_name"),        QStringLiteral("Memo_datestr"), QStringLiteral("Memo_sstation"),
            QStringLiteral("Memo_dialog")};
}

void Tl_particular_leavedialog::BitBtn_printClick()
{
    // Same order as report_memos(): index 0 is the company name, index 6 the message text. A memo
    // added there needs a value here at the same index, or the loop below reads past the end of
    // this list.
    const QStringList values{company().company_cname, subject_, loc_name_, name_, datestr_, ctrname_, dialog_};
    const QStringList memos = report_memos();
    ReportJob job;
    job.file = report_file();
    for (int i = 0; i < memos.size(); ++i)
        job.memos.append({memos.at(i), values.at(i)});
    run_report(this, job);
}
