/*
 * Saves one waybill through the manifest procedure, with the fields tied to its parameters once
 * and sent anew on every call. A save runs in two steps: call() settles whether the procedure ran
 * at all, then answer_of_call settles whether the server accepted the data. The overload with a
 * window shows messages, the one with an error object leaves them to its caller.
 */
#include "d_insertmani.h"

Tinsertmani::Tinsertmani(ServerLink* link) : DataClass(QStringLiteral("st_kestrova_insertmani20051106;1"), link)
{
    // Text sizes are the manifest columns', so what is sent is what is
    // stored (the edits are limited to the same sizes).
    text("@jobno", jobno, 20);
    text("@mani_id", mani_id, 25);
    text("@bagno", bagno, 90);
    text("@loc_code", loc_code, 20);
    text("@operator", operator_, 20);
    datetime("@date", date);
    datetime("@datem", datem);
    text("@cc", cc, 10);
    text("@clno", clno, 20);
    text("@shipp", shipp, 100);
    text("@sdname", sdname, 50);
    text("@sdtel", sdtel, 50);
    text("@sdaddr1", sdaddr1, 100);
    text("@ctrno", ctrno, 10);
    text("@deli_code", deli_code, 20);
    text("@deli_name", deli_name, 30);
    text("@dest", dest, 20);
    text("@enaddr2", enaddr2, 30);
    decimal("@weig", weig, 18, 2);
    decimal("@actual", actual, 18, 2);
    decimal("@charge", charge, 18, 2);
    text("@cur", cur, 10);
    text("@product", product, 10);
    decimal("@cc_charge", cc_charge, 18, 2);
    decimal("@insurance", insurance, 18, 2);
    decimal("@cod_charge", cod_charge, 18, 2);
    decimal("@otherfee", otherfee, 18, 2);
    boolean("@iskm", iskm);
    text("@recountry", recountry, 30);
    text("@consin", consin, 90);
    text("@UNIFYNO", unifyno, 50);
    text("@cnaddr", cnaddr, 150);
    text("@consinee", consinee, 100);
    text("@tel", tel, 100);
    text("@hub", hub, 10);
    text("@custno", custno, 20);
    text("@remark", remark, 200);
    integer("@pcs", pcs);
    // Bound as a yes or no value here, while the save of check dialog A sends its field of this
    // name as a number.
    boolean("@forno", forno);
    // Sent and received in the same field, so after a save the object already holds the version
    // its next save must send.
    integer("@row_version", row_version, ParamDirection::InputOutput);

    // The list leaves out 2, and refusal_text has no text about a collect customer either; keep
    // the two in step when a code is added.
    for (int code : {1, 3, 4, 5, 6})
        add_refusal(code, QString::number(code), refusal_text(code));
}

QString Tinsertmani::refusal_text(int answer)
{
    switch (answer) {
    case unknown_customer:
        return QStringLiteral("客戶代號不存在！！！");
    case changed_elsewhere:
        return QStringLiteral("此提單已被其他工作站修改，請重新讀取後再保存！！！");
    case deleted_elsewhere:
        return QStringLiteral("此提單已被其他工作站刪除！！！");
    case already_checked:
        return QStringLiteral("此提單已檢核！！！");
    case not_checked:
        return QStringLiteral("此提單未檢核！！！");
    default:
        // An empty text marks an answer that has no warning of its own.
        return {};
    }
}

int Tinsertmani::answer_of_call(QObject* window, bool show)
{
    // Has to come before take_answers, which would otherwise overwrite row_version after a save
    // the server turned down.
    if (const std::optional<QString> refused = refusal(window, show))
        return refused->toInt();
    take_answers();
    return saved;
}

int Tinsertmani::save_waybill(QObject* window)
{
    // A false result covers two cases: run_failed when the procedure was prepared but the run
    // failed, not_prepared when it never got that far.
    if (!call(window, text_save_failed))
        return is_prepared() ? run_failed : not_prepared;
    return answer_of_call(window, true);
}

int Tinsertmani::save_waybill(DbError* error)
{
    if (!call(error))
        return is_prepared() ? run_failed : not_prepared;
    // The refusal is still worked out without a window, so the returned code is the same as in the
    // overload above.
    return answer_of_call(nullptr, false);
}
