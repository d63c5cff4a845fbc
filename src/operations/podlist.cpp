/*
 * Turns the criteria of a scan list into one bound query, sums and checks the rows it returns, and
 * picks the template and texts for printing them. columns() feeds both the select list and the
 * report data set, so a field added there reaches both. The kind matters again after the query,
 * because shipping and forecast rows carry the same status DF and differ only in which side is the
 * counterpart and which template prints them.
 */
#include "podlist.h"

#include "mycommon.h"
#include "recordset.h"
#include "reportcatalogue.h"

namespace podlist {

namespace {

// Networks with templates of their own; same_network() compares them trimmed and without regard to
// case.
const QString network_qvr = QStringLiteral("qvr");
const QString network_zjk = QStringLiteral("zjk");

QString trimmed_text(const RecordSet& rows, int row, int field)
{
    return rows.value(row, field).toString().trimmed();
}

// A value that can't be read as a number counts as a default Decimal, so one such field doesn't
// stop a sum.
Decimal decimal_of(const QVariant& value)
{
    return Decimal::from_variant(value).value_or(Decimal());
}

bool same_network(const QString& network, const QString& code)
{
    return network.trimmed().compare(code, Qt::CaseInsensitive) == 0;
}

}  // namespace

QStringList kind_names()
{
    return {QStringLiteral("收件"), QStringLiteral("出貨"), QStringLiteral("到件"), QStringLiteral("派件"),
            QStringLiteral("到件預報")};
}

QString kind_name(Kind kind)
{
    // The enum value is the index into kind_names(), and kind_of() casts the index back, so both
    // must keep the same order: Forecast is 4 and gives "到件預報".
    return kind_names().at(int(kind));
}

std::optional<Kind> kind_of(const QString& name)
{
    // The match is exact: a blank at the end or another spelling finds no kind.
    const int i = kind_names().indexOf(name);
    if (i < 0)
        return std::nullopt;
    return Kind(i);
}

QString status_code(Kind kind)
{
    switch (kind) {
    case Kind::Receive:
        return QStringLiteral("PU");
    case Kind::Ship:
    case Kind::Forecast:
        return QStringLiteral("DF");
    case Kind::Arrive:
        return QStringLiteral("AF");
    case Kind::Deliver:
        return QStringLiteral("OD");
    }
    return {};
}

const QStringList& columns()
{
    // pcs is the scan's piece count; m_pcs exists only as an alias in the statement, for the
    // waybill's count.
    static const QStringList names = {
        "jobno",     "datem",    "m_pcs",      "date",     "refno",     "loc_code", "stat_code",  "loc_name",
        "product",   "n1",       "scale_weig", "actual",   "tel",       "consinee", "cnaddr",     "unifyno",
        "n2",        "custno",   "shipp1",     "invoice",  "mutliated", "consin",   "hub",        "descr",
        "ctrno",     "ctrname",  "pcs",        "weig",     "dest",      "enaddr2",  "cc",         "cur",
        "cc_charge", "cod_charge", "remark",   "made",     "otherfee",  "cust_charge"};
    return names;
}

Statement list_statement(const Criteria& c)
{
    // Each column comes from the scan or from its waybill; m_pcs is the
    // waybill's piece count beside the scan's own pcs.
    static const QStringList scan_columns = {"jobno", "date",  "refno", "loc_code", "stat_code", "loc_name", "n1",
                                             "scale_weig", "n2", "ctrno", "ctrname", "pcs"};
    // A name outside scan_columns is taken from the waybill: jobno becomes p."jobno", datem
    // becomes m."datem". A new pod column must therefore be entered in scan_columns too, or the
    // query asks manifest for it.
    QStringList select;
    for (const QString& column : columns()) {
        if (column == QLatin1String("m_pcs"))
            select << QStringLiteral("m.pcs AS m_pcs");
        else if (scan_columns.contains(column))
            select << QStringLiteral("p.\"%1\"").arg(column);
        else
            select << QStringLiteral("m.\"%1\"").arg(column);
    }

    Statement s;
    // The left join keeps scans that have no waybill, with the m columns null. DISTINCT permits
    // sorting only by selected expressions, so ctrno and date must stay in columns() for the ORDER
    // BY at the end.
    s.sql = QStringLiteral("SELECT DISTINCT %1\n  FROM pod p LEFT JOIN manifest m ON m.jobno = p.jobno\n"
                           " WHERE p.stat_code = ? AND p.\"date\" BETWEEN ?::timestamp AND ?::timestamp")
                .arg(select.join(QStringLiteral(", ")));
    s.values << status_code(c.kind) << c.from << c.to;
    // Adds a condition together with its value, which keeps the positional placeholders and the
    // values in step whichever filters are set.
    const auto where = [&s](const QString& condition, const QVariant& value) {
        s.sql += QStringLiteral("\n   AND ") + condition;
        s.values << value;
    };
    if (c.kind == Kind::Forecast) {
        // Shipments other stations sent towards this one.
        where(QStringLiteral("upper(p.ctrno) = upper(?)"), c.station);
        if (!c.counterpart.isEmpty())
            where(QStringLiteral("upper(p.loc_code) = upper(?)"), c.counterpart);
    } else {
        where(QStringLiteral("upper(p.loc_code) = upper(?)"), c.station);
        if (!c.counterpart.isEmpty())
            where(QStringLiteral("upper(p.ctrno) = upper(?)"), c.counterpart);
    }
    if (!c.operator_id.isEmpty())
        where(QStringLiteral("upper(p.operator) = upper(?)"), c.operator_id);
    // A condition on a waybill column also drops the scans without a waybill, since a comparison
    // with null is never true; the same holds for the product below.
    if (!c.route.isEmpty())
        where(QStringLiteral("upper(m.hub) = upper(?)"), c.route);
    if (!c.product.isEmpty())
        where(QStringLiteral("m.descr = ?"), c.product);
    // Scans of a multi-piece waybill's child numbers are not hand-overs.
    s.sql += QStringLiteral("\n   AND coalesce(p.n4, 0) = 0\n ORDER BY p.ctrno, p.\"date\"");
    return s;
}

bool open_list(RecordSet* rows, const QSqlDatabase& db, const Criteria& criteria, DbError* error)
{
    const Statement s = list_statement(criteria);
    return rows->open_query(db, s.sql, s.values, error);
}

Totals totals(const RecordSet& rows)
{
    Totals t;
    // Without an open query every total stays zero.
    if (!rows.is_active())
        return t;
    // The positions are looked up once before the loop; a field the rows don't have gives a
    // negative index and its total stays zero.
    const int pcs = rows.field_index(QStringLiteral("pcs"));
    const int weig = rows.field_index(QStringLiteral("weig"));
    const int actual = rows.field_index(QStringLiteral("actual"));
    const int cc_charge = rows.field_index(QStringLiteral("cc_charge"));
    const int cod_charge = rows.field_index(QStringLiteral("cod_charge"));
    const int invoice = rows.field_index(QStringLiteral("invoice"));
    // Counts rows, not distinct numbers: a jobno scanned at two different times counts twice.
    t.waybills = rows.record_count();
    for (int row = 0; row < rows.record_count(); ++row) {
        if (pcs >= 0)
            t.pieces += rows.value(row, pcs).toLongLong();
        if (weig >= 0)
            t.weig += decimal_of(rows.value(row, weig));
        if (actual >= 0)
            t.actual += decimal_of(rows.value(row, actual));
        if (cc_charge >= 0)
            t.cc_charge += decimal_of(rows.value(row, cc_charge));
        if (cod_charge >= 0)
            t.cod_charge += decimal_of(rows.value(row, cod_charge));
        // A null flag, as in a row without a waybill, reads as false and isn't counted.
        if (invoice >= 0 && rows.value(row, invoice).toBool())
            ++t.return_slips;
    }
    return t;
}

QString amount_text(const Decimal& value)
{
    return fix_decimals(value.to_string(), 2);
}

bool one_counterpart(const RecordSet& rows, Kind queried)
{
    // Every row, not only the first and the last: a list sorted by another
    // column would otherwise pass with a second counterpart in between.
    const int field = rows.field_index(queried == Kind::Forecast ? QStringLiteral("loc_code")
                                                                 : QStringLiteral("ctrno"));
    // The field follows the kind the list was queried as, not the rows' status, which is DF for
    // both shipping and forecast.
    if (!rows.is_active() || rows.is_empty() || field < 0)
        return false;
    // The first row is the reference, so a list of one row passes; "A1" and "a1 " count as the
    // same counterpart.
    const QString first = trimmed_text(rows, 0, field);
    for (int row = 1; row < rows.record_count(); ++row)
        if (trimmed_text(rows, row, field).compare(first, Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

const QStringList& template_files()
{
    // Holds each name that template_for() and shipment_template() can return; a template added
    // there must be added here as well, or declare_reports() leaves it out of the catalogue.
    static const QStringList files = {"s_address_1.frf",  "s_arrive_1.frf",     "s_send_1.frf",
                                      "s_send_1_zjk.frf", "s_shipment_1.frf",   "s_shipment_2.frf",
                                      "s_shipment_2_zjk.frf", "s_yubao_1.frf"};
    return files;
}

QString template_for(const QString& stat_code, const QString& network, Kind queried)
{
    // The status decides first, then for OD and DF the network. OD in "ZJK" gives
    // s_send_1_zjk.frf, in any network other than that s_send_1.frf.
    const QString code = stat_code.trimmed().toUpper();
    if (code == QLatin1String("PU"))
        return QStringLiteral("s_address_1.frf");
    if (code == QLatin1String("AF"))
        return QStringLiteral("s_arrive_1.frf");
    if (code == QLatin1String("OD"))
        return same_network(network, network_zjk) ? QStringLiteral("s_send_1_zjk.frf") : QStringLiteral("s_send_1.frf");
    if (code == QLatin1String("DF")) {
        // Tested before the networks, so a forecast prints on s_yubao_1.frf in every network.
        if (queried == Kind::Forecast)
            return QStringLiteral("s_yubao_1.frf");
        if (same_network(network, network_qvr))
            return QStringLiteral("s_shipment_2.frf");
        if (same_network(network, network_zjk))
            return QStringLiteral("s_shipment_2_zjk.frf");
        return QStringLiteral("s_shipment_1.frf");
    }
    return {};
}

QString shipment_template(bool with_address)
{
    // The caller's choice alone decides here; neither the network nor the row's status is looked
    // at.
    return with_address ? QStringLiteral("s_shipment_2.frf") : QStringLiteral("s_shipment_1.frf");
}

QString range_text(const QDateTime& from, const QDateTime& to)
{
    // Seconds are cut, not rounded: 09:05:59 prints as 09:05.
    const auto text = [](const QDateTime& t) {
        return short_date_text(t.date()) + QLatin1Char(' ') + t.time().toString(QStringLiteral("HH:mm"));
    };
    return text(from) + QLatin1Char('-') + text(to);
}

QString range_text_with_seconds(const QDateTime& from, const QDateTime& to)
{
    return date_time_text(from) + QStringLiteral("--") + date_time_text(to);
}

const QStringList& memo_names()
{
    // memos() takes these names by position, so their order must match the texts it pairs them
    // with.
    static const QStringList names = {"Memo_companyname", "Memo_lister", "Memo_datetime", "Memo_reachdate"};
    return names;
}

QList<QPair<QString, QString>> memos(const QString& company_name, const QString& userid, const QString& print_time,
                                     const QString& range)
{
    const QStringList& n = memo_names();
    return {{n.at(0), company_name},
            {n.at(1), QStringLiteral("制表人：") + userid},
            {n.at(2), print_time},
            {n.at(3), QStringLiteral("時間範圍：") + range}};
}

void declare_reports()
{
    // All templates get the same data set and memos, whichever kind of list they print.
    for (const QString& file : template_files()) {
        report::CatalogueEntry entry;
        entry.file = file;
        entry.datasets = {{QStringLiteral("ADOQuery"), columns()}};
        entry.memos = memo_names();
        report::catalogue::add(entry);
    }
}

}  // namespace podlist
