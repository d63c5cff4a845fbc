/*
 * Builds and runs a two-page monitor that lists mismatches between scans and waybills in one grid
 * shared by both pages. BitBtn1Click is the centre: it checks the input of the page shown, fills
 * that page's criteria struct, has maniout turn it into a statement and opens ADOQuery with it.
 * After that it sets the visible columns and puts the row count into the window title. The sender
 * station lives twice, as text in Edit_station and as a code and name pair in sender_, and the
 * query takes its code from the pair. Export works on the rows already in ADOQuery and runs in two
 * steps, first the file choice and then a timer.
 */
#include "s_maniout_managefrm.h"
#include "mycommon.h"

#include "appclock.h"
#include "bitbtn.h"
#include "datagrid.h"
#include "datamodule_m.h"
#include "datetimepicker_new.h"
#include "edit_new.h"
#include "focuscolour.h"
#include "gridcolumns.h"
#include "linkstate.h"
#include "listonly.h"
#include "localcache.h"
#include "loginvalues.h"
#include "lookuplaunch.h"
#include "maniout.h"
#include "monitorrules.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "seam.h"
#include "serverlink.h"
#include "statformparts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// One column list serves both queries. After a query show_fields decides the visibility of each
// column except MANI_ID and STAT_CODE, which keep the state given here. A field that a query
// should show needs an entry in this list, since show_fields can only switch columns that exist.
QList<GridColumn> monitor_columns()
{
    return {{"MANI_ID", "", false},
            {"date", "掃描時間"},
            {"JOBNO", "運單號碼"},
            {"REFNO", "子單號碼", false},
            {"TYPE", "掃描類型"},
            {"bagno", "", false},
            {"STAT_TIME", "", false},
            {"STAT_DATE", "", false},
            {"STAT_NAME", "", false},
            {"LOC_CODE", "當前代號"},
            {"LOC_NAME", "當前站點"},
            {"CTRNO", "交貨方代號"},
            {"CTRNAME", "交貨方"},
            {"OPERATOR", "操作員"},
            {"SIGN", "", false},
            {"PCS", "件數"},
            {"mpcs", "明細件數"},
            {"N1", "", false},
            {"N2", "", false},
            {"SCALE_WEIG", "", false},
            {"MANINO", "", false},
            {"STAT_CODE", "", false},
            {"REMARK", "備注"},
            {"jobno1", "運單號碼", false},
            {"datem1", "運單時間", false},
            {"hub", "路線"},
            {"custno1", "寄件代號", false},
            {"shipp11", "寄件站點", false},
            {"clno1", "客戶代號", false},
            {"shipp1", "客戶名稱", false},
            {"product1", "類型", false},
            {"mpcs1", "明細件數", false},
            {"pcs1", "件數", false},
            {"weig1", "重量", false},
            {"actual1", "實重", false},
            {"CC1", "付款", false},
            {"cc_charge1", "到付款", false},
            {"cur1", "到付幣別", false},
            {"cod_charge1", "代收款", false},
            {"tran_code1", "派件代號", false},
            {"tran_name1", "派件站點", false}};
}

// Heads of the window title; BitBtn1Click appends the row count and 筆, so 12 scans read
// 貨單監控----有貨無單共12筆.
const QString caption_scans = QStringLiteral("貨單監控----有貨無單共");
const QString caption_waybills = QStringLiteral("貨單監控----有單無貨共");

bool is_key(const QEvent* event, int key)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    // The cast is valid only because the type was checked above.
    const auto* k = static_cast<const QKeyEvent*>(event);
    // The keypad flag is masked out so that Enter on the number pad counts as well; with Shift,
    // Ctrl or Alt held the key does not match.
    return k->key() == key && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

