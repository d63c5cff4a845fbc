/*
 * Holds the scan kinds offered to the user as carriage-return separated text, and maps a kind to
 * its status code by exact match.
 */
#include "yw_oper_pod.h"

#include <QHash>

QString Tyw_oper_pod::status_kind_items()
{
    // The closing carriage return yields an empty last part when split, which callers must skip.
    return QStringLiteral("取件\r收件入庫\r出貨\r到件\r派件\r自提\r簽收\r轉單\r一票多件\r");
}

QString Tyw_oper_pod::forecast_kind_items() { return QStringLiteral("到件預報\r"); }

QString Tyw_oper_pod::kind_to_code(const QString& kind)
{
    // Several kinds share a code (出貨 and 到件預報 are both DF), so a code cannot be turned back into
    // one kind.
    static const QHash<QString, QString> codes = {
        {QStringLiteral("取件"), QStringLiteral("PK")},
        {QStringLiteral("收件入庫"), QStringLiteral("PU")},
        {QStringLiteral("收件入庫-代理"), QStringLiteral("PU")},
        {QStringLiteral("收件入庫-外務"), QStringLiteral("PU")},
        {QStringLiteral("出貨"), QStringLiteral("DF")},
        {QStringLiteral("到件"), QStringLiteral("AF")},
        {QStringLiteral("派件"), QStringLiteral("OD")},
        {QStringLiteral("簽收"), QStringLiteral("OK")},
        {QStringLiteral("一票多件"), QStringLiteral("OM")},
        {QStringLiteral("轉單"), QStringLiteral("RE")},
        {QStringLiteral("到件預報"), QStringLiteral("DF")},
    };
    return codes.value(kind);
}
