/*
 * Builds the sign-off monitor on the base tool form and runs its two kinds of query. The scan kind
 * chosen in ComboBox_code is kept in kind_, which decides which of the four counterpart edits is
 * enabled, how the counterpart columns are titled and what the next query asks for.
 * bitbtn_serverClick gathers the criteria and, by the tab in front, fills either the two detail
 * lists or the base's ratio list; changing the tab shows and hides widgets but queries nothing. An
 * export first stores the file's name in excel_file_, then a timer opens the import dialog for the
 * matching grid. FormShow sets the starting period, station and kind.
 */
#include "s_ok_managefrm.h"

#include "appclock.h"
#include "bitbtn.h"
#include "d_okmanage_od.h"
#include "datagrid.h"
#include "datetimepicker_new.h"
#include "dberror.h"
#include "edit_new.h"
#include "excel_importdlg.h"
#include "focuscolour.h"
#include "formparts.h"
#include "gridcolumns.h"
#include "linkstate.h"
#include "listonly.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "seam.h"
#include "statformparts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The title of ctrname is a starting value: apply_operation_kind replaces it with the one for the
// scan kind.
QList<GridColumn> all_columns()
{
    return {{"jobno", "運單號碼", true, 110},     {"datem", "掃描時間", true, 130},
            {"nots", "問題件", true, 50},         {"custno", "發件站點代號", false},
            {"loc_name", "當前站點", true, 80},   {"ctrname", "交貨方", true, 80},
            {"dest", "目的代號", true, 70},       {"enaddr2", "目的地", true, 90},
            {"pcs", "件數", true, 50},            {"stat_stat", "簽收站點", true, 80},
            {"stat_code", "簽收錄入人", true, 80}, {"stat_date", "簽收時間", true, 130},
            {"status", "簽收人", true, 80}};
}

// The fields are those of all_columns without stat_code. The sign-off fields carry false here,
// since this list holds the scans that have no sign-off.
QList<GridColumn> unsigned_columns()
{
    return {{"jobno", "運單號碼", true, 110},   {"datem", "運單時間", true, 130},
            {"nots", "問題件", true, 50},       {"custno", "寄件站點代號", false},
            {"loc_name", "當前站點", true, 80}, {"ctrname", "交貨方", true, 80},
            {"dest", "目的代號", true, 70},     {"enaddr2", "目的地", true, 90},
            {"pcs", "件數", true, 50},          {"stat_stat", "簽收站點", false},
            {"stat_date", "簽收時間", false},   {"status", "簽收人", false}};
}

// ctrno, ename and co are retitled with the scan kind; co1, cou and per keep these titles.
QList<GridColumn> ratio_columns()
{
    return {{"ctrno", "交貨方代號", true, 90}, {"ename", "交貨方", true, 110},   {"co", "收件票數", true, 80},
            {"co1", "已簽收票數", true, 80},   {"cou", "未簽收票數", true, 80}, {"per", "簽收比例", true, 100}};
}

// The type is tested first because the cast to QKeyEvent is valid for key events only. Key_Enter
// is the one on the numeric keypad, so both keys count.
bool is_enter(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The column is found by its field, so columns may be reordered freely, but a field named here has
// to stay in the grid's column list.
void set_title(DataGrid* grid, const char* field, const QString& title)
{
    grid->set_column_title(grid_column_by_field(grid, QLatin1String(field)), title);
}

}  // namespace

