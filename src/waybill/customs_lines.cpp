/*
 * Moves customs item lines between a server result, the in-memory list and the local table
 * descrno, and holds the value computation and settings readers used beside that list. One column
 * table gives the list its shape, and load_lines() fills that shape from a result.
 * keep_marked_lines() writes the edited lines to descrno and append_kept_lines() reads them back,
 * so the two must agree on column names and on decimals being stored as whole hundredths. The ini
 * functions stand apart from that path: they turn text into checked values and touch neither the
 * list nor the database.
 */
#include "customs_lines.h"

#include "dberror.h"
#include "inifile.h"
#include "recordset.h"
#include "rowset.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace customs_lines {

namespace {

// A size or scale of -1 means the kind has none: the text columns give only a size, the decimal
// ones only a scale, the integers neither.
struct Column {
    const char* name;
    FieldKind kind;
    int size;
    int scale;
};

// In the grid's order, then the columns the grid does not show.
const Column columns[] = {
    {"item", FieldKind::Integer, -1, -1},        {"jobno", FieldKind::Text, 30, -1},
    {"cocustom_type", FieldKind::Text, 30, -1},  {"flight_no", FieldKind::Text, 30, -1},
    {"manino", FieldKind::Text, 30, -1},         {"bagno", FieldKind::Text, 20, -1},
    {"inoucode", FieldKind::Text, 20, -1},       {"outcode", FieldKind::Text, 20, -1},
    {"descrno", FieldKind::Text, 20, -1},        {"descr", FieldKind::Text, 60, -1},
    {"descren", FieldKind::Text, 40, -1},        {"country", FieldKind::Text, 30, -1},
    {"class", FieldKind::Text, 10, -1},          {"tax_way", FieldKind::Text, 30, -1},
    {"qan", FieldKind::Decimal, -1, 2},          {"unit", FieldKind::Text, 20, -1},
    {"price", FieldKind::Decimal, -1, 2},        {"amount", FieldKind::Decimal, -1, 2},
    {"cur", FieldKind::Text, 30, -1},            {"pcs", FieldKind::Integer, -1, -1},
    {"pcs_num", FieldKind::Text, 20, -1},        {"nw", FieldKind::Decimal, -1, 2},
    {"gw", FieldKind::Decimal, -1, 2},           {"remark", FieldKind::Text, 60, -1},
    {"id", FieldKind::Integer, -1, -1},          {"idnum", FieldKind::Integer, -1, -1},
    {"row_version", FieldKind::Integer, -1, -1},
};

// The line columns the local table keeps under the same name.
const char* const kept_texts[] = {"jobno",   "cocustom_type", "flight_no", "manino", "bagno",   "inoucode",
                                  "outcode", "descrno",       "descr",     "descren", "class",  "tax_way",
                                  "country", "unit",          "cur",       "pcs_num", "remark"};
// Stored in the local table as whole hundredths, which fits because these columns have scale 2 in
// the list. A column with more decimals would lose them here.
const char* const kept_decimals[] = {"qan", "price", "amount", "gw", "nw"};
// These may be null and stay so. id, idnum and row_version are integers too but are handled by
// hand, since id is kept under another name, line_id.
const char* const kept_integers[] = {"item", "pcs"};

QString name_of(const char* n)
{
    return QString::fromLatin1(n);
}

QVariant hundredths(const QVariant& value)
{
    const std::optional<Decimal> d = Decimal::from_variant(value);
    if (!d || d->is_overflow())
        return QVariant();
    return QVariant::fromValue<qlonglong>(d->rescaled(2).units());
}

}  // namespace

QList<FieldDef> list_fields()
{
    QList<FieldDef> out;
    for (const Column& c : columns)
        out.append(FieldDef{name_of(c.name), c.kind, c.size, c.scale});
    return out;
}

