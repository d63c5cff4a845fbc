/*
 * Lists scan records from the server or the local buffer and deletes one or all of them. run_query
 * builds a statement from the open page, fills ADOQuery and notes in local_ and bags_ where the
 * rows came from. The deletion methods read those two flags, not the pages, so a later change of
 * page does not alter how listed rows are treated. Each deletion is reported to the server first,
 * then taken out of the buffer if the rows are local, and only then dropped from the list.
 */
#include "s_poddeletefrm.h"

#include "bitbtn.h"
#include "datagrid.h"
#include "edit_new.h"
#include "datamodule1.h"
#include "datamodule_m.h"
#include "focuscolour.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "namedcontrol.h"
#include "podedit.h"
#include "podquery.h"
#include "recordset.h"
#include "seam.h"
#include "serverlink.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>

namespace {

const QString text_query_failed = QStringLiteral("查詢數據失敗！！！");
const QString text_settled = QStringLiteral("此單已結算，不能刪除！！！");
const QString text_ask_one = QStringLiteral("你真的要刪除這條記錄嘛！！！");
const QString text_ask_all = QStringLiteral("你真的要刪除這些記錄嗎？？？");
const QString text_confirm_all = QStringLiteral("即將刪除這些記錄，請確認嗎？？？");
const QString text_report_failed = QStringLiteral("無法刪除此POD！！！");
const QString text_left_settled = QStringLiteral("單號已經入帳，不能刪除！！！");
const QString text_gone = QStringLiteral("此記錄已被刪除！！！");
const QString text_other_station = QStringLiteral("只能刪除本站點的記錄！！！");

// Returns true for Yes only; No is the default button, and whatever else the message returns
// counts as a refusal.
bool ask(QWidget* owner, const QString& text, seam::Icon icon, const QString& title)
{
    seam::MessageRequest r;
    r.owner = owner;
    r.icon = icon;
    r.title = title;
    r.text = text;
    r.buttons = seam::Yes | seam::No;
    r.default_button = seam::No;
    return seam::message(r) == seam::Yes;
}

// Builds one page and returns its memo; the page itself comes back through the last parameter so
// that the caller can compare it with the current tab. The page is made without a parent, and
// addTab then hands it to the tab widget, which owns it from there on.
QPlainTextEdit* memo_page(QTabWidget* pages, const char* page_name, const QString& caption, const char* memo_name,
                          bool notes, QWidget** page)
{
    *page = make_control<QWidget>(nullptr, page_name);
    auto* g = new QGridLayout(*page);
    auto* memo = make_control<QPlainTextEdit>(*page, memo_name);
    g->addWidget(memo, 0, 0, 3, 1);
    if (notes) {
        g->addWidget(make_control<QLabel>(*page, "Label_note1", QStringLiteral("注意：1、一次性只能輸入10個單號")), 0, 1);
        g->addWidget(make_control<QLabel>(*page, "Label_note2", QStringLiteral("2、只能查到由本站點輸入的記錄")), 1, 1);
    }
    // The empty third column takes the spare width, so the memo and the notes stay together on the
    // left.
    g->setColumnStretch(2, 1);
    pages->addTab(*page, caption);
    return memo;
}

}  // namespace

