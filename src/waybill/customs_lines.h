#pragma once

// What the customs item line list and the line dialog share without a
// window: the list's shape, the lines kept on this workstation until the
// server takes them, the value computation of the line dialog and its two
// settings files.

#include "decimal.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

class DbError;
class RecordSet;
class RowSet;
class QSqlDatabase;
struct FieldDef;

namespace customs_lines {

// Edit states of a line in the list (column idnum).
enum EditState { stored = 0, added = 1, changed = 2 };

// The list's columns: those of cocustom_subo the list shows and saves, idnum
// and row_version, with the widths of the writer's parameters.
QList<FieldDef> list_fields();
// `list` active with list_fields() and the rows of `rows` (the reader's
// result), each column taken by name.
void load_lines(RecordSet* list, const RowSet& rows);

// The lines of `list` whose idnum is not 0, in list order, replace those
// kept in the local table descrno of `db` (one transaction: all or none).
bool keep_marked_lines(const QSqlDatabase& db, const RecordSet& list, DbError* error);
// Appends the kept lines to `list` (defined by list_fields()), marked as
// they were kept. False with the reason when the table cannot be read.
bool append_kept_lines(const QSqlDatabase& db, RecordSet* list, DbError* error);
// Rows of the local table.
int kept_line_count(const QSqlDatabase& db);

// "核算總價值": unit price = gross weight ÷ quantity × 3 and total value =
// gross weight × 3, both to two decimals (half to even). Nothing when the
// quantity is not above 0 (a unit price of nothing is not made up) or a
// result has more than six whole digits (the fields' size).
struct ComputedValue {
    Decimal price;
    Decimal amount;
};
std::optional<ComputedValue> compute_value(const Decimal& gross_weight, const Decimal& quantity);

// The 245 unit codes of the unit box, in their order.
const QStringList& unit_codes();
// The currency list when the cache gives none.
QStringList default_currencies();

// setdescr.ini [DESCR]: the boxes in the file's order of reading (the
// dialog's boxes, "文件報關" excluded). A missing file or key, or a blank
// value, reads as ticked; "-1"/"0" (any whole number, or true/false) as
// written; a value that is no Boolean text stops the reading, and that box
// and the ones after it are absent from the answer (they keep their form
// defaults).
QMap<QString, bool> read_box_settings(const QString& path, const QStringList& boxes);
// Writes every box as "-1" or "0"; false when the file cannot be written.
bool write_box_settings(const QString& path, const QMap<QString, bool>& boxes);

// cocustom.ini [DOX]: the document-mode defaults of a line, each trimmed.
struct DoxDefaults {
    QString descrno, descr, descren, country, class_, tax_way, unit, cur, pcs_num;
    Decimal qan, gw, nw, price, amount;
    int pcs = 0;
};
enum class DoxProblem { none, no_file, bad_value };
DoxProblem read_dox_defaults(const QString& path, DoxDefaults* out);

}  // namespace customs_lines