// Gathers the values column by column, as load_columns() takes them: one list per field, each
// ending with row_count() entries. A result without rows still gives the list its fields.
void load_lines(RecordSet* list, const RowSet& rows)
{
    const QList<FieldDef> fields = list_fields();
    QList<QVariantList> values(fields.size());
    // Position of each field in the result, looked up once before the rows. A negative position
    // means the result lacks that column, and the field is then null in every row.
    QList<int> from;
    for (const FieldDef& f : fields)
        from.append(rows.field_index(f.name));
    for (int r = 0; r < rows.row_count(); ++r) {
        for (int i = 0; i < fields.size(); ++i) {
            QVariant v = from.at(i) >= 0 ? rows.value(r, from.at(i)) : QVariant();
            // Null stays null, but a decimal that is present and unreadable becomes 0.00.
            // Rescaling gives the column one scale, so 1.5 is held as 1.50.
            if (fields.at(i).kind == FieldKind::Decimal && !v.isNull())
                v = QVariant::fromValue(Decimal::from_variant(v).value_or(Decimal(0, 2)).rescaled(2));
            else if (fields.at(i).kind == FieldKind::Integer && !v.isNull())
                v = v.toInt();
            values[i].append(v);
        }
    }
    list->load_columns(fields, values);
}

// Empties the table and fills it again inside one transaction, so a failed insert brings back the
// lines kept before. When no line of the list is marked, the table ends up empty.
bool keep_marked_lines(const QSqlDatabase& db, const RecordSet& list, DbError* error)
{
    // The copy refers to the same connection; it is needed because transaction(), commit() and
    // rollback() are not const.
    QSqlDatabase conn = db;
    auto fail = [&](const QSqlError& e) {
        if (error)
            *error = DbError::other(e.text());
        conn.rollback();
        return false;
    };
    if (!conn.transaction())
        return fail(conn.lastError());
    QSqlQuery q(conn);
    if (!q.exec(QStringLiteral("DELETE FROM descrno")))
        return fail(q.lastError());
    // The order of names here is the order of the addBindValue() calls below: three fixed columns,
    // then texts, decimals and integers. The marks are positional, so a column added on one side
    // only would shift the values after it.
    QStringList names{QStringLiteral("line_id"), QStringLiteral("idnum"), QStringLiteral("row_version")};
    for (const char* n : kept_texts)
        names << name_of(n);
    for (const char* n : kept_decimals)
        names << name_of(n);
    for (const char* n : kept_integers)
        names << name_of(n);
    // One mark for each name, 27 with the present arrays (3 + 17 + 5 + 2), so the statement
    // follows when an array grows.
    QStringList marks;
    for (int i = 0; i < names.size(); ++i)
        marks << QStringLiteral("?");
    if (!q.prepare(QStringLiteral("INSERT INTO descrno (%1) VALUES (%2)").arg(names.join(u','), marks.join(u','))))
        return fail(q.lastError());
    // The statement is prepared once; after each exec() the binding starts again at the first
    // mark.
    for (int r = 0; r < list.record_count(); ++r) {
        const int idnum = list.value(r, QStringLiteral("idnum")).toInt();
        if (idnum == stored)
            continue;
        q.addBindValue(list.value(r, QStringLiteral("id")).toInt());
        // Anything that is neither stored nor added is kept as changed: an idnum of 5 would be
        // written as 2.
        q.addBindValue(idnum == added ? int(added) : int(changed));
        q.addBindValue(list.value(r, QStringLiteral("row_version")).toInt());
        for (const char* n : kept_texts)
            q.addBindValue(list.value(r, name_of(n)).toString());
        for (const char* n : kept_decimals)
            q.addBindValue(hundredths(list.value(r, name_of(n))));
        for (const char* n : kept_integers) {
            const QVariant v = list.value(r, name_of(n));
            // A missing number is bound as null, since toInt() alone would turn it into 0.
            q.addBindValue(v.isNull() ? QVariant() : QVariant(v.toInt()));
        }
        if (!q.exec())
            return fail(q.lastError());
    }
    if (!conn.commit())
        return fail(conn.lastError());
    return true;
}

