/*
 * Queries the scan records of one station and one kind from the server, shows their totals, and
 * prints or exports the list. BitBtn1Click gathers the criteria from the base's edits and from the
 * route and product added here, opens ADOQuery and keeps the kind in queried_kind_. The main print
 * goes by that stored kind, since the combo box may have moved on since the query. Lookups find
 * their window through the global s_podlistform, which therefore has to be set before a lookup
 * opens.
 */
#include "s_podlistfrm.h"

#include "bitbtn.h"
#include "company.h"
#include "datagrid.h"
#include "datamodule_m.h"
#include "edit_new.h"
#include "excel_importdlg.h"
#include "focuscolour.h"
#include "gridcolumns.h"
#include "linkstate.h"
#include "listpaper.h"
#include "localcache.h"
#include "loginvalues.h"
#include "lookuplaunch.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "reportprint.h"
#include "s_printsize_dlg.h"
#include "seam.h"
#include "serverlink.h"
#include "statformparts.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

// A QPointer turns null by itself when the window is destroyed, so it does not dangle after
// closing.
QPointer<Ts_podlistform> s_podlistform;

namespace {

using podlist::Kind;

// Named because set_column_titles swaps them at run time and must be able to restore the title the
// column began with.
const QString title_shipp1 = QStringLiteral("寄件站點");
const QString title_loc_name = QStringLiteral("操作站點");
const QString title_counterpart = QStringLiteral("來源/去向");

// The field names are also lookup keys: BitBtn1Click and set_column_titles find shipp1 and
// loc_name by name, so those entries must stay even where a column starts out hidden.
QList<GridColumn> list_columns()
{
    return {{"date", "掃描時間"},
            {"jobno", "運單號碼"},
            {"datem", "運單時間"},
            {"refno", "轉單號碼"},
            {"shipp1", title_shipp1, false},
            {"loc_code", "", false},
            {"loc_name", title_loc_name},
            {"ctrno", "", false},
            {"ctrname", title_counterpart},
            {"product", "類型"},
            {"pcs", "件數"},
            {"weig", "材積重"},
            {"actual", "實重"},
            {"dest", "目的代號"},
            {"enaddr2", "目的地"},
            {"cc", "付款"},
            {"cc_charge", "到付款"},
            {"cur", "到付幣別"},
            {"cod_charge", "代收款"},
            {"made", "代收幣別"},
            {"invoice", "回單"},
            {"remark", "備注"},
            {"consinee", "收件人"},
            {"tel", "收件電話"},
            {"cnaddr", "收件地址"},
            {"Unifyno", "統編"},
            {"otherfee", "其它費用（有稅）"},
            {"cust_charge", "進口稅"},
            {"hub", "路線"},
            {"descr", "品名"}};
}

// The counterpart edit each kind queries by.
Ts_podprintForm::Field counterpart_field(Kind kind)
{
    using F = Ts_podprintForm::Field;
    // There is no default branch, so a compiler with switch warnings can point out a kind added
    // later; the return after the switch serves values outside the enumeration.
    switch (kind) {
    case Kind::Receive:
        return F::Sector;
    case Kind::Ship:
        return F::Next;
    case Kind::Arrive:
    case Kind::Forecast:
        return F::Prev;
    case Kind::Deliver:
        return F::Sector1;
    }
    return F::Sector;
}

const QString text_choose_station = QStringLiteral("請選擇操作站點！！！");
const QString text_query_failed = QStringLiteral("查詢數據失敗！！！");
const QString text_one_counterpart = QStringLiteral("請選擇來源/去向！！！");
const QString text_not_shipping = QStringLiteral("請重新查詢，非出貨的數據！！！");

}  // namespace

