/*
 * Enters or changes the costs of one vehicle trip: mileage, fuel, tolls, parking, repairs and who
 * claims them. The constructor only builds and wires the boxes; FormShow loads couriers and routes
 * and then clears the boxes for a new record or fills them from the current row of the list. While
 * typing, small handlers turn courier names into codes and work out mileage and totals. Saving
 * checks the boxes, copies them into the record object, stores it and then writes the totals into
 * the list row. One event filter on all the boxes handles the keys and the checks made on leaving
 * a box.
 */
#include "addvehiclemanagedlg.h"
#include "mycommon.h"

#include "appclock.h"
#include "c_vehiclemanagefrm.h"
#include "datetimepicker_new.h"
#include "localcache.h"
#include "loginvalues.h"
#include "lookuplaunch.h"
#include "namedcontrol.h"
#include "numberedit.h"
#include "recordset.h"
#include "seam.h"
#include "vehicles.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Stores the Decimal itself in the variant, so the amount does not pass through a floating-point
// number.
QVariant money(const Decimal& d)
{
    return QVariant::fromValue(d);
}

}  // namespace

Taddvehiclemanagedialog::Taddvehiclemanagedialog(int mode, RecordSet* list, QWidget* parent)
    : TdialogForm(parent), mode_(mode), list_(list)
{
    setObjectName(QStringLiteral("addvehiclemanagedialog"));
    setWindowTitle(mode == mode_change ? caption_change : caption_add);
    // Stays closed until FormShow opens it; courier_named finds nothing before that.
    couriers_ = make_control<RecordSet>(this, "ADOQuery_sector");

    auto* layout = new QVBoxLayout(Panel1);
    // Returns the grid of a new group box. The grid's parentWidget is that box, which is how the
    // code below gets the parent for its controls.
    const auto group = [&](const char* name, const QString& title) {
        auto* g = make_control<QGroupBox>(Panel1, name, title);
        layout->addWidget(g);
        return new QGridLayout(g);
    };
    const auto number_box = [](QWidget* parent, const char* name) {
        auto* box = make_control<tnumberEdit>(parent, name);
        box->set_decimals(2);
        return box;
    };
    // A label and its box take two columns, so pairs on one row start at columns 0 and 2.
    const auto put = [](QGridLayout* g, int row, int col, const QString& text, QWidget* box) {
        g->addWidget(new QLabel(text, box->parentWidget()), row, col);
        g->addWidget(box, row, col + 1);
    };

    QGridLayout* basic = group("GroupBox1", QStringLiteral("基本資料"));
    QWidget* gb = basic->parentWidget();
    ComboBox_licensep = make_control<QComboBox>(gb, "ComboBox_licensep");
    ComboBox_path = make_control<QComboBox>(gb, "ComboBox_path");
    // Typed text is accepted but not added to the list on Enter. If it were, combo_exited could no
    // longer tell a listed value from an unlisted one.
    for (QComboBox* c : {ComboBox_licensep, ComboBox_path}) {
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
    }
    DateTime_date = make_control<tdateTimePicker_new>(gb, "DateTime_date");
    DateTime_date->setDisplayFormat(date_format);
    Edit_start = number_box(gb, "Edit_start");
    Edit_ending = number_box(gb, "Edit_ending");
    Edit_mileage = number_box(gb, "Edit_mileage");
    Time_start = make_control<tdateTimePicker_new>(gb, "Time_start");
    Time_end = make_control<tdateTimePicker_new>(gb, "Time_end");
    for (tdateTimePicker_new* t : {Time_start, Time_end})
        t->setDisplayFormat(QStringLiteral("HH:mm"));
    Edit_sector = make_control<QLineEdit>(gb, "Edit_sector");
    BitBtn_sector = make_control<QToolButton>(gb, "BitBtn_sector");
    BitBtn_sector->setText(QStringLiteral("..."));
    put(basic, 0, 0, QStringLiteral("車 牌 號:"), ComboBox_licensep);
    put(basic, 0, 2, QStringLiteral("費用發生日期:"), DateTime_date);
    put(basic, 1, 0, QStringLiteral("起始里程:"), Edit_start);
    put(basic, 1, 2, QStringLiteral("終止里程:"), Edit_ending);
    put(basic, 2, 0, QStringLiteral("里 程 數:"), Edit_mileage);
    put(basic, 2, 2, QStringLiteral("路    線:"), ComboBox_path);
    put(basic, 3, 0, QStringLiteral("運行時間區間:"), Time_start);
    basic->addWidget(new QLabel(QStringLiteral("~"), gb), 3, 2);
    basic->addWidget(Time_end, 3, 3);
    put(basic, 4, 0, QStringLiteral("外 務 員:"), Edit_sector);
    basic->addWidget(BitBtn_sector, 4, 2);

    QGridLayout* oil = group("GroupBox2", QStringLiteral("油費"));
    QWidget* go = oil->parentWidget();
    Edit_litre = number_box(go, "Edit_litre");
    Edit_oil_charge = number_box(go, "Edit_oil_charge");
    Edit_o_litre = number_box(go, "Edit_o_litre");
    Edit_o_oil_charge = number_box(go, "Edit_o_oil_charge");
    put(oil, 0, 0, QStringLiteral("刷卡升數:"), Edit_litre);
    put(oil, 0, 2, QStringLiteral("刷卡油費:"), Edit_oil_charge);
    put(oil, 1, 0, QStringLiteral("其它升數:"), Edit_o_litre);
    put(oil, 1, 2, QStringLiteral("其它油費:"), Edit_o_oil_charge);
    // The unit prices are kept but not shown.
    auto* card = make_control<QGroupBox>(go, "GroupBox_card", QStringLiteral("油卡加油方式"));
    auto* other_way = make_control<QGroupBox>(go, "GroupBox_other", QStringLiteral("其它加油方式"));
    // oil_entered reads Edit_uprice and save_trip stores both prices, so these boxes must exist
    // although nobody sees them.
    Edit_uprice = number_box(card, "Edit_uprice");
    Edit_o_uprice = number_box(other_way, "Edit_o_uprice");
    // Hiding the group makes the price box inside it count as not visible to the dialog, and
    // BitBtn_saveClick uses that to choose where the focus goes.
    card->hide();
    other_way->hide();

    QGridLayout* bridge = group("GroupBox3", QStringLiteral("路橋費"));
    Edit_bridge_charge = number_box(bridge->parentWidget(), "Edit_bridge_charge");
    Edit_o_bridge_charge = number_box(bridge->parentWidget(), "Edit_o_bridge_charge");
    put(bridge, 0, 0, QStringLiteral("刷卡路橋費:"), Edit_bridge_charge);
    put(bridge, 0, 2, QStringLiteral("其它路橋費:"), Edit_o_bridge_charge);

    QGridLayout* parking = group("GroupBox4", QStringLiteral("停車費"));
    Edit_parking_charge = number_box(parking->parentWidget(), "Edit_parking_charge");
    put(parking, 0, 0, QStringLiteral("停 車 費:"), Edit_parking_charge);

    QGridLayout* mend = group("GroupBox5", QStringLiteral("維修費"));
    QWidget* gm = mend->parentWidget();
    Edit_maintenance = number_box(gm, "Edit_maintenance");
    Edit_parts = number_box(gm, "Edit_parts");
    Edit_man_hour = number_box(gm, "Edit_man_hour");
    // Shows the sum of the three boxes before it. save_trip does not copy it into the record; the
    // total in the list is added up again from the parts.
    Edit_mend_charge = number_box(gm, "Edit_mend_charge");
    put(mend, 0, 0, QStringLiteral("保 養 費:"), Edit_maintenance);
    put(mend, 0, 2, QStringLiteral("配 件 費:"), Edit_parts);
    put(mend, 1, 0, QStringLiteral("人 工 費:"), Edit_man_hour);
    put(mend, 1, 2, QStringLiteral("維修費合計:"), Edit_mend_charge);

    QGridLayout* other = group("GroupBox6", QStringLiteral("其它"));
    QWidget* gt = other->parentWidget();
    Edit_other_charge = number_box(gt, "Edit_other_charge");
    Edit_putman = make_control<QLineEdit>(gt, "Edit_putman");
    BitBtn_putman = make_control<QToolButton>(gt, "BitBtn_putman");
    BitBtn_putman->setText(QStringLiteral("..."));
    ComboBox_remark = make_control<QComboBox>(gt, "ComboBox_remark");
    ComboBox_remark->setEditable(true);
    ComboBox_remark->setInsertPolicy(QComboBox::NoInsert);
    ComboBox_remark->addItems({QStringLiteral("年審費"), QStringLiteral("綜合審費"), QStringLiteral("保險費"),
                               QStringLiteral("養路費"), QStringLiteral("年審費,綜合審費,保險費,養路費合計"),
                               QStringLiteral("季度審費(人貨車)")});
    // Adding items to an empty combo box selects the first one, so the selection is taken back to
    // leave the remark empty.
    ComboBox_remark->setCurrentIndex(-1);
    put(other, 0, 0, QStringLiteral("其它費用:"), Edit_other_charge);
    put(other, 1, 0, QStringLiteral("報 銷 人:"), Edit_putman);
    other->addWidget(BitBtn_putman, 1, 2);
    put(other, 2, 0, QStringLiteral("備    注:"), ComboBox_remark);

    BitBtn_save = make_button(this, "BitBtn_save", QStringLiteral("保存(F2)"));
    BitBtn_cancel = make_button(this, "BitBtn_cancel", QStringLiteral("取消"));
    add_button_row({BitBtn_save, BitBtn_cancel}, true);

    // Keys are the dialog's before its boxes'.
    for (QWidget* w : findChildren<QWidget*>())
        if (w->focusPolicy() != Qt::NoFocus)
            w->installEventFilter(this);
    // The text field inside an editable combo box gets the keys and the focus, so it needs the
    // filter as well. Installing the same filter again only moves it, so no event is handled
    // twice.
    for (QComboBox* c : {ComboBox_licensep, ComboBox_path, ComboBox_remark})
        if (c->lineEdit())
            c->lineEdit()->installEventFilter(this);

    connect(BitBtn_save, &QPushButton::clicked, this, [this] { BitBtn_saveClick(); });
    connect(BitBtn_cancel, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    // The box shows just the name, so the code is kept beside it for save_trip. Cancelling the
    // choice leaves both as they were.
    connect(BitBtn_sector, &QToolButton::clicked, this, [this] {
        QString code, name;
        if (pick_code_name(code, name, 3)) {
            Edit_sector->setText(name);
            sector_code_ = code;
            sector_name_ = name;
        }
    });
    connect(BitBtn_putman, &QToolButton::clicked, this, [this] {
        QString code, name;
        if (pick_code_name(code, name, 3)) {
            Edit_putman->setText(name);
            putman_code_ = code;
            putman_name_ = name;
            ComboBox_remark->setFocus(Qt::OtherFocusReason);
        }
    });
    // The mileage is computed when its own box is entered, from the two readings typed before it;
    // the fuel and repair totals work the same way.
    connect(Edit_mileage, &tnumberEdit::entered, this, &Taddvehiclemanagedialog::mileage_entered);
    connect(Edit_oil_charge, &tnumberEdit::entered, this, &Taddvehiclemanagedialog::oil_entered);
    connect(Edit_o_oil_charge, &tnumberEdit::entered, this, &Taddvehiclemanagedialog::oil_entered);
    connect(Edit_mend_charge, &tnumberEdit::entered, this, &Taddvehiclemanagedialog::mend_entered);
}

Taddvehiclemanagedialog::~Taddvehiclemanagedialog() = default;

// clear_entry resets these boxes and BitBtn_saveClick checks them, so a new amount box must be
// added here to get both. The order decides which box is complained about first.
QList<tnumberEdit*> Taddvehiclemanagedialog::number_boxes() const
{
    return {Edit_start, Edit_ending, Edit_mileage, Edit_litre, Edit_uprice, Edit_oil_charge,
            Edit_o_litre, Edit_o_uprice, Edit_o_oil_charge, Edit_bridge_charge, Edit_o_bridge_charge,
            Edit_parking_charge, Edit_maintenance, Edit_parts, Edit_man_hour, Edit_mend_charge,
            Edit_other_charge};
}

// An empty box counts as 0.00, so callers cannot tell it from a typed zero.
Decimal Taddvehiclemanagedialog::number(const tnumberEdit* box)
{
    return box->value().value_or(Decimal(0, 2));
}

void Taddvehiclemanagedialog::FormShow()
{
    TdialogForm::FormShow();
    // The couriers are opened once and kept for later shows. If that fails the routes are not read
    // either, and the boxes are neither cleared nor filled.
    if (!couriers_->is_active() && !open_local_cache(couriers_, QStringLiteral("sector"))) {
        focusNextChild();
        return;
    }
    // Needed only while the lists are built, so it is a local that closes on return.
    RecordSet routes;
    if (!vehicles::open(this, &routes, vehicles::routes_query(login().login_station_code), text_no_link))
        return;
    // Emptied first, so showing the dialog again does not double the entries.
    ComboBox_path->clear();
    ComboBox_licensep->clear();
    for (int row = 0; row < routes.record_count(); ++row) {
        ComboBox_path->addItem(routes.value(row, QStringLiteral("pathname")).toString());
        // Plates come from the same rows as the routes. They are listed only for a new record,
        // since a change locks the plate box.
        if (mode_ == mode_add)
            ComboBox_licensep->addItem(routes.value(row, QStringLiteral("licensep")).toString());
    }
    // Filling the empty lists selected their first entries; this removes that choice, so a plate
    // or route is never preset by accident.
    ComboBox_path->setCurrentIndex(-1);
    ComboBox_licensep->setCurrentIndex(-1);
    if (mode_ == mode_add) {
        setWindowTitle(caption_add);
        setToolTip(caption_add);
        clear_entry();
        return;
    }
    setWindowTitle(caption_change);
    setToolTip(caption_change);
    // Plate and date cannot be altered on an existing record. Disabled boxes take no focus, which
    // is why the focus starts at the first reading and why refuse tests for it.
    ComboBox_licensep->setEnabled(false);
    DateTime_date->setEnabled(false);
    fill_from_row();
    Edit_start->setFocus(Qt::OtherFocusReason);
}

void Taddvehiclemanagedialog::fill_from_row()
{
    // Without a current row the boxes keep what they hold.
    if (!list_ || !list_->is_active() || list_->is_empty())
        return;
    const auto text = [this](const char* f) { return list_->field(QLatin1String(f)).toString(); };
    // Sets the text without choosing an entry, so a stored plate or route that is missing from the
    // list is still shown.
    ComboBox_licensep->setEditText(text("licensep"));
    ComboBox_path->setEditText(text("path"));
    DateTime_date->setDate(list_->field(QStringLiteral("date")).toDateTime().date());
    // Pairs each number box with its column. Null or unreadable values show as 0.00.
    const QList<std::pair<tnumberEdit*, const char*>> numbers{
        {Edit_start, "start"}, {Edit_ending, "ending"}, {Edit_mileage, "mileage"}, {Edit_litre, "litre"},
        {Edit_uprice, "uprice"}, {Edit_oil_charge, "oil_charge"}, {Edit_o_litre, "o_litre"},
        {Edit_o_uprice, "o_uprice"}, {Edit_o_oil_charge, "o_oil_charge"}, {Edit_bridge_charge, "bridge_charge"},
        {Edit_o_bridge_charge, "o_bridge_charge"}, {Edit_parking_charge, "parking_charge"},
        {Edit_maintenance, "maintenance"}, {Edit_parts, "parts"}, {Edit_man_hour, "man_hour"},
        {Edit_mend_charge, "mend_charge"}, {Edit_other_charge, "other_charge"}};
    for (const auto& [box, field] : numbers)
        box->set_value(Decimal::from_variant(list_->field(QLatin1String(field))).value_or(Decimal(0, 2)));
    Time_start->setDateTime(list_->field(QStringLiteral("starttime")).toDateTime());
    Time_end->setDateTime(list_->field(QStringLiteral("endtime")).toDateTime());
    Edit_sector->setText(text("sector"));
    Edit_putman->setText(text("putman"));
    ComboBox_remark->setEditText(text("remark"));
    // The column names cross over: putmanno holds the code of the courier in sector, while
    // putmanid holds the code that goes with putman. save_trip writes them back in the same way.
    sector_code_ = text("putmanno");
    sector_name_ = text("sector");
    putman_code_ = text("putmanid");
    putman_name_ = text("putman");
}

void Taddvehiclemanagedialog::clear_entry()
{
    // A new record starts as an empty row would show it.
    for (QComboBox* box : {ComboBox_licensep, ComboBox_path, ComboBox_remark})
        box->setEditText(QString());
    Edit_sector->clear();
    Edit_putman->clear();
    // The codes must go with the names, or the next record could be saved with the codes of the
    // last one.
    sector_code_.clear();
    sector_name_.clear();
    putman_code_.clear();
    putman_name_.clear();
    ComboBox_licensep->setFocus(Qt::OtherFocusReason);
    for (tnumberEdit* box : number_boxes())
        box->set_value(Decimal(0, 2));
    DateTime_date->setDate(app_now().date());
    // The seconds are dropped when saving, so only the hour and minute matter.
    Time_start->setDateTime(app_now());
    Time_end->setDateTime(app_now());
}

// Shows the warning and then puts the focus on the box to correct, unless it is disabled.
void Taddvehiclemanagedialog::refuse(QWidget* box, const QString& text)
{
    seam::warning(this, text);
    if (box->isEnabled())
        box->setFocus(Qt::OtherFocusReason);
}

// Looks for an exact match, case included, among the opened couriers. Without one, code and name
// are left untouched and the result is false. The search runs to the end, so when two couriers
// share a name the last row decides.
bool Taddvehiclemanagedialog::courier_named(const QString& text, QString& code, QString& name)
{
    bool found = false;
    if (!couriers_->is_active())
        return false;
    for (int row = 0; row < couriers_->record_count(); ++row) {
        if (couriers_->value(row, QStringLiteral("name")).toString() == text) {
            code = couriers_->value(row, QStringLiteral("member")).toString();
            name = couriers_->value(row, QStringLiteral("name")).toString();
            found = true;
        }
    }
    return found;
}

// Looks the typed name up in the courier list and stores its code. It runs on leaving the box, on
// Enter and once more when saving, because F2 saves while the box still has the focus.
void Taddvehiclemanagedialog::sector_exited()
{
    const QString text = Edit_sector->text().trimmed();
    QString code, name;
    if (!text.isEmpty() && courier_named(text, code, name)) {
        Edit_sector->setText(name);
        sector_code_ = code;
        sector_name_ = name;
    }
}

// The claimant is looked up in the same courier list, and at the same moments, as the courier
// above.
void Taddvehiclemanagedialog::putman_exited()
{
    const QString text = Edit_putman->text().trimmed();
    QString code, name;
    if (!text.isEmpty() && courier_named(text, code, name)) {
        Edit_putman->setText(name);
        putman_code_ = code;
        putman_name_ = name;
    }
}

void Taddvehiclemanagedialog::mileage_entered()
{
    const Decimal start = number(Edit_start);
    const Decimal ending = number(Edit_ending);
    // Without usable readings the mileage typed by hand stays. An ending of zero counts as not
    // filled in.
    if (start.sign() < 0 || ending.sign() <= 0)
        return;
    if (ending < start) {
        seam::warning(this, text_reading);
        Edit_ending->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Readings 1200.00 and 1350.50 give 150.50. Equal readings give 0.00, which BitBtn_saveClick
    // then refuses.
    Edit_mileage->set_value(ending - start);
}

void Taddvehiclemanagedialog::oil_entered()
{
    const Decimal litre = number(Edit_litre);
    const Decimal price = number(Edit_uprice);
    // Needs both litres and a unit price; otherwise the charge typed by hand is kept, as for a new
    // record, whose price starts at zero. 10.50 litres at 30.33 make 318.465, stored as 318.47.
    if (litre.sign() > 0 && price.sign() > 0)
        Edit_oil_charge->set_value((litre * price).rounded_half_up(2));
}

void Taddvehiclemanagedialog::mend_entered()
{
    // Replaces whatever the total box held: 500.00 for upkeep, 1200.00 for parts and 300.00 for
    // labour show 2000.00.
    Edit_mend_charge->set_value(number(Edit_maintenance) + number(Edit_parts) + number(Edit_man_hour));
}

// Brings the user back to a combo box whose text is not in its list. Empty text may be left; an
// empty plate is caught when saving.
void Taddvehiclemanagedialog::combo_exited(QComboBox* box)
{
    const QString text = box->currentText();
    if (text.isEmpty() || box->findText(text, Qt::MatchExactly) >= 0)
        return;
    // The focus is still on its way to the next box while this runs, so taking it back waits for
    // the event loop. With the box as context, the call is dropped if the box is destroyed first.
    QTimer::singleShot(0, box, [box] {
        box->setFocus(Qt::OtherFocusReason);
        if (box->lineEdit())
            box->lineEdit()->selectAll();
    });
}

// Returns an empty string when a check here refuses the entry, otherwise the answer of the save.
// The checks run from plate to mileage to claimant to amounts, and the first failure ends the
// attempt with everything typed left in place.
QString Taddvehiclemanagedialog::BitBtn_saveClick()
{
    // F2 and the Enter key reach this without a box losing the focus, so names just typed are
    // looked up now.
    sector_exited();
    putman_exited();
    if (ComboBox_licensep->currentText().trimmed().isEmpty()) {
        refuse(ComboBox_licensep, text_no_plate);
        return {};
    }
    // Zero is refused as well as an empty box, since both read as 0.00.
    if (number(Edit_mileage).sign() <= 0) {
        refuse(Edit_mileage, text_no_mileage);
        return {};
    }
    if (Edit_putman->text().trimmed().isEmpty()) {
        refuse(Edit_putman, text_no_putman);
        return {};
    }
    // Amounts the record's columns cannot hold are refused here, before the
    // server would refuse them with its own text.
    for (tnumberEdit* box : number_boxes()) {
        const Decimal d = number(box);
        // Hidden price boxes cannot take the focus, so the mileage box gets it for them.
        // isVisibleTo asks whether the box would show with the dialog, so the test also works
        // while the dialog itself is not on screen.
        if (d.sign() < 0) {
            refuse(box->isVisibleTo(this) ? box : static_cast<QWidget*>(Edit_mileage), text_negative);
            return {};
        }
        // The largest amount itself is still accepted.
        if (max_amount() < d) {
            refuse(box->isVisibleTo(this) ? box : static_cast<QWidget*>(Edit_mileage), text_too_big);
            return {};
        }
    }
    const QString result = save_trip();
    // Any other answer is shown and the dialog stays open with its contents, so the user can
    // correct and save again.
    if (result != Tcar_sys::result_done) {
        Tc_vehiclemanageForm::show_refusal(this, result);
        return result;
    }
    mirror_totals();
    // Adding keeps the dialog open and empty for the next record, while a change closes it.
    if (mode_ == mode_add)
        clear_entry();
    else
        accept();
    return result;
}

QString Taddvehiclemanagedialog::save_trip()
{
    // Made at the first save and kept for the later ones. It is stored only once prepare has
    // answered "1", so after a failure the next save tries again, and the failing answer becomes
    // the result of this save.
    if (!car_) {
        auto made = std::make_unique<Tcar_sys>();
        const QString prepared = made->prepare();
        if (prepared != QLatin1String("1"))
            return prepared;
        car_ = std::move(made);
    }
    Tcar_sys& c = *car_;
    // A change takes the id from the current row of the list, so that row must still be the one
    // the boxes were filled from. A new record has id 0.
    c.id = mode_ == mode_change && list_ && !list_->is_empty() ? list_->field(QStringLiteral("id")).toInt() : 0;
    c.licensep = ComboBox_licensep->currentText().trimmed();
    c.path = ComboBox_path->currentText().trimmed();
    // The running times are times of the record's day.
    const QDate day = DateTime_date->date();
    // Joins the record's day with hour and minute only: 08:30:45 in the box is stored as 08:30:00
    // on that day.
    c.starttime = QDateTime(day, QTime(Time_start->time().hour(), Time_start->time().minute()));
    c.endtime = QDateTime(day, QTime(Time_end->time().hour(), Time_end->time().minute()));
    c.start = number(Edit_start);
    c.ending = number(Edit_ending);
    c.mileage = number(Edit_mileage);
    c.date = QDateTime(day, QTime(0, 0));
    c.litre = number(Edit_litre);
    c.uprice = number(Edit_uprice);
    c.oil_charge = number(Edit_oil_charge);
    c.o_litre = number(Edit_o_litre);
    c.o_uprice = number(Edit_o_uprice);
    c.o_oil_charge = number(Edit_o_oil_charge);
    c.bridge_charge = number(Edit_bridge_charge);
    c.o_bridge_charge = number(Edit_o_bridge_charge);
    c.parking_charge = number(Edit_parking_charge);
    c.maintenance = number(Edit_maintenance);
    c.parts = number(Edit_parts);
    c.man_hour = number(Edit_man_hour);
    c.other_charge = number(Edit_other_charge);
    // Code and name travel as pairs, crossed over between the columns in the same way as in
    // fill_from_row.
    c.putmanno = sector_code_;
    c.sector = Edit_sector->text().trimmed();
    c.putmanid = putman_code_;
    c.putman = Edit_putman->text().trimmed();
    // User, station and network come from the login at the time of saving, also when an older
    // record is changed.
    c.operator_ = login().login_userid;
    c.loc_code = login().login_station_code;
    c.network = login().login_network;
    c.remark = ComboBox_remark->currentText().trimmed();
    return c.save(mode_ == mode_add ? Tcar_sys::code_add : Tcar_sys::code_change, list_.data());
}

void Taddvehiclemanagedialog::mirror_totals()
{
    // The row the save mirrored is current: it takes the totals the server
    // computed from the same parts.
    if (!list_ || !list_->is_active() || list_->is_empty() || !list_->edit())
        return;
    // Reads the record just saved and not the boxes. This runs only after a successful save, so
    // car_ is set.
    const Tcar_sys& c = *car_;
    const Decimal oil = c.oil_charge + c.o_oil_charge;
    const Decimal bridge = c.bridge_charge + c.o_bridge_charge;
    // Added up from the parts, so a total typed by hand into the repair box has no effect here.
    const Decimal mend = c.maintenance + c.parts + c.man_hour;
    list_->set_field(QStringLiteral("sum_oil_charge"), money(oil));
    list_->set_field(QStringLiteral("sum_bridge_charge"), money(bridge));
    list_->set_field(QStringLiteral("mend_charge"), money(mend));
    // With fuel 1000.00, tolls 200.00, parking 50.00, repairs 300.00 and other costs 0.00, the row
    // shows 1550.00.
    list_->set_field(QStringLiteral("sumt"), money(oil + bridge + c.parking_charge + mend + c.other_charge));
    if (mode_ == mode_add)
        list_->set_field(QStringLiteral("loc_code"), c.loc_code);
    // If the row cannot be posted, the edit is dropped so that the list does not stay in edit
    // mode. The saved record is not affected.
    if (!list_->post())
        list_->cancel();
}

// Sees events before the boxes do. Returning true swallows a key; everything else goes on to the
// base form.
bool Taddvehiclemanagedialog::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    // Acts on leaving a box but does not stop the event, as the box still needs it to finish
    // losing the focus. For combo boxes the focus may sit on the box or on its inner text field,
    // so both are tested.
    if (event->type() == QEvent::FocusOut && widget) {
        if (widget == Edit_sector)
            sector_exited();
        else if (widget == Edit_putman)
            putman_exited();
        else if (widget == ComboBox_licensep || widget == ComboBox_licensep->lineEdit())
            combo_exited(ComboBox_licensep);
        else if (widget == ComboBox_path || widget == ComboBox_path->lineEdit())
            combo_exited(ComboBox_path);
    }
    if (event->type() != QEvent::KeyPress || !widget)
        return TdialogForm::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // True for the box itself and for anything inside it, such as the text field of a combo box.
    const auto in = [widget](QWidget* box) { return widget == box || box->isAncestorOf(widget); };
    if (key->key() == Qt::Key_F2) {
        BitBtn_saveClick();
        return true;
    }
    // On the two courier boxes F4 presses the button beside them. On the boxes listed below it
    // opens the route list, wherever the focus is among them, and swallowing the key keeps a combo
    // box from opening its own list.
    if (key->key() == Qt::Key_F4) {
        if (in(Edit_sector)) {
            BitBtn_sector->click();
            return true;
        }
        if (in(Edit_putman)) {
            BitBtn_putman->click();
            return true;
        }
        for (QWidget* box : QList<QWidget*>{ComboBox_licensep, DateTime_date, Edit_start, Edit_ending, ComboBox_path,
                                            Edit_litre, Edit_o_litre, Edit_oil_charge, Edit_o_oil_charge,
                                            Edit_bridge_charge, Edit_maintenance, Edit_parts, Edit_man_hour,
                                            Edit_mend_charge, Edit_other_charge})
            if (in(box)) {
                ComboBox_path->showPopup();
                return true;
            }
    }
    // Enter moves on like Tab. Buttons are left out so that they handle the key themselves.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !qobject_cast<QPushButton*>(widget)
        && !qobject_cast<QToolButton*>(widget)) {
        // The remark is the last box, so Enter here saves. When other costs are entered without a
        // remark, it warns and stays.
        if (in(ComboBox_remark)) {
            if (number(Edit_other_charge).sign() > 0 && ComboBox_remark->currentText().trimmed().isEmpty()) {
                seam::warning(this, text_other_remark);
                ComboBox_remark->setFocus(Qt::OtherFocusReason);
            } else {
                BitBtn_saveClick();
            }
            return true;
        }
        // Looks the name up at once and goes straight to the litres, passing over the button
        // beside the box.
        if (in(Edit_sector)) {
            sector_exited();
            Edit_litre->setFocus(Qt::TabFocusReason);
            return true;
        }
        if (in(Edit_putman)) {
            putman_exited();
            ComboBox_remark->setFocus(Qt::TabFocusReason);
            return true;
        }
        focusNextChild();
        return true;
    }
    // Up goes back one box, except in combo and date boxes, where it changes the value. With Alt
    // held the key is left alone.
    if (key->key() == Qt::Key_Up && !(key->modifiers() & Qt::AltModifier)) {
        const bool in_combo = in(ComboBox_licensep) || in(ComboBox_path) || in(ComboBox_remark);
        if (!in_combo && !qobject_cast<QDateTimeEdit*>(widget)) {
            focusPreviousChild();
            return true;
        }
    }
    return TdialogForm::eventFilter(watched, event);
}