// Reads the table in the order of seq, which the insert does not name and so leaves to the table.
// Each kept line is appended, filled and posted before the next one is read; after a failure the
// lines already posted remain in the list.
bool append_kept_lines(const QSqlDatabase& db, RecordSet* list, DbError* error)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT * FROM descrno ORDER BY seq"))) {
        if (error)
            *error = DbError::other(q.lastError().text());
        return false;
    }
    while (q.next()) {
        if (!list->append())
            return false;
        list->set_field(QStringLiteral("id"), q.value(QStringLiteral("line_id")).toInt());
        list->set_field(QStringLiteral("idnum"), q.value(QStringLiteral("idnum")).toInt());
        list->set_field(QStringLiteral("row_version"), q.value(QStringLiteral("row_version")).toInt());
        for (const char* n : kept_texts)
            list->set_field(name_of(n), q.value(name_of(n)).toString());
        for (const char* n : kept_decimals) {
            const QVariant v = q.value(name_of(n));
            // The reverse of hundredths(): a stored 1250 becomes 12.50, and null stays null.
            list->set_field(name_of(n), v.isNull() ? QVariant() : QVariant::fromValue(Decimal(v.toLongLong(), 2)));
        }
        for (const char* n : kept_integers) {
            const QVariant v = q.value(name_of(n));
            if (!v.isNull())
                list->set_field(name_of(n), v.toInt());
        }
        if (!list->post(error))
            return false;
    }
    return true;
}

// Returns -1 when the table cannot be read, so a caller can tell that from an empty table, which
// gives 0.
int kept_line_count(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT count(*) FROM descrno")) || !q.next())
        return -1;
    return q.value(0).toInt();
}

// Multiplies before dividing and rounds only the results. For a weight of 2.50 and a quantity of 4
// the product is 7.50, the unit price 1.875 becomes 1.88 and the amount is 7.50; price times
// quantity (7.52) therefore need not equal the amount.
std::optional<ComputedValue> compute_value(const Decimal& gross_weight, const Decimal& quantity)
{
    // A weight of 0 is allowed and gives 0.00 twice; a quantity of 0 is refused before the
    // division.
    if (gross_weight.is_overflow() || quantity.is_overflow() || quantity.sign() <= 0 || gross_weight.sign() < 0)
        return std::nullopt;
    const Decimal three = Decimal::from_int(3);
    const std::optional<Decimal> per_unit = (gross_weight * three).divided(quantity, 6);
    if (!per_unit)
        return std::nullopt;
    ComputedValue v;
    v.price = per_unit->rounded(2);
    v.amount = (gross_weight * three).rounded(2);
    // Six whole digits, as the fields take them: a larger value is not
    // cut into a wrong one.
    const Decimal limit = Decimal::from_int(1000000);
    // Tested after rounding, so 999999.99 passes while 999999.996, which rounds to 1000000.00, is
    // refused.
    if (!(v.price < limit) || !(v.amount < limit))
        return std::nullopt;
    return v;
}

// Split on the first call and kept for the rest of the program, so the reference stays valid. Each
// piece of the literal but the last ends with a space; without it the codes on either side of the
// break would join into one.
const QStringList& unit_codes()
{
    static const QStringList codes = QStringLiteral(
        "ADT AML APZ BAG BAR BBN BDL BEM BFT BGA BHR BIL BKT BLA BLD BLE BLK BLL BLT BMF BOM BOT BOX BRD BSK "
        "BSN BUA BUH BUI BUL CAK CAN CAP CAR CAS CAT CBC CBM CBY CGM CHK CHS CLT CMK CMQ CMT CNT COL CON CPY "
        "CRD CRT CSC CSK CTM CTN CTR CTY CUC CUR CUT CWA CYL DAS DBK DCG DEL DFT DKM DLT DMK DMQ DMT DOS DPR "
        "DRM DRU DSC DST DTN DZN EA EAC ENV FIB FOT FRM FTK FTQ FUT GGR GLI GMA GRM GRN GRO GRY HAN HBX HDS "
        "HED HGM HHD HLB HLT HMP HMT HPC HPT HSH HSK HST HUB IGT INH INK INQ JAR KEG KFT KGA KGD KGM KGW KIT "
        "KLB KLF KLT KMT KOK KPC KSI KSK KSM KST KTN KVA LBD LBK LBR LFT LIN LNG LNK LOG LOT LTN LTR LUG LVN "
        "M3 MBF MGM MLD MLT MLU MMT MOM MTK MTQ MTR MUS MYG NDR NIU NMB NPR NUT ONZ OUT OZA OZI PAC PACK PAL "
        "PCE PCK PCL PIC PKG PKT PLA PLN PLT PNL POL POT PST PTI QTI QTR QUI RAC RDR REL REM RIN ROD ROL RUN "
        "SAC SAK SEG SET SHE SHT SKD SKN SLA SPL STA STC STK STN STP STR SUT SYR TAL TAV TBE TBN TIN TKG TML "
        "TND TNE TNK TRA TRK TSB UGA UNT VAN VAT VIA VOL VRK VSL WDC WEB YDK YDQ YRD ZZZ")
                                          .split(u' ');
    return codes;
}

