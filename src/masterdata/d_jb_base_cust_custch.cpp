/*
 * Binds the fields of one pickup place to the parameters of its stored procedure and, where a list
 * column is named, to the row that mirrors the save. The constructor sets up this mapping and the
 * refusals once; each save then fills in the name before the change and leaves the rest to the
 * base class.
 */
#include "d_jb_base_cust_custch.h"

Tjb_base_cust_custch::Tjb_base_cust_custch()
    : DataClass(QStringLiteral("st_kestrova_jb_base_cust_custch20071208;1"))
{
    operation_param("@Addorupdate");
    // Has no list column: the old name serves the server's search for the place, while the row
    // takes the new name from Chname.
    text("@ChnameOld", ChnameOld, chname_width);
    text("@Clno", Clno, clno_width).column(QStringLiteral("clno"), true);
    text("@Chname", Chname, chname_width).column(QStringLiteral("chname"));
    text("@Caddr", Caddr, caddr_width).column(QStringLiteral("caddr"));
    text("@Phone", Phone, phone_width).column(QStringLiteral("phone"));
    text("@Ctc_Sale", Ctc_Sale, ctc_sale_width).column(QStringLiteral("ctc_sale"));
    text("@City", City, spare_width).column(QStringLiteral("city"));
    text("@State", State, spare_width).column(QStringLiteral("state"));
    text("@Country", Country, spare_width).column(QStringLiteral("country"));
    text("@Zip", Zip, spare_width).column(QStringLiteral("zip"));
    datetime("@UpdateDatetime", UpdateDatetime).column(QStringLiteral("updatedatetime"));
    text("@operator", operator_, operator_width).column(QStringLiteral("operator"));
    // The list's stamp is UpdateDatetime, written from its field above.
    set_stamp_column(QString());

    add_refusal(name_taken, result_name_taken, text_name_taken);
    add_refusal(no_customer, result_no_customer, text_no_customer);
    add_refusal(place_gone, result_place_gone, text_place_gone);
    set_failure_texts(text_save_failed, text_delete_failed);
}

QString Tjb_base_cust_custch::save(QObject* window, int operation, bool show_messages, RecordSet* list,
                                   const QString& old_name)
{
    // Must be set before the base save sends the fields: renaming A to B sends A here and B in
    // Chname.
    ChnameOld = old_name;
    return DataClass::save(operation, list, window, show_messages);
}
