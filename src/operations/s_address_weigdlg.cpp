/*
 * Receives parcels with their weight, typed or read from a scale, into a local list that is
 * printed and uploaded. build lays out the form and wires its signals, and FormShow opens the
 * lookups and the list and sets the start values. Exit handlers keep the chosen party, destination
 * and next station in members, and the current row of ADOQuery_dest is shared state that routing
 * reads. Enter on a number runs Edit_jobnoEnter, which passes a full number to
 * store_weighed_parcel to top up a listed row or insert a new one. BitBtn2Click uploads under
 * uploading_, which blocks deleting, closing and a second upload.
 */
#include "s_address_weigdlg.h"

#include "company.h"
#include "address_weig_prints.h"
#include "appclock.h"
#include "d_address.h"
#include "d_jb_base_getcommon.h"
#include "datagrid.h"
#include "datamodule1.h"
#include "datamodule_m.h"
#include "dblookupcomboboxeh_code.h"
#include "edit_jobno.h"
#include "filter.h"
#include "formparts.h"
#include "formregistry.h"
#include "localcache.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "mycommon.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "s_address_childdlg.h"
#include "s_printsize_dlg.h"
#include "scalereader.h"
#include "seam.h"
#include "serverlink.h"
#include "tlinkserver_status.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

namespace {

using namespace address_weig;

// The clerk can work by ear: one sound for an accepted field, one for a new parcel, one for pieces
// added to a listed parcel and one for a refusal.
const QString wav_write = QStringLiteral("write_data.wav");
const QString wav_ok = QStringLiteral("wav_ok.wav");
const QString wav_second = QStringLiteral("wav_second.wav");
const QString wav_error = QStringLiteral("wav_error.wav");

GridColumn column(const char* field, const QString& title, bool visible = true)
{
    GridColumn c;
    c.field = QString::fromLatin1(field);
    c.title = title;
    c.visible = visible;
    return c;
}

// Blank or unreadable text counts as 0.00. For the weight this leads to a refusal in
// store_weighed_parcel; for the two amounts it simply means no charge.
Decimal decimal_of(const QString& text)
{
    return Decimal::parse(text.trimmed()).value_or(Decimal(0, 2));
}

// Finds the column by field name, ignoring case, so callers do not depend on the column order in
// build. A name that is not in the grid changes nothing.
void set_grid_column_visible(DataGrid* grid, const QString& field, bool visible)
{
    for (int i = 0; i < grid->column_count(); ++i) {
        if (grid->column(i).field.compare(field, Qt::CaseInsensitive) == 0)
            grid->set_column_visible(i, visible);
    }
}

// This network alone has the freight column n5, the price query and the prepaid balance; all three
// hang on this test.
bool is_kx()
{
    return login().login_network.compare(QLatin1String("kx"), Qt::CaseInsensitive) == 0;
}

}  // namespace

// Captions by pair number, 0 to 5; a number outside that range gives an empty string. In
// status_values_ pair p has its caption at 2p and its value at 2p + 1, so the weight, pair 2, is
// at 4 and 5.
QString Ts_address_weigdialog::status_caption(int pair)
{
    static const QStringList captions{QStringLiteral("票數"), QStringLiteral("件數"), QStringLiteral("重量"),
                                      QStringLiteral("入中心運費"), QStringLiteral("到付款"),
                                      QStringLiteral("代收款")};
    return captions.value(pair);
}

Ts_address_weigdialog::Ts_address_weigdialog(QWidget* parent) : Ts_dialog(parent)
{
    setObjectName(form_name);
    setWindowTitle(text_title);
    build();
}

Ts_address_weigdialog::~Ts_address_weigdialog() = default;

