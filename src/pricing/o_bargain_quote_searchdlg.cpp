/*
 * Asks what a shipment would cost under a customer's contract and shows the contract number and
 * the charge in the dialog. Codes are typed or picked, and their names are filled in from the
 * local caches when a field is left. The query button validates destination, product and weight,
 * copies all inputs into a Tbargain_quote and runs calc_charge(), whose result code selects either
 * the result labels or a warning at the field concerned. The quote object is made at the first
 * valid query and kept for later ones.
 */
#include "o_bargain_quote_searchdlg.h"

#include "appclock.h"
#include "combobox_new.h"
#include "d_bargain_quote.h"
#include "edit_new.h"
#include "edithelpers.h"
#include "focuscolour.h"
#include "linkstate.h"
#include "lookuplaunch.h"
#include "namedcontrol.h"
#include "numberedit.h"
#include "quotefile_rules.h"
#include "recordset.h"
#include "seam.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace bargain_enquiry {

// The order of the tests decides which message the user gets. "-5" is a number but not above zero,
// and so is "0"; a negative weight is reported that way however long it is. Only a positive value
// reaches the test against the narrower digit limit.
WeightCheck read_weight(const QString& text, Decimal* weight)
{
    // Read wide first, so that a long number is told as too large rather
    // than as no number.
    const std::optional<Decimal> value = quotefile::parse_signed_amount(text, 18, quotefile::scale);
    if (!value)
        return WeightCheck::not_a_number;
    if (!(*value > Decimal::from_int(0)))
        return WeightCheck::not_above_zero;
    if (!quotefile::parse_amount(text, quotefile::weight_digits, quotefile::scale))
        return WeightCheck::too_large;
    // The output is written only for an accepted weight, and a caller that wants just the verdict
    // may pass null.
    if (weight)
        *weight = *value;
    return WeightCheck::ok;
}

}  // namespace bargain_enquiry

namespace {

// The start and destination fields both resolve their codes in the dest cache.
const QString cache_cust = QStringLiteral("cust");
const QString cache_dest = QStringLiteral("dest");
const QString cache_hub = QStringLiteral("hub");
// Every cache names its code stano and its name station.
const QString code_column = QStringLiteral("stano");
const QString name_column = QStringLiteral("station");

// The sizes of the procedure's parameters (d_bargain_quote.cpp).
constexpr int code_size = 20;
constexpr int hub_size = 10;

QLineEdit* make_name_field(QWidget* parent, const char* name)
{
    auto* edit = make_control<QLineEdit>(parent, name);
    // The name is derived from the code, so it can be neither typed into nor reached with Tab.
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    QPalette red = edit->palette();
    red.setColor(QPalette::Text, Qt::red);
    edit->setPalette(red);
    return edit;
}

QLabel* make_result_label(QWidget* parent, const char* name, const QString& text)
{
    auto* label = make_control<QLabel>(parent, name, text);
    QFont bold = label->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    label->setFont(bold);
    QPalette red = label->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(red);
    // The result stays hidden until a query has succeeded, so the placeholder text is not taken
    // for an answer.
    label->hide();
    return label;
}

}  // namespace

