#pragma once

// Rows read from the server or the local database, with the column kinds and
// sizes taken from the result's metadata: a plain value, as a query or a
// procedure hands it over. A RecordSet (recordset.h) loads it for lists,
// grids and bound controls.

#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

class QSqlQuery;
class QSqlRecord;

enum class FieldKind { Text, Integer, Boolean, DateTime, Date, Time, Decimal, Float, Bytes, Other };

struct FieldDef {
    QString name;
    FieldKind kind = FieldKind::Other;
    int size = -1;   // characters of a text column, -1 when unbounded
    int scale = -1;  // decimals of a numeric column, -1 when not fixed
};

class RowSet {
public:
    RowSet() = default;

    // Reads every remaining row of an executed query. Numeric values arrive as
    // Decimal when the query runs with QSql::HighPrecision.
    static RowSet from_query(QSqlQuery& query);
    static QList<FieldDef> fields_of(const QSqlRecord& record);

    const QList<FieldDef>& fields() const { return fields_; }
    void set_fields(QList<FieldDef> fields) { fields_ = std::move(fields); }
    // Case-insensitive; -1 when absent.
    int field_index(const QString& name) const;

    int row_count() const { return int(rows_.size()); }
    bool is_empty() const { return rows_.isEmpty(); }
    const QVariantList& row(int index) const { return rows_.at(index); }
    void append_row(QVariantList values) { rows_.append(std::move(values)); }
    const QList<QVariantList>& rows() const { return rows_; }
    QList<QVariantList> take_rows() { return std::exchange(rows_, {}); }

    QVariant value(int row, int field) const;
    QVariant value(int row, const QString& field) const;

private:
    QList<FieldDef> fields_;
    QList<QVariantList> rows_;
};

// The first `count` characters as the databases count them (a character
// beyond the basic plane is one, never half of a surrogate pair).
QString left_code_points(const QString& s, qsizetype count);

// The text a list or grid shows for a value of the field: NULL as nothing,
// decimals with the field's scale (or their own), dates "yyyy/MM/dd",
// date-times "yyyy/MM/dd HH:mm:ss", times "HH:mm:ss", flags "True"/"False",
// bytes as nothing, floats in their shortest form.
QString shown_text(const QVariant& value, const FieldDef& field);
bool is_numeric_kind(FieldKind kind);

// True for a QVariant holding any whole-number type.
bool is_integral_value(const QVariant& value);

// Quotes a table or column name of the program for the server: "[currency]"
// names "currency", names are lower-case there, and doubled quotes keep any
// name one identifier.
QString quote_sql_name(const QString& name);

// Converts a value read through QtSql into the program's types (numeric text
// to Decimal, the column's kind otherwise).
QVariant normalise_sql_value(const QVariant& value, const FieldDef& field);
