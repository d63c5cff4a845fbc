/*
 * Saves one waybill of check dialog A by sending the object's fields to a single procedure and
 * sorting the outcome into saved, refused or failed. The constructor ties fields to parameters and
 * registers the refusals; both save methods then share answer_of_call and differ in how they
 * report. The same object serves repeated saves, with row_version carried from one to the next.
 */
#include "d_import_inter_checkd.h"

#include "seam.h"

namespace {

const QString text_save_failed = QStringLiteral("無法保存提單檢核資料，請重新保存！！！");

}  // namespace

Timport_inter_checkd::Timport_inter_checkd(ServerLink* link)
    : DataClass(QStringLiteral("st_kestrova_insertmani_inter20071229;1"), link)
{
    // Sizes are the manifest columns', so what is sent is what is stored.
    text("@JobNo", jobno, 20);
    text("@Mani_Id", mani_id, 25);
    text("@BagNo", bagno, 90);
    text("@Loc_Code", loc_code, 20);
    text("@Operator", operator_, 20);
    datetime("@Datem", datem);
    text("@CC", cc, 10);
    text("@Clno", clno, 20);
    text("@Shipp", shipp, 100);
    text("@SdName", sdname, 50);
    text("@Sdtel", sdtel, 50);
    text("@Sdaddr1", sdaddr1, 100);
    text("@CtrNo", ctrno, 10);
    text("@Deli_Code", deli_code, 20);
    text("@Deli_Name", deli_name, 30);
    text("@Dest", dest, 20);
    text("@Enaddr2", enaddr2, 30);
    decimal("@Weig", weig, 18, 2);
    decimal("@Actual", actual, 18, 2);
    decimal("@charge", charge, 18, 2);
    text("@Cur", cur, 10);
    text("@Product", product, 10);
    decimal("@CC_Charge", cc_charge, 18, 2);
    decimal("@InSurance", insurance, 18, 2);
    decimal("@Cod_Charge", cod_charge, 18, 2);
    decimal("@OtherFee", otherfee, 18, 2);
    boolean("@Iskm", iskm);
    text("@Recountry", recountry, 30);
    text("@Consin", consin, 90);
    text("@UNiFYNo", unifyno, 50);
    text("@Cnaddr", cnaddr, 150);
    text("@Consinee", consinee, 100);
    text("@Tel", tel, 100);
    text("@Hub", hub, 10);
    text("@Custno", custno, 20);
    text("@Shipp1", shipp1, 60);
    text("@Remark", remark, 200);
    integer("@Pcs", pcs);
    // Sent as a number, where 1 asks for a check and 0 for a correction; answers 5 and 6 are the
    // refusals that belong to these two modes.
    integer("@ForNo", forno);
    datetime("@Date", date);
    text("@ManiNo", manino, 30);
    text("@Refno", refno, 20);
    text("@Descr", descr, 60);
    text("@Enconsin1", enconsin1, 60);
    text("@Enaddr3", enaddr3, 100);
    text("@Recity", recity, 30);
    text("@Restate", restate, 30);
    decimal("@Cost", cost, 18, 2);
    text("@ProdNo", prodno, 10);
    decimal("@Pro_Charge", pro_charge, 18, 2);
    decimal("@Cust_Charge", cust_charge, 18, 2);
    decimal("@Oth_Charge", oth_charge, 18, 2);
    decimal("@Total_Charge", total_charge, 18, 2);
    text("@Sdaddr2", sdaddr2, 30);
    text("@EnConsin2", enconsin2, 30);
    text("@Rezip", rezip, 20);
    text("@Recountry1", recountry1, 30);
    decimal("@N5", n5, 18, 2);
    decimal("@Declare_Value", declare_value, 18, 2);
    text("@Enaddr1", enaddr1, 100);
    // Goes out as the version that was read and comes back as the new one, so a second save from
    // the same dialog is not refused because of its own first save.
    integer("@Row_Version", row_version, ParamDirection::InputOutput);

    // Each code is registered with its own number as text, which answer_of_call turns back into
    // the answer. A new refusal needs an entry here as well as a text in refusal_text; 7 stays out
    // because it means saved.
    for (int code : {1, 2, 3, 4, 5, 6})
        add_refusal(code, QString::number(code), refusal_text(code));
}

QString Timport_inter_checkd::refusal_text(int answer)
{
    switch (answer) {
    case unknown_customer:
        return QStringLiteral("客戶代號不存在！！！");
    case unknown_collect:
        return QStringLiteral("到付客戶不存在！！！");
    case changed_elsewhere:
        return QStringLiteral("此提單已被其他工作站修改，請重新讀取後再保存！！！");
    case deleted_elsewhere:
        return QStringLiteral("此提單已被其他工作站刪除！！！");
    case already_checked:
        return QStringLiteral("此提單已檢核！！！");
    case not_checked:
        return QStringLiteral("此提單未檢核！！！");
    default:
        // Answers that are no refusal, such as saved or run_failed, get an empty text.
        return {};
    }
}

int Timport_inter_checkd::answer_of_call(QObject* window, bool show)
{
    // A refusal comes back as the registered text, so "3" becomes 3, changed_elsewhere.
    if (const std::optional<QString> refused = refusal(window, show))
        return refused->toInt();
    // Reached after the refusal check on purpose: a refused save keeps the version that was read,
    // and sending it again is refused again until the dialog reads the row anew.
    take_answers();
    return saved;
}

int Timport_inter_checkd::save_checked_waybill(QObject* window)
{
    // call() fails both when the procedure cannot be prepared and when it cannot be run;
    // is_prepared() tells the two apart, giving 0 or 37.
    if (!call(window, text_save_failed))
        return is_prepared() ? run_failed : not_prepared;
    return answer_of_call(window, true);
}

int Timport_inter_checkd::save_checked_waybill(DbError* error)
{
    if (!call(error))
        return is_prepared() ? run_failed : not_prepared;
    // No window and show false keep a refusal silent, so the caller has to look at the answer as
    // well as at the error.
    return answer_of_call(nullptr, false);
}
