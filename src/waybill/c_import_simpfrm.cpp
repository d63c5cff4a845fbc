/*
 * Keeps a list of waybills in a local table, filled from an Excel workbook or typed in one by one,
 * and uploads it to the server. ADOQuery holds the rows shown in the grid; after an import, a save
 * or an upload it is read again before the status bar totals are computed. An import runs in
 * worker_, whose messages reach import_message() through event(), and the worker is told to go on
 * with resume(). While worker_ exists or uploading_ is set, import, upload, delete and close are
 * refused. Typed entry runs from add or edit to save or cancel, with adding_ and edit_id_ telling
 * save which row to write.
 */
#include "c_import_simpfrm.h"

#include "appclock.h"
#include "apppath.h"
#include "bitbtn.h"
#include "combobox_new.h"
#include "company.h"
#include "d_simpjobno.h"
#include "datagrid.h"
#include "datamodule1.h"
#include "dblookupcomboboxeh_code.h"
#include "decimal.h"
#include "edit_jobno.h"
#include "formparts.h"
#include "formregistry.h"
#include "filter.h"
#include "linkstate.h"
#include "localcache.h"
#include "loginvalues.h"
#include "maskedit_new.h"
#include "namedcontrol.h"
#include "recordid.h"
#include "recordset.h"
#include "recordsettools.h"
#include "seam.h"
#include "xlsxsheetwriter.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpressionValidator>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

using namespace simp_import;

namespace {

const QString import_busy = QStringLiteral("正在導入數據，請稍候！！！");

// Reads typed text as an amount with two decimals. Text that does not parse, or overflows, counts
// as 0.00, so callers need no failure path: " 12.5" gives 12.50 and "abc" gives 0.00.
Decimal decimal_of(const QString& text)
{
    const std::optional<Decimal> d = Decimal::parse(text.trimmed());
    return d && !d->is_overflow() ? d->rounded(2) : Decimal(0, 2);
}

// The same for a field value; one that yields no decimal counts as 0.00, so a single such row does
// not stop a total.
Decimal decimal_of(const QVariant& v)
{
    const std::optional<Decimal> d = Decimal::from_variant(v);
    return d ? d->rounded(2) : Decimal(0, 2);
}

// A right-aligned amount edit: `digits` before the point, two after.
tmaskEdit_new* amount_edit(QWidget* parent, const char* name, int digits, bool whole = false)
{
    auto* e = make_control<tmaskEdit_new>(parent, name);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // With digits 6 the pattern takes up to six digits, then optionally a point and up to two
    // more, so 123456.78 passes and 1234567 cannot be typed. With whole set no point is accepted.
    // Empty text and surrounding blanks pass too, which is why readers trim and handle the empty
    // case.
    const QString pattern = whole ? QStringLiteral("\\s*\\d{0,%1}\\s*").arg(digits)
                                  : QStringLiteral("\\s*\\d{0,%1}(\\.\\d{0,2})?\\s*").arg(digits);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), e));
    return e;
}

}  // namespace