// Creates the controls and connections only. The data behind the lookups is opened in FormShow,
// and that of the next station in shipment_clicked.
void Ts_address_weigdialog::build()
{
    ADOQuery_party = make_control<RecordSet>(this, "ADOQuery_party");
    ADOQuery_dest = make_control<RecordSet>(this, "ADOQuery_dest");
    ADOQuery_next = make_control<RecordSet>(this, "ADOQuery_next");
    ADOQuery_cur = make_control<RecordSet>(this, "ADOQuery_cur");
    ADOQuery_destcache = make_control<RecordSet>(this, "ADOQuery_destcache");
    ADOQuery_deli = make_control<RecordSet>(this, "ADOQuery_deli");

    auto* grid = new QGridLayout(Panel2);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    // Returns the label because Label_dest is retitled in FormShow according to the company's
    // mode.
    const auto label = [this, grid](const char* name, const QString& text, int row, int col) {
        auto* l = make_control<QLabel>(Panel2, name, text);
        grid->addWidget(l, row, col);
        return l;
    };
    // Sets the key and shown fields only; the record set is attached once its cache has been
    // opened.
    const auto code_box = [this](const char* name, const QString& key, const QString& shown) {
        auto* box = make_control<tdblookupcomboboxeh_code>(Panel2, name);
        box->set_key_field(key);
        box->set_list_field(shown);
        return box;
    };

    label("Label_stano", QStringLiteral("名稱(F2)"), 0, 0);
    dblookup_stano = code_box("dblookup_stano", QStringLiteral("code"), QStringLiteral("name"));
    dblookup_stano->not_found_label = QStringLiteral("代理");
    grid->addWidget(dblookup_stano, 0, 1);
    label("Label_jobno", QStringLiteral("運單號碼(F4)"), 0, 2);
    Edit_jobno = make_control<TEdit_jobno>(Panel2, "Edit_jobno");
    Edit_jobno->setStyleSheet(QStringLiteral("color: red; background-color: #ffffc0;"));
    grid->addWidget(Edit_jobno, 0, 3);
    Label_dest = label("Label_dest", QStringLiteral("  目的地(F5)"), 0, 4);
    dblookup_dest = code_box("dblookup_dest", QStringLiteral("code"), QStringLiteral("name"));
    grid->addWidget(dblookup_dest, 0, 5);

    label("Label_pcs", QStringLiteral("件數(F6)"), 1, 0);
    Edit_pcs = make_control<QLineEdit>(Panel2, "Edit_pcs");
    Edit_pcs->setAlignment(Qt::AlignRight);
    // The same 16 characters are used as the padding width when a short entry sets the pieces.
    Edit_pcs->setMaxLength(16);
    grid->addWidget(Edit_pcs, 1, 1);
    CheckBox_22 = make_control<QCheckBox>(Panel2, "CheckBox_22", QStringLiteral(" 重量(F7)"));
    grid->addWidget(CheckBox_22, 1, 2);
    Edit_weig = make_control<QLineEdit>(Panel2, "Edit_weig");
    Edit_weig->setAlignment(Qt::AlignRight);
    Edit_weig->setMaxLength(16);
    grid->addWidget(Edit_weig, 1, 3);
    label("Label_ccc", QStringLiteral("到付款(F3)"), 1, 4);
    auto* ccc_row = new QHBoxLayout;
    edit_ccc = make_control<QLineEdit>(Panel2, "edit_ccc");
    edit_ccc->setAlignment(Qt::AlignRight);
    DBLookup_cur = make_control<TDBLookupComboboxEh>(Panel2, "DBLookup_cur");
    DBLookup_cur->set_key_field(QStringLiteral("CU_NO"));
    ccc_row->addWidget(edit_ccc);
    ccc_row->addWidget(DBLookup_cur);
    grid->addLayout(ccc_row, 1, 5);

    label("Label_cod", QStringLiteral("代收款(F9)"), 2, 0);
    auto* cod_row = new QHBoxLayout;
    Edit_cod = make_control<QLineEdit>(Panel2, "Edit_cod");
    Edit_cod->setAlignment(Qt::AlignRight);
    DBLookup_cod_cur = make_control<TDBLookupComboboxEh>(Panel2, "DBLookup_cod_cur");
    DBLookup_cod_cur->set_key_field(QStringLiteral("CU_NO"));
    cod_row->addWidget(Edit_cod);
    cod_row->addWidget(DBLookup_cod_cur);
    grid->addLayout(cod_row, 2, 1);
    label("Label_remark", QStringLiteral("備注(F8)"), 2, 2);
    Edit_remark = make_control<QLineEdit>(Panel2, "Edit_remark");
    grid->addWidget(Edit_remark, 2, 3);
    label("Label_manino", QStringLiteral("航空號(F10)"), 2, 4);
    Edit_manino = make_control<QLineEdit>(Panel2, "Edit_manino");
    grid->addWidget(Edit_manino, 2, 5);

    label("Label_prod", QStringLiteral("物品類型(F11)"), 3, 0);
    ComboBox_prod = make_control<QComboBox>(Panel2, "ComboBox_prod");
    ComboBox_prod->setEditable(true);
    ComboBox_prod->addItems({QStringLiteral("DOX"), QStringLiteral("SPX")});
    ComboBox_prod->setCurrentText(QStringLiteral("SPX"));
    grid->addWidget(ComboBox_prod, 3, 1);
    CheckBox_return = make_control<QCheckBox>(Panel2, "CheckBox_return", QStringLiteral("回單(F12)"));
    grid->addWidget(CheckBox_return, 3, 2);
    Edit_return = make_control<TEdit_jobno>(Panel2, "Edit_return");
    // Opened by return_clicked when the box beside it is ticked; reset_entry closes it again.
    Edit_return->setEnabled(false);
    grid->addWidget(Edit_return, 3, 3);
    CheckBox_shipment = make_control<QCheckBox>(Panel2, "CheckBox_shipment", QStringLiteral("同時出貨"));
    grid->addWidget(CheckBox_shipment, 3, 4);
    dblookup_nextstat = code_box("dblookup_nextstat", QStringLiteral("code"), QStringLiteral("name"));
    dblookup_nextstat->not_found_label = QStringLiteral("下一站");
    grid->addWidget(dblookup_nextstat, 3, 5);

    CheckBox3 = make_control<QCheckBox>(Panel2, "CheckBox3", QStringLiteral("使用電子稱"));
    grid->addWidget(CheckBox3, 4, 0);
    CheckBox_childjobno = make_control<QCheckBox>(Panel2, "CheckBox_childjobno", QStringLiteral("一票多件子單"));
    grid->addWidget(CheckBox_childjobno, 4, 1);

    BitBtn_print = make_button(Panel2, "BitBtn_print", QStringLiteral("打印"));
    BitBtn_child = make_button(Panel2, "BitBtn_child", QStringLiteral("子單信息"));
    BitBtn_delete = make_button(Panel2, "BitBtn_delete", QStringLiteral("刪除"));
    BitBtn2 = make_button(Panel2, "BitBtn2", QStringLiteral("保存服務器"));
    BitBtn_paper = make_button(Panel2, "BitBtn_paper", QStringLiteral("紙張設置"));
    BitBtn_close = make_button(Panel2, "BitBtn_close", QStringLiteral("關閉"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BitBtn_print, BitBtn_child, BitBtn_delete, BitBtn2, BitBtn_paper, BitBtn_close})
        buttons->addWidget(b);
    grid->addLayout(buttons, 4, 2, 1, 4);
    Panel2->setFixedHeight(150);

    // The receiving list's own status bar replaces the scan counts.
    StatusBar2->hide();
    StatusBar1 = make_control<QStatusBar>(Panel3, "StatusBar1");
    // Caption and value are appended alternately. clear_totals, show_totals and FormShow address
    // them by index, so the order here must not change.
    for (int pair = 0; pair < 6; ++pair) {
        auto* caption = new QLabel(status_caption(pair), StatusBar1);
        caption->setObjectName(QStringLiteral("StatusBar1_panel%1").arg(pair * 2));
        auto* value = new QLabel(QStringLiteral("0"), StatusBar1);
        value->setObjectName(QStringLiteral("StatusBar1_panel%1").arg(pair * 2 + 1));
        caption->setFixedWidth(70);
        value->setFixedWidth(90);
        StatusBar1->addWidget(caption);
        StatusBar1->addWidget(value);
        status_values_ << caption << value;
    }
    if (auto* lower = Panel3->layout())
        lower->addWidget(StatusBar1);

    DBEh->set_columns({
        column("jobno", QStringLiteral("運單號碼")),
        column("clno", QStringLiteral("代號")),
        column("shipp", QStringLiteral("名稱")),
        column("product", QStringLiteral("類型")),
        column("pcs", QStringLiteral("件數")),
        column("weig", QStringLiteral("重量")),
        column("dest", QStringLiteral("目的代號")),
        column("enaddr2", QStringLiteral("目的地")),
        column("tran_code", QStringLiteral("派件代號")),
        column("tran_name", QStringLiteral("派件站")),
        column("n5", QStringLiteral("入中心運費")),
        column("cc_charge", QStringLiteral("到付款")),
        column("cur", QStringLiteral("到付幣別")),
        column("cod_charge", QStringLiteral("代收款")),
        column("MADE", QStringLiteral("代收幣別")),
        column("MUTLIATED", QStringLiteral("回單")),
        column("VALUE", QStringLiteral("回單號碼")),
        column("remark", QStringLiteral("備注")),
    });

    // The reader is tied to CheckBox3 and reports through its signals. Each reading goes into the
    // weight box through set_weight_text, the same path a typed weight takes after checking.
    scale_ = new ScaleReader(CheckBox3, this);
    Timer_comm = scale_->timer();
    connect(scale_, &ScaleReader::weighed, this, &Ts_address_weigdialog::set_weight_text);
    // With the scale on, the weight box has to be ticked and enabled, and the cursor goes to the
    // number because the weight now comes by itself.
    connect(scale_, &ScaleReader::switched_on, this, [this] {
        CheckBox_22->setChecked(true);
        Edit_weig->setEnabled(true);
        Edit_jobno->setFocus();
    });
    connect(scale_, &ScaleReader::switched_off, this, [this] {
        if (Edit_weig->isEnabled())
            Edit_weig->setFocus();
    });
    // When the scale is lost the clerk must type the weight, so the box is enabled before the
    // message and gets the focus after it.
    connect(scale_, &ScaleReader::lost, this, [this] {
        CheckBox_22->setChecked(true);
        Edit_weig->setEnabled(true);
        seam::warning(this, text_scale_lost);
        Edit_weig->setFocus();
    });

    // Esc does not close this window.
    BitBtn1->setEnabled(false);

    connect(dblookup_stano, &TDBLookupComboboxEh::exited, this, &Ts_address_weigdialog::party_exited);
    connect(dblookup_dest, &TDBLookupComboboxEh::exited, this, &Ts_address_weigdialog::dest_exited);
    connect(dblookup_nextstat, &TDBLookupComboboxEh::exited, this, &Ts_address_weigdialog::next_exited);
    // The clicked signal is sent for the user and for click(), not for setChecked. So reset_entry
    // can set the boxes without starting these handlers, and FormShow has to call shipment_clicked
    // itself.
    connect(CheckBox_shipment, &QCheckBox::clicked, this, &Ts_address_weigdialog::shipment_clicked);
    connect(CheckBox_22, &QCheckBox::clicked, this, &Ts_address_weigdialog::weight_box_clicked);
    connect(CheckBox_return, &QCheckBox::clicked, this, &Ts_address_weigdialog::return_clicked);
    // Sent when the focus leaves the box. The event filter moves the focus to the number box on
    // Enter, so these checks run for that way out too.
    connect(Edit_pcs, &QLineEdit::editingFinished, this, &Ts_address_weigdialog::pcs_exited);
    connect(Edit_weig, &QLineEdit::editingFinished, this, &Ts_address_weigdialog::weight_exited);
    connect(edit_ccc, &QLineEdit::editingFinished, this, [this] { amount_exited(edit_ccc); });
    connect(Edit_cod, &QLineEdit::editingFinished, this, [this] { amount_exited(Edit_cod); });
    connect(BitBtn2, &QPushButton::clicked, this, &Ts_address_weigdialog::BitBtn2Click);
    connect(BitBtn_delete, &QPushButton::clicked, this, &Ts_address_weigdialog::BitBtn_deleteClick);
    connect(BitBtn_print, &QPushButton::clicked, this, &Ts_address_weigdialog::BitBtn_printClick);
    connect(BitBtn_child, &QPushButton::clicked, this, &Ts_address_weigdialog::BitBtn_childClick);
    connect(BitBtn_close, &QPushButton::clicked, this, &Ts_address_weigdialog::BitBtn1Click);
    connect(BitBtn_paper, &QPushButton::clicked, this, [this] {
        auto* dialog = Ts_printsize_dialog::create_for_report(this, address_weig_prints::report_key);
        seam::run_dialog(dialog);
        dialog->deleteLater();
    });

    // The filter handles Enter in all of these, and for the product, currency and return number
    // boxes also the check on leaving.
    for (QWidget* w : std::initializer_list<QWidget*>{ComboBox_prod, Edit_remark, edit_ccc, Edit_cod, DBLookup_cur,
                                                     DBLookup_cod_cur, Edit_manino, Edit_pcs, Edit_weig, Edit_return,
                                                     CheckBox_return, Edit_jobno, dblookup_nextstat})
        w->installEventFilter(this);
}

