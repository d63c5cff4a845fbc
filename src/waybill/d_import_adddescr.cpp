/*
 * Adds, changes or deletes a customs line through one procedure, with the status choosing both the
 * action and the failure text. The caller fills the fields, row_version included, before
 * save_descr_line and acts on the answer it returns.
 */
#include "d_import_adddescr.h"

#include "recordset.h"

TImport_AddDescr::TImport_AddDescr(ServerLink* link) : DataClass(QStringLiteral("st_kestrova_savedeser20071220;1"), link)
{
    integer("@ID", id);
    text("@JobNo", jobno, 30);
    integer("@Item", item);
    text("@BagNo", bagno, 20);
    text("@InouCode", inoucode, 20);
    text("@Descr", descr, 60);
    text("@Class", class_, 10);
    decimal("@Nw", nw, 9, 2);
    decimal("@Gw", gw, 9, 2);
    decimal("@Qan", qan, 10, 2);
    integer("@IsStatus", isstatus);
    text("@Operator", operator_, 30);
    text("@Descrno", descrno, 20);
    integer("@Row_Version", row_version, ParamDirection::InputOutput);
}

int TImport_AddDescr::save_descr_line(QObject* window, int status, RecordSet* lines)
{
    // isstatus is a bound field, so it has to be set before the call sends it.
    isstatus = status;
    QString failure;
    switch (status) {
    case status_delete: failure = QStringLiteral("無法刪除品名資料！！！"); break;
    case status_batch: failure = QStringLiteral("無法進行批量修改！！！"); break;
    default: failure = QStringLiteral("無法保存品名資料，請重新保存！！！"); break;
    }
    if (!call(window, failure))
        return failed;
    // Taken for refusals too, so row_version may be replaced even when the answer is 13.
    take_answers();
    const int answer = last_return_value();
    // A refused delete keeps its row. remove() drops the current row, so the list must still stand
    // on the line that was sent.
    if (status == status_delete && answer == done && lines && lines->is_active() && !lines->is_empty())
        lines->remove();
    return answer;
}