// Builds the widgets and record sets once; columns, lookup lists and rows wait for FormShow(). The
// progress and status bars are appended after the three build steps, so they end up at the bottom.
Tc_import_simpForm::Tc_import_simpForm(QWidget* parent) : TtabletoolForm(parent)
{
    setObjectName(form_name);
    setWindowTitle(QStringLiteral("運單簡易錄入"));
    Panel2->hide();
    build_toolbar();
    build_entry();
    build_errors();

    ProgressBar1 = make_control<QProgressBar>(this, "ProgressBar1");
    ProgressBar1->hide();
    form_layout()->addWidget(ProgressBar1);
    StatusBar1 = make_control<QStatusBar>(this, "StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    static const char* const labels[] = {"票數", "件數", "重量", "到付款", "代收款"};
    // The ten panels form five pairs: an even panel holds a caption and the odd one after it the
    // figure. At i = 4 the caption is labels[2], the weight, and its figure goes to panel 5. Code
    // that updates figures writes to the odd panels.
    for (int i = 0; i < 10; ++i) {
        StatusBar1_panel[i] = new QLabel(i % 2 == 0 ? QString::fromUtf8(labels[i / 2]) : QStringLiteral("0"), StatusBar1);
        StatusBar1_panel[i]->setObjectName(QStringLiteral("StatusBar1_panel%1").arg(i));
        StatusBar1->addWidget(StatusBar1_panel[i]);
    }
    form_layout()->addWidget(StatusBar1);

    Timer_input = make_timer(this, "Timer_input", 500);
    connect(Timer_input, &QTimer::timeout, this, [this] { Timer_inputTimer(); });

    // Parented to the form, so they live as long as the lookup boxes that use them as list
    // sources.
    ADOQuery_custno = new RecordSet(this);
    ADOQuery_dest = new RecordSet(this);
    ADOQuery_cur = new RecordSet(this);
    // The delivery-area picker finds the stations to list by this name.
    ADOQuery_deli = new RecordSet(this);
    ADOQuery_deli->setObjectName(QStringLiteral("ADOQuery_deli"));
}

Tc_import_simpForm::~Tc_import_simpForm() = default;

void Tc_import_simpForm::build_toolbar()
{
    BitBtn_input = make_button<TBitBtn>(Panel5, "BitBtn_input", QStringLiteral("導入(F8)"));
    // This hint is fixed text naming ten columns for the import; a change to the columns the
    // worker reads has to be repeated here by hand.
    BitBtn_input->set_hint(QStringLiteral("運單號碼,運單時間,寄件站點代號,目的地代號,類型,件數,重量,到付款,代收款,是否回單"));
    BitBtn_upload = make_button<TBitBtn>(Panel5, "BitBtn_upload", QStringLiteral("上傳(F9)"));
    BitBtn_deleteall = make_button<TBitBtn>(Panel5, "BitBtn_deleteall", QStringLiteral("刪除全部"));
    BitBtn_cancel = make_button<TBitBtn>(Panel5, "BitBtn_cancel", QStringLiteral("取消(F6)"));
    BitBtn_delete->setText(QStringLiteral("刪除單筆"));
    BitBtn_add->setText(QStringLiteral("添加(F1)"));
    BitBtn_edit->setText(QStringLiteral("修改(F2)"));
    BitBtn_save->setText(QStringLiteral("保存(F3)"));
    BitBtn_excel->setText(QStringLiteral("EXCEL(F7)"));
    // The position is taken once and used for both inserts, so the second button pushes the first
    // to the right and the order becomes import, upload, delete. The inserts after that look their
    // position up again because these two have shifted it.
    const int at = toolbar_layout()->indexOf(BitBtn_delete);
    toolbar_layout()->insertWidget(at, BitBtn_upload);
    toolbar_layout()->insertWidget(at, BitBtn_input);
    toolbar_layout()->insertWidget(toolbar_layout()->indexOf(BitBtn_delete) + 1, BitBtn_deleteall);
    toolbar_layout()->insertWidget(toolbar_layout()->indexOf(BitBtn_save) + 1, BitBtn_cancel);
    // The entry's commands are reached by their keys only.
    for (TBitBtn* b : {BitBtn_add, BitBtn_edit, BitBtn_save, BitBtn_cancel, BitBtn_excel, BitBtn_print})
        b->hide();

    connect(BitBtn_input, &QPushButton::clicked, this, [this] { BitBtn_inputClick(); });
    connect(BitBtn_upload, &QPushButton::clicked, this, [this] { BitBtn_uploadClick(); });
    connect(BitBtn_deleteall, &QPushButton::clicked, this, [this] { BitBtn_deleteallClick(); });
    connect(BitBtn_add, &QPushButton::clicked, this, [this] { BitBtn_addClick(); });
    connect(BitBtn_edit, &QPushButton::clicked, this, [this] { BitBtn_editClick(); });
    connect(BitBtn_save, &QPushButton::clicked, this, [this] { BitBtn_saveClick(); });
    connect(BitBtn_cancel, &QPushButton::clicked, this, [this] { BitBtn_cancelClick(); });
}

// Builds the entry box and the consignee box and connects their checks. Qt's default tab order
// follows the order of creation, and Enter in FormShortCut() walks that order with
// focusNextChild(), so the order in which the fields are made here is the order of typing,
// whatever their place in the grid.
void Tc_import_simpForm::build_entry()
{
    GroupBox_entry = make_control<QGroupBox>(this, "GroupBox_entry");
    GroupBox_entry->setTitle(QStringLiteral("運單部分"));
    auto* grid = new QGridLayout(GroupBox_entry);
    int col = 0;
    // col is captured by reference: once it is set to 3 below, the same lambda puts captions in
    // column 3 and fields in column 4.
    auto add = [&](const QString& caption, QWidget* field, int row) {
        grid->addWidget(new QLabel(caption, GroupBox_entry), row, col);
        grid->addWidget(field, row, col + 1);
    };
    Edit_jobno = make_control<TEdit_jobno>(GroupBox_entry, "Edit_jobno");
    DateTime1 = make_control<QDateEdit>(GroupBox_entry, "DateTime1");
    DateTime1->setDisplayFormat(QStringLiteral("MM-dd-yyyy"));
    time1 = make_control<QTimeEdit>(GroupBox_entry, "time1");
    time1->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    dblookup_stano = make_control<tdblookupcomboboxeh_code>(GroupBox_entry, "dblookup_stano");
    dblookup_dest = make_control<tdblookupcomboboxeh_code>(GroupBox_entry, "dblookup_dest");
    ComboBox_prod = make_control<TComboBox_new>(GroupBox_entry, "ComboBox_prod");
    // These two texts are also written out in weight_exit(), clear_entry() and BitBtn_saveClick();
    // a change must be made in all of them.
    ComboBox_prod->addItems({QStringLiteral("DOX"), QStringLiteral("SPX")});
    CheckBox_return = make_control<QCheckBox>(GroupBox_entry, "CheckBox_return");
    CheckBox_return->setText(QStringLiteral("回單號碼(F10)"));
    Edit_return = make_control<TEdit_jobno>(GroupBox_entry, "Edit_return");
    Edit_return->setEnabled(false);
    // The number limits the digits before the point: 3 allows at most 999 pieces, 5 at most
    // 99999.99 for edit_ccc.
    Edit_pcs = amount_edit(GroupBox_entry, "Edit_pcs", 3, true);
    edit_weig = amount_edit(GroupBox_entry, "edit_weig", 6);
    edit_ccc = amount_edit(GroupBox_entry, "edit_ccc", 5);
    ComboBox_cur = make_control<TComboBox_new>(GroupBox_entry, "ComboBox_cur");
    Edit_cod = amount_edit(GroupBox_entry, "Edit_cod", 6);
    Edit_remark = make_control<QLineEdit>(GroupBox_entry, "Edit_remark");

    add(QStringLiteral("運單號碼"), Edit_jobno, 0);
    add(QStringLiteral("運單日期"), DateTime1, 1);
    grid->addWidget(time1, 1, 2);
    add(QStringLiteral("寄件站點"), dblookup_stano, 2);
    Label_dest = new QLabel(QStringLiteral("  目的地"), GroupBox_entry);
    Label_dest->setObjectName(QStringLiteral("Label_dest"));
    grid->addWidget(Label_dest, 3, 0);
    grid->addWidget(dblookup_dest, 3, 1);
    add(QStringLiteral("類型"), ComboBox_prod, 4);
    grid->addWidget(CheckBox_return, 5, 0);
    grid->addWidget(Edit_return, 5, 1);
    col = 3;
    add(QStringLiteral("件數"), Edit_pcs, 0);
    add(QStringLiteral("重量"), edit_weig, 1);
    add(QStringLiteral("到付款"), edit_ccc, 2);
    grid->addWidget(ComboBox_cur, 2, 5);
    add(QStringLiteral("代收貨款"), Edit_cod, 3);
    add(QStringLiteral("備注"), Edit_remark, 4);

    auto* keep = new QGroupBox(QStringLiteral("自動保留"), GroupBox_entry);
    auto* keep_row = new QVBoxLayout(keep);
    auto box = [](QWidget* parent, QLayout* layout, const char* name, const QString& text, bool on) {
        auto* b = make_control<QCheckBox>(parent, name);
        b->setText(text);
        b->setChecked(on);
        layout->addWidget(b);
        return b;
    };
    // clear_entry(false) reads CheckBox_11 to CheckBox_15 after a new row is saved; a ticked box
    // carries its value over to the next waybill.
    CheckBox_15 = box(keep, keep_row, "CheckBox_15", QStringLiteral("運單時間"), true);
    CheckBox_11 = box(keep, keep_row, "CheckBox_11", QStringLiteral("寄件站點"), true);
    CheckBox_12 = box(keep, keep_row, "CheckBox_12", QStringLiteral("目的地"), true);
    CheckBox_13 = box(keep, keep_row, "CheckBox_13", QStringLiteral("重量"), false);
    CheckBox_14 = box(keep, keep_row, "CheckBox_14", QStringLiteral("回單"), false);
    auto* setup = new QGroupBox(QStringLiteral("錄入設置"), GroupBox_entry);
    auto* setup_row = new QVBoxLayout(setup);
    // CheckBox_21 and CheckBox_22 are handed to the waybill number check in jobno_exit() as ismani
    // and isaf.
    CheckBox_21 = box(setup, setup_row, "CheckBox_21", QStringLiteral("驗證明細"), true);
    CheckBox_22 = box(setup, setup_row, "CheckBox_22", QStringLiteral("驗證入庫"), true);
    CheckBox_consin = box(setup, setup_row, "CheckBox_consin", QStringLiteral("收件人"), false);
    grid->addWidget(keep, 0, 6, 6, 1);
    grid->addWidget(setup, 0, 7, 6, 1);

    GroupBox_consin = make_control<QGroupBox>(this, "GroupBox_consin");
    GroupBox_consin->setTitle(QStringLiteral("收件人部分"));
    auto* consin = new QGridLayout(GroupBox_consin);
    auto consin_edit = [&](const char* name, const QString& caption, int row, int column) {
        auto* e = make_control<QLineEdit>(GroupBox_consin, name);
        consin->addWidget(new QLabel(caption, GroupBox_consin), row, column);
        consin->addWidget(e, row, column + 1);
        return e;
    };
    Edit_unifyno = consin_edit("Edit_unifyno", QStringLiteral("簡稱/統編"), 0, 0);
    Edit_tel = consin_edit("Edit_tel", QStringLiteral("電話"), 0, 2);
    Edit_consinee = consin_edit("Edit_consinee", QStringLiteral("收件人"), 0, 4);
    edit_consin = consin_edit("edit_consin", QStringLiteral("收件公司"), 1, 0);
    Edit_caddr = consin_edit("Edit_caddr", QStringLiteral("收件人地址"), 1, 2);

    // Above the grid, collapsed until F1 or F2.
    form_layout()->insertWidget(form_layout()->indexOf(Panel1) + 1, GroupBox_entry);
    form_layout()->insertWidget(form_layout()->indexOf(GroupBox_entry) + 1, GroupBox_consin);
    GroupBox_entry->hide();
    GroupBox_consin->hide();

    connect(Edit_jobno, &TEdit_jobno::exited, this, [this] { jobno_exit(); });
    connect(dblookup_stano, &tdblookupcomboboxeh_code::exited, this, [this] { stano_exit(); });
    connect(dblookup_dest, &tdblookupcomboboxeh_code::exited, this, [this] { dest_exit(); });
    connect(static_cast<tmaskEdit_new*>(edit_weig), &tmaskEdit_new::exited, this, [this] { weight_exit(); });
    // These members are held as QLineEdit, but amount_edit() made them, which is what makes the
    // cast to tmaskEdit_new valid. Creating one of them another way would break the cast.
    for (QLineEdit* e : {Edit_pcs, edit_ccc, Edit_cod}) {
        connect(static_cast<tmaskEdit_new*>(e), &tmaskEdit_new::exited, this, [this, e] {
            // On leaving the field, empty pieces become 1 and "007" becomes 7. The two amounts are
            // put into two-decimal form, so "12.5" becomes 12.50 and empty text 0.00.
            if (e == Edit_pcs) {
                if (e->text().trimmed().isEmpty())
                    e->setText(QStringLiteral("1"));
                e->setText(QString::number(e->text().trimmed().toInt()));
            } else {
                e->setText(decimal_of(e->text()).to_string(2));
            }
        });
    }
    // toggled also fires when code changes the box, so clear_entry() and BitBtn_editClick() run
    // toggle_return() through setChecked(). It does not fire when the state stays the same.
    connect(CheckBox_return, &QCheckBox::toggled, this, [this](bool on) { toggle_return(on); });
    connect(CheckBox_consin, &QCheckBox::toggled, this, [this](bool on) { toggle_consignee(on); });
}

// Makes the read-only list of rows an import refused. Closing it merely hides it; import_errors_
// keeps the errors, and the export reads them from there and not from the grid.
void Tc_import_simpForm::build_errors()
{
    GroupBox_errors = make_control<QGroupBox>(this, "GroupBox_errors");
    GroupBox_errors->setTitle(QStringLiteral("錯誤清單"));
    auto* layout = new QVBoxLayout(GroupBox_errors);
    Grid_errors = make_control<QTableWidget>(GroupBox_errors, "Grid_errors");
    Grid_errors->setColumnCount(3);
    Grid_errors->setHorizontalHeaderLabels({QStringLiteral("行"), QStringLiteral("列"), QStringLiteral("錯誤")});
    Grid_errors->horizontalHeader()->setStretchLastSection(true);
    Grid_errors->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_errors->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid_errors->verticalHeader()->hide();
    layout->addWidget(Grid_errors);
    auto* row = new QHBoxLayout;
    BitBtn_errorexcel = make_button<TBitBtn>(GroupBox_errors, "BitBtn_errorexcel", QStringLiteral("導出錯誤"));
    auto* close = make_button<TBitBtn>(GroupBox_errors, "BitBtn_errorclose", QStringLiteral("關閉清單"));
    row->addStretch(1);
    row->addWidget(BitBtn_errorexcel);
    row->addWidget(close);
    layout->addLayout(row);
    // Goes in front of what is the last layout item at this moment. The progress and status bars
    // are added later, so calling this after them would put the list in a different place.
    form_layout()->insertWidget(form_layout()->count() - 1, GroupBox_errors);
    GroupBox_errors->hide();
    connect(close, &QPushButton::clicked, GroupBox_errors, &QWidget::hide);
    connect(BitBtn_errorexcel, &QPushButton::clicked, this, [this] {
        const QString file = seam::save_file_name(this, QStringLiteral("導出錯誤清單"), app_path(QStringLiteral("\\excel")),
                                                  QStringLiteral("excel (*.xlsx)"));
        // An empty name means that no file was chosen, so nothing is written and no message
        // appears.
        if (file.isEmpty())
            return;
        if (export_errors(file))
            seam::information(this, QStringLiteral("導出清單成功！！！"));
        else
            seam::error(this, QStringLiteral("導出清單失敗！！！"));
    });
}

// Sets up columns, lookups and currencies, then loads the rows. area_mode decides which pair of
// fields is the destination: tran_code and tran_name when it is on, dest and enaddr2 when it is
// off. BitBtn_saveClick() and BitBtn_editClick() test the same setting and have to agree with
// this.
void Tc_import_simpForm::FormShow()
{
    TtabletoolForm::FormShow();
    // The list is the local table, not a server query.
    ADOQuery_link = nullptr;
    const bool area_mode = company().company_c4_mode == 1;
    // dest and enaddr2 get the opposite flag to tran_code and tran_name, so one pair is switched
    // on in each mode.
    DBEh->set_columns({
        {QStringLiteral("jobno"), QStringLiteral("運單號碼")},
        {QStringLiteral("datem"), QStringLiteral("運單時間")},
        {QStringLiteral("custno"), QStringLiteral("寄件代號")},
        {QStringLiteral("shipp1"), QStringLiteral("寄件站點")},
        {QStringLiteral("dest"), QStringLiteral("目的代號"), !area_mode},
        {QStringLiteral("enaddr2"), QStringLiteral("目的地"), !area_mode},
        {QStringLiteral("tran_code"), QStringLiteral("派件代號"), area_mode},
        {QStringLiteral("tran_name"), QStringLiteral("派件站點"), area_mode},
        {QStringLiteral("product"), QStringLiteral("類型")},
        {QStringLiteral("pcs"), QStringLiteral("件數")},
        {QStringLiteral("weig"), QStringLiteral("重量")},
        {QStringLiteral("cc"), QStringLiteral("付款"), false},
        {QStringLiteral("cc_charge"), QStringLiteral("到付款"), false},
        {QStringLiteral("cur"), QStringLiteral("到付幣別"), false},
        {QStringLiteral("cod_charge"), QStringLiteral("代收款"), false},
        {QStringLiteral("shipp"), QStringLiteral("寄件公司")},
        {QStringLiteral("tel"), QStringLiteral("電話")},
        {QStringLiteral("operator"), QString(), false},
        {QStringLiteral("manino"), QString(), false},
        {QStringLiteral("loc_code"), QStringLiteral("入庫站點"), false},
        {QStringLiteral("actual"), QString(), false},
        {QStringLiteral("scale_weig"), QString(), false},
        {QStringLiteral("consin"), QStringLiteral("收件公司")},
        {QStringLiteral("cnaddr"), QStringLiteral("收件地址")},
        {QStringLiteral("remark"), QStringLiteral("備注")},
    });

    // The entry's lists.
    dblookup_dest->setAttribute(Qt::WA_InputMethodEnabled, area_mode);
    dblookup_dest->not_found_label = area_mode ? QStringLiteral("1") : QStringLiteral("目的地");
    dblookup_stano->not_found_label = QStringLiteral("寄件站點");
    Label_dest->setText(area_mode ? QStringLiteral(" 派件站點") : QStringLiteral("  目的地"));
    open_local_cache(ADOQuery_custno, QStringLiteral("stat"));
    // In area mode both boxes choose from the station cache; otherwise the second one has its own
    // list of destinations.
    open_local_cache(ADOQuery_dest, area_mode ? QStringLiteral("stat") : QStringLiteral("dest"));
    for (tdblookupcomboboxeh_code* box : {dblookup_stano, dblookup_dest}) {
        box->set_key_field(QStringLiteral("code"));
        box->set_list_field(QStringLiteral("name"));
    }
    dblookup_stano->set_list_source(ADOQuery_custno);
    dblookup_dest->set_list_source(ADOQuery_dest);
    // Cleared first so that showing the form again does not add the currencies twice.
    ComboBox_cur->clear();
    if (open_local_cache(ADOQuery_cur, QStringLiteral("[currency]"))) {
        const int f = ADOQuery_cur->field_index(QStringLiteral("CU_NO"));
        for (int r = 0; f >= 0 && r < ADOQuery_cur->record_count(); ++r)
            ComboBox_cur->addItem(ADOQuery_cur->value(r, f).toString().trimmed());
    }
    // Reached when the cache did not open, has no CU_NO column or holds no rows; the company's
    // currency then keeps the box from being empty.
    if (ComboBox_cur->count() == 0)
        ComboBox_cur->addItem(company().company_collect_cur);

    set_edit_mode(1);
    if (reload_list())
        show_totals();
}

// Opens the local table again and returns to the same row number, which need not be the same
// waybill once rows were added or removed. If row 4 was current and three rows remain, the old
// position is dropped. On failure it warns and returns false.
bool Tc_import_simpForm::reload_list()
{
    DbError error;
    const int row = ADOQuery->current();
    if (!open_local_manifest(ADOQuery, &error)) {
        seam::warning(this, QStringLiteral("無法獲取manifest的資料！！！"));
        return false;
    }
    if (row >= 0 && row < ADOQuery->record_count())
        ADOQuery->set_current(row);
    return true;
}

// Mode 1 is browsing and 2 is entry. The list commands are enabled in the first, save and cancel
// in the second. Since press() in FormShortCut() refuses a disabled button, this also decides
// which function keys work.
void Tc_import_simpForm::set_edit_mode(int mode)
{
    const bool browsing = mode == 1;
    for (TBitBtn* b : {BitBtn_add, BitBtn_edit, BitBtn_delete, BitBtn_excel, BitBtn_upload, BitBtn_input})
        b->setEnabled(browsing);
    BitBtn_deleteall->setEnabled(browsing);
    BitBtn_save->setEnabled(!browsing);
    BitBtn_cancel->setEnabled(!browsing);
}

// Adds up the loaded rows and writes the five figures to the odd panels. Each amount is rounded to
// two places before it is added, so rows of 1.25 and 2.50 show 3.75. While the record set is not
// active, the old figures stay.
void Tc_import_simpForm::show_totals()
{
    if (!ADOQuery->is_active())
        return;
    const int pcs_f = ADOQuery->field_index(QStringLiteral("pcs"));
    const int weig_f = ADOQuery->field_index(QStringLiteral("weig"));
    const int cc_f = ADOQuery->field_index(QStringLiteral("cc_charge"));
    const int cod_f = ADOQuery->field_index(QStringLiteral("cod_charge"));
    qint64 pcs = 0;
    Decimal weig(0, 2), cc(0, 2), cod(0, 2);
    const int n = ADOQuery->record_count();
    for (int r = 0; r < n; ++r) {
        pcs += ADOQuery->value(r, pcs_f).toLongLong();
        weig = weig + decimal_of(ADOQuery->value(r, weig_f));
        cc = cc + decimal_of(ADOQuery->value(r, cc_f));
        cod = cod + decimal_of(ADOQuery->value(r, cod_f));
    }
    StatusBar1_panel[1]->setText(QString::number(n));
    StatusBar1_panel[3]->setText(QString::number(pcs));
    StatusBar1_panel[5]->setText(weig.to_string(2));
    StatusBar1_panel[7]->setText(cc.to_string(2));
    StatusBar1_panel[9]->setText(cod.to_string(2));
}

// Returns true when the key has been used up. The base class is asked first, so a key it takes
// does not get any further.
bool Tc_import_simpForm::FormShortCut(const QKeyEvent& key)
{
    if (TtabletoolForm::FormShortCut(key))
        return true;
    // The keypad's Enter arrives with KeypadModifier set, so that modifier has to count as plain
    // for it to work like Return.
    const bool plain = key.modifiers() == Qt::NoModifier || key.modifiers() == Qt::KeypadModifier;
    // Checks the button itself because click() does nothing on a disabled one; returning false
    // then lets the key travel on. Hidden buttons still react to click(), which is what the
    // key-only commands rely on.
    auto press = [](QPushButton* b) {
        if (!b->isEnabled())
            return false;
        b->click();
        return true;
    };
    if (plain) {
        switch (key.key()) {
        case Qt::Key_F1: return press(BitBtn_add);
        case Qt::Key_F2: return press(BitBtn_edit);
        case Qt::Key_F3: return press(BitBtn_save);
        case Qt::Key_F5: return press(BitBtn_delete);
        case Qt::Key_F6: return press(BitBtn_cancel);
        case Qt::Key_F7: return press(BitBtn_excel);
        case Qt::Key_F8: return press(BitBtn_input);
        case Qt::Key_F9: return press(BitBtn_upload);
        case Qt::Key_F10:
            // F10 counts as used only while the entry box is open; otherwise the key is passed on.
            if (GroupBox_entry->isVisible())
                CheckBox_return->setChecked(!CheckBox_return->isChecked());
            return GroupBox_entry->isVisible();
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            QWidget* field = focusWidget();
            if (!field || !(GroupBox_entry->isAncestorOf(field) || GroupBox_consin->isAncestorOf(field)))
                return false;
            // The remark ends the entry box: Enter goes on to the consignee box if that is open
            // and saves if it is not. Edit_caddr ends the consignee box, so Enter there saves.
            if (field == Edit_remark) {
                if (GroupBox_consin->isVisible())
                    Edit_unifyno->setFocus();
                else
                    BitBtn_saveClick();
                return true;
            }
            if (field == Edit_caddr) {
                BitBtn_saveClick();
                return true;
            }
            // Enter is used up even when the field is not ready, so the focus simply stays on,
            // say, an empty waybill number.
            if (enter_moves_on(field))
                focusNextChild();
            return true;
        }
        default: break;
        }
    }
    // Up goes back one field. Combo boxes and spin boxes are left out because Up changes their
    // value; this covers the date and time edits, which derive from QAbstractSpinBox.
    if (key.key() == Qt::Key_Up && !(key.modifiers() & Qt::AltModifier)) {
        QWidget* field = focusWidget();
        if (field && GroupBox_entry->isVisible()
            && (GroupBox_entry->isAncestorOf(field) || GroupBox_consin->isAncestorOf(field))
            && !qobject_cast<QComboBox*>(field) && !qobject_cast<QAbstractSpinBox*>(field)) {
            focusPreviousChild();
            return true;
        }
    }
    return false;
}