// Adapts the finished base window: new kinds and labels, two more criteria, a print menu and a bar
// of totals. The route list and the paper settings are left to FormShow.
Ts_podlistform::Ts_podlistform(QWidget* parent) : Ts_podprintForm(parent)
{
    setObjectName(QStringLiteral("s_podlistform"));
    setWindowTitle(QStringLiteral("清單打印"));
    PageControl1->setTabText(0, QStringLiteral("清單打印"));
    s_podlistform = this;

    {
        // The base reacts to a new item; nothing of this window exists yet.
        const QSignalBlocker quiet(ComboBox_code);
        ComboBox_code->clear();
        ComboBox_code->addItems(podlist::kind_names());
    }
    Label_oper->setText(QStringLiteral("操  作  員："));
    Label_sector->setText(QStringLiteral("交  貨  方："));
    Label_prev->setText(QStringLiteral("上  一  站："));
    Label_next->setText(QStringLiteral("下  一  站："));
    Label_sector1->setText(QStringLiteral("派  件  員："));

    Label_hub = make_control<QLabel>(TabSheet1, "Label_hub", QStringLiteral("路        線："));
    ComboBox_hub = make_control<TComboBox_text>(TabSheet1, "ComboBox_hub");
    Label_Descr = make_control<QLabel>(TabSheet1, "Label_Descr", QStringLiteral("品        名："));
    Edit_Descr = make_control<TEdit_new>(TabSheet1, "Edit_Descr");
    BitBtn_Descr = make_button<TBitBtn>(TabSheet1, "BitBtn_Descr", QStringLiteral("..."));
    // Without a focus policy a click on the button does not itself take the keyboard focus from
    // the edit.
    BitBtn_Descr->setFocusPolicy(Qt::NoFocus);
    BitBtn_Descr->setFixedWidth(26);
    // The additions use columns 3 to 5 of the base's grid; the route box spans two columns to line
    // up with the product edit and its button.
    criteria_layout->addWidget(Label_hub, 2, 3);
    criteria_layout->addWidget(ComboBox_hub, 2, 4, 1, 2);
    criteria_layout->addWidget(Label_Descr, 3, 3);
    criteria_layout->addWidget(Edit_Descr, 3, 4);
    criteria_layout->addWidget(BitBtn_Descr, 3, 5);

    BitBtn_paper = make_button<TBitBtn>(Panel_buttons, "BitBtn_paper", QStringLiteral("紙張設置"));
    // The cast is unchecked: it relies on the base giving Panel_buttons a QHBoxLayout, and another
    // layout type there would still compile. Index 0 puts the button first.
    static_cast<QHBoxLayout*>(Panel_buttons->layout())->insertWidget(0, BitBtn_paper);
    // The local search is not offered because BitBtn1Click queries through the server link only.
    BitBtn_search->hide();
    N_address = new QAction(QStringLiteral("有收件地址"), this);
    N_address->setObjectName(QStringLiteral("N_address"));
    N_noaddress = new QAction(QStringLiteral("無收件地址"), this);
    N_noaddress->setObjectName(QStringLiteral("N_noaddress"));
    // With this policy Qt builds the right-click menu from the button's own actions, so
    // set_print_menu controls it just by adding and removing them.
    BitBtn2->setContextMenuPolicy(Qt::ActionsContextMenu);

    DBEh->set_columns(list_columns());

    Status_pod->hide();
    // Seven titles and seven values share the 14 panels: title i sits at 2i and its value at 2i +
    // 1. 件數, with i = 1, has panels 2 and 3.
    StatusBar1 = statform::status_bar(this, QStringLiteral("StatusBar1"), 14, 70);
    const QStringList titles = {"票數", "件數", "材積重", "實重", "到付款", "代收款", "回單"};
    for (int i = 0; i < titles.size(); ++i)
        statform::panel(StatusBar1, 2 * i)->setText(titles.at(i));
    // Panels 4 and 5 are the pair for 材積重. They are hidden rather than left out, so the index rule
    // holds and show_totals can still fill them.
    statform::panel(StatusBar1, 4)->hide();
    statform::panel(StatusBar1, 5)->hide();
    form_layout()->addWidget(StatusBar1);

    Timer_excel = new QTimer(this);
    Timer_excel->setObjectName(QStringLiteral("Timer_excel"));
    // One start gives one dialog; a repeating timer would open it again every half second.
    Timer_excel->setSingleShot(true);
    Timer_excel->setInterval(500);

    Edit_Descr->installEventFilter(this);
    connect(Edit_Descr, &TEdit_new::exited, this, [this] { Edit_DescrExit(); });
    // The text is written back only when trimming changed it, which spares the box needless change
    // signals.
    connect(ComboBox_hub, &TComboBox_text::exited, this, [this] {
        const QString text = ComboBox_hub->currentText().trimmed();
        if (text != ComboBox_hub->currentText())
            ComboBox_hub->setEditText(text);
    });
    connect(BitBtn_Descr, &QPushButton::clicked, this, [this] { BitBtn_DescrClick(); });
    connect(BitBtn_paper, &QPushButton::clicked, this, [this] { BitBtn_paperClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(N_address, &QAction::triggered, this,
            [this] { print_shipment_list(podlist::shipment_template(true)); });
    connect(N_noaddress, &QAction::triggered, this,
            [this] { print_shipment_list(podlist::shipment_template(false)); });
    connect(Timer_excel, &QTimer::timeout, this, [this] { Timer_excelTimer(); });
}

Ts_podlistform::~Ts_podlistform() = default;

// Empties the print menu until a kind is chosen, reads the paper settings that print_shipment_list
// uses later, and refills the route box.
void Ts_podlistform::FormShow()
{
    Ts_podprintForm::FormShow();
    set_print_menu({});
    list_paper() = read_list_paper();

    ComboBox_hub->clear();
    if (TDataModule_m* local = TDataModule_m::instance()) {
        RecordSet& hubs = local->ADOQuery_hub16;
        // The set belongs to the local data module, so it is opened only if it is not active yet,
        // and is left open for further use.
        if (!hubs.is_active())
            open_local_cache(&hubs, QStringLiteral("hub"));
        const int code = hubs.field_index(QStringLiteral("stano"));
        // If the cache could not be opened or lacks the field, the loop does not run and the box
        // simply has no entries.
        for (int row = 0; hubs.is_active() && code >= 0 && row < hubs.record_count(); ++row)
            ComboBox_hub->addItem(hubs.value(row, code).toString());
    }
    // Filling an empty combo box selects its first entry; without this line that route would
    // silently become a criterion of the first query.
    ComboBox_hub->setEditText(QString());
}

// Each field needs a number of its own, since the number is all that tells the lookups' callers
// apart; changing one means changing the place that takes the choice back.
int Ts_podlistform::caller_code(Field field)
{
    switch (field) {
    case Field::Sector:
        return 31;
    case Field::Next:
        return 32;
    case Field::Prev:
        return 33;
    case Field::Sector1:
        return 34;
    case Field::Loc:
        return 35;
    case Field::Oper:
        return 36;
    }
    return 0;
}

int Ts_podlistform::lookup_caller_code(Field field)
{
    // With two list windows open, the choice goes to the one that asked.
    s_podlistform = this;
    return caller_code(field);
}

// product_name and the edit must receive the same text, because Edit_DescrExit discards an entry
// that differs from the stored name.
void Ts_podlistform::choose_product(const QString& code, const QString& name)
{
    product_code = code;
    product_name = name;
    Edit_Descr->setText(name);
}

// The menu follows the box at once, before any new query, so it can offer shipment prints while
// another kind is still listed; print_shipment_list checks the data for that reason.
void Ts_podlistform::ComboBox_codeChange()
{
    Ts_podprintForm::ComboBox_codeChange();
    set_print_menu(ComboBox_code->currentText());
}

// The titles change only once the base has accepted the kind on leaving the box.
bool Ts_podlistform::ComboBox_codeExit()
{
    if (!Ts_podprintForm::ComboBox_codeExit())
        return false;
    set_column_titles(ComboBox_code->currentText());
    return true;
}

void Ts_podlistform::set_column_titles(const QString& kind)
{
    // For the forecast the waybill's sending station stands for where the
    // parcels come from; every other kind keeps the columns' own titles.
    const bool forecast = kind == podlist::kind_name(Kind::Forecast);
    // Only the title is set here; whether shipp1 is shown is decided by BitBtn1Click when the
    // query is made.
    DBEh->set_column_title(grid_column_by_field(DBEh, QStringLiteral("shipp1")),
                           forecast ? title_counterpart : title_shipp1);
    DBEh->set_column_title(grid_column_by_field(DBEh, QStringLiteral("loc_name")), title_loc_name);
}

// Safe to repeat for the same kind: an action already in the menu is not added twice, and removing
// an absent one does nothing. The window owns both actions, so removal only detaches them.
void Ts_podlistform::set_print_menu(const QString& kind)
{
    const bool shipping = kind == podlist::kind_name(Kind::Ship);
    for (QAction* item : {N_address, N_noaddress}) {
        if (shipping && !BitBtn2->actions().contains(item))
            BitBtn2->addAction(item);
        else if (!shipping)
            BitBtn2->removeAction(item);
    }
}

void Ts_podlistform::BitBtn_DescrClick()
{
    // Set before the lookup opens, as lookup_caller_code does for the base's edits, so the choice
    // comes back to this window.
    s_podlistform = this;
    open_lookup(11, product_caller_code, this);
    focus_field(Edit_Descr);
}

void Ts_podlistform::Edit_DescrExit()
{
    // As the lookup edits: a typed name is never taken for a product.
    const QString text = Edit_Descr->text().trimmed();
    // With product_name "AB", the text " AB " is kept and rewritten as "AB", while "ABC" or an
    // empty edit clears text, code and name together, so the next query has no product criterion.
    if (!text.isEmpty() && text == product_name) {
        if (text != Edit_Descr->text())
            Edit_Descr->setText(text);
        return;
    }
    Edit_Descr->clear();
    product_code.clear();
    product_name.clear();
}

// F4 in the product edit works like its button and is consumed. Only the bare key counts, so
// Alt+F4 keeps its usual meaning. Other key presses in this edit go on to the edit without passing
// the base's filter.
bool Ts_podlistform::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit_Descr && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->key() == Qt::Key_F4 && key->modifiers() == Qt::NoModifier) {
            BitBtn_Descr->click();
            return true;
        }
        return false;
    }
    return Ts_podprintForm::eventFilter(watched, event);
}

