#pragma once

// The expressions of report memos (docs/report-format.md, "Text and
// expressions"): a memo's text is literal text and bracketed expressions;
// an expression is compiled once when the template loads and evaluated per
// row against a context that the layout engine supplies.

#include "decimal.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace report {

// A value while evaluating. Numbers are exact decimals (at most 6
// decimals); an empty value (NULL field, division by zero, arithmetic on an
// empty value) prints as nothing.
class Value {
public:
    enum class Kind { Null, Number, Text, DateTime, Bool };

    Value() = default;
    static Value null() { return {}; }
    static Value number(const Decimal& d);
    static Value text(const QString& s);
    static Value date_time(const QDateTime& t);
    static Value boolean(bool b);
    // NULL and invalid → Null; integers, doubles, Decimal → Number (a double
    // at 6 decimals, normalized); QString/QByteArray → Text; QDate and
    // QDateTime → DateTime; bool → Bool.
    static Value from_variant(const QVariant& v);

    Kind kind() const { return kind_; }
    bool is_null() const { return kind_ == Kind::Null; }
    const Decimal& as_decimal() const { return number_; }
    // A number, or a text that Decimal::parse reads; nullopt otherwise.
    std::optional<Decimal> to_number() const;
    bool truthy() const;  // Bool itself, a non-zero number, a non-empty text
    // The printed form. `format`: "" (shortest number, "yyyy-MM-dd HH:mm:ss"
    // for a date-time, "yyyy-MM-dd" when the time is midnight), "0.00"-like
    // (fixed decimals), "#,##0.00"-like (grouped), or a Qt date-time format
    // for a date-time. Bool prints "True"/"False".
    QString to_text(const QString& format = {}) const;

private:
    Kind kind_ = Kind::Null;
    Decimal number_;
    QString text_;
    QDateTime time_;
    bool bool_ = false;
};

enum class AggregateKind { Sum, Count, Min, Max, Avg };

// Running value of one aggregate over rows: add() each row's argument.
class Accumulator {
public:
    explicit Accumulator(AggregateKind kind = AggregateKind::Sum) : kind_(kind) {}
    void add(const Value& v);  // SUM/MIN/MAX/AVG skip empty values; COUNT counts every row
    Value result() const;      // SUM of no rows is 0, MIN/MAX/AVG of none empty
    void reset();

private:
    AggregateKind kind_;
    Decimal sum_;
    qint64 count_ = 0;  // rows (COUNT) or non-empty values (AVG)
    Value best_;
};

class Expression;

// One aggregate call inside an expression. `dataset` is the data set of the
// first field the argument names (empty when it names none: the band's).
struct AggregateCall {
    AggregateKind kind;
    const Expression* argument = nullptr;  // null for COUNT()
    QString dataset;
};

// What an expression reads while it is evaluated; the layout engine
// implements it.
class EvalContext {
public:
    virtual ~EvalContext() = default;
    // The current row's field; `dataset` empty means the band's data set.
    virtual Value field(const QString& dataset, const QString& field) = 0;
    // Variables the program set, and PAGE#, TOTALPAGES, DATE, TIME, LINE#.
    virtual Value variable(const QString& name) = 0;
    // The aggregate over the rows of the band's scope; `call` is stable for
    // the life of the compiled expression (a cache key).
    virtual Value aggregate(const AggregateCall& call) = 0;
};

// What an expression refers to, for checking a template against the data
// sets bound to it before anything prints.
struct Reference {
    enum class Kind { Field, Variable };
    Kind kind;
    QString dataset;  // Field: as written, may be empty
    QString name;     // field or variable name as written
};

// A compiled expression: the text between one pair of outer brackets.
class Expression {
public:
    ~Expression();
    Expression(Expression&&) noexcept;
    Expression& operator=(Expression&&) noexcept;

    // nullopt and `error` (a message naming the position and what was
    // expected) when the text is not an expression.
    static std::optional<Expression> parse(const QString& text, QString* error);

    Value evaluate(EvalContext& context) const;
    // Fields and variables named anywhere in it, aggregates' arguments too.
    std::vector<Reference> references() const;
    // The aggregate calls it holds, outermost first.
    std::vector<const AggregateCall*> aggregates() const;

    struct Node;

private:
    Expression();
    std::unique_ptr<Node> root_;
    std::vector<std::unique_ptr<AggregateCall>> calls_;
};

// A memo's text compiled: literal pieces and expressions, in order.
class MemoText {
public:
    MemoText();
    ~MemoText();
    MemoText(MemoText&&) noexcept;
    MemoText& operator=(MemoText&&) noexcept;

    // "[" opens an expression up to its matching "]" (brackets nest, and a
    // bracket inside a quoted text does not count). An unmatched bracket or
    // a bad expression: nullopt and `error`.
    static std::optional<MemoText> parse(const QString& text, QString* error);
    // A text printed as it is (what the program sets by name).
    static MemoText literal(const QString& text);

    bool is_literal() const;
    // The printed text; `format` applies to each expression's value.
    QString evaluate(EvalContext& context, const QString& format = {}) const;
    std::vector<Reference> references() const;
    std::vector<const AggregateCall*> aggregates() const;
    // The expressions of the text, in order (for a chart's or barcode's
    // single-expression texts).
    std::vector<const Expression*> expressions() const;

private:
    struct Piece;
    std::vector<Piece> pieces_;
};

}  // namespace report
