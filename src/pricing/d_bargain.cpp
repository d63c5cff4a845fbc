/*
 * Sends quote contracts, their routes and their price rows to server procedures and turns each
 * reply into a short result text. Parameters are bound once, in the constructors, to member
 * variables, so a caller fills the members, prepares the procedure and then saves. After result
 * "1" the contract and route classes repeat the change in the caller's open list, in memory only.
 * A price row works the other way round: its values are read from the list before the call, and
 * only the new id comes back.
 */
#include "d_bargain.h"

#include "appclock.h"
#include "recordset.h"
#include "recordsettools.h"

#include <QList>
#include <QVariant>

#include <utility>

namespace bargain {

// Whole days and the time of day are counted apart and added. 1900-01-01 18:00 is 2 days after the
// zero day, and 64,800,000 of 86,400,000 milliseconds are 0.75, so the result is 2.75. An invalid
// date-time gives 0, the same number as midnight of the zero day itself.
double day_number(const QDateTime& when)
{
    static const QDate zero_day(1899, 12, 30);
    if (!when.isValid())
        return 0.0;
    return double(zero_day.daysTo(when.date())) + double(when.time().msecsSinceStartOfDay()) / 86400000.0;
}

}  // namespace bargain

namespace {

// Writes `values` into the list's current row (only columns it has) and
// posts; the list shows what the server stored, so nothing is written back.
void write_row(RecordSet* list, bool append, const QList<std::pair<QString, QVariant>>& values)
{
    // Declared before the row is touched and alive until the function returns, so it covers the
    // append or edit, the field writes and the post alike.
    UnboundEdits in_memory(list);
    // An append works on an empty list, but a change needs a current row. When the row cannot be
    // opened the function returns quietly, and the caller's result stays that of the server.
    if (append ? !list->append() : (list->is_empty() || !list->edit()))
        return;
    for (const auto& [column, value] : values)
        if (list->field_index(column) >= 0)
            list->set_field(column, value);
    // A refused post is cancelled so that the list is not left in the middle of an edit.
    if (!list->post())
        list->cancel();
}

void remove_row(RecordSet* list)
{
    if (list->is_empty())
        return;
    // Placed after the empty check and before remove(), so that the removal too happens in the
    // list only.
    UnboundEdits in_memory(list);
    list->remove();
}

bool list_open(const RecordSet* list)
{
    return list && list->is_active();
}

}  // namespace

// ------------------------------------------------------------------ header

class Tbargain::HeaderProc : public DataClass {
public:
    // The constructor runs while the contract's fields are still empty, so the parameters stand
    // for the members themselves and a save sends what they hold at that moment. Refusal codes
    // become result texts one higher: code 2 gives "3", the contract is effective. Code 4 is left
    // out, since its result "5" speaks of a route or price row.
    explicit HeaderProc(Tbargain& b) : DataClass(QStringLiteral("st_kestrova_insertbargain20060911;1"))
    {
        // Sizes of table bargain: a longer text is cut to them.
        operation_param("@addorupdate");
        text("@bargain_no", b.bargain_no, 20);
        text("@bargain_name", b.bargain_name, 60);
        datetime("@bargain_date", b.bargain_date);
        text("@bargain_type", b.bargain_type, 2);
        text("@clno", b.clno, 20);
        text("@chname", b.chname, 60);
        text("@loc_code", b.loc_code, 20);
        text("@operator", b.operator_, 20);
        boolean("@isavail", b.isavail);
        text("@avail_oper", b.avail_oper, 20);
        float8("@date_start", date_start_days);
        datetime("@date_end", b.date_end);
        text("@remark", b.remark, 100);
        text("@c1", b.c1, 20);
        unused(sig::text(QStringLiteral("@c2"), 50));
        decimal("@per", per, 9, 2);
        // The server's return value n is refused as result n + 1.
        for (int code : {1, 2, 3, 5, 6})
            add_refusal(code, QString::number(code + 1));
    }

    double date_start_days = 0.0;
    Decimal per;
};