// Checks the connection, the station and the kind in turn; each failure returns before the list is
// touched.
void Ts_podlistform::BitBtn1Click()
{
    if (!login().login_online) {
        ask_reconnect(this);
        return;
    }
    if (chosen(Field::Loc).code.isEmpty()) {
        seam::warning(this, text_choose_station);
        focus_field(Edit_loc);
        return;
    }
    // Text that is no known kind gives no value; the focus goes back to the box without a message.
    const std::optional<Kind> kind = podlist::kind_of(ComboBox_code->currentText().trimmed());
    if (!kind) {
        focus_field(ComboBox_code);
        return;
    }
    DBEh->set_column_visible(grid_column_by_field(DBEh, QStringLiteral("shipp1")),
                             *kind == Kind::Ship || *kind == Kind::Forecast);

    podlist::Criteria c;
    c.kind = *kind;
    c.from = start_time();
    c.to = end_time();
    c.station = chosen(Field::Loc).code;
    // Only the edit belonging to the kind is read, so a forecast takes the code chosen under Prev
    // and ignores what the other counterpart edits hold.
    c.counterpart = chosen(counterpart_field(*kind)).code;
    c.operator_id = chosen(Field::Oper).code;
    c.route = ComboBox_hub->currentText().trimmed();
    // The product is matched by name, not by product_code; Edit_DescrExit keeps the name empty
    // unless it came from the lookup.
    c.product = product_name;

    DbError error;
    bool opened = false;
    // Without a link opened stays false and error.text is empty, and the failure branch below
    // handles that as well.
    if (ADOQuery_link) {
        const QSqlDatabase db = ADOQuery_link->database(&error);
        opened = !error.is_error() && podlist::open_list(ADOQuery, db, c, &error);
    }
    if (!opened) {
        if (handle_db_error(this, error.text))
            seam::error(this, text_query_failed);
        return;
    }
    // Stored only after success, so it names the kind of the rows fetched, whatever the combo box
    // shows later.
    queried_kind_ = *kind;
    show_totals();
    ADOQuery->first();
}

