/*
 * Ties each field of a status code to its procedure parameter and to the list column that mirrors
 * it, then leaves the saving to DataClass.
 */
#include "d_jb_base_prob.h"

Tjb_base_prob::Tjb_base_prob() : DataClass(QStringLiteral("st_kestrova_jb_base_insertprob20070103;1"))
{
    operation_param("@addorupdate");
    text("@id", id, id_width).column(QStringLiteral("id"), true);
    text("@reason", reason, reason_width).column(QStringLiteral("reason"));
    text("@ereason", ereason, ereason_width).column(QStringLiteral("ereason"));
    text("@status", status, status_width).column(QStringLiteral("status"));
    text("@operator", operator_, operator_width).column(QStringLiteral("operator"));
    set_stamp_column(QStringLiteral("update_date"));

    // In this order: 1, then 11, then 2.
    add_refusal(code_exists, result_code_exists, text_code_exists);
    add_refusal(reason_exists, result_refused, text_reason_exists);
    add_refusal(code_missing, result_refused, text_code_missing);
    set_failure_texts(text_save_failed, text_delete_failed);
}

QStringList Tjb_base_prob::status_kind_items()
{
    return {QStringLiteral("問題狀態"), QStringLiteral("掃描狀態"), QStringLiteral("取件狀態"),
            QStringLiteral("預約狀態"), QStringLiteral("派件狀態"), QStringLiteral("簽收狀態")};
}

QString Tjb_base_prob::save(QObject* window, int operation, bool show_messages, RecordSet* list)
{
    // The base takes the same four arguments in another order: operation and list first, then the
    // window and the message switch.
    return DataClass::save(operation, list, window, show_messages);
}

QString prob_codes::list_sql()
{
    // A row whose iscommon is null is left out as well, because NOT null is not true in SQL.
    return QStringLiteral("SELECT * FROM prob p WHERE NOT p.iscommon ORDER BY p.id");
}