// ----------------------------------------------------------------- opening

void Ts_address_weigdialog::FormShow()
{
    // The steps below depend on each other: lookups are opened before they are attached, the start
    // weight is set before reset_entry uses it, and the shipment box is handled last because it
    // may move the focus.
    Ts_dialog::FormShow();
    const LoginValues& l = login();
    const CompanyValues c = company();
    if (l.login_network.compare(QLatin1String("qvr"), Qt::CaseInsensitive) == 0)
        CheckBox_childjobno->setChecked(true);
    const bool kx = is_kx();
    // Freight is shown for this network only. Indexes 6 and 7 are the caption and value of pair 3,
    // the freight total.
    set_grid_column_visible(DBEh, QStringLiteral("n5"), kx);
    status_values_.at(6)->setVisible(kx);
    status_values_.at(7)->setVisible(kx);
    const int mode = c.company_c4_mode;
    dblookup_dest->not_found_label = mode == 1 || mode == 2 ? QStringLiteral("1") : QStringLiteral("目的地");
    // In mode 1 the clerk picks a delivering station instead of a destination. The box then lists
    // stations, and the destinations are opened separately in ADOQuery_destcache for route_for.
    if (mode == 1) {
        Label_dest->setText(QStringLiteral("  派件站(F5)"));
        open_local_cache(ADOQuery_dest, QStringLiteral("stat"));
        open_local_cache(ADOQuery_destcache, QStringLiteral("dest"));
        dblookup_dest->setProperty(ime_name_property, l.ime_name);
    } else {
        Label_dest->setText(QStringLiteral("  目的地(F5)"));
        open_local_cache(ADOQuery_dest, QStringLiteral("dest"));
    }
    // The grid shows either the destination pair or the station pair, matching what the box above
    // asks for.
    set_grid_column_visible(DBEh, QStringLiteral("dest"), mode != 1);
    set_grid_column_visible(DBEh, QStringLiteral("enaddr2"), mode != 1);
    set_grid_column_visible(DBEh, QStringLiteral("tran_code"), mode == 1);
    set_grid_column_visible(DBEh, QStringLiteral("tran_name"), mode == 1);
    dblookup_dest->set_list_source(ADOQuery_dest);

    // reset_entry further down copies these two into the boxes, so they need their start values
    // first. Later store_weighed_parcel keeps them current.
    weight_box_on = true;
    last_weight = c.company_doxweig_text;

    open_local_cache(ADOQuery_party, QStringLiteral("cust_sector"));
    dblookup_stano->set_list_source(ADOQuery_party);
    open_local_cache(ADOQuery_cur, QStringLiteral("[currency]"));
    // Both currency boxes share one record set; their selections are made by key in reset_entry.
    DBLookup_cur->set_list_source(ADOQuery_cur);
    DBLookup_cod_cur->set_list_source(ADOQuery_cur);

    // When the list cannot be opened, the party box is disabled, and without a party
    // Edit_jobnoEnter does not accept a number.
    if (open_list()) {
        clear_totals();
        show_totals();
        sound(wav_write);
    } else {
        dblookup_stano->setEnabled(false);
    }
    // Has to come after the currency source is attached, because it selects the default currencies
    // by key.
    reset_entry();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->showMaximized();

    scale_->start();

    // Station types other than 0 and 3 start at the party. Types 0 and 3 start with shipping
    // onward ticked, so they begin at the next station.
    if (l.login_station_type != QLatin1String("0") && l.login_station_type != QLatin1String("3")) {
        dblookup_stano->setFocus();
        return;
    }
    CheckBox_shipment->setChecked(true);
    // On this first call the handler opens the station list that the search below runs through; it
    // does not choose a station yet.
    shipment_clicked();
    // A type 3 station with the centre setting on ships to the centre. If the centre is found in
    // the list it is selected and both controls are locked; if not, the clerk chooses as usual.
    if (l.login_station_type == QLatin1String("3") && c.company_iscenter && ADOQuery_next->is_active()) {
        const int code = ADOQuery_next->field_index(QStringLiteral("code"));
        for (int row = 0; code >= 0 && row < ADOQuery_next->record_count(); ++row) {
            if (ADOQuery_next->value(row, code).toString().trimmed().compare(c.company_center_stano.trimmed(),
                                                                             Qt::CaseInsensitive) == 0) {
                // The members are set by hand together with the box, because the routing reads
                // them and not the box's key.
                next_code = ADOQuery_next->value(row, code).toString().trimmed();
                next_name = ADOQuery_next->value(row, QStringLiteral("name")).toString().trimmed();
                dblookup_nextstat->set_key_value(ADOQuery_next->value(row, code));
                CheckBox_shipment->setEnabled(false);
                dblookup_nextstat->setEnabled(false);
                break;
            }
        }
    }
    dblookup_nextstat->setFocus();
}

