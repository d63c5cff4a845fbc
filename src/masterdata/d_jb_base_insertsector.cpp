/*
 * Maps one courier's fields to the parameters of the stored procedure and to the columns of the
 * courier list. A caller copies the editor's values in with set_values(), sets the operator and
 * network itself, and then runs the base class's save.
 */
#include "d_jb_base_insertsector.h"

Tjb_base_sector::Tjb_base_sector() : DataClass(QStringLiteral("st_kestrova_jb_base_insertsector20060923;1"))
{
    // The sizes are those of the sector table: a longer text is cut to them.
    operation_param("@addorupdate");
    text("@member", member, 10).column(QStringLiteral("member"), true);
    text("@name", name, 30).column(QStringLiteral("name"));
    text("@loc_code", loc_code, 20).column(QStringLiteral("loc_code"));
    text("@group", group, 10).column(QStringLiteral("group"));
    text("@phone", phone, 30).column(QStringLiteral("phone"));
    integer("@inp_iunit", inp_iunit).column(QStringLiteral("inp_iunit"));
    integer("@inp_nunit", inp_nunit).column(QStringLiteral("inp_nunit"));
    text("@area", area, 4000).column(QStringLiteral("area"));
    text("@operator", operator_, 20).column(QStringLiteral("operator"));
    text("@network", network, 20).column(QStringLiteral("network"));
    // These two parameters have neither a field nor a list column behind them.
    unused(sig::text(QStringLiteral("@c1"), 50));
    unused(sig::text(QStringLiteral("@c2"), 50));
    text("@Pickuparea", pickuparea, 20).column(QStringLiteral("pickuparea"));

    // Server codes 1 to 6 become the results "2" to "7", since "1" means saved. They carry no
    // warning text because the window words the message.
    add_refusal(1, result_code_exists);
    add_refusal(2, result_name_exists);
    add_refusal(3, result_still_used);
    add_refusal(4, result_gone);
    add_refusal(5, result_no_station);
    add_refusal(6, result_no_pickuparea);
}

// Leaves operator_ and network as they were, since the values carry neither. Every other field is
// overwritten, so a delete that fills in the code alone also clears what an earlier save left.
void Tjb_base_sector::set_values(const CourierValues& values)
{
    member = values.member;
    name = values.name;
    loc_code = values.loc_code;
    group = values.group;
    phone = values.phone;
    inp_iunit = values.inp_iunit;
    inp_nunit = values.inp_nunit;
    area = values.area;
    pickuparea = values.pickuparea;
}