class Tbargain::AuditProc : public DataClass {
public:
    // Shares the contract's fields with the header procedure but has its own state and start day,
    // which audit() sets before each run.
    explicit AuditProc(Tbargain& b) : DataClass(QStringLiteral("st_kestrova_bargain_audit20060817;1"))
    {
        integer("@state", state);
        text("@bargain_no", b.bargain_no, 20);
        text("@clno", b.clno, 20);
        text("@loc_code", b.loc_code, 20);
        text("@operator", b.operator_, 20);
        float8("@date_start", date_start_days);
        // Code 1 becomes "2", effective for this customer already, and code 3 becomes "4", no such
        // contract.
        for (int code : {1, 3})
            add_refusal(code, QString::number(code + 1));
    }

    // Runs the audit: "1", a refusal, or the error's text.
    QString run()
    {
        DbError error;
        if (!call(&error))
            return error.text;
        // A call that ran without error may still have been refused, so this test must come before
        // "1" is answered.
        if (const std::optional<QString> refused = refusal(nullptr, false))
            return *refused;
        return bargain::result_done;
    }

    qint32 state = 0;
    double date_start_days = 0.0;
};

// Both helpers hold on to this object's fields. They are declared after those fields, so they are
// built later and destroyed earlier, and the fields outlive them.
Tbargain::Tbargain() : header_(std::make_unique<HeaderProc>(*this)), audit_(std::make_unique<AuditProc>(*this)) {}

Tbargain::~Tbargain() = default;

QString Tbargain::prepare_proc(ServerLink& connection)
{
    return header_->prepare_proc(connection);
}

// The audit has its own procedure: preparing the header does not prepare it, and each has its own
// is-prepared test.
QString Tbargain::prepare_audit_proc(ServerLink& connection)
{
    return audit_->prepare_proc(connection);
}

bool Tbargain::is_prepared() const
{
    return header_->is_prepared();
}

bool Tbargain::is_audit_prepared() const
{
    return audit_->is_prepared();
}

QString Tbargain::save(int operation, RecordSet* list, const Decimal& rate)
{
    // The start day and the rate live in the helper, not in the contract, so they are set again
    // before every save. Without this the call would send the values of the save before.
    header_->date_start_days = bargain::day_number(date_start);
    header_->per = rate;
    // No list is passed down, because the rows are mirrored below with columns that differ by
    // operation.
    const QString result = header_->save(operation, nullptr);
    // A missing or closed list is no error: the server has done the work, and its result is
    // returned without mirroring.
    if (result != bargain::result_done || !list_open(list))
        return result;
    // An added or copied row starts with isavail false, so a copy of an effective contract is
    // shown as not yet effective. A change leaves the row's bargain_no and bargain_type as they
    // are, although both are sent to the server.
    switch (operation) {
    case op_add:
    case op_copy:
        // The server dates a copy when it stores it.
        write_row(list, true,
                  {{QStringLiteral("bargain_no"), bargain_no},
                   {QStringLiteral("bargain_name"), bargain_name},
                   {QStringLiteral("bargain_date"), operation == op_copy ? app_now() : bargain_date},
                   {QStringLiteral("bargain_type"), bargain_type},
                   {QStringLiteral("clno"), clno},
                   {QStringLiteral("chname"), chname},
                   {QStringLiteral("loc_code"), loc_code},
                   {QStringLiteral("operator"), operator_},
                   {QStringLiteral("isavail"), false},
                   {QStringLiteral("remark"), remark}});
        break;
    case op_change:
        write_row(list, false,
                  {{QStringLiteral("bargain_name"), bargain_name},
                   {QStringLiteral("bargain_date"), bargain_date},
                   {QStringLiteral("clno"), clno},
                   {QStringLiteral("chname"), chname},
                   {QStringLiteral("loc_code"), loc_code},
                   {QStringLiteral("operator"), operator_},
                   {QStringLiteral("remark"), remark}});
        break;
    case op_delete:
        remove_row(list);
        break;
    default:
        break;
    }
    return result;
}

