/*
 * Turns check dialog A into its international form by hiding fields, changing captions and
 * replacing a few rules, while reading, pricing and the remaining field rules stay with the base
 * class. The base constructor has built the controls before this one runs, so here they are only
 * adjusted. A save goes through the base's checks and pricing and ends in this class's
 * store_entry, which copies the form into a saver of its own. The base's Enter handling reaches
 * the changed customer and phone rules through virtual calls.
 */
#include "c_import_inter_checkdlg.h"

#include "d_getunifyno.h"
#include "d_import_inter_checkd.h"
#include "d_insertmani_inter.h"
#include "edit_jobno.h"
#include "edit_new.h"
#include "numberedit.h"
#include "recordset.h"
#include "seam.h"
#include "loginvalues.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>

Tc_import_inter_checkdialog* Tc_import_inter_checkdialog::create_in_mode(bool check_mode, QWidget* parent)
{
    return new Tc_import_inter_checkdialog(check_mode, parent);
}

// The fee edits connected below keep the base's own exit handler as well. Qt calls slots in the
// order they were connected, so a fee is normalised first and then summed.
Tc_import_inter_checkdialog::Tc_import_inter_checkdialog(bool check_mode, QWidget* parent)
    : Tc_import_inter_checkdialog1(check_mode, parent)
{
    setObjectName(form_name);
    drop_missing_fields();
    // Here every fee, not only the freight, brings the total up to date.
    for (tnumberEdit* fee : {edit_ins, edit_other, edit_pro_charge, edit_cust_charge, edit_oth_charge})
        connect(fee, &tnumberEdit::exited, this, &Tc_import_inter_checkdialog::recompute_total);
}

Tc_import_inter_checkdialog::~Tc_import_inter_checkdialog() = default;

// Hiding does not take a control out of the data path: entry() still reads it, and store_entry
// decides what is sent. Three controls also get new object names, so from here on findChild finds
// them under those names alone, while the member pointers stay valid.
void Tc_import_inter_checkdialog::drop_missing_fields()
{
    // Fields this dialog does not have: hidden, never sent (the server keeps
    // what the row holds in them).
    for (QWidget* w : QList<QWidget*>{Edit_N5, Edit_Declare_Value, Edit_Recountry1, Edit_Rezip, Edit_consinee,
                                      dbedit_enaddr1, GroupBox_descr})
        w->hide();
    // Fields it keeps out of sight under its own names.
    Edit_Sdname->setObjectName(QStringLiteral("dbedit_sdname"));
    Edit_Sdtel->setObjectName(QStringLiteral("dbEdit_sdtel"));
    Edit_Recity->setObjectName(QStringLiteral("dbedit_recity"));
    for (QWidget* w : QList<QWidget*>{Edit_Sdname, Edit_Sdtel, Edit_Recity, dbedit_restate, dbedit_enconsin1})
        w->hide();
    // Their captions go with them.
    const QSet<QString> captions{
        QStringLiteral("聯   絡   人"), QStringLiteral("英文地址"),   QStringLiteral("國          家"),
        QStringLiteral("郵政專號"),     QStringLiteral("數         量"), QStringLiteral("貨品價值"),
        QStringLiteral("寄件人電話"),   QStringLiteral("寄   件   人"), QStringLiteral("英文名稱"),
        QStringLiteral("城        市"),
    };
    // Labels are matched by their exact text, blanks included. A caption changed in the base's
    // build_controls must be changed in the set above too, or its label stays on the screen
    // without its field.
    for (QLabel* label : Panel1->findChildren<QLabel*>())
        if (captions.contains(label->text()))
            label->hide();
    BitBtn_print->setText(QStringLiteral("打印(F9)"));
    // This dialog's own captions of the fields it shares.
    const QList<std::pair<const char*, const char*>> own_captions{
        {"dbedit_manino", "(*)倉單號碼"}, {"dbDateTime_date", "倉單日期"}, {"Edit_jobno", "(*)提單號碼"},
        {"dbedit_refno", "轉單號碼"}, {"DBDateTime_datem", "提單日期"}, {"ComboBox_hub", "(*)路  線"},
        {"dbedit_clno", "(*)寄件客戶"}, {"DBEdit_UNIFYNO", "收件人電話"}, {"dbedit_consinee", "收 件 人"},
        {"dbedit_tel", "統    編"}, {"dbEdit_consin", "收件公司"}, {"dbedit_cnaddr", "收件人地址"},
        {"dbEdit_ctrno", "收 件 員"}, {"dbEdit_custno", "寄件站點"}, {"dbedit_deli_code", "派件站點"},
        {"dbedit_dest", "(*)目 的 地"}, {"dbcombobox_product", "類        型"}, {"dbedit_prodno", "品名"},
        {"Edit_pcs", "件    數"}, {"Edit_actual", "實        重"}, {"edit_weig", "材 積 重"},
        {"dbcombobox_cc", "付    款"}, {"Edit_sdaddr2", "到付客戶"}, {"edit_charge", "運    費"},
        {"dbcombobox_cur", "到 付 款"}, {"combobox_made", "代 收 款"}, {"edit_pro_charge", "產 證 費"},
        {"edit_cust_charge", "報 關 費"}, {"edit_ins", "保 險 費"}, {"edit_other", "其它(有稅)"},
        {"edit_oth_charge", "其它(無稅)"}, {"edit_total_charge", "總 金 額"}, {"edit_cost", "前段成本"},
        {"dbedit_remark", "備    注"}};
    // A label is found through its buddy, which is the first control of its cell, so a caption
    // must be keyed by that control. The cell holding combobox_made and edit_cod is therefore
    // reached through combobox_made. A name that matches no control is passed over.
    for (const auto& [name, caption] : own_captions) {
        QWidget* field = findChild<QWidget*>(QLatin1String(name));
        for (QLabel* label : Panel1->findChildren<QLabel*>())
            if (field && label->buddy() == field)
                label->setText(QString::fromUtf8(caption));
    }
}