// The base constructor has already built the first page, the grid and the buttons. This one
// renames and extends that page, adds the second, and connects the signals last, so that filling
// the controls here cannot start a handler of this class.
Ts_maniout_manageForm::Ts_maniout_manageForm(QWidget* parent) : Ts_podprintForm(parent)
{
    setObjectName(form_name);
    setWindowTitle(caption);
    PageControl1->setTabText(0, QStringLiteral("有貨無單"));
    {
        // The base reacts to a new item; nothing of this window exists yet.
        const QSignalBlocker quiet(ComboBox_code);
        ComboBox_code->clear();
        ComboBox_code->addItems(maniout::operation_names());
    }
    CheckBox_ds = make_control<QCheckBox>(TabSheet1, "CheckBox_ds", QStringLiteral("短少"));
    criteria_layout->addWidget(CheckBox_ds, 2, 3, 1, 3);

    // Page 有單無貨.
    TabSheet2 = make_control<QWidget>(nullptr, "TabSheet2");
    PageControl1->addTab(TabSheet2, QStringLiteral("有單無貨"));
    auto* page = TabSheet2;
    Label_start2 = make_control<QLabel>(page, "Label_start2", QStringLiteral("運單起始時間"));
    DateTime3 = statform::date_picker(page, "DateTime3");
    DateTime3->setDisplayFormat(date_format);
    time3 = statform::time_picker(page, "time3");
    time3->setDisplayFormat(QStringLiteral("HH:mm"));
    Label_end2 = make_control<QLabel>(page, "Label_end2", QStringLiteral("運單終止時間"));
    DateTime4 = statform::date_picker(page, "DateTime4");
    DateTime4->setDisplayFormat(date_format);
    time4 = statform::time_picker(page, "time4");
    time4->setDisplayFormat(QStringLiteral("HH:mm"));
    Label_station = make_control<QLabel>(page, "Label_station", QStringLiteral("寄件站點"));
    Edit_station = make_control<TEdit_new>(page, "Edit_station");
    BitBtn_station = make_button<TBitBtn>(page, "BitBtn_station", QStringLiteral("..."));
    // A click on the button leaves the focus where it is, so opening the lookup from Edit_station
    // does not itself count as leaving that field.
    BitBtn_station->setFocusPolicy(Qt::NoFocus);
    BitBtn_station->setFixedWidth(26);
    Label_hub = make_control<QLabel>(page, "Label_hub", QStringLiteral("路        線"));
    combobox_hub = make_control<TComboBox_text>(page, "combobox_hub");
    combobox_hub->setMinimumWidth(120);
    CheckBox1 = make_control<QCheckBox>(page, "CheckBox1", QStringLiteral("模糊查詢"));
    CheckBox2 = make_control<QCheckBox>(page, "CheckBox2", QStringLiteral("短少"));
    auto* grid = new QGridLayout;
    grid->addWidget(Label_start2, 0, 0);
    grid->addWidget(DateTime3, 0, 1);
    grid->addWidget(time3, 0, 2);
    grid->addWidget(Label_end2, 1, 0);
    grid->addWidget(DateTime4, 1, 1);
    grid->addWidget(time4, 1, 2);
    grid->addWidget(Label_station, 0, 3);
    grid->addWidget(Edit_station, 0, 4);
    grid->addWidget(BitBtn_station, 0, 5);
    grid->addWidget(Label_hub, 1, 3);
    grid->addWidget(combobox_hub, 1, 4, 1, 2);
    grid->addWidget(CheckBox1, 1, 6);
    grid->addWidget(CheckBox2, 0, 6);
    grid->setColumnStretch(7, 1);
    auto* page_layout = new QVBoxLayout(page);
    page_layout->addLayout(grid);
    page_layout->addStretch(1);

    // The buttons serve both pages: under the page control.
    TabSheet1->layout()->removeWidget(Panel_buttons);
    Panel_buttons->setParent(this);
    form_layout()->insertWidget(form_layout()->indexOf(PageControl1) + 1, Panel_buttons);
    // Hidden rather than deleted, so the base's pointers to these controls stay valid.
    BitBtn_search->hide();
    BitBtn2->hide();
    Status_pod->hide();

    DBEh->set_columns(monitor_columns());

    // Single shot: each start gives one export, and a second start within the 500 ms only begins
    // the wait again.
    Timer_excel = new QTimer(this);
    Timer_excel->setObjectName(QStringLiteral("Timer_excel"));
    Timer_excel->setSingleShot(true);
    Timer_excel->setInterval(500);

    for (QWidget* w : {static_cast<QWidget*>(DateTime3), static_cast<QWidget*>(time3),
                       static_cast<QWidget*>(DateTime4), static_cast<QWidget*>(time4)})
        statform::enter_moves_on(w);
    Edit_station->installEventFilter(this);
    connect(Edit_station, &TEdit_new::exited, this, [this] { Edit_stationExit(); });
    connect(combobox_hub, &TComboBox_text::exited, this, [this] {
        const QString text = combobox_hub->currentText().trimmed();
        // The text is written back only when trimming changed it, for example " A1 " to "A1".
        if (text != combobox_hub->currentText())
            combobox_hub->setEditText(text);
    });
    // Only the second page is handled here; FormShow places the focus on the first page itself.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (PageControl1->widget(index) == TabSheet2)
            focus_field(DateTime3);
    });
    connect(BitBtn_station, &QPushButton::clicked, this, [this] { BitBtn_stationClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(Timer_excel, &QTimer::timeout, this, [this] { Timer_excelTimer(); });
}

Ts_maniout_manageForm::~Ts_maniout_manageForm() = default;

// Resets the window each time it is shown: the base's fields first, then the period, the sender
// station and the routes of the second page. The focus is set last so that none of the earlier
// steps can move it away from DateTime_1.
void Ts_maniout_manageForm::FormShow()
{
    Ts_podprintForm::FormShow();
    const monitor::Period p = monitor::yesterday_to_now(app_now());
    statform::set_period_value(DateTime3, time3, p.from.date(), p.from.time());
    statform::set_period_value(DateTime4, time4, p.to.date(), p.to.time());
    PageControl1->setCurrentIndex(0);

    const LoginValues& l = login();
    choose_sender_station(l.login_station_code, l.login_station_name);
    // Either condition is enough: a login network of zjk, compared without regard to case or outer
    // blanks, or the Group rule. Other users keep the login station set just above, because both
    // the field and its button are disabled.
    const bool may_choose = l.login_network.trimmed().compare(QLatin1String("zjk"), Qt::CaseInsensitive) == 0
                         || monitor::may_choose_station(monitor::StationRule::Group, l);
    Edit_station->setEnabled(may_choose);
    BitBtn_station->setEnabled(may_choose);

    combobox_hub->clear();
    if (TDataModule_m* local = TDataModule_m::instance()) {
        RecordSet& hubs = local->ADOQuery_hub16;
        // The record set belongs to the data module, so one that is already open is used as it is.
        if (!hubs.is_active())
            open_local_cache(&hubs, QStringLiteral("hub"));
        const int code = hubs.field_index(QStringLiteral("stano"));
        // The active state is tested again because opening the cache may have failed. In that
        // case, or without a stano field, the list stays empty and a route can still be typed.
        for (int row = 0; hubs.is_active() && code >= 0 && row < hubs.record_count(); ++row)
            combobox_hub->addItem(hubs.value(row, code).toString());
    }
    // Adding to an empty combo box makes the first item current. Clearing the text keeps that
    // route from becoming a filter the user never chose.
    combobox_hub->setEditText(QString());
    focus_field(DateTime_1);
}

// Sets the pair and the text together. Edit_stationExit compares the two, so changing only one of
// them would make it reject the field or let the query use another station's code.
void Ts_maniout_manageForm::choose_sender_station(const QString& code, const QString& name)
{
    sender_ = {code, name};
    Edit_station->setText(name);
}

QDateTime Ts_maniout_manageForm::waybill_start_time() const
{
    return statform::period_value(DateTime3, time3);
}

QDateTime Ts_maniout_manageForm::waybill_end_time() const
{
    return statform::period_value(DateTime4, time4);
}

void Ts_maniout_manageForm::BitBtn_stationClick()
{
    // The button ignores clicks while disabled, but this method is public and can be called
    // directly.
    if (!BitBtn_station->isEnabled())
        return;
    lookup_return::Choice choice;
    // A lookup that ends without a choice leaves the former station in place.
    if (pick_choice(choice, 1, this))
        choose_sender_station(choice.code, choice.name);
    focus_field(Edit_station);
}

// Accepts only an empty field or the name the lookup supplied. With A01 / North chosen, " North "
// is trimmed and passes, while "Nor" or the code "A01" brings the warning and returns the focus.
// Text is never looked up here, so another station can be entered only through the button or F4.
void Ts_maniout_manageForm::Edit_stationExit()
{
    const QString text = Edit_station->text().trimmed();
    if (text != Edit_station->text())
        Edit_station->setText(text);
    if (text.isEmpty()) {
        // Emptying the field also forgets the code, so the next query is not limited to a sender
        // station.
        sender_ = {};
        return;
    }
    if (text == sender_.name)
        return;
    seam::warning(this, text_no_station);
    take_focus_back(Edit_station);
}

bool Ts_maniout_manageForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit_station) {
        if (is_key(event, Qt::Key_F4)) {
            // Goes through the button, so F4 does nothing when the user may not choose a station.
            BitBtn_station->click();
            return true;
        }
        if (is_key(event, Qt::Key_Return) || is_key(event, Qt::Key_Enter)) {
            BitBtn1->setFocus();
            return true;
        }
        // The base filter is not asked about this field, which it does not know.
        return false;
    }
    return Ts_podprintForm::eventFilter(watched, event);
}