To_bargain_quote_searchdialog::To_bargain_quote_searchdialog()
    : Taddbasic_newdialog(0, QString(), nullptr, caption)
{
    setObjectName(form_name);
    BitBtn_save->setText(QStringLiteral("查詢"));
    BitBtn_close->setText(QStringLiteral("關閉"));
    // As an MDI child the sub-window is what closes.
    BitBtn_close->disconnect(this);
    connect(BitBtn_close, &QPushButton::clicked, this, &To_bargain_quote_searchdialog::BitBtn1Click);

    ADOQuery_hub = new RecordSet(this);
    ADOQuery_hub->setObjectName(QStringLiteral("ADOQuery_hub"));
    ADOQuery_cust = new RecordSet(this);
    ADOQuery_cust->setObjectName(QStringLiteral("ADOQuery_cust"));
    ADOQuery_dest = new RecordSet(this);
    ADOQuery_dest->setObjectName(QStringLiteral("ADOQuery_dest"));

    auto* grid = new QGridLayout(Panel1);
    int row = 0;
    // The label is passed as a reference to the member pointer, which the lambda sets. The field
    // is an argument, so it exists before its label is made; row advances by one line per call.
    const auto add_row = [&](QLabel*& label, const char* name, const QString& text, QWidget* field) {
        label = make_control<QLabel>(Panel1, name, text);
        grid->addWidget(label, row, 0, Qt::AlignRight);
        grid->addWidget(field, row, 1);
        ++row;
    };
    // A code, its "..." and its name on one line.
    const auto code_line = [this](TEdit_new*& code, const char* code_name, QPushButton*& button,
                                  const char* button_name, QLineEdit*& name, const char* name_name) {
        // The three controls are children of this container, which is what goes into the grid
        // cell. The lambda sets the member pointers through its reference parameters, so they are
        // valid for the connections made further down.
        auto* line = new QWidget(Panel1);
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        code = make_control<TEdit_new>(line, code_name);
        code->setMaxLength(code_size);
        code->setFixedWidth(100);
        button = make_button(line, button_name, QStringLiteral("..."));
        button->setFixedWidth(28);
        button->setFocusPolicy(Qt::NoFocus);
        name = make_name_field(line, name_name);
        layout->addWidget(code);
        layout->addWidget(button);
        layout->addWidget(name, 1);
        return line;
    };

    // Made in tab order.
    add_row(Label1, "Label1", QStringLiteral("客戶代號"),
            code_line(Edit_clno, "Edit_clno", BitBtn_clno, "BitBtn_clno", Edit_chname, "Edit_chname"));
    ComboBox_hub = make_control<QComboBox>(Panel1, "ComboBox_hub");
    ComboBox_hub->setEditable(true);
    // A typed route is used for the query but is not added to the list when Enter is pressed.
    ComboBox_hub->setInsertPolicy(QComboBox::NoInsert);
    ComboBox_hub->lineEdit()->setMaxLength(hub_size);
    add_row(Label2, "Label2", QStringLiteral("路    線"), ComboBox_hub);
    add_row(Label3, "Label3", QStringLiteral("起 始 地"),
            code_line(Edit_custno, "Edit_custno", BitBtn_custno, "BitBtn_custno", Edit_shipp1, "Edit_shipp1"));
    add_row(Label4, "Label4", QStringLiteral("目 的 地"),
            code_line(Edit_dest, "Edit_dest", BitBtn_dest, "BitBtn_dest", Edit_enaddr2, "Edit_enaddr2"));
    ComboBox_product = make_control<TComboBox_new>(Panel1, "ComboBox_product");
    ComboBox_product->setEditable(false);
    ComboBox_product->addItems({QStringLiteral("DOX"), QStringLiteral("SPX")});
    add_row(Label5, "Label5", QStringLiteral("類    型"), ComboBox_product);
    ComboBox_cc = make_control<TComboBox_new>(Panel1, "ComboBox_cc");
    ComboBox_cc->setEditable(false);
    // The empty first entry lets the payer be left open. Code that selects by index depends on
    // this order: 0 is empty, 1 is 寄付, 2 is 到付.
    ComboBox_cc->addItems({QString(), QStringLiteral("寄付"), QStringLiteral("到付")});
    add_row(Label6, "Label6", QStringLiteral("付 款 方"), ComboBox_cc);
    edit_weig = make_control<tnumberEdit>(Panel1, "edit_weig");
    edit_weig->set_decimals(quotefile::scale);
    add_row(Label7, "Label7", QStringLiteral("重    量"), edit_weig);

    Label_bargain_no = make_result_label(Panel1, "Label_bargain_no", bargain_prefix + QStringLiteral("無"));
    // Each result label spans both columns, and row continues from where add_row left it.
    grid->addWidget(Label_bargain_no, row++, 0, 1, 2);
    Label_charge = make_result_label(Panel1, "Label_charge", charge_prefix + QStringLiteral("0"));
    grid->addWidget(Label_charge, row++, 0, 1, 2);
    grid->setColumnMinimumWidth(1, 300);

    // Leaving a code field looks its name up again, so a typed code gets its name without the
    // picker. The two destination fields share one record set.
    connect(Edit_clno, &TEdit_new::exited, this,
            [this] { code_left(Edit_clno, Edit_chname, cache_cust, ADOQuery_cust); });
    connect(Edit_custno, &TEdit_new::exited, this,
            [this] { code_left(Edit_custno, Edit_shipp1, cache_dest, ADOQuery_dest); });
    connect(Edit_dest, &TEdit_new::exited, this,
            [this] { code_left(Edit_dest, Edit_enaddr2, cache_dest, ADOQuery_dest); });
    connect(BitBtn_clno, &QPushButton::clicked, this, &To_bargain_quote_searchdialog::BitBtn_clnoClick);
    connect(BitBtn_custno, &QPushButton::clicked, this, &To_bargain_quote_searchdialog::BitBtn_custnoClick);
    connect(BitBtn_dest, &QPushButton::clicked, this, &To_bargain_quote_searchdialog::BitBtn_destClick);
    connect(BitBtn_save, &QPushButton::clicked, this, &To_bargain_quote_searchdialog::BitBtn_saveClick);
}

