/*
 * Finds a shipment by number and shows its header fields and tracking events, from which it can be
 * printed or followed up in other windows. BitBtn_searchClick starts a t_track_thread and locks
 * the search controls; the thread answers with ThreadMessageEvents, which event() passes to
 * on_track_result. The finishing message moves the results into ADOStored_manifest and
 * ADOStored_pod, drops the worker, fills the header through show_header and unlocks the controls.
 * The follow-up actions then read those two record sets and the header boxes, not the worker.
 */
#include "s_tracksearchfrm.h"

#include "appclock.h"
#include "bitbtn.h"
#include "company.h"
#include "d_track.h"
#include "datagrid.h"
#include "datamodule1.h"
#include "formregistry.h"
#include "gridcolumn.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "mdihost.h"
#include "mycommon.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "reportprint.h"
#include "seam.h"
#include "serverlink.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

const QString text_no_header = QStringLiteral("無法獲取到提單明細資料！！！");
const QString text_no_events = QStringLiteral("無法獲取到追蹤資料！！！");
const QString text_failure = QStringLiteral("異常錯誤！！！");

// The header's captions and the fields beside each, two columns of pairs.
struct HeaderCell {
    // Captions are UTF-8 and are decoded as such in build_header, while the field names are plain
    // Latin-1.
    const char* caption;
    // Each name becomes a box of its own; two names in one cell share its width side by side.
    QList<const char*> fields;
};

// The order of the list is the order on screen, one grid row per pair. Names must be lower case,
// because header_edit lowers its argument before the lookup, and unique, because a repeated name
// would replace the earlier box in edits_ and leave that one blank.
const QList<QPair<HeaderCell, HeaderCell>>& header_cells()
{
    static const QList<QPair<HeaderCell, HeaderCell>> cells = {
        {{"寄件公司：", {"clno", "shipp"}}, {"運單號碼：", {"jobno"}}},
        {{"寄 件 人：", {"sdname"}}, {"運單日期：", {"datem"}}},
        {{"寄件人電話：", {"sdtel"}}, {"倉單號碼：", {"manino"}}},
        {{"地    址：", {"sdaddr1"}}, {"倉單日期：", {"date"}}},
        {{"簡稱/統編：", {"unifyno"}}, {"轉運單號：", {"refno"}}},
        {{"收件人：", {"consinee"}}, {"寄 件 站：", {"shipp1"}}},
        {{"收件人電話:", {"tel"}}, {"目 的 地：", {"enaddr2"}}},
        {{"收件公司：", {"consin", "enconsin1"}}, {"路    線：", {"hub"}}},
        {{"收件地址：", {"cnaddr"}}, {"派 件 站：", {"tran_name"}}},
        {{"英文地址：", {"enaddr3"}}, {"入庫站點：", {"loc_code"}}},
        {{"到付客戶：", {"sdaddr2", "enconsin2"}}, {"檢 核 人：", {"recountry", "iskm"}}},
        {{"類    型：", {"product"}}, {"檢核時間：", {"checkdate"}}},
        {{"件數：", {"pcs"}}, {"付款：", {"cc"}}},
        {{"材積重：", {"weig"}}, {"實  重：", {"actual"}}},
        {{"品    名：", {"prodno", "descr"}}, {"到付款：", {"cc_charge", "cur"}}},
        {{"代收款：", {"cod_charge", "made"}}, {"備    注：", {"remark"}}},
    };
    return cells;
}

// Dates the header shows as MM/DD/YYYY.
bool is_date_field(const QString& field)
{
    // Field checkdate is not among them and is shown through shown_text like an ordinary field.
    return field == QLatin1String("datem") || field == QLatin1String("date");
}

// An open window of that objectName, wherever the main window keeps it.
QWidget* find_open_form(const QString& name)
{
    // Each top-level window is tested itself before its descendants, because findChild does not
    // consider the object it is called on. The result is null when nothing bears the name.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == name)
            return top;
        if (auto* w = top->findChild<QWidget*>(name))
            return w;
    }
    return nullptr;
}

}  // namespace