// Holds Enter on the fields that must be filled: the number and both lookups need text, the weight
// must not read as zero, so "0.00" keeps the focus. Tab and the mouse are not held here, which is
// why BitBtn_saveClick() checks again.
bool Tc_import_simpForm::enter_moves_on(QWidget* field)
{
    if (field == Edit_jobno)
        return !Edit_jobno->text().trimmed().isEmpty();
    if (field == dblookup_stano || field == dblookup_dest)
        return !static_cast<QComboBox*>(field)->currentText().trimmed().isEmpty();
    if (field == edit_weig)
        return !decimal_of(edit_weig->text()).is_zero();
    return true;
}

// --- Import -----------------------------------------------------------------

QString Tc_import_simpForm::busy_text() const
{
    return uploading_ ? QStringLiteral("正在上傳數據，請稍候！！！") : import_busy;
}

bool Tc_import_simpForm::import_running() const
{
    // An upload serves the window's events while it runs: the list must not
    // change under it either.
    return worker_ != nullptr || uploading_;
}

// Asks for the workbook and leaves the start to Timer_input. A pending timer counts as busy, since
// a second choice would replace file_name_ before the first import had begun.
void Tc_import_simpForm::BitBtn_inputClick()
{
    if (import_running() || Timer_input->isActive()) {
        seam::warning(this, busy_text());
        return;
    }
    if (!ADOQuery->is_active())
        return;
    const QString file = seam::open_file_name(this, QString(), app_dir(), QStringLiteral("excel (*.xlsx *.xls)"));
    if (file.isEmpty())
        return;
    file_name_ = file;
    Timer_input->start();
}