// Names are compared in upper case, so the column mpcs matches a field given as MPCS. Columns
// missing from the list are hidden, which clears away what the other page's query had shown.
void Ts_maniout_manageForm::show_fields(const QStringList& fields)
{
    QStringList upper;
    for (const QString& f : fields)
        upper << f.toUpper();
    for (int i = 0; i < DBEh->column_count(); ++i) {
        const QString field = DBEh->column(i).field.toUpper();
        if (field == QLatin1String("MANI_ID") || field == QLatin1String("STAT_CODE"))
            continue;
        DBEh->set_column_visible(i, upper.contains(field));
    }
}

// Each failed check returns before the database is touched, so the grid keeps its former result.
// Once a query has been attempted the result is replaced, even by an empty one after a failure.
void Ts_maniout_manageForm::BitBtn1Click()
{
    if (!login().login_online) {
        ask_reconnect(this);
        return;
    }
    // The text alone is not enough: the query needs the code, which a name merely typed in does
    // not have.
    if (Edit_loc->text().trimmed().isEmpty() || chosen(Field::Loc).code.isEmpty()) {
        seam::warning(this, text_choose_station);
        focus_field(Edit_loc);
        return;
    }

    const bool scans_page = PageControl1->currentWidget() != TabSheet2;
    maniout::Statement statement;
    QString operation;
    if (scans_page) {
        operation = ComboBox_code->currentText().trimmed();
        // The operation comes from the box's text, so one without a status code is refused before
        // a statement is built from it.
        if (!maniout::status_code(operation)) {
            take_focus_back(ComboBox_code);
            return;
        }
        if (!monitor::check_period(this, start_time(), end_time())) {
            focus_field(DateTime_1);
            return;
        }
        maniout::ScansWithoutWaybill c;
        c.operation = operation;
        c.from = start_time();
        c.to = end_time();
        c.station = chosen(Field::Loc).code;
        // The counterpart is known only as an edit control, while chosen() goes by Field. The loop
        // finds the field that owns the control, and an empty text leaves the counterpart code
        // unset.
        if (TEdit_new* counterpart = enabled_counterpart()) {
            for (const Field f : {Field::Sector, Field::Prev, Field::Next, Field::Sector1})
                if (edit(f) == counterpart && !counterpart->text().trimmed().isEmpty())
                    c.counterpart = chosen(f).code;
        }
        if (!Edit_oper->text().trimmed().isEmpty())
            c.operator_id = chosen(Field::Oper).code;
        c.short_pieces = CheckBox_ds->isChecked();
        statement = maniout::scans_without_waybill(c);
    } else {
        if (!monitor::check_period(this, waybill_start_time(), waybill_end_time())) {
            focus_field(DateTime3);
            return;
        }
        maniout::WaybillsWithoutScan c;
        c.from = waybill_start_time();
        c.to = waybill_end_time();
        // The visible text decides: with an empty field no sender station is passed, even if
        // sender_ still holds one.
        if (!Edit_station->text().trimmed().isEmpty())
            c.sender_station = sender_.code;
        c.route = combobox_hub->currentText().trimmed();
        c.route_prefix = CheckBox1->isChecked();
        c.short_pieces = CheckBox2->isChecked();
        statement = maniout::waybills_without_scan(c);
    }

    const QString caption_head = scans_page ? caption_scans : caption_waybills;
    DbError error;
    bool opened = false;
    if (ADOQuery_link) {
        const QSqlDatabase db = ADOQuery_link->database(&error);
        // A failed connection stops here through the short circuit, so its error is not
        // overwritten by a query on an unusable database.
        opened = !error.is_error() && maniout::open(ADOQuery, db, statement, &error);
    }
    if (!opened) {
        // Closing removes the rows of the previous query, which would otherwise stand under a
        // title that says 0筆.
        ADOQuery->close();
        setWindowTitle(caption_head + QStringLiteral("0筆"));
        if (handle_db_error(this, error.text))
            seam::error(this, text_query_failed);
        return;
    }
    if (scans_page) {
        show_fields(maniout::scan_page_fields());
        // The titles depend on the operation and are read as code title first, name title second,
        // so a list that is not empty must hold at least two. An empty list hides both counterpart
        // columns.
        const QStringList titles = maniout::counterpart_titles(operation);
        const int code_column = grid_column_by_field(DBEh, QStringLiteral("CTRNO"));
        const int name_column = grid_column_by_field(DBEh, QStringLiteral("CTRNAME"));
        // Must follow show_fields, which sets these two columns by the general list and would undo
        // the choice made for the operation.
        DBEh->set_column_visible(code_column, !titles.isEmpty());
        DBEh->set_column_visible(name_column, !titles.isEmpty());
        if (!titles.isEmpty()) {
            DBEh->set_column_title(code_column, titles.at(0));
            DBEh->set_column_title(name_column, titles.at(1));
        }
    } else {
        show_fields(maniout::waybill_page_fields());
    }
    setWindowTitle(caption_head + QString::number(ADOQuery->record_count()) + QStringLiteral("筆"));
    ADOQuery->first();
}

// The chosen path is kept in excel_file_, because the export runs later from the timer, after this
// method has returned. If no file results, the timer is not started.
void Ts_maniout_manageForm::BitBtn3Click()
{
    if (statform::ask_tab_excel_file(this, ADOQuery, excel_file_))
        Timer_excel->start();
}

void Ts_maniout_manageForm::Timer_excelTimer()
{
    export_grid_xls(DBEh, excel_file_);
}