// Follows the base's order of overflow test, checks, price and store, but has no item lines to
// save afterwards. It returns true for the answer saved and for no other, and the base's save
// button empties the form on that result.
bool Tc_import_inter_checkdialog::check_and_save()
{
    if (refuse_overflowing_amount())
        return false;
    // An edit without a value becomes zero and the others are brought to two decimals, so the
    // screen shows the amounts that the checks below work on.
    for (tnumberEdit* e : {edit_weig, Edit_actual, edit_cc})
        e->set_value(e->value().value_or(Decimal(0, 2)).rescaled(2));
    const CheckAEntry e = entry();
    if (const auto refusal = checka::save_refusal(e, check_mode(), CheckBox_F11->isChecked())) {
        seam::warning(this, refusal->message);
        if (auto* w = findChild<QWidget*>(refusal->control)) {
            w->setFocus(Qt::OtherFocusReason);
            if (auto* line = qobject_cast<QLineEdit*>(w))
                line->selectAll();
        }
        return false;
    }
    // Pricing can change the freight, the total and the currency, so the store below reads the
    // form afresh and does not use e.
    if (!price_before_save())
        return false;
    // A refusal was told by the data class and a failed run by the shared
    // error handler ("無法保存提單，請重新保存！！！"): one message each.
    const int answer = store_entry(entry());
    // The focus goes to the waybill number after success and after most failures. The two
    // unknown-customer answers lead to their own field instead and select its text, ready to be
    // typed over.
    QLineEdit* refused_at = Edit_jobno;
    if (answer == Timport_inter_checkd::unknown_customer)
        refused_at = dbedit_clno;
    else if (answer == Timport_inter_checkd::unknown_collect)
        refused_at = Edit_sdaddr2;
    refused_at->setFocus(Qt::OtherFocusReason);
    if (answer != Timport_inter_checkd::saved && refused_at != static_cast<QLineEdit*>(Edit_jobno))
        refused_at->selectAll();
    return answer == Timport_inter_checkd::saved;
}

// With the lookup box off, a code passes unchecked, an empty one included. With it on, a code that
// is not found clears the name and returns false, which keeps the focus in the field.
bool Tc_import_inter_checkdialog::customer_enter()
{
    dbedit_clno->setText(dbedit_clno->text().trimmed());
    if (!CheckBox_F5->isChecked())
        return true;
    RecordSet& cust = *cache(QStringLiteral("cust"));
    const auto found = checka::find_customer(cust, dbedit_clno->text(), login().login_network);
    if (!found) {
        dbedit_shipp->clear();
        dbedit_clno->selectAll();
        return false;
    }
    dbedit_clno->setText(found->code);
    dbedit_shipp->setText(found->name);
    // The match above supplies code and name, so the customer's row is searched once more for the
    // contact and the phone. The first row with the same code wins, whatever its case. A negative
    // index means that the column is absent: without clno the loop does not start, and without one
    // of the others its field is set empty.
    const int clno = cust.field_index(QStringLiteral("clno"));
    for (int row = 0; clno >= 0 && row < cust.record_count(); ++row) {
        if (cust.value(row, clno).toString().trimmed().compare(found->code, Qt::CaseInsensitive) != 0)
            continue;
        const auto field = [&](const char* name) {
            const int i = cust.field_index(QLatin1String(name));
            return i >= 0 ? cust.value(row, i).toString().trimmed() : QString();
        };
        Edit_Sdname->setText(field("ctc_sale"));
        Edit_Sdtel->setText(field("phone"));
        break;
    }
    return true;
}

