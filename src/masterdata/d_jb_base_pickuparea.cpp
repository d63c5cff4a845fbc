#include "d_jb_base_pickuparea.h"

using D = ParamDirection;

Tjb_Base_PickUpArea::Tjb_Base_PickUpArea() : DataClass(QStringLiteral("St_Kestrova_Jb_Base_PickUpArea20071023;1"))
{
    // Sizes are those of the pickuparea table: a longer text is cut to them.
    operation_param("@AddOrUpDate");
    text("@PickUpAreaNo", PickUpAreaNo, 20).column(QStringLiteral("pickupareano"), true);
    text("@PickUpAreaName", PickUpAreaName, 30).column(QStringLiteral("pickupareaname"));
    text("@PickUpAreaAddress", PickUpAreaAddress, 200).column(QStringLiteral("pickupareaaddress"));
    datetime("@DateEnd", DateEnd).column(QStringLiteral("dateend"));
    text("@Loc_Code", Loc_Code, 20).column(QStringLiteral("loc_code"));
    text("@Remark", Remark, 100).column(QStringLiteral("remark"));
    datetime("@UpdateDate", UpdateDate);
    text("@Operator", Operator, 20).column(QStringLiteral("operator"));
    set_stamp_column(QStringLiteral("updatedate"));
    add_refusal(1, result_refused, QStringLiteral("區域代號已經已存在！！！"));
    set_failure_texts(QStringLiteral("無法保存區域資料，請重新保存！！！"), QStringLiteral("無法刪除區域資料，請重新刪除！！！"));
}

QString Tjb_Base_PickUpArea::rece_type_items()
{
    return QStringLiteral("GPRS\rSMS\rOTHER");
}

Tjb_Base_PickUpArea_Cust::Tjb_Base_PickUpArea_Cust()
    : DataClass(QStringLiteral("st_kestrova_jb_base_pickuparea_cust20070828;1"))
{
    // The area is a key column: a change of a customer's pickup sends no
    // area and the list keeps the one it shows. The pickup values come back
    // from an add (the customer's own), so the new row shows them.
    operation_param("@AddOrUpDate");
    text("@PickUpArea", PickUpArea, 20).column(QStringLiteral("pickuparea"), true);
    text("@Dayofweek", Dayofweek, 20, D::InputOutput).column(QStringLiteral("dayofweek"));
    text("@Redytime", Redytime, 11, D::InputOutput).column(QStringLiteral("redytime"));
    text("@Remark5", Remark5, 200, D::InputOutput).column(QStringLiteral("remark5"));
    text("@Clno", Clno, 20).column(QStringLiteral("clno"));
    text("@Chname", Chname, 60, D::InputOutput).column(QStringLiteral("chname"));
    text("@Operator", Operator, 20);
    set_stamp_column(QString());
    add_refusal(1, result_refused, QStringLiteral("客戶代號不存在！！！"));
    set_failure_texts(QStringLiteral("無法保存區域客戶資料，請重新保存！！！"),
                      QStringLiteral("無法修改客戶區域資料，請重新修改！！！"));
}

Tjb_Base_PickUpArea_Sector::Tjb_Base_PickUpArea_Sector()
    : DataClass(QStringLiteral("dbo.st_kestrova_jb_base_pickuparea_Sector20071129;1"))
{
    // Area and courier are key columns: a change rewrites only the courier's
    // name, phone and message mode in the list.
    operation_param("@AddOrUpDate");
    text("@PickUpArea", PickUpArea, 20).column(QStringLiteral("pickuparea"), true);
    text("@Member", Member, 10).column(QStringLiteral("member"), true);
    text("@Name", Name, 30, D::InputOutput).column(QStringLiteral("name"));
    text("@Phone", Phone, 30, D::InputOutput).column(QStringLiteral("phone"));
    text("@ReceType", ReceType, 10, D::InputOutput).column(QStringLiteral("recetype"));
    text("@Operator", Operator, 20);
    set_stamp_column(QString());
    add_refusal(1, result_refused, QStringLiteral("外務員代號不存在！！！"));
    set_failure_texts(QStringLiteral("無法保存外務員區域資料，請重新保存！！！"),
                      QStringLiteral("無法刪除外務員區域資料，請重新刪除！！！"));
}
