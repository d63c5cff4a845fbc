/*
 * Saves a row of arded through its stored procedure and supplies the list's query. The constructor
 * ties the fields to parameters and list columns; save() runs the inherited save and adds the
 * warnings for refusals.
 */
#include "d_jb_base_arded.h"

#include "seam.h"

Tjb_base_arded::Tjb_base_arded() : DataClass(QStringLiteral("st_kestrova_jb_base_insertarded20061215;1"))
{
    operation_param("@addorupdate");
    text("@operator", operator_, operator_width).column(QStringLiteral("operator"));
    text("@no", no, no_width).column(QStringLiteral("no"), true);
    text("@name", name, name_width).column(QStringLiteral("name"));
    boolean("@way", way).column(QStringLiteral("way"));
    text("@remark", remark, remark_width).column(QStringLiteral("remark"));
    set_stamp_column(QStringLiteral("update_date"));

    add_refusal(code_exists, result_code_exists, text_code_exists);
    add_refusal(name_exists, result_name_exists, text_name_exists);
    add_refusal(subject_gone, result_gone, text_gone);
}

QString Tjb_base_arded::save(QObject* window, int operation, bool show_messages, RecordSet* list)
{
    // The error of a failed call comes back as its text, not shown here.
    const QString result = DataClass::save(operation, list);
    // The inherited save() was given no window, so the warnings are shown from here. With
    // show_messages false the caller gets only the result text and has to tell the user itself.
    if (show_messages && result == result_code_exists)
        seam::warning(window, text_code_exists);
    else if (show_messages && result == result_name_exists)
        seam::warning(window, text_name_exists);
    else if (show_messages && result == result_gone)
        seam::warning(window, text_gone);
    return result;
}

QString arded_subjects::list_sql()
{
    // The constructor marks no as the key column, so the rows come in key order.
    return QStringLiteral("SELECT * FROM arded a ORDER BY a.no");
}