Ts_tracksearchForm::Ts_tracksearchForm(QWidget* parent) : TtoolcommonForm(parent)
{
    setObjectName(form_name);
    setWindowTitle(caption);
    // The inherited toolbar is not used: Esc or the close icon closes.
    Panel5->hide();

    auto* search = new QWidget(Panel1);
    search->setObjectName(QStringLiteral("Panel_search"));
    auto* row = new QHBoxLayout(search);
    Radio_1 = make_control<QRadioButton>(search, "Radio_1", QStringLiteral("運單號碼"));
    Radio_2 = make_control<QRadioButton>(search, "Radio_2", QStringLiteral("轉單號碼"));
    Radio_3 = make_control<QRadioButton>(search, "Radio_3", QStringLiteral("子單號碼"));
    Radio_1->setChecked(true);
    Edit_search = make_control<QLineEdit>(search, "Edit_search");
    // Without an input method, typed or scanned characters go straight into the field and are not
    // held in a composition.
    Edit_search->setAttribute(Qt::WA_InputMethodEnabled, false);
    Edit_search->setMinimumWidth(200);
    BitBtn_search = make_button<QPushButton>(search, "BitBtn_search", QStringLiteral("查詢(F3)"));
    BitBtn_print1 = make_button<QPushButton>(search, "BitBtn_print1", QStringLiteral("打印(F4)"));
    BitBtn_mark = make_button<QPushButton>(search, "BitBtn_mark", QStringLiteral("通聯記錄(F5)"));
    BitBtn_jobno = make_button<QPushButton>(search, "BitBtn_jobno", QStringLiteral("運單追蹤(F6)"));
    // The casts give the list a single element type, which the loop over mixed control classes
    // needs.
    for (QWidget* w : {static_cast<QWidget*>(Radio_1), static_cast<QWidget*>(Radio_2),
                       static_cast<QWidget*>(Radio_3), static_cast<QWidget*>(Edit_search),
                       static_cast<QWidget*>(BitBtn_search), static_cast<QWidget*>(BitBtn_print1),
                       static_cast<QWidget*>(BitBtn_mark), static_cast<QWidget*>(BitBtn_jobno)})
        row->addWidget(w);
    row->addStretch(1);
    header_layout()->addWidget(search);
    // Must come before the connections below, since it creates BitBtn_problem.
    build_header();

    ADOStored_manifest = make_control<RecordSet>(this, "ADOStored_manifest");
    ADOStored_pod = make_control<RecordSet>(this, "ADOStored_pod");
    DBGridEh1 = make_control<DataGrid>(this, "DBGridEh1");
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The grid follows the events; the manifest set has no grid and reaches the screen through
    // show_header.
    DBGridEh1->set_record_set(ADOStored_pod);
    DBGridEh1->set_columns({
        grid_column("jobno", QStringLiteral("運單號碼"), 110),
        grid_column("date", QStringLiteral("時間"), 140),
        grid_column("stat_name", QStringLiteral("狀態"), 200),
        grid_column("loc_name", QStringLiteral("抵達站"), 90),
        grid_column("ctrname", QStringLiteral("來源/去向"), 90),
        grid_column("pcs", QStringLiteral("件數"), 45),
        grid_column("refchild", QStringLiteral("轉運/子單號"), 110),
        grid_column("operator", QStringLiteral("操作員"), 70),
        grid_column("mani_id", {}, 100, false),
        grid_column("stat_date", {}, 80, false),
        grid_column("stat_time", {}, 50, false),
        grid_column("sign", QStringLiteral("簽收"), 50, false),
        grid_column("manino", QStringLiteral("交接單號"), 80, false),
        grid_column("stat_code", {}, 50, false),
        grid_column("remark", {}, 80, false),
        grid_column("ctrno", {}, 60, false),
        grid_column("loc_code", {}, 60, false),
        grid_column("n1", {}, 40, false),
        grid_column("c2", QStringLiteral("帳單號碼"), 80, false),
    });
    form_layout()->addWidget(DBGridEh1, 1);
    // Looks for the date column by field, so the columns have to be set first.
    fit_time_column();

    Timer_num = new QTimer(this);
    Timer_num->setObjectName(QStringLiteral("Timer_num"));
    Timer_num->setInterval(1000);

    connect(Edit_search, &QLineEdit::returnPressed, this, [this] { BitBtn_searchClick(); });
    connect(BitBtn_search, &QPushButton::clicked, this, [this] { BitBtn_searchClick(); });
    connect(BitBtn_print1, &QPushButton::clicked, this, [this] { BitBtn_print1Click(); });
    connect(BitBtn_mark, &QPushButton::clicked, this, [this] { BitBtn_markClick(); });
    connect(BitBtn_jobno, &QPushButton::clicked, this, [this] { BitBtn_jobnoClick(); });
    connect(BitBtn_problem, &QPushButton::clicked, this, [this] { BitBtn_problemClick(); });
    connect(Timer_num, &QTimer::timeout, this, [this] { Timer_numTimer(); });

    // The other windows exist only where their module registered them.
    BitBtn_problem->setEnabled(form_registry::has(problem_form, 1));
    BitBtn_mark->setEnabled(form_registry::has(mark_form));
}