Ts_poddeleteForm::Ts_poddeleteForm(QWidget* parent) : Ts_podprintForm(parent)
{
    setObjectName(QStringLiteral("s_poddeleteForm"));
    setWindowTitle(caption);
    PageControl1->setTabText(0, QStringLiteral("按時間查詢"));
    {
        // Clearing and refilling the box would emit change signals; they are held back until the
        // new items are in, as the controls of this window do not exist yet.
        const QSignalBlocker quiet(ComboBox_code);
        ComboBox_code->clear();
        ComboBox_code->addItems({QStringLiteral("收件"), QStringLiteral("出貨"), QStringLiteral("到件"),
                                 QStringLiteral("派件"), QStringLiteral("裝袋")});
    }
    Memo_jobno = memo_page(PageControl1, "TabSheet2", QStringLiteral("按運單查詢"), "Memo_jobno", true, &TabSheet2);
    Memo1 = memo_page(PageControl1, "TabSheet3", QStringLiteral("按袋號查詢"), "Memo1", false, &TabSheet3);

    // The query buttons serve every page.
    TabSheet1->layout()->removeWidget(Panel_buttons);
    // removeWidget only detaches the panel from the page's layout. Inserting it here makes it a
    // child of the form, directly under the pages, so it stays visible whichever tab is open.
    form_layout()->insertWidget(form_layout()->indexOf(PageControl1) + 1, Panel_buttons);
    BitBtn2->hide();
    BitBtn3->hide();
    Status_pod->hide();

    Panel_tool = make_control<QWidget>(this, "Panel_tool");
    BitBtn5 = make_button<TBitBtn>(Panel_tool, "BitBtn5", QStringLiteral("全部刪除"));
    BitBtn_delete = make_button<TBitBtn>(Panel_tool, "BitBtn_delete", QStringLiteral("單筆刪除"));
    BitBtn_close = make_button<TBitBtn>(Panel_tool, "BitBtn_close", QStringLiteral("關閉"));
    auto* tools = new QHBoxLayout(Panel_tool);
    tools->setContentsMargins(0, 0, 0, 0);
    for (TBitBtn* b : {BitBtn5, BitBtn_delete, BitBtn_close})
        tools->addWidget(b);
    tools->addStretch(1);
    // Inserting at the grid's own index pushes the grid down one place and leaves the tools right
    // above it.
    form_layout()->insertWidget(form_layout()->indexOf(DBEh), Panel_tool);

    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (PageControl1->widget(index) == TabSheet2)
            focus_field(Memo_jobno);
    });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { run_query(true); });
    connect(BitBtn_search, &QPushButton::clicked, this, [this] { run_query(false); });
    connect(BitBtn_delete, &QPushButton::clicked, this, [this] { BitBtn_deleteClick(); });
    connect(BitBtn5, &QPushButton::clicked, this, [this] { BitBtn5Click(); });
    connect(BitBtn_close, &QPushButton::clicked, this, [this] { Button1Click(); });
}

Ts_poddeleteForm::~Ts_poddeleteForm() = default;

// The group is read at showing time, not in the constructor. The comparison is exact, so a group
// written in another case leaves 全部刪除 disabled.
void Ts_poddeleteForm::FormShow()
{
    Ts_podprintForm::FormShow();
    const QString& group = login().login_group;
    BitBtn5->setEnabled(group == QLatin1String("ADMIN") || group == QLatin1String("ADMIN_AREA"));
}

void Ts_poddeleteForm::show_count(bool server, int rows)
{
    setWindowTitle((server ? QStringLiteral("POD查詢----服務器共查到") : QStringLiteral("POD查詢----本地共查到"))
                   + QString::number(rows) + QStringLiteral("條記錄"));
}