QString Tbargain::audit(int state, RecordSet* list)
{
    audit_->state = state;
    audit_->date_start_days = bargain::day_number(date_start);
    const QString result = audit_->run();
    // Another state still runs on the server but leaves the list alone. The row's avail_oper is
    // taken from operator_, the name the procedure received; the members isavail and avail_oper of
    // this object are not updated.
    if (result == bargain::result_done && state == state_effective && list_open(list))
        write_row(list, false,
                  {{QStringLiteral("isavail"), true},
                   {QStringLiteral("avail_oper"), operator_},
                   {QStringLiteral("date_start"), date_start}});
    return result;
}

// ------------------------------------------------------------------- route

Tbargain_child::Tbargain_child() : DataClass(QStringLiteral("st_kestrova_insertbargain_child20060812;1"))
{
    // Sizes of table bargain_child. Currency and remark travel in the
    // spare texts c1 and c2.
    operation_param("@addorupdate");
    text("@bargain_no", bargain_no, 20);
    text("@bargain_childno", bargain_childno, 20);
    text("@bargain_childname", bargain_childname, 30);
    text("@hub_area", hub_area, 20);
    text("@bargain_type", bargain_type, 1);
    text("@loc_code", loc_code, 20);
    text("@operator", operator_, 20);
    text("@c1", bargain_cur, 10);
    text("@c2", remark, 100);
    set_stamp_column(QString());
    // Codes 1 to 5 become "2" to "6"; code 5, for instance, gives "6", the zone scheme does not
    // exist. Result "7" is missing because only a contract copy has a rate.
    for (int code : {1, 2, 3, 4, 5})
        add_refusal(code, QString::number(code + 1));
}

QString Tbargain_child::save(int operation, RecordSet* list)
{
    const QString result = DataClass::save(operation, nullptr);
    if (result != bargain::result_done || !list_open(list))
        return result;
    // The five columns that both an add and a change write. An add puts the route's numbers,
    // station and operator in front of them; a change writes these five alone, so the row keeps
    // its old station and operator.
    const QList<std::pair<QString, QVariant>> changed{
        {QStringLiteral("bargain_childname"), bargain_childname},
        {QStringLiteral("hub_area"), hub_area},
        {QStringLiteral("bargain_type"), bargain_type},
        {QStringLiteral("bargain_cur"), bargain_cur},
        {QStringLiteral("remark"), remark}};
    switch (operation) {
    case op_add:
        write_row(list, true,
                  QList<std::pair<QString, QVariant>>{{QStringLiteral("bargain_no"), bargain_no},
                                                      {QStringLiteral("bargain_childno"), bargain_childno},
                                                      {QStringLiteral("loc_code"), loc_code},
                                                      {QStringLiteral("operator"), operator_}}
                      + changed);
        break;
    case op_change:
        write_row(list, false, changed);
        break;
    case op_delete:
        remove_row(list);
        break;
    default:
        break;
    }
    return result;
}

// --------------------------------------------------------------- price row

Tbargain_detail::Tbargain_detail() : DataClass(QStringLiteral("st_kestrova_insertbargain_detail20080814;1"))
{
    // Sizes and scales of table bargain_detail.
    operation_param("@addorupdate");
    // Goes out as the id of the row to change or delete and comes back with the id the server gave
    // an added row.
    integer("@id", id_, ParamDirection::InputOutput);
    text("@bargain_no", bargain_no_, 20);
    text("@bargain_childno", bargain_childno_, 20);
    text("@bargain_type", bargain_type_, 1);
    text("@type", type_, 5);
    text("@pptype", pptype_, 2);
    decimal("@direct_weig", direct_weig_, 9, 2);
    // Static, so the character pointers passed on below stay valid after the constructor has
    // returned.
    static const QByteArray names[20] = {
        "@direct_area1",  "@direct_area2",  "@direct_area3",  "@direct_area4",  "@direct_area5",
        "@direct_area6",  "@direct_area7",  "@direct_area8",  "@direct_area9",  "@direct_area10",
        "@direct_area11", "@direct_area12", "@direct_area13", "@direct_area14", "@direct_area15",
        "@direct_area16", "@direct_area17", "@direct_area18", "@direct_area19", "@direct_area20"};
    // The array counts from 0 and the parameters from 1: direct_area_[2] is bound to
    // "@direct_area3". The names must stay in this order, or prices would land in the wrong zone.
    for (int i = 0; i < 20; ++i)
        decimal(names[i].constData(), direct_area_[i], 12, 2);
    text("@class", class_, 5);
    text("@dest", dest_, 20);
    decimal("@wt_break1", wt_break1_, 9, 2);
    decimal("@wt_break2", wt_break2_, 9, 2);
    decimal("@igram", igram_, 9, 2);
    decimal("@ngram", ngram_, 9, 2);
    decimal("@iunit", iunit_, 12, 2);
    decimal("@nunit", nunit_, 12, 2);
    boolean("@isseal", isseal_);
    decimal("@sealquote", sealquote_, 12, 2);
    text("@loc_code", loc_code_, 20);
    text("@operator", operator_, 20);
    // Code 1 is not among them, so this class registers no refusal "2". Code 4 becomes "5", the
    // row or its route is gone.
    for (int code : {2, 3, 4, 5})
        add_refusal(code, QString::number(code + 1));
}