bool Ts_address_weigdialog::open_list()
{
    DbError error;
    // The qualified name reaches the function of the namespace; the plain name would call this
    // method again. The grid is attached only after the list has opened.
    if (address_weig::open_list(ADOQuery, &error)) {
        DBEh->set_record_set(ADOQuery);
        return true;
    }
    warn_table_open_failed(this, QStringLiteral("export"));
    return false;
}

// Reopening the list loses the cursor, so the row is found again by id. If the id is no longer
// there, the cursor stays where the reopening put it.
void Ts_address_weigdialog::reload_keeping(qint64 id)
{
    open_list();
    const int field = ADOQuery->field_index(QStringLiteral("id"));
    for (int row = 0; field >= 0 && row < ADOQuery->record_count(); ++row) {
        if (ADOQuery->value(row, field).toLongLong() == id) {
            ADOQuery->set_current(row);
            return;
        }
    }
}

bool Ts_address_weigdialog::rows_in_list() const
{
    return ADOQuery->is_active() && !ADOQuery->is_empty();
}

// Returns 0 when there is no current row, and offer_sub_numbers takes 0 as nothing to do.
int Ts_address_weigdialog::current_row_id() const
{
    if (!rows_in_list() || ADOQuery->current() < 0)
        return 0;
    return ADOQuery->field(QStringLiteral("id")).toInt();
}

// ----------------------------------------------------------------- totals

void Ts_address_weigdialog::clear_totals()
{
    for (int pair = 0; pair < 6; ++pair)
        status_values_.at(pair * 2 + 1)->setText(QStringLiteral("0"));
}

void Ts_address_weigdialog::show_totals()
{
    const Totals t = totals(*ADOQuery);
    status_values_.at(1)->setText(QString::number(t.rows));
    status_values_.at(3)->setText(QString::number(t.pcs));
    status_values_.at(5)->setText(t.weig.to_string(2));
    status_values_.at(7)->setText(t.n5.to_string(2));
    status_values_.at(9)->setText(t.cc_charge.to_string(2));
    status_values_.at(11)->setText(t.cod_charge.to_string(2));
    const PrepaidValues p = prepaid();
    // Shows the balance left after the freight of the listed parcels in the title of the main
    // window: with 500.00 prepaid and 120.00 listed it reads 380.00. The test against this keeps
    // the form from overwriting its own title when it stands alone.
    if (is_kx() && login().login_station_type == QLatin1String("3") && p.prepaid_flag && window() != this) {
        QString version;
        version = file_version_text();
        window()->setWindowTitle(company().company_cname + QStringLiteral(" (V") + version
                                 + QStringLiteral("版)－－－您當前的餘額：") + (p.prepaid_balance - t.n5).to_string(2)
                                 + QStringLiteral("元"));
    }
}

// ----------------------------------------------------------------- entry

void Ts_address_weigdialog::reset_entry()
{
    Edit_pcs->setText(QStringLiteral("1"));
    Edit_weig->setText(last_weight);
    CheckBox_22->setChecked(weight_box_on);
    Edit_weig->setEnabled(weight_box_on);
    edit_ccc->setText(QStringLiteral("0.00"));
    Edit_cod->setText(QStringLiteral("0.00"));
    CheckBox_return->setChecked(false);
    Edit_return->clear();
    Edit_return->setEnabled(false);
    Edit_remark->clear();
    QString cur;
    // The default currencies are looked up with the station's login_stat_cw on each reset, so a
    // currency chosen for one parcel does not carry over to the next.
    common_param(QStringLiteral("CC_CHARGE_CUR"), QStringLiteral("STAT_CW"), login().login_stat_cw, cur);
    DBLookup_cur->set_key_value(cur.trimmed());
    QString cod_cur;
    common_param(QStringLiteral("COD_CHARGE_CUR"), QStringLiteral("STAT_CW"), login().login_stat_cw, cod_cur);
    DBLookup_cod_cur->set_key_value(cod_cur.trimmed());
}

void Ts_address_weigdialog::sound(const QString& name, int count)
{
    play_wav(this, name, count);
}

void Ts_address_weigdialog::error_sound()
{
    sound(wav_error, 2);
}

// The sound comes first because the message waits for the clerk. The focus is moved after it, and
// a null or disabled widget is passed over.
void Ts_address_weigdialog::refuse(const QString& text, QWidget* focus)
{
    error_sound();
    seam::warning(this, text);
    if (focus && focus->isEnabled())
        focus->setFocus();
}

// For refusals where the number itself should go; the box is left empty for the next scan.
void Ts_address_weigdialog::refuse_clearing(const QString& text)
{
    refuse(text, Edit_jobno);
    Edit_jobno->clear();
}

Decimal Ts_address_weigdialog::weight() const
{
    return decimal_of(Edit_weig->text());
}

// Shared by the scale's readings and the typed weight, so both appear with two decimals.
void Ts_address_weigdialog::set_weight_text(const Decimal& w)
{
    Edit_weig->setText(w.rounded(2).to_string(2));
}

