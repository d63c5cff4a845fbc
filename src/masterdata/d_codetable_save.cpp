/*
 * Writes a bank or currency row through its stored procedure. for_table() picks the writer,
 * save_row() copies the row into the writer's fields and runs the save, and give_row() afterwards
 * puts the server's own value back into the row. The constructors only register the fields;
 * take_row() fills them, so it must run before each save.
 */
#include "d_codetable_save.h"

#include "recordset.h"

namespace {

QString text_of(const RecordSet& rows, const QString& field)
{
    const QVariant v = rows.field(field);
    return v.isNull() ? QString() : v.toString();
}

}  // namespace

// Table names match in any case, so "BANKS" gets the bank writer. The caller owns the writer and
// must check for nullptr.
std::unique_ptr<Tcodetable_save> Tcodetable_save::for_table(const QString& table)
{
    if (table.compare(QLatin1String("banks"), Qt::CaseInsensitive) == 0)
        return std::make_unique<Tbanks_save>();
    if (table.compare(QLatin1String("currency"), Qt::CaseInsensitive) == 0)
        return std::make_unique<Tcurrency_save>();
    return nullptr;
}

Tcodetable_save::Tcodetable_save(const QString& procedure) : DataClass(procedure) {}

// Each result text is one above the server's return value, because "1" already means saved:
// code_taken, 1, comes out as "2".
void Tcodetable_save::add_refusals()
{
    add_refusal(code_taken, result_taken);
    add_refusal(row_gone, result_gone);
    add_refusal(no_code, result_no_code);
    add_refusal(no_value, result_no_value);
}

QString Tcodetable_save::save_row(int operation, const RecordSet& rows, const QString& operator_id)
{
    // clear() goes first: run after take_row(), it could undo the fields just filled.
    clear();
    take_row(rows);
    operator_ = operator_id;
    // No window: the editor and the list show the refusals and failures in
    // their own way.
    return save(operation, nullptr);
}

Tbanks_save::Tbanks_save() : Tcodetable_save(QStringLiteral("kestrova_banks_save"))
{
    operation_param("@addorupdate");
    text("@bank_no", bank_no, code_width);
    text("@bank_nam", bank_nam, name_width);
    text("@bank_acc", bank_acc, account_width);
    text("@operator", operator_, operator_width);
    value(sig::decimal(QStringLiteral("@balance"), 14, 2, ParamDirection::Output), balance);
    add_refusals();
}

void Tbanks_save::take_row(const RecordSet& rows)
{
    bank_no = text_of(rows, QStringLiteral("bank_no"));
    bank_nam = text_of(rows, QStringLiteral("bank_nam"));
    bank_acc = text_of(rows, QStringLiteral("bank_acc"));
}

void Tbanks_save::give_row(RecordSet& rows) const
{
    rows.set_field(QStringLiteral("balance"), balance);
}

Tcurrency_save::Tcurrency_save() : Tcodetable_save(QStringLiteral("kestrova_currency_save"))
{
    operation_param("@addorupdate");
    text("@cu_no", cu_no, code_width);
    text("@cu_name", cu_name, name_width);
    value(sig::decimal(QStringLiteral("@exch"), rate_precision, rate_scale), exch);
    text("@operator", operator_, operator_width);
    text("@isserver", isserver, 1, ParamDirection::Output);
    add_refusals();
}

void Tcurrency_save::take_row(const RecordSet& rows)
{
    cu_no = text_of(rows, QStringLiteral("cu_no"));
    cu_name = text_of(rows, QStringLiteral("cu_name"));
    // Kept as a QVariant, unlike the texts, so a missing rate stays NULL instead of turning into
    // an empty string.
    exch = rows.field(QStringLiteral("exch"));
}

void Tcurrency_save::give_row(RecordSet& rows) const
{
    rows.set_field(QStringLiteral("isserver"), isserver);
}