To_bargain_quote_searchdialog::~To_bargain_quote_searchdialog() = default;

void To_bargain_quote_searchdialog::FormShow()
{
    Taddbasic_newdialog::FormShow();
    // The routes must be loaded before reset_inputs(), which selects the first of them.
    fill_combo_from_table(ComboBox_hub, ADOQuery_hub, true, code_column, cache_hub);
    reset_inputs();
}

void To_bargain_quote_searchdialog::reset_inputs()
{
    Edit_clno->clear();
    Edit_chname->clear();
    // With an empty route list there is no first entry, and -1 means no selection.
    ComboBox_hub->setCurrentIndex(ComboBox_hub->count() > 0 ? 0 : -1);
    Edit_dest->clear();
    Edit_enaddr2->clear();
    // Index 0 is DOX and index 1 of the payer list is 寄付, following the order in which the
    // constructor added the items.
    ComboBox_product->setCurrentIndex(0);
    ComboBox_cc->setCurrentIndex(1);
    // Zero is refused by read_weight(), so a query cannot run until a weight has been entered.
    edit_weig->set_value(Decimal::from_int(0));
    focus_field(Edit_clno);
}

void To_bargain_quote_searchdialog::code_left(QLineEdit* code, QLineEdit* name, const QString& cache,
                                              RecordSet* source)
{
    code_to_name_from_cache(code, name, cache, name_column, code_column, source);
}

void To_bargain_quote_searchdialog::pick(QLineEdit* code, QLineEdit* name, int kind)
{
    // The picker gets both fields, so code and name are handled together. The focus then returns
    // to the code, whether or not something was picked.
    pick_into_controls(code, name, kind);
    focus_field(code);
}

void To_bargain_quote_searchdialog::BitBtn_clnoClick()
{
    pick(Edit_clno, Edit_chname, customer_list);
}

void To_bargain_quote_searchdialog::BitBtn_custnoClick()
{
    pick(Edit_custno, Edit_shipp1, destination_list);
}

void To_bargain_quote_searchdialog::BitBtn_destClick()
{
    pick(Edit_dest, Edit_enaddr2, destination_list);
}

bool To_bargain_quote_searchdialog::FormShortCut(const QKeyEvent* key)
{
    // Requiring no modifier leaves combinations such as Alt+F4 to the base class and the system.
    // F4 in a field without a picker also falls through to the base.
    if (key->key() == Qt::Key_F4 && key->modifiers() == Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        if (focus == Edit_clno) {
            BitBtn_clnoClick();
            return true;
        }
        if (focus == Edit_custno) {
            BitBtn_custnoClick();
            return true;
        }
        if (focus == Edit_dest) {
            BitBtn_destClick();
            return true;
        }
    }
    return Taddbasic_newdialog::FormShortCut(key);
}

