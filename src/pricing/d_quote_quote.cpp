#include "d_quote_quote.h"

#include "pricing_signatures.h"
#include "seam.h"
#include "storedproc.h"

namespace {

const QString procedure = QStringLiteral("st_kestrova_quote_quote20070514;1");

struct Refusal {
    int code;
    const char* result;
    const char* message;
};

const Refusal refusals[] = {
    {1, "2", "此客戶沒有設置批價檔！！！"},
    {2, "3", "此目的地沒有設置批價批價區域！！！"},
    {11, "12", "此客戶沒有生效的合同號！！！"},
    {13, "14", "此目的地沒有設置批價區域！！！"},
};

}  // namespace

Tquote_quote::Tquote_quote()
{
    register_pricing_signatures();
}

Tquote_quote::~Tquote_quote() = default;

QString Tquote_quote::prepare_proc(ServerLink& connection)
{
    proc = std::make_unique<StoredProc>(connection, QStringLiteral("proc"), procedure);
    DbError error;
    if (!proc->prepare(&error)) {
        proc.reset();
        return error.text;
    }
    return QStringLiteral("1");
}

QString Tquote_quote::calc_charge(QObject* owner, int price_type, int customer_kind, bool show_messages)
{
    if (!proc)
        return QStringLiteral("存儲過程%1未連接").arg(procedure);
    proc->close();
    proc->set_value(QStringLiteral("@clno_type"), customer_kind);
    proc->set_value(QStringLiteral("@type"), price_type);
    proc->set_value(QStringLiteral("@clno"), clno);
    proc->set_value(QStringLiteral("@custno"), custno);
    proc->set_value(QStringLiteral("@dest"), dest);
    proc->set_value(QStringLiteral("@weig"), weig.to_variant());
    proc->set_value(QStringLiteral("@hub"), hub);
    proc->set_value(QStringLiteral("@pcs"), pcs);
    proc->set_value(QStringLiteral("@product"), product);
    proc->set_value(QStringLiteral("@datem"), datem);
    proc->set_value(QStringLiteral("@loc_code"), loc_code);
    proc->set_value(QStringLiteral("@cc"), cc);
    proc->set_value(QStringLiteral("@cur"), QString(QLatin1String("")));
    proc->set_value(QStringLiteral("@bargain_no"), bargain_no);
    proc->set_value(QStringLiteral("@charge"), Decimal::from_int(0).to_variant());
    DbError error;
    if (!proc->exec_proc(&error))
        return error.text;

    const int code = proc->return_value();
    for (const Refusal& r : refusals) {
        if (r.code != code)
            continue;
        if (show_messages)
            seam::warning(owner, QString::fromUtf8(r.message));
        return QString::fromLatin1(r.result);
    }
    bargain_no = proc->value(QStringLiteral("@bargain_no")).toString();
    charge = Decimal::from_variant(proc->value(QStringLiteral("@charge"))).value_or(Decimal::from_int(0));
    cur = proc->value(QStringLiteral("@cur")).toString();
    return QStringLiteral("1");
}