void Tc_import_simpForm::Timer_inputTimer()
{
    // Stopped before anything else, so one chosen file gives one start even if start_import()
    // opens a message box that lets further timer events through.
    Timer_input->stop();
    start_import(file_name_);
}

// Fills the context with user, network, time and station index before the thread starts, so the
// worker begins with complete values. If the station cache does not open, the context keeps its
// default index.
void Tc_import_simpForm::start_import(const QString& file_name)
{
    if (import_running()) {
        seam::warning(this, busy_text());
        return;
    }
    ImportContext context;
    context.operator_ = login().login_userid;
    context.network = login().login_network;
    context.now = app_now();
    {
        RecordSet stations;
        if (open_local_cache(&stations, QStringLiteral("stat")))
            context.stations = station_index(stations);
    }
    import_errors_.clear();
    GroupBox_errors->hide();
    // The grid stays frozen until a result message arrives. Each ending in import_message() turns
    // updates on again, and a new one has to do the same or the list stops repainting.
    DBEh->setUpdatesEnabled(false);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    // worker_ is empty here because import_running() has just been tested, so reset() does not
    // destroy a worker that is still busy.
    worker_.reset(new t_mani_input_theard(this, file_name, local_path(), context));
    worker_->start();
}

// Worker messages come in as events, so import_message() runs in the window's thread and may touch
// widgets. A message that arrives after worker_ was released is dropped but still counts as
// handled.
bool Tc_import_simpForm::event(QEvent* event)
{
    if (event->type() == ThreadMessageEvent::event_type()) {
        const auto* m = static_cast<ThreadMessageEvent*>(event);
        if (worker_ && m->message() == msg_excel_progress)
            import_message(m->wparam(), m->lparam());
        return true;
    }
    return TtabletoolForm::event(event);
}