// Takes either a full number to store or a short entry that sets the pieces or the destination.
// The fields are reset only after a parcel has been stored, so a refusal leaves the other entries
// for correction.
void Ts_address_weigdialog::Edit_jobnoEnter()
{
    if (Edit_jobno->text().trimmed().isEmpty())
        return;
    Edit_jobno->SetMin(1);
    if (!Edit_jobno->validate_jobno()) {
        error_sound();
        Edit_jobno->setFocus();
    }
    // Party and next station are checked before short entries are told apart, so these need them
    // as well.
    if (dblookup_stano->currentText().trimmed().isEmpty()) {
        refuse(text_no_party, dblookup_stano);
        return;
    }
    if (CheckBox_shipment->isChecked() && dblookup_nextstat->currentText().trimmed().isEmpty()) {
        refuse(text_no_next, dblookup_nextstat);
        return;
    }
    const QString number = Edit_jobno->text().trimmed();
    if (number.isEmpty())
        return;
    const CompanyValues c = company();
    // Only weights above the limit count as SPX. With a limit of 0.50, a parcel of 0.50 is DOX and
    // one of 0.51 is SPX.
    if (c.company_isweigproduct)
        ComboBox_prod->setCurrentText(weight() > c.company_doxweig ? QStringLiteral("SPX") : QStringLiteral("DOX"));

    switch (short_entry(number)) {
    case ShortEntry::pieces:
        // Padded to the 16 characters the box can hold; store_weighed_parcel trims it before
        // converting.
        Edit_pcs->setText(pad_left_blanks(number, 16));
        sound(wav_write);
        Edit_jobno->clear();
        return;
    case ShortEntry::dest_code: {
        const QString code = number.toUpper();
        // The field index is -1 while the list is closed, which skips the search and ends in the
        // branch that clears the destination.
        const int field = ADOQuery_dest->is_active() ? ADOQuery_dest->field_index(QStringLiteral("code")) : -1;
        int found = -1;
        for (int row = 0; field >= 0 && row < ADOQuery_dest->record_count() && found < 0; ++row) {
            if (ADOQuery_dest->value(row, field).toString().trimmed().toUpper() == code)
                found = row;
        }
        if (found >= 0) {
            // The row has to become current, not just its code be copied: store_weighed_parcel
            // reads the zone and the routing fields from the current row.
            ADOQuery_dest->set_current(found);
            dest_code = ADOQuery_dest->value(found, field).toString().trimmed();
            dest_name = ADOQuery_dest->value(found, QStringLiteral("name")).toString().trimmed();
            dblookup_dest->set_key_value(ADOQuery_dest->value(found, field));
            dblookup_dest->setEditText(dest_name);
            sound(wav_write);
        } else {
            // An unknown code drops the earlier destination as well, so the next parcel is not
            // sent to a place the clerk meant to replace.
            dblookup_dest->set_key_value(QVariant());
            dblookup_dest->setEditText(QString());
            dest_code.clear();
            dest_name.clear();
        }
        Edit_jobno->clear();
        return;
    }
    case ShortEntry::none:
        break;
    }

    // Checked after the short entries, so pieces and destination can still be set while the weight
    // is off. A weight equal to the limit passes. With the scale in use the focus stays put, since
    // a new reading replaces the weight.
    if (weight() > weight_limit()) {
        error_sound();
        seam::warning(this, text_weight_odd);
        if (!CheckBox3->isChecked() && Edit_weig->isEnabled())
            Edit_weig->setFocus();
        return;
    }
    // The number rule is checked before the parcel is stored: a number that
    // fails it never reaches the list.
    if (find_row(*ADOQuery, number) < 0) {
        const QString problem = jobno_problem(number);
        if (!problem.isEmpty()) {
            refuse(problem, Edit_jobno);
            return;
        }
    }
    if (!store_weighed_parcel())
        return;
    // Relies on the stored parcel being the current row of the list. The pieces tested next are
    // those of that row, not of the entry box.
    const qint64 id = current_row_id();
    if (CheckBox_childjobno->isChecked() && ADOQuery->field(QStringLiteral("pcs")).toInt() > 1)
        offer_sub_numbers(id, false);
    reset_entry();
    if (!CheckBox3->isChecked() && Edit_weig->isEnabled())
        Edit_weig->setFocus();
    Edit_jobno->clear();
}