// Widgets come first, then the lookup fields that wrap them, then the signal connections, because
// the handlers use members from all over the form.
Ts_ok_manageForm::Ts_ok_manageForm(QWidget* parent) : TtabletoolForm(parent)
{
    setObjectName(form_name);
    setWindowTitle(caption);
    // Panel2 is hidden but stays in the layout, where it later marks the place for StatusBar2.
    monitor::hide_all({BitBtn_add, BitBtn_save, BitBtn_edit, BitBtn_delete, BitBtn_print, Panel2});

    // The criteria.
    auto* criteria = new QGridLayout;
    Label_start = make_control<QLabel>(Panel1, "Label_start", QStringLiteral("起始時間"));
    Label_end = make_control<QLabel>(Panel1, "Label_end", QStringLiteral("終止時間"));
    // Creates the four pickers, so it has to run before they are put into the criteria grid below.
    period.make(Panel1, {"DateTime1", "time1", "datetime2", "Time2"});
    Label_custno = make_control<QLabel>(Panel1, "Label_custno", QStringLiteral("當前站點"));
    Edit_custno = make_control<TEdit_new>(Panel1, "Edit_custno");
    BitBtn_custno = make_button<TBitBtn>(Panel1, "BitBtn_custno", QStringLiteral("..."));
    Label_code = make_control<QLabel>(Panel1, "Label_code", QStringLiteral("掃描類型"));
    ComboBox_code = make_control<QComboBox>(Panel1, "ComboBox_code");
    ComboBox_code->setEditable(true);
    // Text may be typed, but Enter must not add an unknown text to the list of kinds.
    ComboBox_code->setInsertPolicy(QComboBox::NoInsert);
    ComboBox_code->addItems(okmonitor::kind_names());
    GroupBox_ctr = make_control<QGroupBox>(Panel1, "GroupBox_ctr");
    GroupBox_ctr->setTitle(QStringLiteral("來源/去向"));
    auto* ctr = new QGridLayout(GroupBox_ctr);
    // Adds label, edit and button in three neighbouring columns and stores the widgets through the
    // reference parameters. A start at column 3 takes columns 3, 4 and 5, clear of the first group
    // in 0 to 2.
    const auto counterpart_edit = [this, ctr](int row, int column, const char* edit_name, const char* button_name,
                                              const char* label_name, const QString& label, TEdit_new*& edit,
                                              TBitBtn*& button) {
        ctr->addWidget(make_control<QLabel>(GroupBox_ctr, label_name, label), row, column);
        edit = make_control<TEdit_new>(GroupBox_ctr, edit_name);
        button = make_button<TBitBtn>(GroupBox_ctr, button_name, QStringLiteral("..."));
        button->setFixedWidth(26);
        ctr->addWidget(edit, row, column + 1);
        ctr->addWidget(button, row, column + 2);
    };
    counterpart_edit(0, 0, "Edit_sector", "BitBtn_sector", "Label_sector", QStringLiteral("交貨方："), Edit_sector,
                     BitBtn_sector);
    counterpart_edit(0, 3, "Edit_prev", "BitBtn_prev", "Label_prev", QStringLiteral("上一站："), Edit_prev,
                     BitBtn_prev);
    counterpart_edit(1, 0, "Edit_next", "BitBtn_next", "Label_next", QStringLiteral("下一站："), Edit_next,
                     BitBtn_next);
    counterpart_edit(1, 3, "Edit_sector1", "BitBtn_sector1", "Label_sector1", QStringLiteral("派件員："),
                     Edit_sector1, BitBtn_sector1);
    bitbtn_server = make_button<TBitBtn>(Panel1, "bitbtn_server", QStringLiteral("查詢"));
    BitBtn_custno->setFixedWidth(26);
    criteria->addWidget(Label_start, 0, 0);
    criteria->addWidget(period.date_from, 0, 1);
    criteria->addWidget(period.time_from, 0, 2);
    criteria->addWidget(Label_end, 1, 0);
    criteria->addWidget(period.date_to, 1, 1);
    criteria->addWidget(period.time_to, 1, 2);
    criteria->addWidget(Label_custno, 0, 3);
    criteria->addWidget(Edit_custno, 0, 4);
    criteria->addWidget(BitBtn_custno, 0, 5);
    criteria->addWidget(Label_code, 1, 3);
    criteria->addWidget(ComboBox_code, 1, 4, 1, 2);
    criteria->addWidget(GroupBox_ctr, 0, 6, 2, 1);
    criteria->addWidget(bitbtn_server, 0, 7, 2, 1);
    // Column 8 is empty and takes the spare width, so the criteria in columns 0 to 7 stay together
    // on the left.
    criteria->setColumnStretch(8, 1);
    header_layout()->addLayout(criteria);

    PageControl1 = make_control<QTabWidget>(Panel1, "PageControl1");
    // Both sheets start without a parent; addTab hands them to the tab widget, which then owns
    // them.
    TabSheet1 = make_control<QWidget>(nullptr, "TabSheet1");
    TabSheet2 = make_control<QWidget>(nullptr, "TabSheet2");
    PageControl1->addTab(TabSheet1, QStringLiteral("簽收明細"));
    PageControl1->addTab(TabSheet2, QStringLiteral("簽收比例"));
    // The pages are empty and the lists stand elsewhere in the form, so only the height of the tab
    // bar is left visible: the control works as a switch.
    PageControl1->setMaximumHeight(PageControl1->tabBar()->sizeHint().height() + 4);
    header_layout()->addWidget(PageControl1);

    // The two detail lists, one above the other, where the ratio grid (the
    // base's DBEh) stands.
    ADOQuery_all = make_control<RecordSet>(this, "ADOQuery_all");
    ADOQuery_no = make_control<RecordSet>(this, "ADOQuery_no");
    Panel_details = make_control<QWidget>(this, "Panel_details");
    auto* details = new QVBoxLayout(Panel_details);
    details->setContentsMargins(0, 0, 0, 0);
    GroupBox_all = make_control<QGroupBox>(Panel_details, "GroupBox_all");
    GroupBox_all->setTitle(QStringLiteral("全部運單"));
    DBGridEh1 = make_control<DataGrid>(GroupBox_all, "DBGridEh1");
    DBGridEh1->set_record_set(ADOQuery_all);
    DBGridEh1->set_columns(all_columns());
    (new QVBoxLayout(GroupBox_all))->addWidget(DBGridEh1);
    GroupBox_no = make_control<QGroupBox>(Panel_details, "GroupBox_no");
    GroupBox_no->setTitle(QStringLiteral("未簽收運單"));
    DBEh_no = make_control<DataGrid>(GroupBox_no, "DBEh_no");
    DBEh_no->set_record_set(ADOQuery_no);
    DBEh_no->set_columns(unsigned_columns());
    (new QVBoxLayout(GroupBox_no))->addWidget(DBEh_no);
    details->addWidget(GroupBox_all, 1);
    details->addWidget(GroupBox_no, 1);
    // Looks for the row that holds DBEh and puts the detail lists right after it. Both take the
    // same place because the tab handlers show one and hide the other.
    for (int i = 0; i < form_layout()->count(); ++i) {
        auto* row = qobject_cast<QBoxLayout*>(form_layout()->itemAt(i)->layout());
        if (row && row->indexOf(DBEh) >= 0) {
            row->insertWidget(row->indexOf(DBEh) + 1, Panel_details, 1);
            break;
        }
    }
    DBEh->set_columns(ratio_columns());
    // Eight panels in pairs: the even ones hold the captions set below, the odd ones the figures
    // that show_ratio_totals writes.
    StatusBar2 = statform::status_bar(this, QStringLiteral("StatusBar2"), 8, 90);
    form_layout()->insertWidget(form_layout()->indexOf(Panel2), StatusBar2);
    statform::panel(StatusBar2, 0)->setText(QStringLiteral("票數"));
    statform::panel(StatusBar2, 2)->setText(QStringLiteral("已簽收票數"));
    statform::panel(StatusBar2, 4)->setText(QStringLiteral("未簽收票數"));
    statform::panel(StatusBar2, 6)->setText(QStringLiteral("簽收比例"));

    // The toolbar: 全部, 未簽收, 簽收比例 (EXCEL), 派件員, 關閉.
    BitBtn_all = make_button<TBitBtn>(Panel5, "BitBtn_all", QStringLiteral("全部"));
    BitBtn_no = make_button<TBitBtn>(Panel5, "BitBtn_no", QStringLiteral("未簽收"));
    BitBtn_od = make_button<TBitBtn>(Panel5, "BitBtn_od", QStringLiteral("派件員"));
    BitBtn_excel->setText(QStringLiteral("簽收比例"));
    // The index is read once and used for both inserts, so the later button pushes the earlier one
    // to the right. With EXCEL at 3 the result is BitBtn_all 3, BitBtn_no 4, BitBtn_excel 5, and
    // BitBtn_od then goes to 6.
    const int excel_at = toolbar_layout()->indexOf(BitBtn_excel);
    toolbar_layout()->insertWidget(excel_at, BitBtn_no);
    toolbar_layout()->insertWidget(excel_at, BitBtn_all);
    toolbar_layout()->insertWidget(toolbar_layout()->indexOf(BitBtn_excel) + 1, BitBtn_od);
    Timer_all = make_timer(this, "Timer_all", 500);
    Timer_excel1 = make_timer(this, "Timer_excel1", 500);

    // The lookup fields take the edits and buttons made above, and must exist before
    // apply_operation_kind is called.
    station = new monitor::LookupField(this, Edit_custno, BitBtn_custno, 1);
    station->enter_moves_on();
    sector = new monitor::LookupField(this, Edit_sector, BitBtn_sector, 8);
    sector->unknown_text = QStringLiteral("此交貨方不存在！！！");
    prev = new monitor::LookupField(this, Edit_prev, BitBtn_prev, 1);
    prev->unknown_text = QStringLiteral("此站點不存在！！！");
    next = new monitor::LookupField(this, Edit_next, BitBtn_next, 1);
    next->unknown_text = QStringLiteral("此站點不存在！！！");
    sector1 = new monitor::LookupField(this, Edit_sector1, BitBtn_sector1, 3);
    sector1->unknown_text = QStringLiteral("此派件員不存在！！！");
    for (monitor::LookupField* f : {sector, prev, next, sector1})
        f->empty_clears = true;
    for (monitor::LookupField* f : {sector, next, sector1})
        f->enter_moves_to(Edit_custno);

    // An editable combo box contains a line edit of its own, so both objects are watched and
    // eventFilter tests for both.
    ComboBox_code->installEventFilter(this);
    ComboBox_code->lineEdit()->installEventFilter(this);
    // Connected only now: filling the combo box above already changes its text, and the handler
    // would then have met lookup fields that were still null.
    connect(ComboBox_code, &QComboBox::currentTextChanged, this, [this] { ComboBox_codeChange(); });
    // Adding the first tab also emits currentChanged, at a time when Panel_details did not exist
    // yet, so this connection has to stay below the building code.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (PageControl1->widget(index) == TabSheet2)
            TabSheet2Show();
        else
            TabSheet1Show();
    });
    connect(bitbtn_server, &QPushButton::clicked, this, [this] { bitbtn_serverClick(); });
    connect(BitBtn_all, &QPushButton::clicked, this, [this] { BitBtn_allClick(); });
    connect(BitBtn_no, &QPushButton::clicked, this, [this] { BitBtn_noClick(); });
    connect(BitBtn_od, &QPushButton::clicked, this, [this] { BitBtn_odClick(); });
    connect(Timer_all, &QTimer::timeout, this, [this] { run_import_dialog(DBGridEh1); });
    connect(Timer_excel1, &QTimer::timeout, this, [this] { run_import_dialog(DBEh_no); });
    // The grid is captured by value because the loop variable is gone when the click comes. Clicks
    // on a title are ignored until the list has been opened.
    for (DataGrid* grid : {DBGridEh1, DBEh_no})
        connect(grid, &DataGrid::title_clicked, this, [grid](int column) {
            if (grid->record_set()->is_active())
                toggle_column_sort(grid, column);
        });
}