// Handles one message from the worker. Branches that call resume() do it last, after the message
// box has been answered and the grid and error list are up to date. Progress messages need no
// answer. code_failure and code_done end the run through import_ended() instead.
void Tc_import_simpForm::import_message(int code, qintptr value)
{
    // A message box serves events while it is open, so worker_ may already be gone when it closes;
    // hence the test.
    auto resume = [this] {
        if (worker_)
            worker_->resume();
    };
    switch (code) {
    case code_no_workbook: {
        const QString why = worker_->open_error();
        seam::warning(this, why.isEmpty() ? QStringLiteral("你可能沒有安裝EXCEL！！！")
                                          : QStringLiteral("無法打開Excel文件，沒有導入任何數據！！！\n") + why);
        DBEh->setUpdatesEnabled(true);
        resume();
        break;
    }
    case code_progress_max:
        // The maximum is kept at 1 or more because QProgressBar shows a busy indicator when
        // minimum and maximum are both 0.
        ProgressBar1->setRange(0, int(qMax<qintptr>(1, value)));
        ProgressBar1->setValue(0);
        break;
    case code_start:
        seam::information(this, QStringLiteral("現在開始分析數據!!!"));
        resume();
        break;
    case code_progress:
        // QProgressBar ignores values outside its range, so a larger one is cut to the maximum to
        // leave the bar full.
        ProgressBar1->setValue(int(qMin<qintptr>(value, ProgressBar1->maximum())));
        break;
    case code_bad_jobno:
    case code_bad_date:
    case code_bad_station:
    case code_bad_pcs:
    case code_bad_weight:
    case code_bad_collect:
    case code_too_long: {
        // Taken over now because import_ended() releases the worker, while the error list and its
        // export are used after that. The message gives the row in value and the column of the
        // first error; with several errors the number of them is added.
        import_errors_ = worker_->errors();
        const int column = import_errors_.isEmpty() ? 0 : import_errors_.first().column;
        QString text = QStringLiteral("第") + QString::number(value) + row_error_text(code, column);
        if (import_errors_.size() > 1)
            text += QStringLiteral("\n共%1行錯誤，沒有導入任何數據，請查看錯誤清單。").arg(import_errors_.size());
        seam::error(this, text);
        DBEh->setUpdatesEnabled(true);
        show_error_list();
        resume();
        break;
    }
    case code_missing_column:
        seam::warning(this, QStringLiteral("Excel文件缺少第%1列（%2），沒有導入任何數據！！！")
                                .arg(value)
                                .arg(column_caption(int(value))));
        DBEh->setUpdatesEnabled(true);
        resume();
        break;
    case code_checked:
        seam::information(this, QStringLiteral("分析數據成功,現在開始導入!!!"));
        resume();
        break;
    case code_imported:
        reload_list();
        show_totals();
        seam::information(this, QStringLiteral("已成功導入數據") + QString::number(value) + QStringLiteral("條!!!"));
        DBEh->setUpdatesEnabled(true);
        resume();
        break;
    case code_no_rows:
        seam::warning(this, QStringLiteral("沒有可導入的數據!!!"));
        DBEh->setUpdatesEnabled(true);
        resume();
        break;
    case code_failure:
        seam::error(this, QStringLiteral("異常錯誤!!!"));
        // Read again so that list and totals show what the local table holds after the failure.
        // There is no resume() here, because import_ended() releases the worker.
        reload_list();
        show_totals();
        DBEh->setUpdatesEnabled(true);
        import_ended();
        break;
    case code_done:
        DBEh->setUpdatesEnabled(true);
        import_ended();
        break;
    default: break;
    }
}

// Releasing worker_ is what makes import_running() false again, so import, upload, delete and
// close are accepted from here on.
void Tc_import_simpForm::import_ended()
{
    ProgressBar1->hide();
    ProgressBar1->setValue(0);
    worker_.reset();
}

// Fills one line per error and shows the box only if there are errors. setItem() gives the table
// ownership and deletes the item it replaces, so a second run needs no cleanup.
void Tc_import_simpForm::show_error_list()
{
    Grid_errors->setRowCount(int(import_errors_.size()));
    for (int i = 0; i < import_errors_.size(); ++i) {
        const RowError& e = import_errors_.at(i);
        Grid_errors->setItem(i, 0, new QTableWidgetItem(QString::number(e.row)));
        Grid_errors->setItem(i, 1, new QTableWidgetItem(QStringLiteral("%1 %2").arg(e.column).arg(column_caption(e.column))));
        Grid_errors->setItem(i, 2, new QTableWidgetItem(e.message()));
    }
    GroupBox_errors->setVisible(!import_errors_.isEmpty());
}

// Writes the captions to row 0 and error i to row i + 1. Column number and column name get
// separate cells here, whereas the grid joins them. The result is that of close(), so it has to be
// called before success can be reported.
bool Tc_import_simpForm::export_errors(const QString& file_name) const
{
    XlsxSheetWriter out(export_xlsx_file_name(file_name));
    out.text(0, 0, QStringLiteral("行"));
    out.text(0, 1, QStringLiteral("列"));
    out.text(0, 2, QStringLiteral("欄位"));
    out.text(0, 3, QStringLiteral("錯誤"));
    for (int i = 0; i < import_errors_.size(); ++i) {
        const RowError& e = import_errors_.at(i);
        out.number(i + 1, 0, e.row);
        out.number(i + 1, 1, e.column);
        out.text(i + 1, 2, column_caption(e.column));
        out.text(i + 1, 3, e.message());
    }
    return out.close();
}

// --- Upload and delete ------------------------------------------------------

void Tc_import_simpForm::BitBtn_uploadClick()
{
    if (ADOQuery->is_active() && !ADOQuery->is_empty())
        upload_rows(true);
}