// Checks the entry, then either adds pieces and weight to a listed row or prices and inserts a new
// one. False means nothing was stored; the refusal has by then been dealt with here, so the caller
// just returns.
bool Ts_address_weigdialog::store_weighed_parcel()
{
    const LoginValues& l = login();
    const CompanyValues c = company();
    const QString number = Edit_jobno->text().trimmed();
    if (number.isEmpty()) {
        Edit_jobno->setFocus();
        return false;
    }
    if (dblookup_stano->currentText().trimmed().isEmpty() && handover_code.isEmpty()) {
        refuse(text_no_agent, dblookup_stano);
        return false;
    }
    const Decimal w = weight();
    // Zero also stands for a weight that could not be read; see decimal_of.
    if (w.sign() <= 0) {
        refuse_clearing(text_weight_zero);
        return false;
    }
    const int mode = c.company_c4_mode;
    if (dblookup_dest->currentText().trimmed().isEmpty()) {
        refuse_clearing(mode == 1 ? text_no_station : text_no_dest);
        return false;
    }
    const Decimal cod = decimal_of(Edit_cod->text());
    // These rules apply to parcels shipped to the centre at once. The centre setting is searched
    // for the code, ignoring case, so it may name several stations: K1,K2 contains k2. The
    // destination needs a zone, and the amount to collect may equal the limit but not exceed it.
    if (CheckBox_shipment->isChecked() && !next_code.isEmpty()
        && c.company_center_stano.toUpper().contains(next_code.toUpper())) {
        if (!ADOQuery_dest->is_active() || ADOQuery_dest->is_empty())
            return false;
        if (ADOQuery_dest->field(QStringLiteral("zone")).toString().trimmed().isEmpty()) {
            refuse_clearing(text_not_center_area);
            return false;
        }
        if (cod > c.company_center_limit) {
            refuse(center_limit_text(c.company_center_limit), Edit_cod);
            return false;
        }
    }
    if (CheckBox_return->isChecked() && Edit_return->text().trimmed().isEmpty()) {
        refuse(text_no_return_no, Edit_return);
        return false;
    }
    // A blank, zero or unreadable count becomes 1, so no row is stored without pieces.
    const int pcs = qMax(1, Edit_pcs->text().trimmed().toInt());
    qint64 id = 0;
    // The position in the list decides the path: 0 or more adds to that row, a negative value
    // means a new parcel.
    const int listed = find_row(*ADOQuery, number);
    if (listed >= 0) {
        error_sound();
        // Cancel is the default, so scanning the same label twice does not add pieces without a
        // deliberate answer.
        if (seam::ask(this, text_more_pieces, seam::Ok | seam::Cancel, seam::Cancel) != seam::Ok) {
            Edit_jobno->clear();
            Edit_jobno->setFocus();
            return false;
        }
        id = ADOQuery->value(listed, QStringLiteral("id")).toLongLong();
        DbError error;
        if (!top_up(id, pcs, w, &error)) {
            error_sound();
            show_db_failure(this, {}, error.text);
            return false;
        }
        // The addition is made by id and not through the open list, so the list is read again to
        // show the new figures and to make this row current.
        reload_keeping(id);
        show_totals();
        sound(wav_second, 2);
    } else {
        int count = 0;
        DbError error;
        // The number is not in the list but may still have been received before, so the local
        // manifest is asked. A failed query stops the parcel instead of counting as none found.
        if (!local_manifest_count(number, &count, &error)) {
            show_db_failure(this, {}, error.text);
            return false;
        }
        if (count > 0) {
            refuse_clearing(text_received);
            return false;
        }
        Decimal charge(0, 2);
        if (is_kx()) {
            const bool prepaid_applies = l.login_station_type == QLatin1String("3") && prepaid().prepaid_flag;
            bool priced = false;
            // A price can be asked only while online. A type 3 station is charged under its own
            // code; elsewhere the price is that of the chosen party.
            if (l.login_online) {
                Taddress_quote quote;
                quote.jobno = number;
                quote.weig = w;
                quote.dest = dest_code;
                quote.product = ComboBox_prod->currentText().trimmed();
                quote.clno = l.login_station_type == QLatin1String("3") ? l.login_station_code : handover_code;
                DbError quote_error;
                switch (quote.price(&quote_error)) {
                // Both missing-price answers stop the parcel, whether or not a prepaid balance
                // applies.
                case Taddress_quote::no_station_price:
                    seam::warning(this, text_no_station_price);
                    return false;
                case Taddress_quote::no_dest_price:
                    seam::warning(this, text_no_dest_price);
                    return false;
                case Taddress_quote::priced:
                    charge = quote.charge.rounded(2);
                    priced = true;
                    break;
                // With any other answer the parcel stays unpriced. It goes on with a freight of
                // 0.00 unless the prepaid check below needs a price.
                default:
                    break;
                }
            }
            if (prepaid_applies) {
                // Without a price the balance cannot be checked: receiving
                // for nothing would let an agent without credit go on.
                if (!priced) {
                    Edit_jobno->clear();
                    seam::warning(this, text_no_price_prepaid);
                    return false;
                }
                const PrepaidValues p = prepaid();
                // The freight of the parcels already listed is passed along with the new charge,
                // so several parcels cannot each be measured against the full balance.
                if (!prepaid_allows(p.prepaid_balance, totals(*ADOQuery).n5, charge, p.prepaid_minimum)) {
                    Edit_jobno->clear();
                    seam::warning(this, prepaid_text(charge));
                    return false;
                }
            }
        }

        Entry e;
        e.jobno = number;
        e.product = ComboBox_prod->currentText().trimmed().toUpper();
        e.pcs = pcs;
        e.weight = w;
        e.cc_charge = decimal_of(edit_ccc->text());
        e.cc_cur = DBLookup_cur->currentText().trimmed();
        e.cod_charge = cod;
        e.cod_cur = DBLookup_cod_cur->currentText().trimmed();
        e.remark = Edit_remark->text().trimmed();
        e.manino = Edit_manino->text().trimmed();
        e.return_slip = CheckBox_return->isChecked();
        e.return_no = Edit_return->text().trimmed().toUpper();
        // The code comes from the last exit of the lookup, while the text is what the box shows
        // now.
        e.party_code = handover_code;
        e.party_text = dblookup_stano->currentText().trimmed();
        // The party's current row is meaningful only while the lookup has a valid key. Without one
        // the row is -1 and the party is not taken as an agent.
        const int party_row = dblookup_stano->key_value().isValid() && ADOQuery_party->is_active()
            ? ADOQuery_party->current() : -1;
        e.party_agent = party_row >= 0 && ADOQuery_party->value(party_row, QStringLiteral("isagent")).toBool();
        // This and the next two values come from the current row of the destination list, which
        // locate_dest and the short entry keep on the chosen code. They are empty when there is no
        // such row.
        const QString station_dest = ADOQuery_dest->is_active() && ADOQuery_dest->current() >= 0
            ? ADOQuery_dest->field(QStringLiteral("dest")).toString() : QString();
        const QString row_stano = ADOQuery_dest->is_active() && ADOQuery_dest->current() >= 0
            ? ADOQuery_dest->field(QStringLiteral("stano")).toString().trimmed() : QString();
        const QString row_station = ADOQuery_dest->is_active() && ADOQuery_dest->current() >= 0
            ? ADOQuery_dest->field(QStringLiteral("station")).toString().trimmed() : QString();
        // Turns the choice into destination and delivering station. What dest_code means depends
        // on the mode: a station in mode 1, otherwise a destination.
        const Route r = route_for(mode, dest_code, dblookup_dest->currentText().trimmed(), station_dest,
                                  ADOQuery_destcache, row_stano, row_station);
        e.dest = r.dest;
        e.enaddr2 = r.enaddr2;
        e.tran_code = r.tran_code;
        e.tran_name = r.tran_name;
        e.ship_now = CheckBox_shipment->isChecked();
        e.next_code = next_code;
        e.next_text = dblookup_nextstat->currentText().trimmed();
        e.n5 = is_kx() ? charge : Decimal(0, 2);
        e.now = app_now();
        Station s{l.login_network, l.login_station_code, l.login_station_name, l.login_station_type,
                  l.login_userid, mode};
        const QVariantHash values = row_values(e, s);
        // The row is written to the database first, and this yields the id needed for showing it.
        if (!insert_row(values, &id, &error)) {
            error_sound();
            show_db_failure(this, {}, error.text);
            return false;
        }
        // By now the parcel is stored, so a failure to append it to the open list is no reason to
        // refuse it. The list is read again instead.
        if (!append_stored_row(ADOQuery, id, values, &error))
            reload_keeping(id);
        show_totals();
        sound(wav_ok);
    }
    setWindowTitle(QStringLiteral("電子稱收件－－當前掃描提單：") + ADOQuery->field(QStringLiteral("jobno")).toString()
                   + QStringLiteral("   共") + ADOQuery->field(QStringLiteral("pcs")).toString()
                   + QStringLiteral("件"));
    // Remembered only for a stored parcel; reset_entry puts both back, so a series of equal
    // parcels needs no retyping.
    weight_box_on = CheckBox_22->isChecked();
    last_weight = Edit_weig->text().trimmed();
    return true;
}

// ----------------------------------------------------------------- fields

void Ts_address_weigdialog::party_exited()
{
    handover_code = dblookup_stano->matched_code;
    handover_name = dblookup_stano->matched_name;
    if (!handover_code.isEmpty()) {
        Edit_jobno->setFocus();
        sound(wav_write);
    } else {
        handover_name.clear();
        dblookup_stano->setEditText(QString());
    }
}

// Works like the party's handler but leaves the focus alone, because the event filter moves on to
// the party after Enter.
void Ts_address_weigdialog::next_exited()
{
    next_code = dblookup_nextstat->matched_code;
    next_name = dblookup_nextstat->matched_name;
    if (!next_code.isEmpty()) {
        sound(wav_write);
    } else {
        next_name.clear();
        dblookup_nextstat->setEditText(QString());
    }
}