// Defined here, where Tokmanage_od is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete it.
Ts_ok_manageForm::~Ts_ok_manageForm() = default;

// Puts the form into its starting state each time it runs: yesterday to now, the detail tab, the
// login station and the receiving kind.
void Ts_ok_manageForm::FormShow()
{
    TtabletoolForm::FormShow();
    period.set(monitor::yesterday_to_now(app_now()));
    PageControl1->setCurrentIndex(0);
    // Called directly because setCurrentIndex emits nothing when tab 0 is already in front, and
    // the buttons would then keep their built state.
    TabSheet1Show();
    station->take_login_station(monitor::StationRule::Group);
    ComboBox_code->setCurrentIndex(0);
    // Also called directly, as choosing an index that is already current emits no change. It
    // relies on the first entry of the combo box being the receiving kind.
    apply_operation_kind(okmonitor::Kind::Receiving);
    focus_field(period.date_from);
}

// Arrival and forecast share the previous station. There is no default case, so a new kind without
// a case of its own would end at the last return and use sector.
monitor::LookupField* Ts_ok_manageForm::counterpart(okmonitor::Kind kind) const
{
    switch (kind) {
    case okmonitor::Kind::Receiving:
        return sector;
    case okmonitor::Kind::Shipping:
        return next;
    case okmonitor::Kind::Arrival:
    case okmonitor::Kind::Forecast:
        return prev;
    case okmonitor::Kind::Delivery:
        return sector1;
    }
    return sector;
}