// Copies the list's current row into the bound members, then runs the procedure. Values set in an
// earlier save do not carry over, since each of the members is assigned again here.
QString Tbargain_detail::save(int operation, RecordSet* list)
{
    clear();
    const bool has_row = list_open(list) && !list->is_empty();
    // With no list, a closed or empty one, or a column it lacks, the cell is an invalid variant.
    // Below that becomes an empty text, a zero amount or false.
    auto cell = [&](const QString& column) {
        return has_row && list->field_index(column) >= 0 ? list->field(column) : QVariant();
    };
    auto text_of = [&](const char* column) { return cell(QString::fromLatin1(column)).toString(); };
    // An amount with the column's scale: the server stores what is sent.
    auto amount = [&](const QString& column) {
        // A cell that gives no decimal counts as 0, and 12.5 becomes 12.50. The scale 2 is the one
        // the constructor gives every decimal parameter.
        return Decimal::from_variant(cell(column)).value_or(Decimal::from_int(0)).rescaled(2);
    };
    const QVariant id = cell(QStringLiteral("id"));
    // A row without an id of its own is named by idtemp: with id empty and idtemp 17, the call
    // sends 17. If neither can be read as a number, 0 is sent.
    id_ = (id.isValid() && !id.isNull() && !id.toString().isEmpty()) ? id.toInt()
                                                                      : cell(QStringLiteral("idtemp")).toInt();
    bargain_no_ = text_of("bargain_no");
    bargain_childno_ = text_of("bargain_childno");
    bargain_type_ = text_of("bargain_type");
    type_ = text_of("type");
    pptype_ = text_of("pptype");
    direct_weig_ = amount(QStringLiteral("direct_weig"));
    // The list's columns are numbered from 1, so element 0 is read from direct_area1 and element
    // 19 from direct_area20.
    for (int i = 0; i < 20; ++i)
        direct_area_[i] = amount(QStringLiteral("direct_area%1").arg(i + 1));
    class_ = text_of("class");
    dest_ = text_of("dest");
    wt_break1_ = amount(QStringLiteral("wt_break1"));
    wt_break2_ = amount(QStringLiteral("wt_break2"));
    igram_ = amount(QStringLiteral("igram"));
    ngram_ = amount(QStringLiteral("ngram"));
    iunit_ = amount(QStringLiteral("iunit"));
    nunit_ = amount(QStringLiteral("nunit"));
    isseal_ = cell(QStringLiteral("isseal")).toBool();
    sealquote_ = amount(QStringLiteral("sealquote"));
    loc_code_ = text_of("loc_code");
    operator_ = text_of("operator");

    const QString result = DataClass::save(operation, nullptr);
    // Set only by an add that succeeded. After a refusal, a change or a delete it still holds the
    // id of an earlier add, so check the result before using it.
    if (result == bargain::result_done && operation == op_add)
        new_id = id_;
    return result;
}