// A matched destination is located in the list and the focus goes to the number. Otherwise mode 0
// just empties the box, while the other modes take the typed text as a place and offer the
// stations whose send_area contains it.
void Ts_address_weigdialog::dest_exited()
{
    dest_code = dblookup_dest->matched_code;
    dest_name = dblookup_dest->matched_name;
    if (!dest_code.isEmpty()) {
        locate_dest(dest_code);
        Edit_jobno->setFocus();
        sound(wav_write);
        return;
    }
    const int mode = company().company_c4_mode;
    // Kept before the box is emptied, because the search further down still needs it.
    const QString typed = dblookup_dest->currentText().trimmed();
    dest_name.clear();
    dblookup_dest->setEditText(QString());
    if (mode == 0)
        return;
    dest_code.clear();
    dblookup_dest->setFocus();
    if (typed.isEmpty() || !open_local_cache(ADOQuery_deli, QStringLiteral("stat")))
        return;
    // The filtered set decides whether the picker opens: with no station covering the typed place,
    // the clerk stays in the empty box.
    ADOQuery_deli->set_filter(Filter::contains(QStringLiteral("send_area"), typed));
    if (ADOQuery_deli->is_empty())
        return;
    FormArgs args;
    args.mode = mode == 1 ? 1 : 3;
    args.object = this;
    auto* picker = qobject_cast<QDialog*>(form_registry::create(QStringLiteral("s_address_delidialog"), args));
    if (!picker)
        return;
    // The choice is read back from these two dynamic properties after the picker closes. Emptying
    // them first keeps the answer of an earlier pick from being taken again.
    setProperty("dest_code", QString());
    setProperty("dest_name", QString());
    seam::run_dialog(picker);
    picker->deleteLater();
    dest_code = property("dest_code").toString();
    dest_name = property("dest_name").toString();
    // Puts the list on the picked row, as for a matched code; an empty pick leaves the cursor
    // where it was.
    locate_dest(dest_code);
}

// Compares trimmed codes and ignores case. An empty or unknown code leaves the current row
// unchanged.
void Ts_address_weigdialog::locate_dest(const QString& code)
{
    // The list's current row is the chosen destination's: the routing and the
    // centre's zone are read from it.
    const int field = ADOQuery_dest->is_active() ? ADOQuery_dest->field_index(QStringLiteral("code")) : -1;
    for (int row = 0; field >= 0 && !code.isEmpty() && row < ADOQuery_dest->record_count(); ++row) {
        if (ADOQuery_dest->value(row, field).toString().trimmed().compare(code, Qt::CaseInsensitive) == 0) {
            ADOQuery_dest->set_current(row);
            return;
        }
    }
}

// Unticking forgets the next station. The first tick opens the station list and attaches it,
// leaving the choice to the clerk; a later tick finds the list open and takes over its current
// row.
void Ts_address_weigdialog::shipment_clicked()
{
    if (!CheckBox_shipment->isChecked()) {
        dblookup_nextstat->set_key_value(QVariant());
        dblookup_nextstat->setEditText(QString());
        next_code.clear();
        next_name.clear();
        return;
    }
    if (ADOQuery_next->is_active()) {
        if (ADOQuery_next->current() >= 0) {
            next_code = ADOQuery_next->field(QStringLiteral("code")).toString().trimmed();
            next_name = ADOQuery_next->field(QStringLiteral("name")).toString().trimmed();
        }
        return;
    }
    // Stations of type 4 are offered in addition to type 1 only when login_isnetwork is set.
    open_local_cache(ADOQuery_next, QStringLiteral("stat"),
                     login().login_isnetwork ? QStringLiteral("((stattype='1') or (stattype='4'))")
                                             : QStringLiteral("(stattype='1')"));
    dblookup_nextstat->set_list_source(ADOQuery_next);
}

// Unticking means a document that is not weighed: the product becomes DOX and the company's fixed
// document weight is filled in and locked.
void Ts_address_weigdialog::weight_box_clicked()
{
    if (CheckBox_22->isChecked()) {
        Edit_weig->setEnabled(true);
        Edit_weig->setFocus();
        return;
    }
    Edit_weig->setEnabled(false);
    ComboBox_prod->setCurrentText(QStringLiteral("DOX"));
    Edit_weig->setText(company().company_doxweig_text);
}

// Unticking also removes the number, so a return number is not stored for a parcel without a
// return slip.
void Ts_address_weigdialog::return_clicked()
{
    if (CheckBox_return->isChecked()) {
        Edit_return->setEnabled(true);
        Edit_return->setFocus();
        return;
    }
    Edit_return->clear();
    Edit_return->setEnabled(false);
    Edit_jobno->setFocus();
}

// Only blank text is replaced here; a count that is zero or not a number is raised to 1 when the
// parcel is stored.
void Ts_address_weigdialog::pcs_exited()
{
    const QString text = Edit_pcs->text().trimmed();
    Edit_pcs->setText(text.isEmpty() ? QStringLiteral("1") : text);
}

// Zero, negative or unreadable input shows as 0.00 and leaves the product alone. A valid weight is
// rounded to two decimals and, if the company sorts by weight, sets the product too.
void Ts_address_weigdialog::weight_exited()
{
    const Decimal w = weight();
    if (w.sign() <= 0) {
        Edit_weig->setText(QStringLiteral("0.00"));
        return;
    }
    set_weight_text(w);
    if (company().company_isweigproduct)
        ComboBox_prod->setCurrentText(dox_or_spx(w));
}

// Shared by both amount boxes: blank becomes 0.00 and anything else is shown with two decimals, so
// 12.5 turns into 12.50.
void Ts_address_weigdialog::amount_exited(QLineEdit* edit)
{
    const QString text = edit->text().trimmed();
    edit->setText(text.isEmpty() ? QStringLiteral("0.00") : decimal_of(text).rounded(2).to_string(2));
}

void Ts_address_weigdialog::product_exited()
{
    ComboBox_prod->setCurrentText(ComboBox_prod->currentText().trimmed().toUpper());
}

// ----------------------------------------------------------------- keys