// The enabled edit keeps its text, so going from arrival to forecast keeps the previous station,
// while going from arrival to shipping clears it. Only titles change here; rows already listed
// stay until the next query.
void Ts_ok_manageForm::apply_operation_kind(okmonitor::Kind kind)
{
    kind_ = kind;
    monitor::LookupField* on = counterpart(kind);
    for (monitor::LookupField* f : {sector, prev, next, sector1}) {
        if (f == on)
            continue;
        // Cleared as well as disabled, so that no value of another kind remains in an edit the
        // user can't change.
        f->clear();
        f->set_enabled(false);
    }
    on->set_enabled(true);
    const okmonitor::Titles t = okmonitor::titles(kind);
    set_title(DBGridEh1, "ctrname", t.name);
    set_title(DBEh_no, "ctrname", t.name);
    set_title(DBEh, "ctrno", t.ratio_code);
    set_title(DBEh, "ename", t.ratio_name);
    set_title(DBEh, "co", t.ratio_count);
}

// Runs on every change of the text, also while typing. A half-typed text is no kind and leaves
// kind_ as it was, without a message.
void Ts_ok_manageForm::ComboBox_codeChange()
{
    if (const auto kind = okmonitor::kind_of(ComboBox_code->currentText()))
        apply_operation_kind(*kind);
}

