#include "podrefusal.h"

const QString pod_refused_plain = QStringLiteral("服務器拒收此記錄");

namespace {

// Fixed words for the data exceptions (class 22) and a key held twice: what
// the server says there is about types and constraints, not about parcels.
QString reason_of_state(const QString& state)
{
    static const QList<QPair<QString, QString>> words{
        {QStringLiteral("22001"), QStringLiteral("文字太長")},
        {QStringLiteral("22003"), QStringLiteral("數值超出範圍")},
        {QStringLiteral("22007"), QStringLiteral("日期無效")},
        {QStringLiteral("22008"), QStringLiteral("日期無效")},
        {QStringLiteral("22P02"), QStringLiteral("資料格式無效")},
        {QStringLiteral("22023"), QStringLiteral("資料格式無效")},
        {QStringLiteral("22021"), QStringLiteral("文字含有無效字元")},
        {QStringLiteral("22P05"), QStringLiteral("文字含有無效字元")},
        {QStringLiteral("22004"), QStringLiteral("缺少必要的資料")},
        {QStringLiteral("23502"), QStringLiteral("缺少必要的資料")},
        {QStringLiteral("23505"), QStringLiteral("記錄重複")},
        {QStringLiteral("23503"), QStringLiteral("相關的資料不存在")},
        {QStringLiteral("23514"), QStringLiteral("資料不符合服務器的規則")},
    };
    for (const auto& [code, text] : words) {
        if (state == code)
            return text;
    }
    if (state.startsWith(QLatin1String("22")))
        return QStringLiteral("資料無效");
    if (state.startsWith(QLatin1String("23")))
        return QStringLiteral("資料不符合服務器的規則");
    return pod_refused_plain;
}

}  // namespace

QString pod_refusal_detail(const DbError& error)
{
    return db_error_words(error.text);
}

QString pod_refusal_reason(const DbError& error)
{
    const QString& state = error.sqlstate;
    // A procedure's own refusal: its words, when they were written for the
    // clerk. The type checks and the duplicate key speak the server's
    // language, whoever raised them.
    if (!state.startsWith(QLatin1String("22")) && state != QLatin1String("23505")) {
        const QString words = pod_refusal_detail(error);
        if (written_in_chinese(words))
            return words;
    }
    return reason_of_state(state);
}