// The open page decides the statement and the parameter decides the database it runs on. An
// offline server query returns before anything is closed, so the previous list stays usable.
void Ts_poddeleteForm::run_query(bool server)
{
    if (server && !login().login_online) {
        ask_reconnect(this);
        return;
    }
    // Closed before the statement is built, so a number page without input ends with a closed list
    // instead of old rows. The flags below then still describe the earlier query, but both delete
    // buttons stop at an inactive list.
    ADOQuery->close();
    podquery::Statement s;
    const bool bags = PageControl1->currentWidget() == TabSheet3;
    if (PageControl1->currentWidget() == TabSheet2) {
        // The own station's code goes into this search; by_bags gets no station, which is why bag
        // results are compared with the login station before a single deletion.
        s = podedit::by_numbers(podedit::memo_lines(Memo_jobno->toPlainText()), login().login_station_code);
    } else if (bags) {
        s = podedit::by_bags(podedit::memo_lines(Memo1->toPlainText()));
    } else {
        podquery::ByTime c;
        c.operation = ComboBox_code->currentText().trimmed();
        c.from = start_time();
        c.to = end_time();
        // The counterpart comes from whichever of the four edits is enabled. With only Prev
        // enabled its chosen code is used; with several, the last in this order wins; with none,
        // it stays empty.
        for (const Field f : {Field::Sector, Field::Prev, Field::Next, Field::Sector1})
            if (edit(f)->isEnabled())
                c.counterpart = chosen(f).code;
        c.station = chosen(Field::Loc).code;
        c.operator_id = chosen(Field::Oper).code;
        s = podquery::by_time(c);
    }
    // A number page without a number: no query, the list stays closed.
    if (s.sql.isEmpty())
        return;

    // opened stays false when there is no link or no local module; error is then empty too, and
    // the failure branch below has to cope with that.
    DbError error;
    bool opened = false;
    if (server) {
        if (ServerLink* link = TDataModule1::server_link()) {
            const QSqlDatabase db = link->database(&error);
            opened = !error.is_error() && ADOQuery->open_query(db, s.sql, s.values, &error);
        }
    } else if (TDataModule_m* local = TDataModule_m::instance()) {
        opened = ADOQuery->open_query(local->ADOConnection_m(), s.sql, s.values, &error);
    }
    // Set before the result is tested, so the flags describe the latest query attempt even when it
    // failed.
    local_ = !server;
    bags_ = bags;
    if (!opened) {
        ADOQuery->close();
        show_count(server, 0);
        // A local failure shows the text at once. A server failure goes to handle_db_error first,
        // whose result decides whether the general text follows.
        if (!server || handle_db_error(this, error.text))
            seam::error(this, text_query_failed);
        return;
    }
    show_count(server, ADOQuery->record_count());
    ADOQuery->first();
}

// Reads the current row of the list, so a caller that wants another row must make it current
// first, as BitBtn5Click does.
PodDeletion Ts_poddeleteForm::current_record() const
{
    PodDeletion p;
    p.id = ADOQuery->field(QStringLiteral("id"));
    p.jobno = ADOQuery->field(QStringLiteral("jobno")).toString();
    p.loc_code = ADOQuery->field(QStringLiteral("loc_code")).toString();
    p.loc_name = ADOQuery->field(QStringLiteral("loc_name")).toString();
    p.stat_code = ADOQuery->field(QStringLiteral("stat_code")).toString();
    p.ctrname = ADOQuery->field(QStringLiteral("ctrname")).toString();
    p.stat_name = ADOQuery->field(QStringLiteral("stat_name")).toString();
    return p;
}

// Blanks at the ends and letter case do not count: " ab1" in the record matches "AB1" in the
// login.
bool Ts_poddeleteForm::of_own_station() const
{
    return ADOQuery->field(QStringLiteral("loc_code")).toString().trimmed().compare(
               login().login_station_code.trimmed(), Qt::CaseInsensitive)
           == 0;
}

// The answer starts as failed, so being offline takes the same path as a call that did not
// succeed. In that case error is empty and the warning appears without asking handle_db_error.
int Ts_poddeleteForm::report_pod_deletion()
{
    int answer = podedit::failed;
    DbError error;
    // The report needs the server, for the buffer's records too.
    if (login().login_online) {
        Tdeletepod report(TDataModule1::server_link());
        report.pod = current_record();
        report.operator_ = login().login_userid;
        report.islocal = local_;
        report.own_station = bags_;
        answer = report.delete_pod(&error);
    }
    if (answer == podedit::failed) {
        if (!error.is_error() || handle_db_error(this, error.text))
            seam::warning(this, text_report_failed);
    }
    return answer;
}

// Returns true only when the buffer rows are deleted. A missing local module and a failed deletion
// both show the failure, and the callers then leave the rows in the list.
bool Ts_poddeleteForm::remove_local(const QVariantList& ids)
{
    DbError error;
    TDataModule_m* local = TDataModule_m::instance();
    if (local && podedit::delete_local(local->ADOConnection_m(), ids, &error))
        return true;
    show_db_failure(this, text_report_failed, error.text);
    return false;
}

