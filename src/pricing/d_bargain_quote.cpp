#include "d_bargain_quote.h"

#include "pricing_signatures.h"
#include "storedproc.h"

namespace {

const QString procedure = QStringLiteral("st_kestrova_bargain_quote20061006;1");

}  // namespace

Tbargain_quote::Tbargain_quote()
{
    register_pricing_signatures();
}

Tbargain_quote::~Tbargain_quote() = default;

QString Tbargain_quote::prepare_proc(ServerLink& connection)
{
    proc = std::make_unique<StoredProc>(connection, QStringLiteral("proc"), procedure);
    DbError error;
    if (!proc->prepare(&error)) {
        proc.reset();
        return error.text;
    }
    return QStringLiteral("1");
}

QString Tbargain_quote::calc_charge()
{
    if (!proc)
        return QStringLiteral("存儲過程%1未連接").arg(procedure);
    proc->close();
    proc->set_value(QStringLiteral("@clno"), clno);
    proc->set_value(QStringLiteral("@custno"), custno);
    proc->set_value(QStringLiteral("@hub"), hub);
    proc->set_value(QStringLiteral("@dest"), dest);
    proc->set_value(QStringLiteral("@product"), product);
    proc->set_value(QStringLiteral("@cc"), cc);
    proc->set_value(QStringLiteral("@weig"), weig.to_variant());
    proc->set_value(QStringLiteral("@pcs"), pcs);
    // Every enquiry starts without a contract number, whatever the last
    // one answered.
    proc->set_value(QStringLiteral("@bargain_no"), QString(QLatin1String("")));
    proc->set_value(QStringLiteral("@charge"), Decimal::from_int(0).to_variant());
    proc->set_value(QStringLiteral("@cur"), QString(QLatin1String("")));
    proc->set_value(QStringLiteral("@datem"), datem);
    DbError error;
    if (!proc->exec_proc(&error))
        return error.text;

    switch (proc->return_value()) {
    case 1: return QStringLiteral("2");
    case 2: return QStringLiteral("3");
    case 3: return QStringLiteral("4");
    default: break;
    }
    bargain_no = proc->value(QStringLiteral("@bargain_no")).toString();
    charge = Decimal::from_variant(proc->value(QStringLiteral("@charge"))).value_or(Decimal::from_int(0));
    cur = proc->value(QStringLiteral("@cur")).toString();
    return QStringLiteral("1");
}