// Sends the local rows to the server and reports what is left. FormClose() passes ask as false
// because it has already put the question to the user.
void Tc_import_simpForm::upload_rows(bool ask)
{
    if (import_running()) {
        seam::warning(this, busy_text());
        return;
    }
    // Comes before the test of login_online, so that a connection restored here counts.
    ask_reconnect(this);
    if (!login().login_online.load())
        return;
    if (!ADOQuery->is_active() || ADOQuery->is_empty())
        return;
    if (ask && seam::ask(this, QStringLiteral("是否要保存數據到服務器？")) != seam::Yes)
        return;
    ServerLink* link = TDataModule1::server_link();
    if (!link)
        return;
    // Set just around the call: events handled during the upload then find import_running() true
    // and cannot change or close the list. It is cleared before the rows are read again and the
    // messages appear.
    uploading_ = true;
    // The qualification is needed, since the bare name would find this member function instead.
    const UploadResult result = simp_import::upload_rows(ADOQuery, *link, local_path());
    uploading_ = false;
    reload_list();
    if (result.link_lost) {
        // The link's own question says it all; the rows not answered stay.
        handle_db_error(this, result.first_error);
        show_totals();
        return;
    }
    if (!result.local_error.isEmpty()) {
        show_db_failure(this, QStringLiteral("保存數據失敗，請重新保存一次！！！"), result.local_error);
    } else if (result.failed > 0) {
        const QString message = db_error_message(result.first_error);
        // The raw error text is passed along only when it differs from the message, so the same
        // words are not given twice.
        seam::error(this, QStringLiteral("%1條數據上傳失敗：%2").arg(result.failed).arg(message),
                    message == result.first_error ? QString() : result.first_error);
    }
    // The reloaded list decides the closing message, not the counters in result: an empty table is
    // reported as success, and remaining rows bring the warning even after an error message above.
    if (ADOQuery->is_empty())
        seam::information(this, QStringLiteral("數據上傳成功！！！"));
    else
        seam::warning(this, QStringLiteral("數據可能重復，請檢查！！！"));
    show_totals();
}

void Tc_import_simpForm::BitBtn_deleteClick()
{
    if (import_running()) {
        seam::warning(this, busy_text());
        return;
    }
    if (ADOQuery->is_active() && !ADOQuery->is_empty() && confirm_delete_row(ADOQuery, this))
        show_totals();
}

void Tc_import_simpForm::BitBtn_deleteallClick()
{
    if (import_running()) {
        seam::warning(this, busy_text());
        return;
    }
    if (!ADOQuery->is_active() || ADOQuery->is_empty())
        return;
    if (seam::ask(this, QStringLiteral("你真的要刪除這條記錄嘛！！！")) != seam::Yes)
        return;
    QString error;
    if (!delete_all_local(&error)) {
        seam::error(this, QStringLiteral("全部刪除失敗！！！"));
        return;
    }
    // The rows were removed from the table behind ADOQuery, so it has to be read again. The
    // figures are then set directly, in the format show_totals() uses: i = 2 writes 0.00 to panel
    // 5, the weight.
    reload_list();
    const char* const zeros[] = {"0", "0", "0.00", "0.00", "0.00"};
    for (int i = 0; i < 5; ++i)
        StatusBar1_panel[i * 2 + 1]->setText(QString::fromLatin1(zeros[i]));
}

// A running import or upload blocks closing. If rows are left, Yes keeps the window open and
// uploads them, and the user closes it again afterwards; No closes it, and nothing here removes
// the rows from the local table.
void Tc_import_simpForm::FormClose(QCloseEvent* event)
{
    if (import_running()) {
        seam::warning(this, busy_text());
        event->ignore();
        return;
    }
    if (ADOQuery->is_active() && !ADOQuery->is_empty()
        && seam::ask(this, QStringLiteral("是否要保存數據到服務器1?"), seam::Yes | seam::No, seam::Yes) == seam::Yes) {
        event->ignore();
        upload_rows(false);
        return;
    }
    TtabletoolForm::FormClose(event);
}

// --- Simple entry -----------------------------------------------------------

void Tc_import_simpForm::toggle_return(bool on)
{
    // Enabled before the focus is set, because a disabled widget cannot take it. Switching off
    // clears the number, so an old one is not carried along.
    Edit_return->setEnabled(on);
    if (on)
        Edit_return->setFocus();
    else
        Edit_return->clear();
}

// Shows the consignee box only while the entry box is visible, so callers must show GroupBox_entry
// first. Switching off also empties the five fields.
void Tc_import_simpForm::toggle_consignee(bool on)
{
    GroupBox_consin->setVisible(on && GroupBox_entry->isVisible());
    if (!on) {
        for (QLineEdit* e : {Edit_unifyno, Edit_tel, Edit_consinee, edit_consin, Edit_caddr})
            e->clear();
    }
}

void Tc_import_simpForm::BitBtn_addClick()
{
    GroupBox_entry->show();
    CheckBox_consin->setChecked(false);
    // Called directly because setChecked(false) emits nothing when the box is already unticked,
    // and the fields must be cleared in that case too.
    toggle_consignee(false);
    // BitBtn_editClick() locks the number; it has to be unlocked before clear_entry() gives it the
    // focus.
    Edit_jobno->setEnabled(true);
    adding_ = true;
    edit_id_ = 0;
    set_edit_mode(2);
    clear_entry(true);
}

// Prepares the fields for the next waybill. With all set, everything is reset; after a saved new
// row, the keep boxes decide about station, destination, weight, return tick and time. With their
// initial ticks, a row of 2.50 leaves station, destination and time in place and sets the weight
// back to 0.00.
void Tc_import_simpForm::clear_entry(bool all)
{
    Edit_jobno->clear();
    // Key, text and remembered code and name are cleared together; a code left behind could be
    // picked up by the next save.
    auto clear_stano = [this] {
        dblookup_stano->set_key_value(QVariant());
        dblookup_stano->setEditText(QString());
        stano_code_.clear();
        stano_name_.clear();
    };
    auto clear_dest = [this] {
        dblookup_dest->set_key_value(QVariant());
        dblookup_dest->setEditText(QString());
        dest_code_.clear();
        dest_name_.clear();
    };
    bool keep_time = false;
    if (all) {
        clear_stano();
        clear_dest();
        edit_weig->setText(QStringLiteral("0.00"));
        CheckBox_return->setChecked(false);
    } else {
        if (!CheckBox_11->isChecked())
            clear_stano();
        if (!CheckBox_12->isChecked())
            clear_dest();
        if (!CheckBox_13->isChecked())
            edit_weig->setText(QStringLiteral("0.00"));
        if (!CheckBox_14->isChecked())
            CheckBox_return->setChecked(false);
        keep_time = CheckBox_15->isChecked();
    }
    if (!keep_time) {
        // Read once, so date and time belong to the same moment even around midnight.
        const QDateTime now = app_now();
        DateTime1->setDate(now.date());
        time1->setTime(now.time());
    }
    // Cleared even when the return tick is kept, so the next waybill needs a return number of its
    // own, which saving insists on.
    Edit_return->clear();
    ComboBox_prod->setCurrentText(QStringLiteral("DOX"));
    Edit_remark->clear();
    Edit_pcs->setText(QStringLiteral("1"));
    edit_ccc->setText(QStringLiteral("0.00"));
    const QString cur = company().company_collect_cur.isEmpty() ? QStringLiteral("RMB") : company().company_collect_cur;
    ComboBox_cur->setCurrentText(cur);
    Edit_cod->setText(QStringLiteral("0.00"));
    Edit_jobno->setFocus();
}

// Checks a typed number as the field is left. A locked field, an invalid number or working offline
// skips the query. Without an answer the number stays and gets the focus back; answers 1 and 2
// warn and clear it; any other answer accepts it.
void Tc_import_simpForm::jobno_exit()
{
    if (!Edit_jobno->isEnabled() || !Edit_jobno->validate_jobno())
        return;
    if (!login().login_online.load())
        return;
    Tsimpjobno check;
    check.jobno = Edit_jobno->text().trimmed();
    check.loc_code = login().login_station_code;
    check.ismani = CheckBox_21->isChecked();
    check.isaf = CheckBox_22->isChecked();
    DbError error;
    const std::optional<int> answer = check.check(&error);
    if (!answer) {
        Edit_jobno->setFocus();
        return;
    }
    if (*answer == 1 || *answer == 2) {
        seam::warning(this, *answer == 1 ? QStringLiteral("此提單已存在!!!") : QStringLiteral("此提單沒有本站的入庫記錄!!!"));
        Edit_jobno->clear();
        Edit_jobno->setFocus();
    }
}

