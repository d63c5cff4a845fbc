/*
 * Lists trip-cost rows for a period, sums them, and starts the actions on them. FormShow fills the
 * filters and searches at once; BitBtn1Click fixes the period in start_ and end_ and opens
 * ADOQuery, from which show_totals computes the status bar. Deleting and collecting share
 * save_trip, which combines that fixed period with the current filter boxes and the row id. Its
 * Tcar_sys object is prepared on first use and then kept. Each action ends by recomputing the
 * totals or searching again, so the bar follows the list.
 */
#include "c_vehiclemanagefrm.h"
#include "mycommon.h"

#include "addvehiclemanagedlg.h"
#include "appclock.h"
#include "bitbtn.h"
#include "datagrid.h"
#include "datetimepicker_new.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "lookuplaunch.h"
#include "namedcontrol.h"
#include "path_setdlg.h"
#include "qbuttonedit.h"
#include "recordset.h"
#include "seam.h"
#include "vehicles.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

// Decides two things that must agree: whether the station box can be used and whether
// filter_station listens to it.
bool is_centre()
{
    return login().login_station_type == QLatin1String("2");
}

// A value that gives no decimal counts as zero, so an empty cost column leaves the sums as they
// are.
Decimal decimal_of(const QVariant& value)
{
    return Decimal::from_variant(value).value_or(Decimal());
}

}  // namespace