// The strict check on leaving the box or pressing Enter. Spaces around the text are removed first,
// and an accepted text is applied even if it was already applied while typing, which gives the
// same state again.
bool Ts_ok_manageForm::ComboBox_codeExit()
{
    const QString text = ComboBox_code->currentText().trimmed();
    if (text != ComboBox_code->currentText())
        ComboBox_code->setEditText(text);
    if (const auto kind = okmonitor::kind_of(text)) {
        apply_operation_kind(*kind);
        return true;
    }
    take_focus_back(ComboBox_code);
    return false;
}

bool Ts_ok_manageForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ComboBox_code || watched == ComboBox_code->lineEdit()) {
        // Opening the drop-down list is no exit.
        if (watched == ComboBox_code && event->type() == QEvent::FocusOut
            && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            ComboBox_codeExit();
        if (is_enter(event)) {
            // ComboBox_codeExit has updated kind_ by now, so the focus goes to the edit just
            // enabled.
            if (ComboBox_codeExit())
                focus_field(counterpart(kind_)->edit());
            // Enter is consumed even when the text is refused; otherwise it would travel on and
            // could act elsewhere in the form.
            return true;
        }
    }
    return TtabletoolForm::eventFilter(watched, event);
}

// The exact opposite of TabSheet2Show. A widget switched in one of them must be switched in the
// other too, or it keeps the state of the tab left behind.
void Ts_ok_manageForm::TabSheet1Show()
{
    Panel_details->show();
    DBEh->hide();
    StatusBar2->hide();
    BitBtn_all->setEnabled(true);
    BitBtn_od->setEnabled(true);
    BitBtn_no->setEnabled(true);
    BitBtn_excel->setEnabled(false);
}

void Ts_ok_manageForm::TabSheet2Show()
{
    Panel_details->hide();
    DBEh->show();
    StatusBar2->show();
    BitBtn_all->setEnabled(false);
    BitBtn_od->setEnabled(false);
    BitBtn_no->setEnabled(false);
    BitBtn_excel->setEnabled(true);
}

// The checks run from left to right and stop at the first that fails, before any criteria are
// read. The kind comes from kind_, the last valid choice, not from the text in the combo box.
void Ts_ok_manageForm::bitbtn_serverClick()
{
    if (!monitor::require_online(this) || !station->require(this) || !period.check(this))
        return;
    okmonitor::Criteria c;
    c.kind = kind_;
    c.from = period.from();
    c.to = period.to();
    c.station = station->code();
    // Read from the one enabled edit; the other three were cleared when the kind was applied.
    c.counterpart = counterpart(kind_)->code_if_filled();
    if (PageControl1->currentWidget() == TabSheet2)
        query_ratio(c);
    else
        query_details(c);
}

// A forecast has no sign-off share, so it is refused before ADOQuery is touched and the previous
// ratio list stays.
void Ts_ok_manageForm::query_ratio(const okmonitor::Criteria& c)
{
    if (c.kind == okmonitor::Kind::Forecast) {
        seam::warning(this, text_no_forecast_ratio);
        focus_field(ComboBox_code);
        return;
    }
    DbError error;
    const bool opened = monitor::open_statement(ADOQuery, ADOQuery_link, okmonitor::ratio(c), &error);
    // Done before the failure is reported, so the figures already match what ADOQuery holds while
    // the message is open.
    show_ratio_totals();
    if (!opened)
        monitor::report_failure(this, error, text_query_failed);
}