// Takes over the station the box has matched. Without a match the typed text is wiped, so no name
// is left standing without a code behind it.
void Tc_import_simpForm::stano_exit()
{
    dblookup_stano->not_found_label = QStringLiteral("寄件站點");
    stano_code_ = dblookup_stano->matched_code;
    stano_name_ = dblookup_stano->matched_name;
    if (stano_code_.isEmpty()) {
        stano_name_.clear();
        dblookup_stano->setEditText(QString());
    }
}

// Takes over a matched destination and is done. Otherwise the text is wiped, and in area mode it
// serves as a search through send_area of the cached stations. If some are found, the picker opens
// on them.
void Tc_import_simpForm::dest_exit()
{
    dest_code_ = dblookup_dest->matched_code;
    dest_name_ = dblookup_dest->matched_name;
    if (!dest_code_.isEmpty())
        return;
    // Saved before the box is emptied, because the search below still needs it.
    const QString typed = dblookup_dest->currentText().trimmed();
    dest_name_.clear();
    dblookup_dest->setEditText(QString());
    if (company().company_c4_mode != 1)
        return;
    // A delivery area typed instead of a station: the stations that serve
    // it, to pick one from.
    dblookup_dest->setFocus();
    if (typed.isEmpty() || !open_local_cache(ADOQuery_deli, QStringLiteral("stat")))
        return;
    ADOQuery_deli->set_filter(Filter::contains(QStringLiteral("send_area"), typed));
    if (ADOQuery_deli->is_empty())
        return;
    FormArgs args;
    args.mode = 2;
    args.object = this;
    auto* picker = qobject_cast<QDialog*>(form_registry::create(QStringLiteral("s_address_delidialog"), args));
    if (!picker)
        return;
    // The choice comes back through these two properties of the form. They are emptied first, so a
    // picker closed without a choice does not hand back the previous one.
    setProperty("dest_code", QString());
    setProperty("dest_name", QString());
    seam::run_dialog(picker);
    picker->deleteLater();
    dest_code_ = property("dest_code").toString();
    dest_name_ = property("dest_name").toString();
}

// Puts the weight into two-decimal form and, if the company setting is on, chooses the type by the
// weight limit. With a limit of 0.50, a weight of 0.50 gives DOX and 0.51 gives SPX.
void Tc_import_simpForm::weight_exit()
{
    const Decimal weight = decimal_of(edit_weig->text());
    edit_weig->setText(weight.to_string(2));
    const CompanyValues c = company();
    if (c.company_isweigproduct)
        ComboBox_prod->setCurrentText(weight > c.company_doxweig ? QStringLiteral("SPX") : QStringLiteral("DOX"));
}

// Checks the fields one after another, writes the row to the local table and reloads the list. The
// first failed check warns, moves the focus to its field and ends the save before anything is
// written. After an added row the entry stays open for the next one; after an edit it closes.
void Tc_import_simpForm::BitBtn_saveClick()
{
    const bool area_mode = company().company_c4_mode == 1;
    auto refuse = [this](const QString& text, QWidget* field) {
        seam::warning(this, text);
        field->setFocus();
    };
    // What was typed last counts even when its field still has the focus.
    stano_code_ = dblookup_stano->matched_code.isEmpty() ? stano_code_ : dblookup_stano->matched_code;
    stano_name_ = dblookup_stano->matched_name.isEmpty() ? stano_name_ : dblookup_stano->matched_name;
    dest_code_ = dblookup_dest->matched_code.isEmpty() ? dest_code_ : dblookup_dest->matched_code;
    dest_name_ = dblookup_dest->matched_name.isEmpty() ? dest_name_ : dblookup_dest->matched_name;
    const QString jobno = Edit_jobno->text().trimmed().toUpper();
    Decimal weight = decimal_of(edit_weig->text());
    const Decimal cod = decimal_of(Edit_cod->text());
    const Decimal collect = decimal_of(edit_ccc->text());
    const CompanyValues c = company();
    if (jobno.isEmpty())
        return refuse(QStringLiteral("提單號碼不能為空！！！"), Edit_jobno);
    // Text and code are both needed: the text may be gone while an earlier code is still
    // remembered, and text alone names no station.
    if (dblookup_stano->currentText().trimmed().isEmpty() || stano_code_.isEmpty())
        return refuse(QStringLiteral("寄件站點不能為空！！！"), dblookup_stano);
    if (!(weight > Decimal(0, 2)))
        return refuse(QStringLiteral("重量不能小於0！！！"), edit_weig);
    if (dblookup_dest->currentText().trimmed().isEmpty())
        return refuse(area_mode ? QStringLiteral("派件站所不能為空！！！") : QStringLiteral("目的地不能為空！！！"),
                      dblookup_dest);
    // The limit itself is allowed: with 20000, an amount of 20000.00 passes and 20000.01 is
    // refused.
    if (cod > c.company_center_limit)
        return refuse(QStringLiteral("中心代收貨款不能超過") + c.company_center_limit.to_shortest()
                          + QStringLiteral("元！！！"),
                      Edit_cod);
    if (CheckBox_return->isChecked() && Edit_return->text().trimmed().isEmpty())
        return refuse(QStringLiteral("回單號碼不能為空！！！"), Edit_return);
    // Done for new rows only, since an edited row would find itself. Blanks and case are ignored,
    // so "ab1" clashes with "AB1 ".
    if (adding_ && ADOQuery->is_active()) {
        const int f = ADOQuery->field_index(QStringLiteral("jobno"));
        for (int r = 0; r < ADOQuery->record_count(); ++r) {
            if (ADOQuery->value(r, f).toString().trimmed().compare(jobno, Qt::CaseInsensitive) == 0) {
                refuse(QStringLiteral("此單已錄入！！！"), Edit_jobno);
                Edit_jobno->selectAll();
                return;
            }
        }
    }

    EntryValues v;
    // An edited row keeps its number, so the field is left out of the values then.
    if (adding_)
        v[QStringLiteral("jobno")] = jobno;
    v[QStringLiteral("mani_id")] = new_record_id(jobno, record_id_width);
    // The date values themselves: no text that a locale could read otherwise.
    v[QStringLiteral("date")] = QDateTime(DateTime1->date(), QTime(0, 0));
    QString product = ComboBox_prod->currentText();
    // The limit overrides the type chosen in the box. Up to the limit the row becomes DOX and its
    // weight is raised to the limit: with 0.50, a weight of 0.30 is saved as 0.50, while 0.70
    // stays 0.70 as SPX. The edit is updated to show what is saved.
    if (c.company_isweigproduct) {
        if (weight > c.company_doxweig) {
            product = QStringLiteral("SPX");
        } else {
            product = QStringLiteral("DOX");
            weight = c.company_doxweig.rounded(2);
            edit_weig->setText(weight.to_string(2));
        }
    }
    v[QStringLiteral("product")] = product;
    // Rebuilt from hour, minute and second, which drops any milliseconds that came with the time
    // from app_now().
    v[QStringLiteral("datem")] = QDateTime(DateTime1->date(), QTime(time1->time().hour(), time1->time().minute(),
                                                                     time1->time().second()));
    // The empty case is handled again because Enter or F3 can save before the field's own exit
    // handler has filled in 1.
    v[QStringLiteral("pcs")] = Edit_pcs->text().trimmed().isEmpty() ? 1 : Edit_pcs->text().trimmed().toInt();
    v[QStringLiteral("weig")] = weight.to_variant();
    v[QStringLiteral("actual")] = weight.to_variant();
    v[QStringLiteral("scale_weig")] = weight.to_variant();
    v[QStringLiteral("cod_charge")] = cod.to_variant();
    // An amount above zero makes the row CC with its currency, so 15.00 is saved as CC and 15.00.
    // Anything else becomes PP with a charge of 0.00.
    if (collect > Decimal(0, 2)) {
        v[QStringLiteral("cc")] = QStringLiteral("CC");
        v[QStringLiteral("cur")] = ComboBox_cur->currentText().trimmed();
        v[QStringLiteral("cc_charge")] = collect.to_variant();
    } else {
        v[QStringLiteral("cc")] = QStringLiteral("PP");
        v[QStringLiteral("cc_charge")] = Decimal(0, 2).to_variant();
    }
    v[QStringLiteral("loc_code")] = login().login_station_code;
    v[QStringLiteral("operator")] = login().login_userid;
    v[QStringLiteral("manino")] = QString();
    // mutliated holds the return tick and value the return number; BitBtn_editClick() reads both
    // back.
    v[QStringLiteral("mutliated")] = CheckBox_return->isChecked();
    v[QStringLiteral("value")] = CheckBox_return->isChecked() ? Edit_return->text().trimmed() : QString();
    // With the return tick and "abc" typed, the remark becomes "貨單返回,abc". BitBtn_editClick()
    // takes the same text and comma off again, so the two places must be changed together.
    QString remark = CheckBox_return->isChecked() ? QStringLiteral("貨單返回") : QString();
    const QString typed = Edit_remark->text().trimmed();
    if (!typed.isEmpty()) {
        if (!remark.isEmpty())
            remark += QLatin1Char(',');
        remark += typed;
    }
    v[QStringLiteral("remark")] = remark;
    v[QStringLiteral("custno")] = stano_code_;
    v[QStringLiteral("shipp1")] = stano_name_;
    v[QStringLiteral("bagno")] = login().login_network;
    // The pair that the current mode does not use is written as empty text, so the saved values do
    // not name two destinations.
    if (area_mode) {
        v[QStringLiteral("tran_code")] = dest_code_;
        v[QStringLiteral("tran_name")] = dblookup_dest->currentText().trimmed();
        v[QStringLiteral("dest")] = QString();
        v[QStringLiteral("enaddr2")] = QString();
    } else {
        v[QStringLiteral("tran_code")] = QString();
        v[QStringLiteral("tran_name")] = QString();
        v[QStringLiteral("dest")] = dest_code_;
        v[QStringLiteral("enaddr2")] = dblookup_dest->currentText().trimmed();
    }
    // Without the tick these five fields are missing from the values, not present as empty text.
    if (CheckBox_consin->isChecked()) {
        v[QStringLiteral("consinee")] = Edit_consinee->text().trimmed();
        v[QStringLiteral("consin")] = edit_consin->text().trimmed();
        v[QStringLiteral("unifyno")] = Edit_unifyno->text().trimmed();
        v[QStringLiteral("cnaddr")] = Edit_caddr->text().trimmed();
        v[QStringLiteral("tel")] = Edit_tel->text().trimmed();
    }
    QString error;
    // An id of 0 stands for a new row; edit_id_ names the row being changed. On failure the typed
    // values stay in place for another try.
    if (!save_local_row(adding_ ? 0 : edit_id_, v, &error)) {
        seam::error(this, QStringLiteral("保存數據失敗！！！\n") + error);
        return;
    }
    reload_list();
    // reload_list() restores just a row number, so an added waybill has to be found by its own
    // number.
    ADOQuery->locate(QStringLiteral("jobno"), adding_ ? jobno : ADOQuery->field(QStringLiteral("jobno")));
    if (adding_) {
        clear_entry(false);
    } else {
        GroupBox_entry->hide();
        GroupBox_consin->hide();
        set_edit_mode(1);
        // Undoes the freeze that BitBtn_editClick() put on the grid.
        DBEh->setUpdatesEnabled(true);
    }
    show_totals();
}

