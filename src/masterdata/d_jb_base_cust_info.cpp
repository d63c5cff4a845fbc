#include "d_jb_base_cust_info.h"

Tjb_base_cust_info::Tjb_base_cust_info() : DataClass(QStringLiteral("st_kestrova_jb_base_insertcust_info20070105;1"))
{
    operation_param("@addorupdate");
    // Key columns are written into the list on an add only: a changed note
    // keeps the id, customer and datem the list showed.
    integer("@id", id, ParamDirection::InputOutput).column(QStringLiteral("id"), true);
    text("@clno", clno, clno_width).column(QStringLiteral("clno"), true);
    datetime("@datem", datem).column(QStringLiteral("datem"), true);
    text("@information", information, information_width).column(QStringLiteral("information"));
    text("@remark", remark, remark_width).column(QStringLiteral("remark"));
    text("@operator", operator_, operator_width).column(QStringLiteral("operator"));
    set_stamp_column(QStringLiteral("update_date"));

    add_refusal(no_customer, result_no_customer, text_no_customer);
    add_refusal(note_gone, result_note_gone, text_note_gone);
    set_failure_texts(text_save_failed, text_delete_failed);
}

QString Tjb_base_cust_info::save(QObject* window, int operation, bool show_messages, RecordSet* list)
{
    return DataClass::save(operation, list, window, show_messages);
}