Ts_tracksearchForm::~Ts_tracksearchForm() = default;

// Lays the header out in four columns: captions in 0 and 2, boxes in 1 and 3, with the box columns
// taking the spare width. Every box is entered in edits_ under its field name, and that map is
// what show_header walks, so a new field needs only an entry in header_cells to be shown.
void Ts_tracksearchForm::build_header()
{
    auto* panel = new QWidget(Panel1);
    panel->setObjectName(QStringLiteral("Panel_header"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(4, 0, 4, 0);
    grid->setVerticalSpacing(1);
    const auto add_cell = [this, panel, grid](const HeaderCell& cell, int row, int column) {
        grid->addWidget(new QLabel(QString::fromUtf8(cell.caption), panel), row, column);
        auto* fields = new QHBoxLayout;
        for (const char* f : cell.fields) {
            const QString field = QString::fromLatin1(f);
            auto* edit = new QLineEdit(panel);
            edit->setObjectName(QStringLiteral("DBEdit_") + field);
            edit->setReadOnly(true);
            // Tab passes over the boxes, yet a click still lets the user select and copy the text.
            edit->setFocusPolicy(Qt::ClickFocus);
            edits_.insert(field, edit);
            fields->addWidget(edit, 1);
        }
        grid->addLayout(fields, row, column + 1);
    };
    int row = 0;
    for (const auto& pair : header_cells()) {
        add_cell(pair.first, row, 0);
        add_cell(pair.second, row, 2);
        ++row;
    }
    // 收件公司 has its English name below the Chinese one in the source form;
    // here they sit side by side.
    auto* boxes = new QHBoxLayout;
    DBCheckBox_nots = make_control<QCheckBox>(panel, "DBCheckBox_nots", QStringLiteral("是否為問題件"));
    DBCheckBox_invoice = make_control<QCheckBox>(panel, "DBCheckBox_invoice", QStringLiteral("是否為回單"));
    DBCheckBox_mutliated = make_control<QCheckBox>(panel, "DBCheckBox_mutliated", QStringLiteral("回單號碼"));
    auto* value = new QLineEdit(panel);
    value->setObjectName(QStringLiteral("DBEdit_value"));
    value->setReadOnly(true);
    // This box is not in header_cells, so it is registered by hand; otherwise show_header would
    // not fill it.
    edits_.insert(QStringLiteral("value"), value);
    auto* charge = new QLineEdit(panel);
    charge->setObjectName(QStringLiteral("DBEdit_charge"));
    charge->setReadOnly(true);
    // The box belongs to no layout and stays hidden, but it is registered like the others and
    // receives its value.
    charge->hide();
    edits_.insert(QStringLiteral("charge"), charge);
    for (QCheckBox* box : {DBCheckBox_nots, DBCheckBox_invoice, DBCheckBox_mutliated}) {
        // Read-only: the boxes show the header, a click changes nothing.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->setFocusPolicy(Qt::NoFocus);
    }
    BitBtn_problem = make_button<QPushButton>(panel, "BitBtn_problem", QStringLiteral("問題件(F2)"));
    boxes->addWidget(DBCheckBox_nots);
    boxes->addWidget(DBCheckBox_invoice);
    boxes->addWidget(DBCheckBox_mutliated);
    boxes->addWidget(value);
    boxes->addWidget(BitBtn_problem);
    boxes->addStretch(1);
    // After the loop row is one past the last pair, so with 16 pairs in rows 0 to 15 the boxes
    // take row 16 across all four columns.
    grid->addLayout(boxes, row, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    header_layout()->addWidget(panel);
}

// Ignores the case of the name and gives null for a field without a box, so callers must pass a
// name known to build_header.
QLineEdit* Ts_tracksearchForm::header_edit(const QString& field) const
{
    return edits_.value(field.toLower());
}

void Ts_tracksearchForm::fit_time_column()
{
    // Wide enough for the whole date and time in the grid's font, whatever
    // its digits measure.
    int widest = 0;
    // Tries each digit in turn, for example 7777/77/77 77:77:77 for 7, and keeps the greatest
    // width, as a proportional font may draw some digits wider than others.
    for (QChar digit = u'0'; digit <= u'9'; digit = QChar(digit.unicode() + 1)) {
        QString sample = QStringLiteral("0000/00/00 00:00:00");
        for (QChar& c : sample)
            if (c == u'0')
                c = digit;
        widest = qMax(widest, DBGridEh1->fontMetrics().horizontalAdvance(sample));
    }
    for (int i = 0; i < DBGridEh1->column_count(); ++i) {
        if (DBGridEh1->column(i).field == QLatin1String("date")) {
            // Some padding is added to the measured text, and the search ends at the first date
            // column.
            DBGridEh1->set_column_width(i, widest + time_column_padding);
            break;
        }
    }
}

void Ts_tracksearchForm::FormShow()
{
    TtoolcommonForm::FormShow();
    // The font and the registered windows may differ from those at construction, so the width and
    // the two buttons are worked out again.
    fit_time_column();
    BitBtn_problem->setEnabled(form_registry::has(problem_form, 1));
    BitBtn_mark->setEnabled(form_registry::has(mark_form));
    Edit_search->setFocus(Qt::OtherFocusReason);
}

// With worker_ empty, a result message still waiting in the queue is ignored by on_track_result.
void Ts_tracksearchForm::FormClose(QCloseEvent* event)
{
    // A running search ends without reporting to a window that is gone.
    worker_.reset();
    TtoolcommonForm::FormClose(event);
}

// The base has the first say. After that F2 to F6 work without modifiers; a combination such as
// Shift+F3 is left unhandled.
bool Ts_tracksearchForm::FormShortCut(const QKeyEvent& key)
{
    if (TtoolcommonForm::FormShortCut(key))
        return true;
    if (key.modifiers() != Qt::NoModifier)
        return false;
    const auto press = [](QPushButton* button) {
        // The key is reported as handled even if the button is hidden or disabled, so it does not
        // go on to do something else.
        if (button->isVisible() && button->isEnabled())
            button->click();
        return true;
    };
    switch (key.key()) {
    case Qt::Key_F2:
        return press(BitBtn_problem);
    case Qt::Key_F3:
        return press(BitBtn_search);
    case Qt::Key_F4:
        return press(BitBtn_print1);
    case Qt::Key_F5:
        return press(BitBtn_mark);
    case Qt::Key_F6:
        return press(BitBtn_jobno);
    default:
        return false;
    }
}

void Ts_tracksearchForm::resizeEvent(QResizeEvent* event)
{
    TtoolcommonForm::resizeEvent(event);
    for (int i = 0; i < DBGridEh1->column_count(); ++i) {
        if (DBGridEh1->column(i).field.compare(QLatin1String("stat_name"), Qt::CaseInsensitive) == 0) {
            // The status column takes the form's width less a fixed margin but at least 100: if
            // the difference were 60, it would still get 100.
            DBGridEh1->set_column_width(i, qMax(100, width() - status_column_margin));
            break;
        }
    }
}

// Offers to reconnect when offline, then reads the login flag again, because the flag and not the
// call tells whether it worked.
bool Ts_tracksearchForm::online()
{
    if (login().login_online)
        return true;
    ask_reconnect(this);
    return login().login_online;
}

// Starts a search in the background and returns at once; the outcome comes later through event().
// Enter, the button and F3 all lead here, so the guards stand here and not in the callers.
void Ts_tracksearchForm::BitBtn_searchClick()
{
    if (searching() || !BitBtn_search->isEnabled())
        return;
    const QString text = Edit_search->text().trimmed();
    if (text.isEmpty())
        return;
    // The same number scanned again within a second is one search.
    if (text == last_search_)
        return;
    // The second is counted from this search, whatever is left of an earlier one.
    Timer_num->stop();
    last_search_ = text;
    Timer_num->start();
    Edit_search->setText(text);
    // With neither Radio_2 nor Radio_3 chosen the number is taken as a waybill number.
    const int kind = Radio_2->isChecked() ? track::transfer : Radio_3->isChecked() ? track::child : track::waybill;
    ServerLink* link = TDataModule1::server_link();
    if (!online() || !link) {
        // Nothing was searched, so the number is forgotten and can be tried again without waiting
        // for the timer.
        last_search_.clear();
        return;
    }
    // The field and the button stay locked until the finishing message arrives in on_track_result.
    Edit_search->setEnabled(false);
    BitBtn_search->setEnabled(false);
    // The thread is given this form, to which its messages come back, and worker_ keeps it until
    // the result is taken or the form closes.
    worker_.reset(new t_track_thread(this, *link, text, 1, kind, login().login_userid));
}

// The timer would repeat each second, so it is stopped here; from now on the same number may be
// searched again.
void Ts_tracksearchForm::Timer_numTimer()
{
    Timer_num->stop();
    last_search_.clear();
}

bool Ts_tracksearchForm::event(QEvent* e)
{
    if (e->type() == ThreadMessageEvent::event_type()) {
        const auto* m = static_cast<ThreadMessageEvent*>(e);
        // Other messages of the same event type go on to the base.
        if (m->message() == t_track_thread::msg_track_result) {
            on_track_result(m->wparam());
            return true;
        }
    }
    return TtoolcommonForm::event(e);
}

// Handles one message from the worker. A failure code shows its text and returns with the worker
// still in place and the controls locked; finished is the code that takes over the data and ends
// the search.
void Ts_tracksearchForm::on_track_result(int code)
{
    // Messages can still arrive after FormClose has dropped the worker.
    if (!worker_)
        return;
    // The end (code 5) may arrive while a message box waits: read the
    // thread's error before showing one.
    const QString error_text = worker_->error().text;
    // A message box runs its own event loop, in which the finishing message can be handled and
    // worker_ deleted. The branches below therefore use error_text and do not touch the worker
    // after a box.
    switch (code) {
    case t_track_thread::header_failed:
    case t_track_thread::header_failed_too:
        seam::warning(this, text_no_header);
        handle_db_error(this, error_text);
        return;
    case t_track_thread::events_failed:
        seam::warning(this, text_no_events);
        // A lost server switches the program offline and offers to reconnect.
        handle_db_error(this, error_text);
        return;
    case t_track_thread::other_failure:
        seam::warning(this, text_failure);
        return;
    case t_track_thread::finished:
        break;
    default:
        return;
    }
    // The thread must have ended before its results are read from here.
    worker_->wait();
    // Both sets are emptied first, so a part that failed to open shows nothing instead of the
    // previous shipment's data.
    ADOStored_manifest->close();
    ADOStored_pod->close();
    if (worker_->header_open())
        ADOStored_manifest->load(worker_->header());
    if (worker_->events_open())
        ADOStored_pod->load(worker_->events());
    // The results now live in the two record sets, so the worker can go, and the next search finds
    // none running.
    worker_.reset();
    show_header();
    Edit_search->setEnabled(true);
    BitBtn_search->setEnabled(true);
    Edit_search->setFocus(Qt::OtherFocusReason);
    // With the old number selected, the next scan or entry overwrites it.
    Edit_search->selectAll();
}

// Fills every box in edits_ from the first manifest row. Without a row the boxes are cleared and
// the check boxes unticked, so nothing of the last shipment remains.
void Ts_tracksearchForm::show_header()
{
    const bool has_row = ADOStored_manifest->is_active() && !ADOStored_manifest->is_empty();
    if (has_row)
        ADOStored_manifest->first();
    for (auto it = edits_.cbegin(); it != edits_.cend(); ++it) {
        QString text;
        if (has_row) {
            // The key of the map doubles as the name of the field to read.
            const QVariant v = ADOStored_manifest->field(it.key());
            if (is_date_field(it.key()))
                text = v.isNull() ? QString() : v.toDateTime().toString(QStringLiteral("MM/dd/yyyy"));
            else if (it.key() == QLatin1String("iskm"))
                text = track::check_state_text(v);
            else
                text = shown_text(v, ADOStored_manifest->fields().value(ADOStored_manifest->field_index(it.key())));
        }
        it.value()->setText(text);
        // Long text is shown from its beginning and not scrolled to its end.
        it.value()->setCursorPosition(0);
    }
    const auto flag = [this, has_row](const char* field) {
        // Without a row the field is not read at all and the flag is false.
        return has_row && ADOStored_manifest->field(QString::fromLatin1(field)).toBool();
    };
    DBCheckBox_nots->setChecked(flag("nots"));
    DBCheckBox_invoice->setChecked(flag("invoice"));
    DBCheckBox_mutliated->setChecked(flag("mutliated"));
}

// Prefers the waybill number of the loaded header, since the user may have searched by a transfer
// or child number. Without a header row the typed text is used, and the result can be empty, which
// callers have to check.
QString Ts_tracksearchForm::chosen_number() const
{
    if (ADOStored_manifest->is_active() && !ADOStored_manifest->is_empty())
        return ADOStored_manifest->value(0, QStringLiteral("jobno")).toString().trimmed();
    return Edit_search->text().trimmed();
}

// A record set that is not open ends the printing silently, while an open but empty one brings a
// notice and the report still runs.
void Ts_tracksearchForm::BitBtn_print1Click()
{
    if (!ADOStored_manifest->is_active())
        return;
    if (ADOStored_manifest->is_empty())
        seam::information(this, QStringLiteral("沒有明細資料記錄！！！"));
    if (!ADOStored_pod->is_active())
        return;
    if (ADOStored_pod->is_empty())
        seam::information(this, QStringLiteral("沒有任何點貨簽收資料！！！"));
    ReportJob job;
    job.file = report_file;
    job.missing_text = report_file + QStringLiteral("文件不存在！！！");
    job.datasets = {{QStringLiteral("ADOStored_pod"), ADOStored_pod}};
    // The header does not go in as a data set; its values reach the report as memo texts made from
    // a snapshot, together with the company, the user and the time.
    job.memos = track::sheet_memos(ADOStored_manifest->snapshot(), company().company_cname, login().login_userid,
                                   app_now());
    // The grid keeps its row while the report reads the events.
    const int current = ADOStored_pod->current();
    // Keeps the grid from following while the report moves through the same record set; every
    // disable needs the enable below.
    ADOStored_pod->disable_controls();
    run_report(this, job);
    ADOStored_pod->enable_controls();
    // The row is restored after the controls are enabled again; a negative position means there
    // was no current row.
    if (current >= 0)
        ADOStored_pod->set_current(current);
}

void Ts_tracksearchForm::BitBtn_problemClick()
{
    // Asks for the problem flag of the loaded header as well, because the button itself stays
    // enabled for shipments without it.
    if (!BitBtn_problem->isEnabled() || !DBCheckBox_nots->isChecked())
        return;
    const QString jobno = header_edit(QStringLiteral("jobno"))->text().trimmed();
    if (jobno.isEmpty() || !online())
        return;
    // A window already open is reused: the number is put into its Edit_jobno and its BitBtn_search
    // is clicked. Both are found by object name, and one that is missing is skipped.
    if (QWidget* open = find_open_form(problem_form)) {
        if (auto* edit = open->findChild<QLineEdit*>(QStringLiteral("Edit_jobno")))
            edit->setText(jobno);
        if (auto* button = open->findChild<QAbstractButton*>(QStringLiteral("BitBtn_search")))
            button->click();
        return;
    }
    FormArgs args;
    args.mode = 1;
    args.texts = {jobno};
    // Nothing is shown if the registry returns no form.
    if (QWidget* form = form_registry::create(problem_form, args))
        show_mdi_child(form);
}

void Ts_tracksearchForm::BitBtn_markClick()
{
    if (!BitBtn_mark->isEnabled() || !online())
        return;
    const QString jobno = chosen_number();
    if (jobno.isEmpty()) {
        Edit_search->setFocus(Qt::OtherFocusReason);
        return;
    }
    const bool has_row = ADOStored_manifest->is_active() && !ADOStored_manifest->is_empty();
    // The customer stays empty when the number was merely typed and no header is loaded.
    const QString customer = has_row ? ADOStored_manifest->value(0, QStringLiteral("sdname")).toString() : QString();
    FormArgs args;
    args.texts = {jobno, customer};
    QWidget* form = form_registry::create(mark_form, args);
    // The registered window may be a dialog or an ordinary form: a dialog is run here and deleted
    // afterwards, another form is handed to the main window as a child.
    if (auto* dialog = qobject_cast<QDialog*>(form)) {
        // The flags are passed along because setParent with a parent alone would turn the dialog
        // into an embedded child widget.
        dialog->setParent(this, dialog->windowFlags() | Qt::Dialog);
        seam::run_dialog(dialog);
        delete dialog;
    } else if (form) {
        show_mdi_child(form);
    }
}

void Ts_tracksearchForm::BitBtn_jobnoClick()
{
    if (!online())
        return;
    const QString jobno = chosen_number();
    if (jobno.isEmpty()) {
        Edit_search->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Unlike the main search this one runs on the spot, with a local object that is gone when the
    // method returns.
    Tjobno_search search(TDataModule1::server_link());
    search.jobno = jobno;
    // A failed search ends here without a message from this method, and the answer is not read.
    if (!search.search(this))
        return;
    seam::information(this, track::issue_text(search.answer));
}