// Loads the current row into the fields for changing. The consignee box is opened whatever the row
// holds, so the stored consignee is visible and is written back on saving.
void Tc_import_simpForm::BitBtn_editClick()
{
    if (!ADOQuery->is_active() || ADOQuery->is_empty())
        return;
    auto f = [this](const char* name) { return ADOQuery->field(QString::fromLatin1(name)); };
    auto text = [&](const char* name) { return f(name).toString().trimmed(); };
    GroupBox_entry->show();
    CheckBox_consin->setChecked(true);
    toggle_consignee(true);
    adding_ = false;
    edit_id_ = f("id").toInt();
    set_edit_mode(2);
    Edit_jobno->setEnabled(false);
    Edit_jobno->setText(text("jobno"));
    stano_code_ = text("custno");
    stano_name_ = text("shipp1");
    // The box gets text only; the code waits in stano_code_, which saving falls back on when the
    // box reports no match.
    dblookup_stano->setEditText(stano_name_);
    const bool area_mode = company().company_c4_mode == 1;
    // A changed row keeps the destination it was saved with, in either mode.
    dest_code_ = area_mode ? text("tran_code") : text("dest");
    dest_name_ = area_mode ? text("tran_name") : text("enaddr2");
    dblookup_dest->setEditText(dest_name_);
    edit_weig->setText(decimal_of(f("weig")).to_string(2));
    const bool returned = f("mutliated").toInt() != 0;
    // Comes before the number is filled in, because a change of the tick runs toggle_return(),
    // which clears Edit_return when going off and takes the focus when going on.
    CheckBox_return->setChecked(returned);
    // The stored return number comes back, so the row saves again as it was.
    Edit_return->setText(returned ? text("value") : QString());
    // Only this exact text form is accepted; with any other, the two fields are left as they were.
    const QDateTime datem = QDateTime::fromString(text("datem"), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (datem.isValid()) {
        DateTime1->setDate(datem.date());
        time1->setTime(datem.time());
    }
    ComboBox_prod->setCurrentText(text("product"));
    QString remark = text("remark");
    // The text that saving puts in front is four characters long: "貨單返回,abc" becomes ",abc" and
    // then "abc". Saving adds it again if the tick is still set.
    if (remark.contains(QStringLiteral("貨單返回"))) {
        remark = remark.mid(4);
        if (remark.startsWith(QLatin1Char(',')))
            remark = remark.mid(1);
    }
    Edit_remark->setText(remark);
    Edit_consinee->setText(text("consinee"));
    edit_consin->setText(text("consin"));
    Edit_unifyno->setText(text("unifyno"));
    Edit_caddr->setText(text("cnaddr"));
    Edit_tel->setText(text("tel"));
    Edit_pcs->setText(QString::number(f("pcs").toInt()));
    edit_ccc->setText(decimal_of(f("cc_charge")).to_string(2));
    ComboBox_cur->setCurrentText(text("cur"));
    Edit_cod->setText(decimal_of(f("cod_charge")).to_string(2));
    // The grid stays frozen during the edit; saving and cancelling both turn updates on again.
    DBEh->setUpdatesEnabled(false);
    // Done last, since toggle_return() may have moved the focus. The number is locked, so the date
    // is the first field that can be changed.
    DateTime1->setFocus();
}

// Leaves the entry without writing anything. The fields keep their text, which does no harm
// because the next add or edit fills them afresh. Updates are turned on here in case an edit had
// frozen the grid.
void Tc_import_simpForm::BitBtn_cancelClick()
{
    GroupBox_entry->hide();
    GroupBox_consin->hide();
    DBEh->setUpdatesEnabled(true);
    set_edit_mode(1);
}