// Lays out the filters, adapts the inherited toolbar and builds the status bar. BitBtn_delete is
// not connected here, because BitBtn_deleteClick overrides a base method.
Tc_vehiclemanageForm::Tc_vehiclemanageForm(QWidget* parent) : TtabletoolForm(parent)
{
    setObjectName(form_name);
    setWindowTitle(caption);

    auto* filters = make_control<QFrame>(Panel1, "Panel_search");
    auto* grid = new QGridLayout(filters);
    const auto label = [&](const char* name, const QString& text, int row, int col) {
        grid->addWidget(make_control<QLabel>(filters, name, text), row, col);
    };
    DateTime1 = make_control<tdateTimePicker_new>(filters, "DateTime1");
    DateTime2 = make_control<tdateTimePicker_new>(filters, "DateTime2");
    for (tdateTimePicker_new* d : {DateTime1, DateTime2}) {
        d->setDisplayFormat(date_format);
        d->setCalendarPopup(true);
    }
    Edit_station = make_control<TButtonEdit>(filters, "Edit_station");
    edit_p = make_control<QComboBox>(filters, "edit_p");
    edit_path = make_control<QComboBox>(filters, "edit_path");
    // Plates and routes may be typed freely. NoInsert keeps typed text out of the lists, which
    // hold the station's routes only.
    for (QComboBox* c : {edit_p, edit_path}) {
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setMinimumWidth(120);
    }
    Edit_putman = make_control<TButtonEdit>(filters, "Edit_putman");
    BitBtn1 = make_button<TBitBtn>(filters, "BitBtn1", QStringLiteral("查詢"));
    label("Label1", QStringLiteral("起始日期:"), 0, 0);
    grid->addWidget(DateTime1, 0, 1);
    label("Label2", QStringLiteral("終止日期:"), 0, 2);
    grid->addWidget(DateTime2, 0, 3);
    label("Label3", QStringLiteral("站    點:"), 0, 4);
    grid->addWidget(Edit_station, 0, 5);
    label("Label4", QStringLiteral("車 牌 號:"), 1, 0);
    grid->addWidget(edit_p, 1, 1);
    label("Label5", QStringLiteral("路    線:"), 1, 2);
    grid->addWidget(edit_path, 1, 3);
    label("Label6", QStringLiteral("報 銷 人:"), 1, 4);
    grid->addWidget(Edit_putman, 1, 5);
    grid->addWidget(BitBtn1, 1, 6);
    grid->setColumnStretch(7, 1);
    header_layout()->addWidget(filters);
    // A combo box opens its list on F4 by itself; the filter sees the key first and uses it for
    // the station lookup.
    edit_path->installEventFilter(this);

    BitBtn_add->setText(QStringLiteral("添加"));
    BitBtn_edit->setText(QStringLiteral("修改"));
    BitBtn_delete->setText(QStringLiteral("刪除"));
    BitBtn_save->hide();
    BitBtn_print->hide();
    BitBtn_refresh->hide();
    BitBtn_select->show();
    BitBtn_path = make_button<TBitBtn>(Panel5, "BitBtn_path", QStringLiteral("路線設置"));
    BitBtn_collect = make_button<TBitBtn>(Panel5, "BitBtn_collect", QStringLiteral("收集數據"));
    // Both buttons go in at the same index, so the one inserted last stands first. With
    // BitBtn_delete at 3, BitBtn_collect goes to 4, then BitBtn_path takes 4 and pushes it to 5.
    const int after_delete = toolbar_layout()->indexOf(BitBtn_delete) + 1;
    toolbar_layout()->insertWidget(after_delete, BitBtn_collect);
    toolbar_layout()->insertWidget(after_delete, BitBtn_path);

    Radio_1->setText(QStringLiteral("車 牌 號"));
    Radio_2->setText(QStringLiteral("外 務 員"));
    Radio_3->setText(QStringLiteral("報 銷 人"));
    for (QRadioButton* radio : {Radio_4, Radio_5, Radio_6, Radio_7})
        radio->hide();
    // The entries follow the radio buttons above: Radio_1 plate, Radio_2 courier, Radio_3
    // claimant. Change both together.
    search_fields = QStringList{"licensep", "sector", "putman"};

    DBEh->set_columns({
        {QStringLiteral("licensep"), QStringLiteral("車牌號"), true, 80},
        {QStringLiteral("path"), QStringLiteral("路線"), true, 80},
        {QStringLiteral("date"), QStringLiteral("費用發生日期"), true, 90},
        {QStringLiteral("sector"), QStringLiteral("外務員"), true, 70},
        {QStringLiteral("getpcs"), QStringLiteral("收件數"), true, 50},
        {QStringLiteral("delipcs"), QStringLiteral("派件數"), true, 50},
        {QStringLiteral("putman"), QStringLiteral("報銷人"), true, 70},
        {QStringLiteral("mileage"), QStringLiteral("里程數"), true, 70},
        {QStringLiteral("litre"), QStringLiteral("刷卡升數"), true, 70},
        {QStringLiteral("oil_charge"), QStringLiteral("刷卡油費"), true, 70},
        {QStringLiteral("o_litre"), QStringLiteral("其它升數"), true, 70},
        {QStringLiteral("o_oil_charge"), QStringLiteral("其它油費"), true, 70},
        {QStringLiteral("sum_oil_charge"), QStringLiteral("油費合計"), true, 70},
        {QStringLiteral("bridge_charge"), QStringLiteral("刷卡路橋費"), true, 70},
        {QStringLiteral("o_bridge_charge"), QStringLiteral("其它路橋費"), true, 70},
        {QStringLiteral("sum_bridge_charge"), QStringLiteral("過橋費合計"), true, 70},
        {QStringLiteral("parking_charge"), QStringLiteral("停車費"), true, 60},
        {QStringLiteral("mend_charge"), QStringLiteral("維修費合計"), true, 70},
        {QStringLiteral("other_charge"), QStringLiteral("其它費"), true, 60},
        {QStringLiteral("sumt"), QStringLiteral("當天合計"), true, 80},
        {QStringLiteral("operater"), QStringLiteral("錄入人"), true, 60},
        {QStringLiteral("optime"), QStringLiteral("錄入時間"), true, 130},
        {QStringLiteral("remark"), QStringLiteral("備注"), true, 120},
        {QStringLiteral("start"), QStringLiteral("起始讀數"), false, 70},
        {QStringLiteral("ending"), QStringLiteral("終止讀數"), false, 70},
        {QStringLiteral("uprice"), QStringLiteral("單價"), false, 60},
        {QStringLiteral("maintenance"), QStringLiteral("保養費"), false, 60},
        {QStringLiteral("parts"), QStringLiteral("配件費"), false, 60},
        {QStringLiteral("man_hour"), QStringLiteral("人工費"), false, 60},
        {QStringLiteral("loc_code"), QStringLiteral("站點"), false, 60},
    });

    StatusBar1 = make_control<QStatusBar>(this, "StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    // Adds a caption and a value label to the bar and returns the value label, which show_totals
    // fills later.
    const auto panel = [this](const char* name, const QString& caption) {
        StatusBar1->addWidget(new QLabel(caption, StatusBar1));
        QLabel* value = make_control<QLabel>(StatusBar1, name, QStringLiteral("0"));
        value->setMinimumWidth(80);
        StatusBar1->addWidget(value);
        return value;
    };
    Label_records = panel("Label_records", QStringLiteral("記錄數"));
    Label_oil = panel("Label_oil", QStringLiteral("油費"));
    Label_bridge = panel("Label_bridge", QStringLiteral("路橋費"));
    Label_parking = panel("Label_parking", QStringLiteral("停車費"));
    Label_mend = panel("Label_mend", QStringLiteral("維修費"));
    Label_other = panel("Label_other", QStringLiteral("其它費"));
    Label_total = panel("Label_total", QStringLiteral("合計"));
    form_layout()->addWidget(StatusBar1);

    connect(BitBtn1, &QPushButton::clicked, this, &Tc_vehiclemanageForm::BitBtn1Click);
    connect(BitBtn_add, &QPushButton::clicked, this, &Tc_vehiclemanageForm::BitBtn_addClick);
    connect(BitBtn_edit, &QPushButton::clicked, this, &Tc_vehiclemanageForm::BitBtn_editClick);
    connect(BitBtn_path, &QPushButton::clicked, this, &Tc_vehiclemanageForm::BitBtn_pathClick);
    connect(BitBtn_collect, &QPushButton::clicked, this, &Tc_vehiclemanageForm::BitBtn_collectClick);
    connect(Edit_station, &TButtonEdit::OnButtonClick, this, [this] { pick_into_button_edit(Edit_station, 1); });
    // Only the name is kept, since the search compares the claimant by name. If nothing is picked,
    // the box keeps its text.
    connect(Edit_putman, &TButtonEdit::OnButtonClick, this, [this] {
        QString code;
        QString name;
        if (pick_code_name(code, name, 3))
            Edit_putman->setText(name);
    });
}

Tc_vehiclemanageForm::~Tc_vehiclemanageForm() = default;

// The dates, the station and the route lists must be set before the closing search, which reads
// them all.
void Tc_vehiclemanageForm::FormShow()
{
    TtabletoolForm::FormShow();
    const QDate today = app_now().date();
    DateTime1->setDate(today);
    DateTime2->setDate(today);
    const LoginValues& l = login();
    Edit_station->setText(l.login_station_name);
    // The text and the kept code belong together: filter_station looks at the text to decide and
    // returns the code.
    Edit_station->strcurrstano = l.login_station_code;
    Edit_station->strcurrstation = l.login_station_name;
    if (!is_centre())
        Edit_station->setEnabled(false);
    load_routes();
    BitBtn1Click();
}

// Fills the plate and route boxes from one query, one entry in each per route. Whatever the user
// had typed there is lost, and if the query fails both lists stay empty.
void Tc_vehiclemanageForm::load_routes()
{
    edit_p->clear();
    edit_path->clear();
    RecordSet routes;
    if (!vehicles::open(this, &routes, vehicles::routes_query(login().login_station_code), text_no_link))
        return;
    for (int row = 0; row < routes.record_count(); ++row) {
        edit_path->addItem(routes.value(row, QStringLiteral("pathname")).toString());
        edit_p->addItem(routes.value(row, QStringLiteral("licensep")).toString());
    }
    // Qt selects the first item added to an empty combo box. Without this reset the first route
    // and plate would silently narrow the next search.
    edit_p->setCurrentIndex(-1);
    edit_path->setCurrentIndex(-1);
}

QString Tc_vehiclemanageForm::filter_station() const
{
    // Other users than those of a finance centre see their own station only,
    // whatever the box holds.
    if (!is_centre())
        return login().login_station_code;
    // For a centre user an empty box gives an empty code, and a filled one gives the code kept
    // with it.
    return Edit_station->text().trimmed().isEmpty() ? QString() : Edit_station->strcurrstano;
}

void Tc_vehiclemanageForm::BitBtn1Click()
{
    // The period is stored, not read again later, so a collection covers the days last searched
    // even if the date boxes have changed since. Days 1 to 3 give day 1 00:00 to day 3 23:59.
    start_ = QDateTime(DateTime1->date(), QTime(0, 0));
    end_ = QDateTime(DateTime2->date(), QTime(23, 59));
    searched_ = true;
    vehicles::Search search;
    search.start = start_;
    search.end = end_;
    search.station_code = filter_station();
    search.plate = edit_p->currentText();
    search.putman = Edit_putman->text();
    search.path = edit_path->currentText();
    // The totals are redrawn after a failure too, so they do not keep the sums of the previous
    // search.
    if (!vehicles::open(this, ADOQuery, vehicles::search_query(search), text_search_failed)) {
        show_totals();
        return;
    }
    show_totals();
}

// Sums the five cost groups over the loaded rows without asking the server.
void Tc_vehiclemanageForm::show_totals()
{
    Decimal oil(0, 2), bridge(0, 2), parking(0, 2), mend(0, 2), other(0, 2);
    // A closed record set counts as no rows, which sets every label back to zero.
    const int rows = ADOQuery->is_active() ? ADOQuery->record_count() : 0;
    for (int row = 0; row < rows; ++row) {
        oil += decimal_of(ADOQuery->value(row, QStringLiteral("sum_oil_charge")));
        bridge += decimal_of(ADOQuery->value(row, QStringLiteral("sum_bridge_charge")));
        parking += decimal_of(ADOQuery->value(row, QStringLiteral("parking_charge")));
        mend += decimal_of(ADOQuery->value(row, QStringLiteral("mend_charge")));
        other += decimal_of(ADOQuery->value(row, QStringLiteral("other_charge")));
    }
    Label_records->setText(QString::number(rows));
    Label_oil->setText(oil.to_string(2));
    Label_bridge->setText(bridge.to_string(2));
    Label_parking->setText(parking.to_string(2));
    Label_mend->setText(mend.to_string(2));
    Label_other->setText(other.to_string(2));
    // The total is the sum of the five groups, not of the sumt column: 10.50 oil, 3.00 bridge and
    // 2.00 parking give 15.50.
    Label_total->setText((oil + bridge + parking + mend + other).to_string(2));
}

// The dialog works on this form's own record set, so the totals are recomputed once it closes.
void Tc_vehiclemanageForm::run_entry(int mode)
{
    auto* dialog = new Taddvehiclemanagedialog(mode, ADOQuery, this);
    seam::run_dialog(dialog);
    // The form is the dialog's parent; without this call each finished dialog would stay in memory
    // until the form goes.
    dialog->deleteLater();
    show_totals();
}

void Tc_vehiclemanageForm::BitBtn_addClick()
{
    // Adding needs an open list but no row, so it also works after a search that found nothing.
    if (ADOQuery->is_active())
        run_entry(Taddvehiclemanagedialog::mode_add);
}

void Tc_vehiclemanageForm::BitBtn_editClick()
{
    // Changing needs a current row as well.
    if (ADOQuery->is_active() && !ADOQuery->is_empty())
        run_entry(Taddvehiclemanagedialog::mode_change);
}

void Tc_vehiclemanageForm::BitBtn_pathClick()
{
    auto* dialog = new Tpath_setdialog(this);
    seam::run_dialog(dialog);
    dialog->deleteLater();
    // The dialog may have changed the routes, so both boxes are filled anew.
    load_routes();
}

void Tc_vehiclemanageForm::BitBtn_deleteClick()
{
    if (!ADOQuery->is_active() || ADOQuery->is_empty())
        return;
    // The id is taken before the question, so the record deleted is the one that was current when
    // the user was asked. save_trip reads it from delete_id_.
    delete_id_ = ADOQuery->field(QStringLiteral("id")).toInt();
    // No is the default button, and any answer but Yes leaves the record alone.
    if (seam::ask(this, text_ask_delete, seam::Yes | seam::No, seam::No) != seam::Yes)
        return;
    const QString result = save_trip(Tcar_sys::code_delete);
    if (result != Tcar_sys::result_done)
        show_refusal(this, result);
    // No new search runs here, unlike after collecting; the sums come from the list as the call
    // left it.
    show_totals();
}

void Tc_vehiclemanageForm::BitBtn_collectClick()
{
    if (!ADOQuery->is_active() || ADOQuery->is_empty())
        return;
    const QString result = save_trip(Tcar_sys::code_collect);
    // The id field has two uses: save_trip puts the current row's id in, and after a successful
    // collection the message shows it as the number of records.
    if (result == Tcar_sys::result_done)
        seam::information(this, QStringLiteral("收集") + QString::number(car_->id) + QStringLiteral("記錄"));
    else
        show_refusal(this, result);
    // The list is read again after a refusal as well, and the period is taken afresh from the date
    // boxes.
    BitBtn1Click();
}

QString Tc_vehiclemanageForm::save_trip(int code)
{
    // The object is kept only once its preparation returns "1". After a failure it is dropped, the
    // error text goes back to the caller, and the next call tries again.
    if (!car_) {
        auto made = std::make_unique<Tcar_sys>();
        const QString prepared = made->prepare();
        if (prepared != QLatin1String("1"))
            return prepared;
        car_ = std::move(made);
    }
    const bool has_rows = ADOQuery->is_active() && !ADOQuery->is_empty();
    // A deletion uses the id saved before the question; other codes use the current row, or 0 when
    // there is none.
    car_->id = code == Tcar_sys::code_delete ? delete_id_
                                              : (has_rows ? ADOQuery->field(QStringLiteral("id")).toInt() : 0);
    // Plate and route are read from the boxes now, while the period below comes from the last
    // search.
    car_->licensep = edit_p->currentText().trimmed();
    car_->path = edit_path->currentText().trimmed();
    car_->starttime = start_;
    car_->endtime = end_;
    // The text is tested first because filter_station alone would give the user's own station for
    // an empty box outside a centre.
    car_->loc_code = Edit_station->text().trimmed().isEmpty() ? QString() : filter_station();
    car_->network = login().login_network;
    // The server checks the acting user's right to the records.
    car_->operator_ = login().login_userid;
    // Only a deletion hands over the list's record set.
    return car_->save(code, code == Tcar_sys::code_delete ? ADOQuery : nullptr);
}

// The two known refusals have their own texts. Any other result is treated as an error text, and
// the failure is shown only when handle_db_error returns true.
void Tc_vehiclemanageForm::show_refusal(QWidget* window, const QString& result)
{
    if (result == Tcar_sys::result_gone)
        seam::warning(window, text_gone);
    else if (result == Tcar_sys::result_not_own)
        seam::warning(window, text_not_own);
    else if (handle_db_error(window, result))
        show_db_failure(window, text_failed, result);
}

bool Tc_vehiclemanageForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_path && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // F4 with a modifier goes on to the base form.
        if (key->key() == Qt::Key_F4 && key->modifiers() == Qt::NoModifier) {
            if (Edit_station->isEnabled())
                pick_into_button_edit(Edit_station, 1);
            // The key is used up even when the station box is locked, so the route list does not
            // drop down instead.
            return true;
        }
    }
    return TtabletoolForm::eventFilter(watched, event);
}
