/*
 * Writes customs item lines, one at a time through run or many at once through save_lines.
 * take_line copies the list's current row into the bound fields. save_lines does that for each
 * row, keeps a copy of the values per line and sends the copies together, while run sends whatever
 * the fields hold at that moment.
 */
#include "d_savedescr.h"

#include "customs_lines.h"
#include "pgcall.h"
#include "recordset.h"
#include "storedproc.h"

namespace {

QString text_of(const RecordSet& list, const char* field)
{
    return list.field(QString::fromLatin1(field)).toString();
}

qint32 int_of(const RecordSet& list, const char* field)
{
    return list.field(QString::fromLatin1(field)).toInt();
}

Decimal decimal_of(const RecordSet& list, const char* field)
{
    // A value that does not convert becomes zero instead of an error.
    return Decimal::from_variant(list.field(QString::fromLatin1(field))).value_or(Decimal(0, 2));
}

}  // namespace

Tsavedescr::Tsavedescr(ServerLink* link) : DataClass(QStringLiteral("st_kestrova_savedeser20060629;1"), link, 1)
{
    text("@loc_code", loc_code, 20);
    text("@operator", operator_, 30);
    text("@jobno", jobno, 30);
    // An add gets its new id back through this parameter.
    integer("@id", id, ParamDirection::InputOutput);
    integer("@idnum", idnum);
    integer("@item", item);
    text("@cocustom_type", cocustom_type, 30);
    text("@flight_no", flight_no, 30);
    text("@manino", manino, 30);
    text("@bagno", bagno, 20);
    text("@bagno_num", bagno_num, 20);
    text("@inoucode", inoucode, 20);
    text("@outcode", outcode, 20);
    text("@descrno", descrno, 20);
    text("@descr", descr, 60);
    text("@descren", descren, 40);
    text("@class", class_, 10);
    text("@tax_way", tax_way, 30);
    text("@country", country, 30);
    decimal("@nw", nw, 9, 2);
    decimal("@gw", gw, 9, 2);
    integer("@pcs", pcs);
    text("@pcs_num", pcs_num, 20);
    // Eight whole digits: what the line dialog lets a user type.
    decimal("@qan", qan, 10, 2);
    text("@unit", unit, 20);
    decimal("@price", price, 9, 2);
    decimal("@amount", amount, 9, 2);
    text("@cur", cur, 30);
    text("@remark", remark, 60);
    integer("@isstatus", isstatus);
    integer("@row_version", row_version, ParamDirection::InputOutput);
}

// Leaves operator_, loc_code and isstatus alone, so the caller sets those for each kind of write.
void Tsavedescr::take_line(const RecordSet& list)
{
    jobno = text_of(list, "jobno");
    id = int_of(list, "id");
    idnum = int_of(list, "idnum");
    item = int_of(list, "item");
    cocustom_type = text_of(list, "cocustom_type");
    flight_no = text_of(list, "flight_no");
    manino = text_of(list, "manino");
    bagno = text_of(list, "bagno");
    // The list is no source for this field; clearing it keeps a value from an earlier line out of
    // this one.
    bagno_num.clear();
    inoucode = text_of(list, "inoucode");
    outcode = text_of(list, "outcode");
    descrno = text_of(list, "descrno");
    descr = text_of(list, "descr");
    descren = text_of(list, "descren");
    class_ = text_of(list, "class");
    tax_way = text_of(list, "tax_way");
    country = text_of(list, "country");
    nw = decimal_of(list, "nw");
    gw = decimal_of(list, "gw");
    pcs = int_of(list, "pcs");
    pcs_num = text_of(list, "pcs_num");
    qan = decimal_of(list, "qan");
    unit = text_of(list, "unit");
    price = decimal_of(list, "price");
    amount = decimal_of(list, "amount");
    cur = text_of(list, "cur");
    remark = text_of(list, "remark");
    row_version = int_of(list, "row_version");
}

bool Tsavedescr::run(DbError* error)
{
    if (!call(error))
        return false;
    // A refused write gets here too, so true does not mean stored: the caller still has to look at
    // last_return_value.
    take_answers();
    return true;
}

bool Tsavedescr::run(QObject* window, const QString& failure_text)
{
    if (!call(window, failure_text))
        return false;
    take_answers();
    return true;
}

bool Tsavedescr::save_lines(RecordSet& list, const QList<int>& rows, QList<LineAnswer>* answers, DbError* error)
{
    answers->clear();
    // The batch goes to proc directly and not through call, so it has to see to the preparation
    // itself. prepare answers "1" on success; other text is passed on as the error.
    if (!is_prepared()) {
        const QString prepared = prepare();
        if (prepared != QLatin1String("1")) {
            if (error)
                *error = DbError::other(prepared);
            return false;
        }
    }
    const QString op = operator_;
    const QString station = loc_code;
    QList<QVariantList> runs;
    // Reading a row means moving the list's current row, so the user's position is remembered here
    // and put back before the request is sent, whatever its outcome.
    const int current = list.current();
    for (int row : rows) {
        list.set_current(row);
        take_line(list);
        operator_ = op;
        loc_code = station;
        // Whatever is not marked as added goes out as a change, so rows should name marked lines
        // only.
        isstatus = idnum == customs_lines::added ? status_add : status_change;
        // The values are taken now because the next take_line overwrites the same fields.
        runs.append(values_for_call());
    }
    list.set_current(current);
    std::vector<pgcall::Reply> sets;
    // Answers are matched to rows by position, which needs exactly one reply per run. On failure
    // the answers list stays empty.
    if (!proc->open_many(runs, &sets, error) || sets.size() != size_t(runs.size()))
        return false;
    for (const pgcall::Reply& r : sets) {
        LineAnswer a;
        if (r.row_count() > 0 && r.column_count() >= 3) {
            // The columns are read by position: return value, id, row version. They go only into
            // the answer; the caller has to carry a new id and version into the list.
            a.return_value = r.value(0, 0).toInt();
            a.id = r.value(0, 1).toInt();
            a.row_version = r.value(0, 2).toInt();
        }
        answers->append(a);
    }
    return true;
}