// Exchanges two rules of the base, where Enter in dbedit_consinee runs the lookup and Enter in
// DBEdit_UNIFYNO just steps on. The early true for dbedit_consinee is needed, because the base
// would otherwise still run the lookup there.
bool Tc_import_inter_checkdialog::enter_rule(QWidget* control)
{
    if (control == DBEdit_UNIFYNO)
        return consignee_enter();
    if (control == dbedit_consinee)
        return true;
    return Tc_import_inter_checkdialog1::enter_rule(control);
}

// Both extra controls are hidden in this dialog, but entry() reads them, so the values found here
// go out with the next save.
void Tc_import_inter_checkdialog::consignee_found(const Tgetunifyno& found)
{
    Tc_import_inter_checkdialog1::consignee_found(found);
    dbedit_enconsin1->setText(found.enconsin1);
    Edit_Recity->setText(found.city);
}

// Copies the entry into a saver that lives as long as the dialog. Because the object is reused, a
// field that is not set here would go out with the previous waybill's value, so a new field needs
// its own line.
int Tc_import_inter_checkdialog::store_entry(const CheckAEntry& e)
{
    if (!saver_)
        saver_ = std::make_unique<Tinsertmani_inter>();
    const LoginValues& who = login();
    Tinsertmani_inter& s = *saver_;
    s.jobno = e.jobno.trimmed();
    s.mani_id.clear();
    s.hub = e.hub;
    s.bagno = who.login_network;
    s.loc_code = save_station();
    s.operator_ = who.login_userid;
    // The manifest date carries no time and is sent as midnight, while datem is joined from its
    // own date and the time edit.
    s.date = QDateTime(e.date, QTime(0, 0));
    s.datem = QDateTime(e.datem_date, e.datem_time);
    s.cc = e.cc;
    s.clno = e.clno;
    s.shipp = e.shipp;
    s.sdtel = e.sdtel;
    // No control of ours holds the sender address or the English address;
    // sent empty, the row keeps its own.
    s.sdaddr1.clear();
    s.sdname = e.sdname;
    s.unifyno = e.unifyno;
    s.tel = e.tel;
    s.consinee = e.consinee;
    s.cnaddr = e.cnaddr;
    s.consin = e.consin;
    s.ctrno = e.ctrno;
    s.deli_code = e.deli_code;
    s.deli_name = e.deli_name;
    s.dest = e.dest;
    s.enaddr2 = e.enaddr2;
    s.weig = e.weig;
    s.actual = e.actual;
    s.charge = e.charge;
    s.product = e.product;
    s.cur = e.cur;
    s.cc_charge = e.cc_charge;
    s.insurance = e.insurance;
    s.cod_charge = e.cod_charge;
    s.otherfee = e.otherfee;
    s.cost = e.cost;
    s.custno = e.custno;
    s.shipp1 = e.shipp1;
    s.manino = e.manino;
    s.refno = e.refno;
    s.enaddr3.clear();
    s.prodno = e.prodno;
    s.descr = e.descr;
    s.enconsin1 = e.enconsin1;
    s.recity = e.recity;
    s.restate = e.restate;
    s.pcs = checka::pieces_of(e.pcs);
    s.remark = e.remark;
    s.forno = check_mode();
    s.iskm = false;
    s.sdaddr2 = e.sdaddr2;
    s.enconsin2 = e.enconsin2;
    s.pro_charge = e.pro_charge;
    s.oth_charge = e.oth_charge;
    s.cust_charge = e.cust_charge;
    s.total_charge = e.total_charge;
    s.recountry = who.login_userid;
    s.row_version = read_row_version();
    return s.save_waybill(this);
}
