/*
 * Binds the consignee fields to the save procedure and answers "1" or an error's text;
 * prepare_proc() has to come first.
 */
#include "d_yd_jobno_consinsave.h"

Tyd_jobno_consinsave::Tyd_jobno_consinsave()
    : DataClass(QStringLiteral("st_kestrova_yd_jobno_consin_save20060930;1"))
{
    text("@clno", clno, 20);
    text("@consin", consin, 60);
    text("@unifyno", unifyno, 30);
    text("@cnaddr", cnaddr, 60);
    text("@consinee", consinee, 30);
    text("@tel", tel, 30);
    text("@enconsin1", enconsin1, 60);
    text("@enaddr3", enaddr3, 60);
    text("@recity", recity, 30);
    text("@restate", restate, 30);
    text("@operator", operator_, 20);
}

QString Tyd_jobno_consinsave::save_consignee()
{
    // Without a prepared procedure there is nothing to call, so the answer names the procedure
    // that is not connected.
    if (!proc)
        return QStringLiteral("存儲過程%1未連接").arg(procedure());
    DbError error;
    if (!call(&error))
        return error.text;
    return QStringLiteral("1");
}
