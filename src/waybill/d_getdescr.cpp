/*
 * Binds the waybill number and line id to the reading procedure, runs it and loads the rows into
 * the caller's list, reporting over a window or through an error object.
 */
#include "d_getdescr.h"

#include "customs_lines.h"
#include "recordset.h"

namespace {

const QString text_read_failed = QStringLiteral("無法獲取報關品名信息！！！");

}  // namespace

Tgetdescr::Tgetdescr(ServerLink* link) : DataClass(QStringLiteral("st_kestrova_getdescr20060525;1"), link, 1)
{
    text("@jobno", jobno, 30);
    integer("@id", id);
    unused_spares(5, 4);
}

bool Tgetdescr::read_lines(QObject* window, RecordSet* list)
{
    // Closed before the call, so a failed read cannot leave the previous waybill's lines on show.
    list->close();
    if (!call(window, text_read_failed))
        return false;
    customs_lines::load_lines(list, result());
    return true;
}

bool Tgetdescr::read_lines(RecordSet* list, DbError* error)
{
    list->close();
    if (!call(error))
        return false;
    customs_lines::load_lines(list, result());
    return true;
}
