/*
 * Builds the SQL that finds whole-bag records lacking their opposite record. statement() takes
 * from shape_of() the statuses and columns for the chosen side and kind, joins bagtobag to itself
 * on them and keeps the p1 rows that found no partner. Nothing runs here; text and values must be
 * used as a pair.
 */
#include "bagmonitor.h"

namespace bagmonitor {

namespace {

// One tab: p1's status, the p1 column that is C and the one that is N;
// the partner's status, its column that is C and the one that is N. The
// partner always lies at p1's counterpart (p2.loc_code = p1.ctrno).
struct Shape {
    const char* p1_code;
    const char* p1_station;
    const char* p1_counterpart;
    const char* p2_code;
    const char* p2_station;
    const char* p2_counterpart;
};

// Between p1 and its partner loc_code and ctrno swap roles: for Shipping with NotArrived, p1 is DF
// with C in loc_code, the partner AF with C in ctrno.
Shape shape_of(Side side, Kind kind)
{
    if (side == Side::Shipping)
        return kind == Kind::NotArrived ? Shape{"DF", "loc_code", "ctrno", "AF", "ctrno", "loc_code"}
                                        : Shape{"AF", "ctrno", "loc_code", "DF", "loc_code", "ctrno"};
    return kind == Kind::NotArrived ? Shape{"DF", "ctrno", "loc_code", "AF", "loc_code", "ctrno"}
                                    : Shape{"AF", "loc_code", "ctrno", "DF", "ctrno", "loc_code"};
}

}  // namespace

Statement statement(const Criteria& c)
{
    const Shape s = shape_of(c.side, c.kind);
    const bool with_counterpart = !c.counterpart.trimmed().isEmpty();
    Statement out;
    // These conditions must stay in the ON clause; in WHERE they would remove the very rows that
    // have no partner.
    QString partner = QStringLiteral("upper(p2.bagno) = upper(p1.bagno) AND p2.stat_code = '%1'"
                                     " AND upper(p2.loc_code) = upper(p1.ctrno) AND upper(p2.%2) = upper(?)")
                          .arg(QLatin1String(s.p2_code), QLatin1String(s.p2_station));
    // Values follow the question marks, join first: C, N, C, N, from, to, or C, C, from, to
    // without a counterpart.
    out.values << c.station.trimmed();
    if (with_counterpart) {
        partner += QStringLiteral(" AND upper(p2.%1) = upper(?)").arg(QLatin1String(s.p2_counterpart));
        out.values << c.counterpart.trimmed();
    }
    out.sql = QStringLiteral(
                  "SELECT p1.bagno, p1.ctrno, p1.ctrname, p1.\"date\", p1.operator\n  FROM bagtobag p1\n"
                  "  LEFT JOIN bagtobag p2 ON %1\n"
                  " WHERE p1.stat_code = '%2' AND upper(p1.%3) = upper(?)")
                  .arg(partner, QLatin1String(s.p1_code), QLatin1String(s.p1_station));
    out.values << c.station.trimmed();
    if (with_counterpart) {
        out.sql += QStringLiteral(" AND upper(p1.%1) = upper(?)").arg(QLatin1String(s.p1_counterpart));
        out.values << c.counterpart.trimmed();
    }
    // The period limits p1 only, so a partner dated outside it still counts as a match.
    out.sql += QStringLiteral(
        " AND p1.\"date\" BETWEEN CAST(? AS timestamp) AND CAST(? AS timestamp) AND p2.id IS NULL\n"
        " ORDER BY p1.ctrno, p1.\"date\", p1.id");
    out.values << c.from << c.to;
    return out;
}

QString counterpart_title(Side side)
{
    return side == Side::Shipping ? QStringLiteral("下一站") : QStringLiteral("上一站");
}

}  // namespace bagmonitor
