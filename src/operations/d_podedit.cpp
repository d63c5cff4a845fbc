/*
 * Wraps three stored procedures as parameter objects. Each constructor ties the procedure's
 * parameters to member fields, so a caller fills the fields, makes one call and gets the outcome
 * as a podedit answer. The single edit and the single delete take it from the procedure's return
 * value, while the list delete sends its records as one JSON text and reads one answer per result
 * row. All of them share one mapping of raw codes.
 */
#include "d_podedit.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A JSON array of any length goes as one text.
constexpr int unbounded = 1 << 30;

// Any code without a case of its own becomes failed: 4 gives changed, 7 gives failed.
int answer(int return_value)
{
    switch (return_value) {
    case 0: return podedit::done;
    case 1: return podedit::gone;
    case 2: return podedit::settled;
    case 3: return podedit::other_station;
    case 4: return podedit::changed;
    default: return podedit::failed;
    }
}

}  // namespace

Tupdatepod::Tupdatepod(ServerLink* link) : DataClass(QStringLiteral("st_kestrova_updatepod;1"), link)
{
    value(sig::decimal(QStringLiteral("@id"), 18, 0), id);
    text("@operator", operator_, 20);
    text("@stat_name", stat_name, 60);
    datetime("@date", date);
    integer("@pcs", pcs);
    text("@ctrno", ctrno, 10);
    text("@ctrname", ctrname, 30);
    text("@c1", c1, 30);
    // What the user saw travels with the new values, so the server can tell that the record was
    // changed meanwhile and answer 4. Fill these from the row as it was shown, not from the edited
    // fields.
    value(sig::text(QStringLiteral("@old_stat_name"), 60), old_stat_name);
    datetime("@old_date", old_date);
    value(sig::integer(QStringLiteral("@old_pcs")), old_pcs);
    value(sig::text(QStringLiteral("@old_ctrno"), 10), old_ctrno);
}

int Tupdatepod::update(DbError* error)
{
    if (!call(error))
        return podedit::failed;
    return answer(last_return_value());
}

Tdeletepod::Tdeletepod(ServerLink* link) : DataClass(QStringLiteral("st_kestrova_deletepod20060113;1"), link)
{
    text("@jobno", pod.jobno, 30);
    text("@loc_code", pod.loc_code, 30);
    text("@loc_name", pod.loc_name, 30);
    text("@stat_code", pod.stat_code, 20);
    text("@ctrname", pod.ctrname, 30);
    text("@operator", operator_, 29);
    text("@stat_name", pod.stat_name, 60);
    unused(sig::text(QStringLiteral("@c1"), 30));
    unused(sig::text(QStringLiteral("@c2"), 40));
    unused(sig::text(QStringLiteral("@c3"), 50));
    unused(sig::decimal(QStringLiteral("@n1"), 9, 2));
    unused(sig::decimal(QStringLiteral("@n2"), 9, 2));
    value(sig::decimal(QStringLiteral("@id"), 18, 0), pod.id);
    boolean("@islocal", islocal);
    boolean("@own_station", own_station);
}

int Tdeletepod::delete_pod(DbError* error)
{
    if (!call(error))
        return podedit::failed;
    return answer(last_return_value());
}

Tdeletepods::Tdeletepods(ServerLink* link) : DataClass(QStringLiteral("st_kestrova_deletepods;1"), link, 1)
{
    text("@pods", pods_, unbounded);
    text("@operator", operator_, 20);
    boolean("@islocal", islocal);
    boolean("@own_station", own_station);
}

QList<int> Tdeletepods::delete_pods(const QList<PodDeletion>& pods, DbError* error)
{
    QJsonArray list;
    for (const PodDeletion& p : pods) {
        QJsonObject o;
        // Local records are described by their column values, since an id exists for server rows
        // only. The flag holds for the whole list, so one call cannot mix local and server
        // records.
        if (islocal) {
            o.insert(QStringLiteral("jobno"), p.jobno);
            o.insert(QStringLiteral("loc_code"), p.loc_code);
            o.insert(QStringLiteral("loc_name"), p.loc_name);
            o.insert(QStringLiteral("stat_code"), p.stat_code);
            o.insert(QStringLiteral("ctrname"), p.ctrname);
            o.insert(QStringLiteral("stat_name"), p.stat_name);
        } else {
            // An 18-digit id fits in 64 bits.
            o.insert(QStringLiteral("id"), p.id.toLongLong());
        }
        list.append(o);
    }
    pods_ = QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
    QList<int> answers;
    if (!call(error))
        return answers;
    const RowSet& rows = result();
    for (int row = 0; row < rows.row_count(); ++row)
        answers << answer(rows.value(row, QStringLiteral("result")).toInt());
    // Answers belong to records by position alone, so a differing count makes all of them
    // unusable: 3 records with 2 result rows give an error and an empty list. An empty input
    // answered by no rows also returns an empty list, but without an error.
    if (answers.size() != pods.size()) {
        if (error)
            *error = DbError::other(QStringLiteral("st_kestrova_deletepods: %1 answers for %2 records")
                                        .arg(answers.size())
                                        .arg(pods.size()));
        answers.clear();
    }
    return answers;
}
