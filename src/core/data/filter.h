#pragma once

// Row filters of a RecordSet: predicates built in code from typed values, and
// a parser for the few fixed filter strings the program writes in its source
// ("[group]='外務'", "isagent=true", "(stattype='2')  or  (stattype='0') ").
// A value typed by a user never goes through the parser.

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class RowSet;
struct FieldDef;

class Filter {
public:
    enum class Op { All, Eq, Ne, Lt, Le, Gt, Ge, StartsWith, Contains, IsNull, NotNull, And, Or, Not };

    // Matches every row.
    Filter();

    // Comparisons follow the field's kind: text without regard to case and
    // with trailing blanks ignored, numbers and decimals by value, Booleans
    // (flags: NULL is false), dates and times by value. A NULL value matches
    // only IsNull (and Ne).
    static Filter eq(const QString& field, const QVariant& value);
    static Filter ne(const QString& field, const QVariant& value);
    static Filter lt(const QString& field, const QVariant& value);
    static Filter le(const QString& field, const QVariant& value);
    static Filter gt(const QString& field, const QVariant& value);
    static Filter ge(const QString& field, const QVariant& value);
    // Text tests, without regard to case.
    static Filter starts_with(const QString& field, const QString& text);
    static Filter contains(const QString& field, const QString& text);
    static Filter is_null(const QString& field);
    static Filter not_null(const QString& field);
    static Filter all_of(QList<Filter> parts);
    static Filter any_of(QList<Filter> parts);
    static Filter negate(Filter part);

    // The fixed filter strings: comparisons (= <> < <= > >=) of a field
    // (optionally in brackets) with a quoted text, a number or true/false,
    // joined by and/or, with parentheses. Nothing for anything else.
    static std::optional<Filter> parse(const QString& text);

    Op op() const { return op_; }
    bool matches_all() const { return op_ == Op::All; }
    const QString& field() const { return field_; }
    const QVariant& value() const { return value_; }
    const QList<Filter>& parts() const { return parts_; }

private:
    static Filter make(Op op, const QString& field, QVariant value = {});
    // One part stands for itself; more are joined by `op`.
    static Filter join(Op op, QList<Filter> parts);

    Op op_ = Op::All;
    QString field_;
    QVariant value_;
    QList<Filter> parts_;
};