bool Ts_address_weigdialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        // Leaving for another field of the form, not for another window.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Reasons such as a popup or a change of the active window are left out. Otherwise opening
        // a drop-down list or switching programs would start the checks.
        const bool within = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
            || reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason || reason == Qt::OtherFocusReason;
        // The focus is still on its way to the next widget while this event is handled, so taking
        // it back waits for the event loop. With the widget as context the call is dropped if the
        // widget is gone by then.
        const auto keep = [](QWidget* w) { QTimer::singleShot(0, w, [w] { w->setFocus(); }); };
        if (within && watched == ComboBox_prod) {
            product_exited();
            const QString p = ComboBox_prod->currentText();
            if (p != QLatin1String("DOX") && p != QLatin1String("SPX"))
                keep(ComboBox_prod);
        } else if (within && (watched == DBLookup_cur || watched == DBLookup_cod_cur)) {
            auto* box = static_cast<QComboBox*>(watched);
            if (box->currentText().trimmed().isEmpty())
                keep(box);
        } else if (within && watched == Edit_return && Edit_return->isEnabled()) {
            // An empty return number may be left here; store_weighed_parcel refuses it if the
            // return box is still ticked.
            Edit_return->setText(Edit_return->text().trimmed().toUpper());
            if (!Edit_return->text().isEmpty() && !Edit_return->validate_jobno()) {
                error_sound();
                keep(Edit_return);
            }
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && watched == Edit_jobno) {
            Edit_jobnoEnter();
            return true;
        }
        if (enter && watched == dblookup_nextstat) {
            // The check of the box runs on its own Enter first.
            QTimer::singleShot(0, this, [this] {
                if (dblookup_stano->isEnabled())
                    dblookup_stano->setFocus();
            });
            // Not consumed, so the box gets its own Enter and next_exited can run before the
            // queued move to the party.
            return false;
        }
        if (enter && watched == ComboBox_prod) {
            product_exited();
            const QString p = ComboBox_prod->currentText();
            // Anything but DOX or SPX keeps the cursor in the box; the key is consumed all the
            // same.
            if (p != QLatin1String("DOX") && p != QLatin1String("SPX"))
                return true;
            Edit_jobno->setFocus();
            return true;
        }
        if (enter && watched == Edit_return) {
            Edit_return->setText(Edit_return->text().trimmed().toUpper());
            // Checked on Enter too, so the cursor stays on a bad number instead of moving away and
            // being called back.
            if (!Edit_return->text().isEmpty() && !Edit_return->validate_jobno()) {
                error_sound();
                return true;
            }
            Edit_jobno->setFocus();
            return true;
        }
        if (enter && (watched == DBLookup_cur || watched == DBLookup_cod_cur)) {
            if (static_cast<QComboBox*>(watched)->currentText().trimmed().isEmpty())
                return true;
            Edit_jobno->setFocus();
            return true;
        }
        // The remaining fields return to the number box, which is where a parcel is completed.
        // Losing the focus lets their own exit checks run.
        if (enter && qobject_cast<QWidget*>(watched)) {
            Edit_jobno->setFocus();
            return true;
        }
    }
    return Ts_dialog::eventFilter(watched, event);
}

// Function keys jump to the field whose caption names them. A disabled field is passed over, so F7
// does nothing while the weight is locked.
void Ts_address_weigdialog::keyPressEvent(QKeyEvent* event)
{
    const auto focus = [](QWidget* w) {
        if (w->isEnabled())
            w->setFocus();
    };
    switch (event->key()) {
    case Qt::Key_F2:
        focus(dblookup_stano);
        return;
    case Qt::Key_F3:
        focus(edit_ccc);
        return;
    case Qt::Key_F4:
        focus(Edit_jobno);
        return;
    case Qt::Key_F5:
        focus(dblookup_dest);
        return;
    case Qt::Key_F6:
        focus(Edit_pcs);
        return;
    case Qt::Key_F7:
        focus(Edit_weig);
        return;
    case Qt::Key_F8:
        focus(Edit_remark);
        return;
    case Qt::Key_F9:
        focus(Edit_cod);
        return;
    case Qt::Key_F10:
        focus(Edit_manino);
        return;
    case Qt::Key_F11:
        focus(ComboBox_prod);
        return;
    case Qt::Key_F12:
        // click() toggles the box and sends clicked, so return_clicked opens or closes the number
        // field; setChecked would leave that out.
        CheckBox_return->click();
        return;
    default:
        break;
    }
    Ts_dialog::keyPressEvent(event);
}

// ----------------------------------------------------------------- buttons

void Ts_address_weigdialog::BitBtn_deleteClick()
{
    if (uploading_ || !rows_in_list())
        return;
    if (seam::ask(this, text_delete_row) != seam::Yes)
        return;
    DbError error;
    if (!ADOQuery->remove(&error)) {
        show_db_failure(this, {}, error.text);
        return;
    }
    show_totals();
}

// Offers a print first, since uploaded rows may leave the list. The upload then runs with its
// button disabled, and its result is judged by what is left afterwards.
void Ts_address_weigdialog::BitBtn2Click()
{
    if (uploading_)
        return;
    ask_reconnect(this);
    if (!login().login_online || !rows_in_list())
        return;
    if (seam::ask(this, text_print_first) == seam::Yes)
        print_list();
    ServerLink* link = TDataModule1::server_link();
    if (!link)
        return;
    BitBtn2->setEnabled(false);
    // Set for exactly the length of the upload; deleting, closing and a second upload all test it.
    uploading_ = true;
    const UploadResult result = upload(*link, TDataModule_m::database_path());
    uploading_ = false;
    BitBtn2->setEnabled(true);
    // The upload works on the database file and not on the open list, so the list must be read
    // again before its rows can tell the outcome.
    open_list();
    // Three outcomes: the upload failed, it ran but rows remain in the list, or the list is empty
    // and everything went up.
    if (result.failed) {
        seam::warning(this, text_upload_failed);
    } else if (rows_in_list()) {
        seam::warning(this, text_kept);
    } else {
        seam::information(this, text_uploaded);
    }
    show_totals();
}

void Ts_address_weigdialog::BitBtn_printClick()
{
    print_list();
}

void Ts_address_weigdialog::print_list()
{
    if (!rows_in_list())
        return;
    // The list is meant for one party. With two or more the clerk must agree first, and the print
    // is told about it through the last argument.
    const bool two = party_count(*ADOQuery) >= 2;
    if (two && seam::ask(this, text_two_parties) != seam::Yes)
        return;
    address_weig_prints::print_list(this, ADOQuery, two);
}

void Ts_address_weigdialog::BitBtn_childClick()
{
    if (!rows_in_list())
        return;
    offer_sub_numbers(current_row_id(), true);
}

// Runs after a scan or from the button. The button passes the sub-numbers already stored so they
// can be continued; after a scan the dialog starts with none. A parcel of one piece has no
// sub-numbers.
void Ts_address_weigdialog::offer_sub_numbers(qint64 id, bool from_button)
{
    if (id == 0)
        return;
    const int pcs = ADOQuery->field(QStringLiteral("pcs")).toInt();
    if (pcs <= 1)
        return;
    const QString connote = from_button ? ADOQuery->field(QStringLiteral("connote")).toString() : QString();
    QString new_connote;
    int new_pcs = pcs;
    if (Ts_address_childdialog::create_for_waybill(this, connote, pcs, ADOQuery->field(QStringLiteral("jobno")).toString(),
                                                   &new_connote, &new_pcs)) {
        DbError error;
        // The dialog may change the number of pieces, so both are written to the row by id, with
        // at least one piece. The list and totals are then read again even if the write failed.
        if (!set_connote(id, new_connote, qMax(1, new_pcs), &error))
            show_db_failure(this, {}, error.text);
        reload_keeping(id);
        show_totals();
    }
}

// ----------------------------------------------------------------- closing

void Ts_address_weigdialog::closeEvent(QCloseEvent* event)
{
    if (uploading_) {
        event->ignore();
        return;
    }
    if (rows_in_list()
        && seam::ask(this, text_save_on_close, seam::Yes | seam::No, seam::Yes) == seam::Yes) {
        event->ignore();
        BitBtn2Click();
        return;
    }
    // The scale is released only once the close is certain, so a cancelled close leaves it
    // working.
    scale_->release();
    Ts_dialog::closeEvent(event);
}