// The order of the values must match the titles set in the constructor: the return slips, with i =
// 6, go to panel 13.
void Ts_podlistform::show_totals()
{
    const podlist::Totals t = podlist::totals(*ADOQuery);
    const QStringList values = {QString::number(t.waybills),         QString::number(t.pieces),
                                podlist::amount_text(t.weig),        podlist::amount_text(t.actual),
                                podlist::amount_text(t.cc_charge),   podlist::amount_text(t.cod_charge),
                                QString::number(t.return_slips)};
    for (int i = 0; i < values.size(); ++i)
        statform::panel(StatusBar1, 2 * i + 1)->setText(values.at(i));
}

// Prints the list with a template picked from its data, and refuses a list that fails the
// one_counterpart test for its kind.
void Ts_podlistform::BitBtn2Click()
{
    if (!ADOQuery->is_active() || ADOQuery->is_empty())
        return;
    const Kind queried = queried_kind_.value_or(Kind::Receive);
    if (!podlist::one_counterpart(*ADOQuery, queried)) {
        seam::warning(this, text_one_counterpart);
        return;
    }
    // The last row's status takes part in choosing the template. The emptiness test above keeps
    // the index valid: with five records it is 4.
    const QString last_status = ADOQuery->value(ADOQuery->record_count() - 1, QStringLiteral("stat_code")).toString();
    const QString file = podlist::template_for(last_status, login().login_network, queried);
    // When no template fits, the click ends here without a message.
    if (file.isEmpty())
        return;
    ReportJob job;
    job.file = file;
    job.datasets = {{QStringLiteral("ADOQuery"), ADOQuery}};
    job.memos = podlist::memos(company().company_cname, login().login_userid, report_print_time_text(),
                               podlist::range_text(start_time(), end_time()));
    job.page_key = report_key;
    run_report(this, job);
}