// Opens both lists from the same criteria; the last argument of details narrows the second to
// waybills without a sign-off. The ratio list is closed first, so it can't show rows of an earlier
// query.
void Ts_ok_manageForm::query_details(const okmonitor::Criteria& c)
{
    ADOQuery->close();
    DbError error;
    // The second list is not tried when the first fails, so error describes the statement that
    // really failed.
    const bool opened = monitor::open_statement(ADOQuery_all, ADOQuery_link, okmonitor::details(c, false), &error)
                     && monitor::open_statement(ADOQuery_no, ADOQuery_link, okmonitor::details(c, true), &error);
    if (!opened) {
        // The first list may have opened before the second failed. Both are closed so that one
        // never stands without the other, and the title goes back to 0.
        ADOQuery_all->close();
        ADOQuery_no->close();
        setWindowTitle(QStringLiteral("簽收監控  共0筆，未簽收單0筆"));
        monitor::report_failure(this, error, text_query_failed);
        return;
    }
    // With 120 scans and 15 of them unsigned the title ends in 共120筆，未簽收單15筆.
    setWindowTitle(QStringLiteral("簽收監控  共%1筆，未簽收單%2筆")
                       .arg(ADOQuery_all->record_count())
                       .arg(ADOQuery_no->record_count()));
    // BitBtn_odClick works on the current row of ADOQuery_all, so the lists start on their first
    // row.
    ADOQuery_all->first();
    ADOQuery_no->first();
}

void Ts_ok_manageForm::show_ratio_totals()
{
    const okmonitor::Totals t = okmonitor::totals(*ADOQuery);
    statform::panel(StatusBar2, 1)->setText(QString::number(t.co));
    statform::panel(StatusBar2, 3)->setText(QString::number(t.co1));
    statform::panel(StatusBar2, 5)->setText(QString::number(t.cou));
    // Without scans there is no share: the panel shows its starting 0.
    statform::panel(StatusBar2, 7)->setText(t.share.isEmpty() ? QStringLiteral("0") : t.share);
}

// Both exports share excel_file_; the timer passed in decides which grid is written. When no file
// results, the timer is not started.
void Ts_ok_manageForm::export_details(RecordSet* rows, QTimer* timer)
{
    if (statform::ask_tab_excel_file(this, rows, excel_file_))
        timer->start();
}

void Ts_ok_manageForm::BitBtn_allClick()
{
    export_details(ADOQuery_all, Timer_all);
}

void Ts_ok_manageForm::BitBtn_noClick()
{
    export_details(ADOQuery_no, Timer_excel1);
}

// The dialog is run to its end before deleteLater releases it, so repeated exports don't pile up
// dialogs under the form.
void Ts_ok_manageForm::run_import_dialog(DataGrid* grid)
{
    auto* dialog = new Texcel_importdialog(grid, excel_file_, this);
    seam::run_dialog(dialog);
    dialog->deleteLater();
}

// Asks which courier has the current waybill of the full list, not of the unsigned one. Without an
// open list or a current row nothing happens.
void Ts_ok_manageForm::BitBtn_odClick()
{
    if (!ADOQuery_all->is_active() || ADOQuery_all->is_empty() || ADOQuery_all->current() < 0)
        return;
    // Made at the first enquiry and kept for the next ones; only jobno is set anew each time.
    if (!od_)
        od_ = std::make_unique<Tokmanage_od>(ADOQuery_link);
    od_->jobno = ADOQuery_all->value(ADOQuery_all->current(), QStringLiteral("jobno")).toString();
    DbError error;
    const std::optional<int> answer = od_->enquire(&error);
    // No value means that the enquiry itself failed. The form's own text appears only when
    // handle_db_error returns true.
    if (!answer) {
        if (handle_db_error(this, error.text))
            seam::error(this, text_od_failed);
        return;
    }
    // A regular answer, not an error: the enquiry worked, but there is no delivery to name.
    if (*answer == Tokmanage_od::not_delivered) {
        seam::warning(this, text_not_delivered);
        return;
    }
    seam::warning(this, od_->jobno + QStringLiteral(" 派件站所:") + od_->loc_name + QStringLiteral(",派件員:") +
                            od_->ctrname);
}