QStringList default_currencies()
{
    return {QStringLiteral("RMB"), QStringLiteral("HKD"), QStringLiteral("NTD"), QStringLiteral("USD")};
}

namespace {

const QString descr_section = QStringLiteral("DESCR");

// Returns no value for text that is neither a word nor a whole number, so the caller can tell it
// from false: "-1" and "2" give true, "0" gives false, "2.5" gives nothing.
std::optional<bool> boolean_text(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return n != 0;
}

}  // namespace

QMap<QString, bool> read_box_settings(const QString& path, const QStringList& boxes)
{
    QMap<QString, bool> out;
    const IniFile ini(path);
    const bool exists = ini.exists();
    for (const QString& box : boxes) {
        const QString value = exists ? ini.read_string(descr_section, box).trimmed() : QString();
        // Blank is handled before boolean_text(), which would find no Boolean in it and so end the
        // whole loop.
        if (value.isEmpty()) {
            out.insert(box, true);
            continue;
        }
        const std::optional<bool> b = boolean_text(value);
        if (!b)
            break;
        out.insert(box, *b);
    }
    return out;
}

bool write_box_settings(const QString& path, const QMap<QString, bool>& boxes)
{
    IniFile ini(path);
    bool ok = true;
    // The write stands before "&& ok", so a failed box does not keep the later ones from being
    // written, yet the result stays false.
    for (auto it = boxes.cbegin(); it != boxes.cend(); ++it)
        ok = ini.write_string(descr_section, it.key(), it.value() ? QStringLiteral("-1") : QStringLiteral("0")) && ok;
    return ok;
}

// All or nothing: the values are gathered in a local copy, and `out` is left as it was unless
// every number is good.
DoxProblem read_dox_defaults(const QString& path, DoxDefaults* out)
{
    if (!QFileInfo::exists(path))
        return DoxProblem::no_file;
    const IniFile ini(path);
    const QString section = QStringLiteral("DOX");
    auto text = [&](const char* key) { return ini.read_string(section, QString::fromLatin1(key)).trimmed(); };
    bool good = true;
    // On a bad number it clears `good` and hands back 0.00 only to let the reading go on; that
    // placeholder never reaches the caller.
    auto number = [&](const char* key) {
        const std::optional<Decimal> d = Decimal::parse(text(key));
        if (!d || d->is_overflow() || d->sign() < 0) {
            good = false;
            return Decimal(0, 2);
        }
        return *d;
    };
    DoxDefaults d;
    d.descrno = text("DESCRNO");
    d.descr = text("DESCR");
    d.descren = text("DESCREN");
    d.country = text("COUNTRY");
    d.class_ = text("CLASS");
    d.tax_way = text("TAX_WAY");
    // The quantity keeps one decimal where the weights and money keep two: 2.34 becomes 2.3.
    d.qan = number("QAN").rounded(1);
    d.unit = text("UNIT");
    d.gw = number("GW").rounded(2);
    d.nw = number("NW").rounded(2);
    d.price = number("PRICE").rounded(2);
    d.amount = number("AMOUNT").rounded(2);
    d.cur = text("CUR");
    bool ok = false;
    d.pcs = text("PCS").toInt(&ok);
    // Taken into `good` at once, because `ok` is used again for PCS_NUM. A missing or blank PCS is
    // a bad value, not 0.
    good = good && ok && d.pcs >= 0;
    const int piece = text("PCS_NUM").toInt(&ok);
    good = good && ok && piece >= 0;
    // Written back from the parsed number, so "007" becomes "7".
    d.pcs_num = QString::number(piece);
    if (!good)
        return DoxProblem::bad_value;
    if (out)
        *out = d;
    return DoxProblem::none;
}

}  // namespace customs_lines