// Prints with the template of the chosen menu item on the paper from the list settings, where
// BitBtn2Click passes a page key instead.
void Ts_podlistform::print_shipment_list(const QString& template_file)
{
    if (!ADOQuery->is_active() || ADOQuery->is_empty())
        return;
    // The menu reflects the combo box, not the rows, so the current row's status must confirm a
    // shipping list. Blanks and case are ignored: "df " passes.
    if (ADOQuery->field(QStringLiteral("stat_code")).toString().trimmed().toUpper() != QLatin1String("DF")) {
        seam::warning(this, text_not_shipping);
        return;
    }
    // Kind::Ship can be fixed here because the status test above has already turned other lists
    // away.
    if (!podlist::one_counterpart(*ADOQuery, Kind::Ship)) {
        seam::warning(this, text_one_counterpart);
        return;
    }
    const ListPaper& paper = list_paper();
    ReportJob job;
    job.file = template_file;
    job.datasets = {{QStringLiteral("ADOQuery"), ADOQuery}};
    job.memos = podlist::memos(company().company_cname, login().login_userid, report_print_time_text(),
                               podlist::range_text_with_seconds(start_time(), end_time()));
    job.paper = report::Paper{paper.size_code, paper.width, paper.height, false};
    run_report(this, job);
}

// The timer starts only when a file was settled on; excel_file_ carries its path to
// Timer_excelTimer, so it must not change in between.
void Ts_podlistform::BitBtn3Click()
{
    if (statform::ask_tab_excel_file(this, ADOQuery, excel_file_))
        Timer_excel->start();
}

void Ts_podlistform::Timer_excelTimer()
{
    auto* dialog = new Texcel_importdialog(DBEh, excel_file_, this);
    seam::run_dialog(dialog);
    // The window is the dialog's parent, so without this each export would leave a dialog behind
    // until the window closes. Deletion waits for the event loop, after the dialog's own calls
    // have returned.
    dialog->deleteLater();
}

void Ts_podlistform::BitBtn_paperClick()
{
    // Uses the same report_key that BitBtn2Click passes as page_key, which ties these settings to
    // that print.
    auto* dialog = Ts_printsize_dialog::create_for_report(this, report_key);
    seam::run_dialog(dialog);
    dialog->deleteLater();
}
