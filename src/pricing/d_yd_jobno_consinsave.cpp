#include "d_yd_jobno_consinsave.h"

#include "pricing_signatures.h"
#include "storedproc.h"

namespace {

const QString procedure = QStringLiteral("st_kestrova_yd_jobno_consin_save20060930;1");

}  // namespace

Tyd_jobno_consinsave::Tyd_jobno_consinsave()
{
    register_pricing_signatures();
}

Tyd_jobno_consinsave::~Tyd_jobno_consinsave() = default;

QString Tyd_jobno_consinsave::prepare_proc(ServerLink& connection)
{
    proc = std::make_unique<StoredProc>(connection, QStringLiteral("proc"), procedure);
    DbError error;
    if (!proc->prepare(&error)) {
        proc.reset();
        return error.text;
    }
    return QStringLiteral("1");
}

QString Tyd_jobno_consinsave::save_consignee()
{
    if (!proc)
        return QStringLiteral("存儲過程%1未連接").arg(procedure);
    proc->close();
    proc->set_value(QStringLiteral("@clno"), clno);
    proc->set_value(QStringLiteral("@consin"), consin);
    proc->set_value(QStringLiteral("@unifyno"), unifyno);
    proc->set_value(QStringLiteral("@cnaddr"), cnaddr);
    proc->set_value(QStringLiteral("@consinee"), consinee);
    proc->set_value(QStringLiteral("@tel"), tel);
    proc->set_value(QStringLiteral("@enconsin1"), enconsin1);
    proc->set_value(QStringLiteral("@enaddr3"), enaddr3);
    proc->set_value(QStringLiteral("@recity"), recity);
    proc->set_value(QStringLiteral("@restate"), restate);
    proc->set_value(QStringLiteral("@operator"), operator_);
    DbError error;
    if (!proc->exec_proc(&error))
        return error.text;
    return QStringLiteral("1");
}
