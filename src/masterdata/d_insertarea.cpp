/*
 * Declares the parameters and refusals for saving one area; the inherited save() does the work.
 * Only areano, the key, and areaname name a list column, so operator and loc_code are sent but not
 * mirrored.
 */
#include "d_insertarea.h"

Tinsertarea::Tinsertarea() : DataClass(QStringLiteral("st_kestrova_insertarea20060718;1"))
{
    operation_param("@addorupdate");
    text("@areano", areano, 30).column(QStringLiteral("areano"), true);
    text("@areaname", areaname, 30).column(QStringLiteral("areaname"));
    text("@operator", operator_, 30);
    text("@loc_code", loc_code, 30);

    add_refusal(1, result_code_exists);
    add_refusal(2, result_name_exists);
    add_refusal(3, result_used_by_stations);
    add_refusal(4, result_used_by_destinations);
    add_refusal(5, result_gone);
}
