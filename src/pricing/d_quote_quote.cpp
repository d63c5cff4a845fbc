#include "d_quote_quote.h"

#include "seam.h"
#include "storedproc.h"

namespace {

constexpr int no_quote_file = 1;

}  // namespace

Tquote_quote::Tquote_quote() : DataClass(QStringLiteral("st_kestrova_quote_quote20070514;1"))
{
    using D = ParamDirection;
    integer("@clno_type", customer_kind_);
    integer("@type", price_type_);
    text("@clno", clno, 20);
    text("@custno", custno, 20);
    text("@dest", dest, 20);
    decimal("@weig", weig, 9, 2);
    text("@hub", hub, 10);
    integer("@pcs", pcs);
    text("@product", product, 5);
    datetime("@datem", datem);
    text("@loc_code", loc_code, 20);
    text("@cc", cc, 10);
    // A request never carries the answer of the one before.
    text("@cur", cur, 10, D::InputOutput).sent_empty();
    text("@bargain_no", bargain_no, 20, D::InputOutput);
    decimal("@charge", charge, 12, 2, D::InputOutput).sent_empty();

    // Code 1 has a second warning, chosen in calc_charge.
    add_refusal(no_quote_file, QStringLiteral("2"), QStringLiteral("此客戶沒有設置批價檔！！！"));
    add_refusal(2, QStringLiteral("3"), QStringLiteral("此目的地沒有設置批價批價區域！！！"));
    add_refusal(11, QStringLiteral("12"), QStringLiteral("此客戶沒有生效的合同號！！！"));
    add_refusal(13, QStringLiteral("14"), QStringLiteral("此目的地沒有設置批價區域！！！"));
}

QString Tquote_quote::calc_charge(QObject* owner, int price_type, int customer_kind, bool show_messages)
{
    if (!proc)
        return QStringLiteral("存儲過程%1未連接").arg(procedure());
    customer_kind_ = customer_kind;
    price_type_ = price_type;
    DbError error;
    if (!call(&error))
        return error.text;
    // Without a quote file the server names the contract it tried, if any:
    // a contract customer must not read that he has no price list at all.
    if (last_return_value() == no_quote_file
        && !proc->value(QStringLiteral("@bargain_no")).toString().trimmed().isEmpty()) {
        if (show_messages)
            seam::warning(owner, QStringLiteral("此客戶的合同沒有此路線、目的地或產品的價格，也沒有設置批價檔！！！"));
        return QStringLiteral("2");
    }
    if (const std::optional<QString> refused = refusal(owner, show_messages))
        return *refused;
    take_answers();
    return QStringLiteral("1");
}