bool To_bargain_quote_searchdialog::FormKeyDown(QKeyEvent* key)
{
    // Up on the query button goes back to the weight, the last input above it. Alt+Up is left to
    // the base class.
    if (key->key() == Qt::Key_Up && !(key->modifiers() & Qt::AltModifier)
        && QApplication::focusWidget() == BitBtn_save) {
        focus_field(edit_weig);
        return true;
    }
    return Taddbasic_newdialog::FormKeyDown(key);
}

void To_bargain_quote_searchdialog::refuse(QWidget* field, const QString& text)
{
    seam::warning(this, text);
    focus_field(field);
}

void To_bargain_quote_searchdialog::BitBtn_saveClick()
{
    // Only destination, product and weight are checked here. Customer, route, start and payer may
    // be empty and go to calc_charge() as they are.
    const QString dest = Edit_dest->text().trimmed();
    if (dest.isEmpty())
        return refuse(Edit_dest, text_no_dest);
    if (ComboBox_product->currentText().trimmed().isEmpty())
        return refuse(ComboBox_product, text_no_product);
    Decimal weight;
    // Every verdict but ok returns from the function, so weight holds a checked value from here
    // on.
    switch (bargain_enquiry::read_weight(edit_weig->text(), &weight)) {
    case bargain_enquiry::WeightCheck::ok:
        break;
    case bargain_enquiry::WeightCheck::not_a_number:
        return refuse(edit_weig, text_weight_not_a_number);
    case bargain_enquiry::WeightCheck::too_large:
        return refuse(edit_weig, text_weight_too_large);
    case bargain_enquiry::WeightCheck::not_above_zero:
        return refuse(edit_weig, text_weight_not_positive);
    }

    // The object is stored only after prepare() has answered "1". A failed preparation leaves
    // quote_ null, and the next press starts again with a new object.
    if (!quote_) {
        auto made = std::make_unique<Tbargain_quote>();
        if (made->prepare() != QLatin1String("1"))
            return;
        quote_ = std::move(made);
    }
    Tbargain_quote& q = *quote_;
    // The object keeps its values between queries, so every input is assigned again; skipping one
    // would mix the previous query into this one.
    q.clno = Edit_clno->text().trimmed();
    q.hub = ComboBox_hub->currentText().trimmed();
    q.custno = Edit_custno->text().trimmed();
    q.dest = dest;
    q.product = ComboBox_product->currentText();
    q.cc = ComboBox_cc->currentText();
    q.weig = weight;
    // The time is taken at each press, so a dialog left open does not ask with the time of its
    // show.
    q.datem = app_now();
    const QString result = q.calc_charge();
    // The outputs bargain_no, charge and cur are read only after "1". The labels then appear, and
    // the focus returns to the customer for the next query.
    if (result == QLatin1String("1")) {
        Label_bargain_no->setText(bargain_prefix + q.bargain_no);
        Label_charge->setText(charge_prefix + q.charge.to_shortest() + q.cur);
        Label_bargain_no->show();
        Label_charge->show();
        focus_field(Edit_clno);
        return;
    }
    // The remaining known codes each lead to the input to change: "2" means no contract was found
    // and points to the customer, while "3" and "4" concern the area and point to the route.
    if (result == QLatin1String("2"))
        return refuse(Edit_clno, text_no_contract);
    if (result == QLatin1String("3"))
        return refuse(ComboBox_hub, text_no_area);
    if (result == QLatin1String("4"))
        return refuse(ComboBox_hub, text_dest_not_in_area);
    // Any other result goes to handle_db_error() first, and the general failure text follows only
    // if that returns true.
    if (handle_db_error(this, result))
        seam::warning(this, text_failed);
}