// Tests what the list already knows before asking the user, and asks before calling the server.
// The row leaves the list for the answers done and gone; the other answers keep it.
void Ts_poddeleteForm::BitBtn_deleteClick()
{
    if (!ADOQuery->is_active() || ADOQuery->is_empty() || ADOQuery->current() < 0)
        return;
    // Despite its name, a true visible marks a settled record here.
    if (ADOQuery->field(QStringLiteral("visible")).toBool()) {
        seam::error(this, text_settled);
        return;
    }
    if (bags_ && !of_own_station()) {
        seam::warning(this, text_other_station);
        return;
    }
    if (!ask(this, text_ask_one, seam::Icon::Question, seam::title_info))
        return;
    const int row = ADOQuery->current();
    switch (report_pod_deletion()) {
    case podedit::done:
        // For a server record the report was the deletion; a local one must still be removed from
        // the buffer. If that fails the row stays listed.
        if (local_ && !remove_local({ADOQuery->field(QStringLiteral("id"))}))
            return;
        break;
    case podedit::gone:
        seam::warning(this, text_gone);
        break;
    case podedit::settled:
        seam::error(this, text_settled);
        return;
    case podedit::other_station:
        seam::warning(this, text_other_station);
        return;
    // Covers failed, for which report_pod_deletion has already dealt with the message.
    default:
        return;
    }
    // remove() takes the current row, so the row noted before the report is made current again.
    ADOQuery->set_current(row);
    ADOQuery->remove();
}

void Ts_poddeleteForm::BitBtn5Click()
{
    if (!ADOQuery->is_active() || ADOQuery->is_empty())
        return;
    // The second question appears only after Yes to the first; No to either leaves everything
    // untouched.
    if (!ask(this, text_ask_all, seam::Icon::Warning, seam::title_warning)
        || !ask(this, text_confirm_all, seam::Icon::Warning, seam::title_warning))
        return;

    // Settled records are passed over; the others go to the server in one
    // call, in list order.
    QList<int> rows;
    // Entry i of rows and of pods is the same record, and answers is read by the same index. With
    // three records and the middle one settled, rows is 0, 2, so answers.at(1) belongs to row 2.
    QList<PodDeletion> pods;
    for (int row = 0; row < ADOQuery->record_count(); ++row) {
        if (ADOQuery->value(row, QStringLiteral("visible")).toBool())
            continue;
        // current_record reads the current row, hence the move before each copy.
        ADOQuery->set_current(row);
        rows << row;
        pods << current_record();
    }
    QList<int> answers;
    // When every record is settled there is no call; answers stays empty and the method runs on to
    // its closing message.
    if (!pods.isEmpty()) {
        DbError error;
        if (login().login_online) {
            Tdeletepods report(TDataModule1::server_link());
            report.operator_ = login().login_userid;
            report.islocal = local_;
            report.own_station = bags_;
            answers = report.delete_pods(pods, &error);
        }
        // No answers means offline or a failed call; returning here leaves buffer and list
        // unchanged.
        if (answers.isEmpty()) {
            if (!error.is_error() || handle_db_error(this, error.text))
                seam::warning(this, text_report_failed);
            return;
        }
    }
    QList<int> gone_rows;
    QVariantList local_ids;
    bool other_station = false;
    for (int i = 0; i < answers.size(); ++i) {
        // A record the server no longer has is treated as deleted: it leaves the list and, for
        // local rows, the buffer as well.
        if (answers.at(i) == podedit::done || answers.at(i) == podedit::gone) {
            gone_rows << rows.at(i);
            if (local_)
                local_ids << pods.at(i).id;
        } else if (answers.at(i) == podedit::other_station) {
            other_station = true;
        }
    }
    // The buffer goes before the list, so a failure here leaves all rows visible.
    if (local_ && !local_ids.isEmpty() && !remove_local(local_ids))
        return;
    // No return may be placed between this call and enable_controls below, or the controls would
    // stay disabled.
    ADOQuery->disable_controls();
    // From the bottom up, because removing a row shifts those after it: with rows 0 and 2, taking
    // 0 first would turn row 2 into row 1.
    for (int i = gone_rows.size() - 1; i >= 0; --i) {
        ADOQuery->set_current(gone_rows.at(i));
        ADOQuery->remove();
    }
    ADOQuery->enable_controls();
    ADOQuery->first();
    if (other_station)
        seam::warning(this, text_other_station);
    // At most one closing message appears; the one about other stations takes precedence.
    if (ADOQuery->record_count() > 0 && !other_station)
        seam::warning(this, text_left_settled);
}
