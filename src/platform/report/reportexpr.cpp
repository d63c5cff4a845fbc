/*
 * Turns a memo's text into literal pieces and bracketed expressions, and evaluates them against a
 * context that supplies fields, variables and aggregates. MemoText::parse finds the outermost
 * brackets and hands the inside of each to a Parser, which splits it into tokens and builds a Node
 * tree by recursive descent, one method per level of precedence. Evaluation walks that tree with
 * Value, where Null stands for a missing or impossible result, so trouble while printing shows as
 * empty text. Errors of wording are reported while parsing, with a character position in the whole
 * memo.
 */
#include "reportexpr.h"

#include <QStringView>

#include <algorithm>
#include <array>

namespace report {
namespace {

// Bounds that keep a hostile or broken text from exhausting the stack while
// it is parsed, evaluated or destroyed.
constexpr int max_nesting = 100;
// A chain such as 1+2+3 needs no nesting and still deepens the tree, here to 3. Evaluating,
// collecting and destroying recurse once per level, so depth has its own limit: a sum of 1000
// operands passes, one of 1001 is refused.
constexpr int max_depth = 1000;

// Decimals kept by "/" and AVG. The quotient is normalized afterwards, so 10/4 gives 2.5 and 1/3
// gives 0.333333.
constexpr int division_scale = 6;

const QString& true_text()
{
    static const QString s = QStringLiteral("True");
    return s;
}

const QString& false_text()
{
    static const QString s = QStringLiteral("False");
    return s;
}

// ---- printing -------------------------------------------------------------

// "0", "0.00", "#,##0.00", "0.##": decimals after the point, '0' always
// printed, '#' only when not zero; a ',' anywhere groups thousands.
struct NumberFormat {
    // Stays false for a text without a digit place or with any other character. Callers then print
    // the number in its shortest form, or take the format for a date pattern.
    bool valid = false;
    bool grouped = false;
    int min_decimals = 0;
    int max_decimals = 0;
};

// Each place after the point raises max_decimals, and a '0' there lifts min_decimals to the same
// count: "0.0#" gives 1 and 2, "0.#0" gives 2 and 2. Places before the point only make the format
// valid, so "000" does not pad 5 with zeros.
NumberFormat read_number_format(QStringView format)
{
    NumberFormat f;
    bool digits = false;
    bool after_point = false;
    for (const QChar c : format) {
        switch (c.unicode()) {
        case '0':
        case '#':
            digits = true;
            if (after_point) {
                ++f.max_decimals;
                if (c == QLatin1Char('0'))
                    f.min_decimals = f.max_decimals;
            }
            break;
        case ',':
            f.grouped = true;
            break;
        case '.':
            if (after_point)
                return {};
            after_point = true;
            break;
        default:
            return {};
        }
    }
    f.valid = digits;
    f.max_decimals = std::min(f.max_decimals, Decimal::max_scale);
    // Cut after max_decimals is, so that the minimum never exceeds the maximum.
    f.min_decimals = std::min(f.min_decimals, f.max_decimals);
    return f;
}

QString print_number(const Decimal& d, const NumberFormat& f)
{
    if (!f.valid)
        return d.to_shortest();
    // Only ever rounded down in scale: padding happens while printing, so a
    // large whole number cannot overflow on its way to six decimals.
    const Decimal r = (d.scale() > f.max_decimals ? d.rounded(f.max_decimals) : d).normalized();
    // With "0.##", 2.50 is normalized to 2.5 and prints one decimal; with "0.00" the minimum of 2
    // wins and it prints 2.50.
    const int decimals = std::max(r.scale(), f.min_decimals);
    return f.grouped ? r.to_grouped(decimals) : r.to_string(decimals);
}

QString print_time(const QDateTime& t)
{
    // Midnight stands for a date without a time, which is also how from_variant stores a plain
    // date.
    return t.time() == QTime(0, 0) ? t.toString(QStringLiteral("yyyy-MM-dd"))
                                   : t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Each format must match the whole trimmed text, so a text with trailing words fails them all. The
// ISO form comes last and covers texts with a "T" between date and time.
std::optional<QDateTime> read_time(const QString& text)
{
    const QString t = text.trimmed();
    for (const auto* format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd"}) {
        const QDateTime d = QDateTime::fromString(t, QLatin1String(format));
        if (d.isValid())
            return d;
    }
    const QDateTime iso = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (iso.isValid())
        return iso;
    return std::nullopt;
}

// ---- comparing ------------------------------------------------------------

int sign_of(std::partial_ordering o)
{
    // An unordered pair gives 0, which compare() passes on as equal.
    return o < 0 ? -1 : (o > 0 ? 1 : 0);
}

// Numbers as numbers, two date-times by time, anything else as texts.
int compare(const Value& a, const Value& b)
{
    // A text that parses counts as a number, so '10' is greater than '9' and '1.0' equals 1. When
    // only one side is a number, both are compared as texts.
    const auto x = a.to_number();
    const auto y = b.to_number();
    if (x && y)
        return sign_of(*x <=> *y);
    if (a.kind() == Value::Kind::DateTime && b.kind() == Value::Kind::DateTime) {
        // Value hands out no QDateTime; this fixed-width form orders like the
        // times themselves for every year a record can hold.
        static const QString sortable = QStringLiteral("yyyyMMddHHmmsszzz");
        return sign_of(a.to_text(sortable).compare(b.to_text(sortable)) <=> 0);
    }
    // Compares by code unit, so case matters. Null has the empty text: it equals '' and differs
    // from 0. A Bool takes part as "True" or "False".
    return sign_of(a.to_text().compare(b.to_text()) <=> 0);
}

}  // namespace

// ---- Value ----------------------------------------------------------------

Value Value::number(const Decimal& d)
{
    Value v;
    // An overflow becomes Null. Arithmetic results pass through here, so a sum too large prints
    // empty instead of a wrong figure.
    if (d.is_overflow())
        return v;
    v.kind_ = Kind::Number;
    v.number_ = d;
    return v;
}

Value Value::text(const QString& s)
{
    Value v;
    v.kind_ = Kind::Text;
    v.text_ = s;
    return v;
}

Value Value::date_time(const QDateTime& t)
{
    Value v;
    // An invalid time becomes Null, so later printing need not check for it.
    if (!t.isValid())
        return v;
    v.kind_ = Kind::DateTime;
    v.time_ = t;
    return v;
}

Value Value::boolean(bool b)
{
    Value v;
    v.kind_ = Kind::Bool;
    v.bool_ = b;
    return v;
}

// The one way from database and program types to a Value. Types are tested from the exact to the
// general, with conversion to text as the last resort and Null when even that is impossible.
Value Value::from_variant(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Bool:
        return boolean(v.toBool());
    case QMetaType::QString:
        return text(v.toString());
    case QMetaType::QByteArray:
        return text(QString::fromUtf8(v.toByteArray()));
    case QMetaType::QChar:
        return text(QString(v.toChar()));
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        return d.isValid() ? date_time(QDateTime(d, QTime(0, 0))) : Value();
    }
    case QMetaType::QDateTime:
        return date_time(v.toDateTime());
    // Value has no kind for a time of day, so it becomes a text and compares as one. The fixed
    // HH:mm:ss form keeps such texts in time order.
    case QMetaType::QTime: {
        const QTime t = v.toTime();
        return t.isValid() ? text(t.toString(QStringLiteral("HH:mm:ss"))) : Value();
    }
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: {
        // NaN, infinities and integers past 64 bits print empty.
        const auto d = Decimal::from_variant(v);
        return d ? number(*d) : Value();
    }
    default:
        break;
    }
    // Decimal's type id is given at run time and cannot be a case label. The test must precede the
    // text conversion below, or a Decimal could end up as Text.
    if (v.metaType() == QMetaType::fromType<Decimal>()) {
        const auto d = Decimal::from_variant(v);
        return d ? number(*d) : Value();
    }
    if (v.canConvert<QString>())
        return text(v.toString());
    return {};
}

// Only Number and Text can give a number. A Bool, a date-time or Null gives none, so arithmetic on
// them ends in Null.
std::optional<Decimal> Value::to_number() const
{
    if (kind_ == Kind::Number)
        return number_;
    if (kind_ == Kind::Text)
        return Decimal::parse(text_);
    return std::nullopt;
}

// A Text is true unless it is empty, so a field that holds the text '0' is true while the number 0
// is false.
bool Value::truthy() const
{
    switch (kind_) {
    case Kind::Null:
        return false;
    case Kind::Number:
        return !number_.is_zero();
    case Kind::Text:
        return !text_.isEmpty();
    case Kind::DateTime:
        return true;
    case Kind::Bool:
        return bool_;
    }
    return false;
}

QString Value::to_text(const QString& format) const
{
    switch (kind_) {
    case Kind::Null:
        return {};
    case Kind::Number:
        if (format.isEmpty())
            return number_.to_shortest();
        return print_number(number_, read_number_format(format));
    case Kind::Text:
        if (!format.isEmpty()) {
            // A number format also applies to a number held as text: '1234.5' with "#,##0.00"
            // prints 1,234.50. Text that does not parse is printed unchanged.
            const NumberFormat f = read_number_format(format);
            if (f.valid) {
                if (const auto d = Decimal::parse(text_))
                    return print_number(*d, f);
            }
        }
        return text_;
    case Kind::DateTime:
        // One memo format serves all of the memo's expressions, so a date-time may meet a number
        // format. It is then printed in the default form.
        if (format.isEmpty() || read_number_format(format).valid)
            return print_time(time_);
        return time_.toString(format);
    case Kind::Bool:
        return bool_ ? true_text() : false_text();
    }
    return {};
}

// ---- Accumulator ----------------------------------------------------------

void Accumulator::add(const Value& v)
{
    // Counts calls, not values, so this comes before the Null test: a Null value still raises the
    // count.
    if (kind_ == AggregateKind::Count) {
        ++count_;
        return;
    }
    if (v.is_null())
        return;
    const auto d = v.to_number();
    switch (kind_) {
    case AggregateKind::Sum:
    case AggregateKind::Avg:
        // Values that are no number are left out of the count too, so 10, 'abc' and 20 average to
        // 15, not 10.
        if (d) {
            sum_ += *d;
            ++count_;
        }
        break;
    case AggregateKind::Min:
    case AggregateKind::Max: {
        // Numeric text is stored as a number, so the result prints as one. Mixed kinds follow the
        // rules of compare().
        const Value candidate = d ? Value::number(*d) : v;
        if (best_.is_null()) {
            best_ = candidate;
            break;
        }
        const int order = compare(candidate, best_);
        // The comparison is strict, so of two equal values the first is kept.
        if ((kind_ == AggregateKind::Min && order < 0) || (kind_ == AggregateKind::Max && order > 0))
            best_ = candidate;
        break;
    }
    case AggregateKind::Count:
        break;
    }
}

Value Accumulator::result() const
{
    switch (kind_) {
    case AggregateKind::Sum:
        return Value::number(sum_);
    case AggregateKind::Count:
        return Value::number(Decimal::from_int(count_));
    case AggregateKind::Min:
    case AggregateKind::Max:
        return best_;
    case AggregateKind::Avg: {
        // An average of no numbers is Null; this also keeps 0 out of the divisor.
        if (count_ == 0)
            return {};
        const auto avg = sum_.divided(Decimal::from_int(count_), division_scale);
        return avg ? Value::number(avg->normalized()) : Value();
    }
    }
    return {};
}

// The kind stays, so the same accumulator can start over.
void Accumulator::reset()
{
    sum_ = Decimal();
    count_ = 0;
    best_ = Value();
}

// ---- the node tree --------------------------------------------------------

namespace {

// Operands stand in Node::args in the order they were written. Aggregate is the exception: its
// operand is held in Node::argument.
enum class Op : quint8 {
    Literal,
    Field,
    Variable,
    Aggregate,
    Negate,
    Not,
    And,
    Or,
    Add,
    Subtract,
    Multiply,
    Divide,
    Concat,
    Equal,
    NotEqual,
    Less,
    Greater,
    LessEqual,
    GreaterEqual,
    If,
    FormatFloat,
    FormatDateTime,
    Trim,
    Upper,
    Copy,
};

}  // namespace

// One node for all operators; which members carry meaning depends on `op`. Nodes own their
// operands, so the tree is freed from the root down.
struct Expression::Node {
    Op op = Op::Literal;
    // Levels in this subtree, 1 for a leaf. Parser::make compares it with max_depth.
    int depth = 1;
    Value value;                           // Literal
    QString dataset;                       // Field
    QString name;                          // Field, Variable
    // Not owned: the object lies in the calls_ list of the Expression that holds this tree.
    const AggregateCall* call = nullptr;   // Aggregate
    // Kept as an Expression of its own, since AggregateCall hands it out to be evaluated apart
    // from this tree.
    std::unique_ptr<Expression> argument;  // Aggregate: what `call` points at
    std::vector<std::unique_ptr<Node>> args;

    Value evaluate(EvalContext& context) const;
    void collect(std::vector<Reference>& out) const;
    const Node* first_field() const;

    // Expression's constructor is private; the parser builds through here.
    static Expression make_expression(std::unique_ptr<Node> root,
                                      std::vector<std::unique_ptr<AggregateCall>> calls)
    {
        // Root and calls move together because Aggregate nodes point at the calls. Each call has
        // its own heap object, so moving the list leaves those pointers valid.
        Expression e;
        e.root_ = std::move(root);
        e.calls_ = std::move(calls);
        return e;
    }
};

using Node = Expression::Node;
using NodePtr = std::unique_ptr<Node>;

namespace {

Value add(const Value& a, const Value& b)
{
    const auto x = a.to_number();
    const auto y = b.to_number();
    // Joins as soon as one side is text that is no number: 'AB' + 5 is AB5, but '2' + '3' is 5.
    // Null + 'AB' is AB, whereas Null + 5 is Null.
    if ((a.kind() == Value::Kind::Text && !x) || (b.kind() == Value::Kind::Text && !y))
        return Value::text(a.to_text() + b.to_text());
    if (!x || !y)
        return {};
    return Value::number(*x + *y);
}

// Numeric text takes part as a number; any other operand makes the result Null. So does a division
// for which divided() gives no quotient.
Value arithmetic(Op op, const Value& a, const Value& b)
{
    const auto x = a.to_number();
    if (!x)
        return {};
    const auto y = b.to_number();
    if (!y)
        return {};
    switch (op) {
    case Op::Subtract:
        return Value::number(*x - *y);
    case Op::Multiply:
        return Value::number(*x * *y);
    case Op::Divide: {
        const auto q = x->divided(*y, division_scale);
        return q ? Value::number(q->normalized()) : Value();
    }
    default:
        return {};
    }
}

// Positions count from 1 and in UTF-16 units. Fractions of start and count are cut off, and a
// start below 1 is taken as 1.
Value copy(const Value& text, const Value& start, const Value& count)
{
    if (text.is_null())
        return {};
    const auto from = start.to_number();
    const auto length = count.to_number();
    if (!from || !length)
        return {};
    const QString t = text.to_text();
    const qint64 first = std::max<qint64>(from->truncated(0).units(), 1);
    const qint64 n = length->truncated(0).units();
    // Nothing to copy gives an empty Text, while a Null or non-numeric argument gives Null.
    if (n <= 0 || first > t.size())
        return Value::text(QString());
    // COPY('ABCDEF', 2, 3) has first 2 and n 3, so mid(1, 3) gives BCD. The count is limited to
    // the text's length before it is narrowed.
    return Value::text(t.mid(qsizetype(first - 1), qsizetype(std::min<qint64>(n, t.size()))));
}

// Accepts a date-time or a text that read_time understands. Anything else, numbers included, gives
// Null.
Value format_date_time(const QString& format, const Value& v)
{
    if (v.kind() == Value::Kind::DateTime)
        return Value::text(v.to_text(format));
    if (v.kind() == Value::Kind::Text) {
        if (const auto t = read_time(v.to_text()))
            return Value::text(Value::date_time(*t).to_text(format));
    }
    return {};
}

}  // namespace

// Recurses into the operands first. C++ does not fix the order in which two function arguments are
// evaluated, so a context must not depend on whether the left or the right operand is asked first.
Value Expression::Node::evaluate(EvalContext& context) const
{
    switch (op) {
    case Op::Literal:
        return value;
    case Op::Field:
        return context.field(dataset, name);
    case Op::Variable:
        return context.variable(name);
    case Op::Aggregate:
        // Nothing is summed here: the context answers with a finished value and recognizes the
        // aggregate by this call object.
        return context.aggregate(*call);
    case Op::Negate: {
        const auto d = args[0]->evaluate(context).to_number();
        return d ? Value::number(-*d) : Value();
    }
    case Op::Not:
        return Value::boolean(!args[0]->evaluate(context).truthy());
    case Op::And:
        // Stops at a false left side, as Or does at a true one, so the right side may never reach
        // the context. The result is a Bool, not one of the operands.
        return Value::boolean(args[0]->evaluate(context).truthy() && args[1]->evaluate(context).truthy());
    case Op::Or:
        return Value::boolean(args[0]->evaluate(context).truthy() || args[1]->evaluate(context).truthy());
    case Op::Add:
        return add(args[0]->evaluate(context), args[1]->evaluate(context));
    case Op::Subtract:
    case Op::Multiply:
    case Op::Divide:
        return arithmetic(op, args[0]->evaluate(context), args[1]->evaluate(context));
    case Op::Concat: {
        QString out;
        for (const auto& a : args)
            out += a->evaluate(context).to_text();
        return Value::text(out);
    }
    case Op::Equal:
    case Op::NotEqual:
    case Op::Less:
    case Op::Greater:
    case Op::LessEqual:
    case Op::GreaterEqual: {
        const int c = compare(args[0]->evaluate(context), args[1]->evaluate(context));
        switch (op) {
        case Op::Equal:
            return Value::boolean(c == 0);
        case Op::NotEqual:
            return Value::boolean(c != 0);
        case Op::Less:
            return Value::boolean(c < 0);
        case Op::Greater:
            return Value::boolean(c > 0);
        case Op::LessEqual:
            return Value::boolean(c <= 0);
        default:
            return Value::boolean(c >= 0);
        }
    }
    case Op::If:
        // Only the chosen branch is evaluated.
        return args[0]->evaluate(context).truthy() ? args[1]->evaluate(context) : args[2]->evaluate(context);
    case Op::FormatFloat: {
        // The format is the first argument and the number the second. An unusable format falls
        // back to the shortest form.
        const QString format = args[0]->evaluate(context).to_text();
        const auto d = args[1]->evaluate(context).to_number();
        return d ? Value::text(print_number(*d, read_number_format(format))) : Value();
    }
    case Op::FormatDateTime:
        return format_date_time(args[0]->evaluate(context).to_text(), args[1]->evaluate(context));
    case Op::Trim:
    case Op::Upper: {
        const Value v = args[0]->evaluate(context);
        // Null stays Null instead of becoming an empty Text, which matters to a later "+": Null +
        // 5 is Null, while '' is joined as text.
        if (v.is_null())
            return v;
        return Value::text(op == Op::Trim ? v.to_text().trimmed() : v.to_text().toUpper());
    }
    case Op::Copy:
        return copy(args[0]->evaluate(context), args[1]->evaluate(context), args[2]->evaluate(context));
    }
    return {};
}

// Appends to `out` and skips what is already there, comparing spelling exactly, so two spellings
// of one field give two entries.
void Expression::Node::collect(std::vector<Reference>& out) const
{
    if (op == Op::Field || op == Op::Variable) {
        Reference r{op == Op::Field ? Reference::Kind::Field : Reference::Kind::Variable, dataset, name};
        const bool known = std::any_of(out.begin(), out.end(), [&r](const Reference& o) {
            return o.kind == r.kind && o.dataset == r.dataset && o.name == r.name;
        });
        if (!known)
            out.push_back(std::move(r));
        return;
    }
    // An aggregate's operand is not in args and has to be visited separately, or the fields inside
    // SUM(...) would go unlisted.
    if (argument && argument->root_)
        argument->root_->collect(out);
    for (const auto& a : args)
        a->collect(out);
}

// Searches from left to right, in the order of writing. It does not enter an aggregate's argument,
// and parse_call only uses it on operands that hold no aggregate.
const Node* Expression::Node::first_field() const
{
    if (op == Op::Field)
        return this;
    for (const auto& a : args)
        if (const Node* f = a->first_field())
            return f;
    return nullptr;
}

// ---- parsing --------------------------------------------------------------

namespace {

// Text is a '...' constant and Quoted a "..." field name. The words and, or, not arrive as Name
// and are told apart by the parser.
enum class Tok : quint8 {
    End,
    Number,
    Text,
    Quoted,
    Name,
    LParen,
    RParen,
    LBracket,
    RBracket,
    Comma,
    Dot,
    Plus,
    Minus,
    Star,
    Slash,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
};

struct Token {
    Tok kind = Tok::End;
    // Counted from the start of the memo, not of the bracket, so that messages point into the text
    // the user sees.
    qsizetype pos = 0;  // index into the memo text
    qsizetype end = 0;
    QString text;       // Text, Quoted, Name
    Decimal number;     // Number
};

// A row of the function table. `kind` is read only when `aggregate` is set; the other rows carry
// Sum as filler.
struct Function {
    const char* name;
    Op op;
    int min_args;
    int max_args;
    bool aggregate;
    AggregateKind kind;
};

// The array size must equal the number of rows, as a spare element would have a null name. COUNT
// alone may go without an argument.
constexpr std::array<Function, 11> functions{{
    {"IF", Op::If, 3, 3, false, AggregateKind::Sum},
    {"SUM", Op::Aggregate, 1, 1, true, AggregateKind::Sum},
    {"COUNT", Op::Aggregate, 0, 1, true, AggregateKind::Count},
    {"MIN", Op::Aggregate, 1, 1, true, AggregateKind::Min},
    {"MAX", Op::Aggregate, 1, 1, true, AggregateKind::Max},
    {"AVG", Op::Aggregate, 1, 1, true, AggregateKind::Avg},
    {"FORMATFLOAT", Op::FormatFloat, 2, 2, false, AggregateKind::Sum},
    {"FORMATDATETIME", Op::FormatDateTime, 2, 2, false, AggregateKind::Sum},
    {"TRIM", Op::Trim, 1, 1, false, AggregateKind::Sum},
    {"UPPER", Op::Upper, 1, 1, false, AggregateKind::Sum},
    {"COPY", Op::Copy, 3, 3, false, AggregateKind::Sum},
}};

const Function* find_function(const QString& name)
{
    for (const auto& f : functions)
        if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

bool is_ascii_digit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The 1-based character position of `index`; a surrogate pair is one
// character.
qsizetype char_position(QStringView text, qsizetype index)
{
    // For a surrogate pair followed by 'x', index 2 counts one character before it and gives
    // position 2.
    index = std::min(index, text.size());
    qsizetype n = 0;
    for (qsizetype i = 0; i < index; ++i)
        if (!(text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()))
            ++n;
    return n + 1;
}

QString describe(QStringView text, const Token& t)
{
    // The End token covers no characters, so it is named in words instead of quoted.
    if (t.kind == Tok::End)
        return QStringLiteral("結尾");
    return QStringLiteral("「%1」").arg(text.mid(t.pos, t.end - t.pos));
}

// Parses one expression in the range [begin, end) of a memo. It is used once: run() lexes the
// whole range, then descends through the grammar. The memo is only viewed and must live until
// run() returns; names and texts are copied into the nodes.
class Parser {
public:
    Parser(QStringView memo, qsizetype begin, qsizetype end) : memo_(memo), begin_(begin), end_(end) {}

    std::optional<Expression> run(QString* error)
    {
        NodePtr root;
        if (lex()) {
            if (tokens_.front().kind == Tok::End) {
                fail(tokens_.front().pos, QStringLiteral("缺少運算式"));
            } else {
                root = parse_or();
                // The grammar stops at the first token it cannot use. Whatever remains is an
                // error, for example the second "<" in a < b < c.
                if (root && peek().kind != Tok::End)
                    fail(peek().pos, QStringLiteral("多餘的%1").arg(describe(memo_, peek())));
            }
        }
        // A complete tree is still thrown away when an error was noted after it, as with surplus
        // tokens.
        if (!error_.isEmpty() || !root) {
            if (error)
                *error = error_;
            return std::nullopt;
        }
        return Node::make_expression(std::move(root), std::move(calls_));
    }

private:
    // ---- lexing

    char32_t code_point(qsizetype i, int* width) const
    {
        const QChar c = memo_[i];
        // The test against end_ keeps the lookahead inside the expression.
        if (c.isHighSurrogate() && i + 1 < end_ && memo_[i + 1].isLowSurrogate()) {
            *width = 2;
            return QChar::surrogateToUcs4(c, memo_[i + 1]);
        }
        *width = 1;
        return c.unicode();
    }

    // Letters are those of Unicode, so Chinese names need no quotes. A digit can continue a name
    // but not begin one.
    bool name_start(qsizetype i, int* width) const
    {
        const char32_t u = code_point(i, width);
        return QChar::isLetter(u) || u == U'_' || u == U'#';
    }

    bool name_part(qsizetype i, int* width) const
    {
        const char32_t u = code_point(i, width);
        return QChar::isLetter(u) || QChar::isDigit(u) || u == U'_' || u == U'#';
    }

    // A quoted text or field name from the quote at `i`; a doubled quote
    // stands for one.
    bool quoted(qsizetype i, QChar quote, Token& t)
    {
        // 'it''s' yields it's. The closing quote is one not followed by another, and t.end is set
        // just behind it. Reaching the end of the range first is an error placed there.
        qsizetype j = i + 1;
        for (;;) {
            if (j >= end_)
                return fail(end_, QStringLiteral("缺少「%1」").arg(quote));
            if (memo_[j] == quote) {
                if (j + 1 < end_ && memo_[j + 1] == quote) {
                    t.text += quote;
                    j += 2;
                    continue;
                }
                t.end = j + 1;
                return true;
            }
            t.text += memo_[j++];
        }
    }

    // Fills tokens_ for the whole range before any parsing. References to tokens stay valid
    // afterwards because the list no longer grows.
    bool lex()
    {
        qsizetype i = begin_;
        while (i < end_) {
            const QChar c = memo_[i];
            if (c.isSpace()) {
                ++i;
                continue;
            }
            Token t;
            t.pos = i;
            t.end = i + 1;
            int width = 1;
            if (is_ascii_digit(c)) {
                qsizetype j = i;
                while (j < end_ && is_ascii_digit(memo_[j]))
                    ++j;
                // The point belongs to the number only when a digit follows: "12.5" is one token,
                // "12." is 12 and a Dot. A sign is never part of a number; parse_unary handles it.
                if (j + 1 < end_ && memo_[j] == QLatin1Char('.') && is_ascii_digit(memo_[j + 1])) {
                    ++j;
                    while (j < end_ && is_ascii_digit(memo_[j]))
                        ++j;
                }
                const auto d = Decimal::parse(memo_.mid(i, j - i));
                if (!d)
                    return fail(i, QStringLiteral("數字超出範圍"));
                t.kind = Tok::Number;
                t.number = *d;
                t.end = j;
            } else if (c == QLatin1Char('\'')) {
                t.kind = Tok::Text;
                if (!quoted(i, c, t))
                    return false;
            } else if (c == QLatin1Char('"')) {
                t.kind = Tok::Quoted;
                if (!quoted(i, c, t))
                    return false;
                if (t.text.isEmpty())
                    return fail(i, QStringLiteral("缺少欄位名稱"));
            } else if (name_start(i, &width)) {
                qsizetype j = i + width;
                while (j < end_ && name_part(j, &width))
                    j += width;
                t.kind = Tok::Name;
                t.text = memo_.mid(i, j - i).toString();
                t.end = j;
            } else {
                switch (c.unicode()) {
                case '(': t.kind = Tok::LParen; break;
                case ')': t.kind = Tok::RParen; break;
                case '[': t.kind = Tok::LBracket; break;
                case ']': t.kind = Tok::RBracket; break;
                case ',': t.kind = Tok::Comma; break;
                case '.': t.kind = Tok::Dot; break;
                case '+': t.kind = Tok::Plus; break;
                case '-': t.kind = Tok::Minus; break;
                case '*': t.kind = Tok::Star; break;
                case '/': t.kind = Tok::Slash; break;
                case '=': t.kind = Tok::Eq; break;
                case '<':
                    t.kind = Tok::Lt;
                    // The two-character signs are tried first, and t.end is moved past both
                    // characters so that the second is not read again.
                    if (i + 1 < end_ && memo_[i + 1] == QLatin1Char('>')) {
                        t.kind = Tok::Ne;
                        t.end = i + 2;
                    } else if (i + 1 < end_ && memo_[i + 1] == QLatin1Char('=')) {
                        t.kind = Tok::Le;
                        t.end = i + 2;
                    }
                    break;
                case '>':
                    t.kind = Tok::Gt;
                    if (i + 1 < end_ && memo_[i + 1] == QLatin1Char('=')) {
                        t.kind = Tok::Ge;
                        t.end = i + 2;
                    }
                    break;
                default:
                    code_point(i, &width);
                    // The width covers a whole surrogate pair, so the message never shows half a
                    // character.
                    return fail(i, QStringLiteral("無法識別的字元「%1」").arg(memo_.mid(i, width)));
                }
            }
            i = t.end;
            tokens_.push_back(std::move(t));
        }
        // The list always ends with End, even for an empty range. peek() and take() rely on this
        // to stay within bounds.
        Token end;
        end.kind = Tok::End;
        end.pos = end_;
        end.end = end_;
        tokens_.push_back(std::move(end));
        return true;
    }

    // ---- helpers

    const Token& peek(size_t ahead = 0) const
    {
        return tokens_[std::min(at_ + ahead, tokens_.size() - 1)];
    }

    // Does not move past End, so End can be taken repeatedly.
    const Token& take()
    {
        const Token& t = tokens_[at_];
        if (at_ + 1 < tokens_.size())
            ++at_;
        return t;
    }

    // Keeps the first message only, since callers further up may fail again as a result. Returning
    // false lets the lexer write "return fail(...)".
    bool fail(qsizetype index, const QString& what)
    {
        if (error_.isEmpty())
            error_ = QStringLiteral("第 %1 個字元：%2").arg(QString::number(char_position(memo_, index)), what);
        return false;
    }

    bool keyword(const Token& t, const char* word) const
    {
        return t.kind == Tok::Name && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    // These words cannot name a variable, but behind a dot they are accepted as a field name.
    bool is_keyword(const Token& t) const
    {
        return keyword(t, "and") || keyword(t, "or") || keyword(t, "not");
    }

    // Whether the token can only begin an operand, so that two operands
    // side by side are joined.
    bool starts_operand(const Token& t) const
    {
        // Minus is missing on purpose: it can also stand between operands, so a -b is a
        // subtraction and not a joining of a and -b.
        switch (t.kind) {
        case Tok::Number:
        case Tok::Text:
        case Tok::Quoted:
        case Tok::LParen:
        case Tok::LBracket:
            return true;
        case Tok::Name:
            return !is_keyword(t);
        default:
            return false;
        }
    }

    // Takes over the operands and sets the depth to one more than the deepest. Too deep a tree
    // gives a null pointer and an error, which callers pass up. A leaf has depth 1 and cannot
    // fail.
    NodePtr make(Op op, qsizetype pos, std::vector<NodePtr> args = {})
    {
        auto n = std::make_unique<Node>();
        n->op = op;
        for (const auto& a : args)
            n->depth = std::max(n->depth, a->depth + 1);
        n->args = std::move(args);
        if (n->depth > max_depth) {
            fail(pos, QStringLiteral("運算式過於複雜"));
            return {};
        }
        return n;
    }

    NodePtr binary(Op op, qsizetype pos, NodePtr left, NodePtr right)
    {
        std::vector<NodePtr> args;
        args.push_back(std::move(left));
        args.push_back(std::move(right));
        return make(op, pos, std::move(args));
    }

    // Counts the nesting of the recursive rules.
    struct Nest {
        explicit Nest(int& n) : n_(n) { ++n_; }
        // Counts down on every way out, including early returns after an error.
        ~Nest() { --n_; }
        int& n_;
    };

    // Call it after a Nest was made, so that the current level is included: 100 levels pass, the
    // 101st fails.
    bool too_deep(qsizetype pos)
    {
        if (nesting_ <= max_nesting)
            return false;
        fail(pos, QStringLiteral("括號或運算巢狀過深"));
        return true;
    }

    // ---- grammar

    NodePtr parse_or()
    {
        // The loosest level, and the rule that brackets and function arguments start again from.
        // From here to parse_primary each level calls the next tighter one; a null result means
        // the error is already noted.
        NodePtr left = parse_and();
        while (left && keyword(peek(), "or")) {
            const qsizetype pos = take().pos;
            NodePtr right = parse_and();
            if (!right)
                return {};
            left = binary(Op::Or, pos, std::move(left), std::move(right));
        }
        return left;
    }

    NodePtr parse_and()
    {
        NodePtr left = parse_not();
        while (left && keyword(peek(), "and")) {
            const qsizetype pos = take().pos;
            NodePtr right = parse_not();
            if (!right)
                return {};
            left = binary(Op::And, pos, std::move(left), std::move(right));
        }
        return left;
    }

    // Looser than comparison, so not a = b means not (a = b). It calls itself to allow "not not
    // a", which is why it counts nesting.
    NodePtr parse_not()
    {
        if (!keyword(peek(), "not"))
            return parse_cmp();
        Nest nest(nesting_);
        const qsizetype pos = take().pos;
        if (too_deep(pos))
            return {};
        NodePtr operand = parse_not();
        if (!operand)
            return {};
        std::vector<NodePtr> args;
        args.push_back(std::move(operand));
        return make(Op::Not, pos, std::move(args));
    }

    // Takes at most one comparison; comparing a comparison needs parentheses.
    NodePtr parse_cmp()
    {
        NodePtr left = parse_concat();
        if (!left)
            return {};
        Op op;
        switch (peek().kind) {
        case Tok::Eq: op = Op::Equal; break;
        case Tok::Ne: op = Op::NotEqual; break;
        case Tok::Lt: op = Op::Less; break;
        case Tok::Gt: op = Op::Greater; break;
        case Tok::Le: op = Op::LessEqual; break;
        case Tok::Ge: op = Op::GreaterEqual; break;
        default:
            return left;
        }
        const qsizetype pos = take().pos;
        NodePtr right = parse_concat();
        if (!right)
            return {};
        return binary(op, pos, std::move(left), std::move(right));
    }

    // Operands side by side are joined as texts. This binds looser than "+", so 'No. ' 1 + 2 gives
    // "No. 3". All parts go into one flat node, so a long row of them adds only one level of
    // depth.
    NodePtr parse_concat()
    {
        NodePtr first = parse_add();
        if (!first || !starts_operand(peek()))
            return first;
        const qsizetype pos = peek().pos;
        std::vector<NodePtr> parts;
        parts.push_back(std::move(first));
        while (starts_operand(peek())) {
            NodePtr next = parse_add();
            if (!next)
                return {};
            parts.push_back(std::move(next));
        }
        return make(Op::Concat, pos, std::move(parts));
    }

    // Builds to the left: 10 - 4 - 3 becomes (10 - 4) - 3 = 3.
    NodePtr parse_add()
    {
        NodePtr left = parse_mul();
        while (left && (peek().kind == Tok::Plus || peek().kind == Tok::Minus)) {
            const Token& t = take();
            const Op op = t.kind == Tok::Plus ? Op::Add : Op::Subtract;
            NodePtr right = parse_mul();
            if (!right)
                return {};
            left = binary(op, t.pos, std::move(left), std::move(right));
        }
        return left;
    }

    // Also builds to the left, so 10 / 4 * 2 is 2.5 * 2 = 5.
    NodePtr parse_mul()
    {
        NodePtr left = parse_unary();
        while (left && (peek().kind == Tok::Star || peek().kind == Tok::Slash)) {
            const Token& t = take();
            const Op op = t.kind == Tok::Star ? Op::Multiply : Op::Divide;
            NodePtr right = parse_unary();
            if (!right)
                return {};
            left = binary(op, t.pos, std::move(left), std::move(right));
        }
        return left;
    }

    // The sign binds tighter than "*", so -a * b is (-a) * b. Repeated signs recurse and count as
    // nesting.
    NodePtr parse_unary()
    {
        if (peek().kind != Tok::Minus)
            return parse_primary();
        Nest nest(nesting_);
        const qsizetype pos = take().pos;
        if (too_deep(pos))
            return {};
        NodePtr operand = parse_unary();
        if (!operand)
            return {};
        std::vector<NodePtr> args;
        args.push_back(std::move(operand));
        return make(Op::Negate, pos, std::move(args));
    }

    // The caller has seen the opening token, which is taken here unchecked. Only the matching
    // closer is accepted, so "(a]" fails. No node is made for the group.
    NodePtr parse_group(Tok close, const char* missing)
    {
        Nest nest(nesting_);
        const qsizetype pos = take().pos;
        if (too_deep(pos))
            return {};
        NodePtr inner = parse_or();
        if (!inner)
            return {};
        if (peek().kind != close) {
            fail(peek().pos, QStringLiteral("缺少「%1」").arg(QLatin1String(missing)));
            return {};
        }
        take();
        return inner;
    }

    NodePtr parse_primary()
    {
        const Token& t = peek();
        switch (t.kind) {
        case Tok::Number: {
            NodePtr n = make(Op::Literal, t.pos);
            n->value = Value::number(t.number);
            take();
            return n;
        }
        case Tok::Text: {
            NodePtr n = make(Op::Literal, t.pos);
            n->value = Value::text(t.text);
            take();
            return n;
        }
        // A quoted name alone is a field with an empty data-set name; choosing the set is left to
        // the context.
        case Tok::Quoted: {
            NodePtr n = make(Op::Field, t.pos);
            n->name = t.text;
            take();
            return n;
        }
        case Tok::LParen:
            return parse_group(Tok::RParen, ")");
        case Tok::LBracket:
            return parse_group(Tok::RBracket, "]");
        case Tok::Name:
            if (!is_keyword(t))
                return parse_name();
            break;
        default:
            break;
        }
        fail(t.pos, t.kind == Tok::End ? QStringLiteral("缺少運算元")
                                       : QStringLiteral("缺少運算元，卻是%1").arg(describe(memo_, t)));
        return {};
    }

    // Tells three forms apart by the token after the name: "(" starts a call, "." a field of the
    // named data set, anything else makes a variable.
    NodePtr parse_name()
    {
        const Token& name = take();
        if (peek().kind == Tok::LParen)
            return parse_call(name);
        // Function names are reserved, so a variable or a data set cannot be called IF or COPY.
        if (const Function* f = find_function(name.text)) {
            fail(peek().pos, QStringLiteral("%1 之後缺少「(」").arg(QLatin1String(f->name)));
            return {};
        }
        if (peek().kind != Tok::Dot) {
            NodePtr n = make(Op::Variable, name.pos);
            n->name = name.text;
            return n;
        }
        take();
        const Token& field = peek();
        if (field.kind != Tok::Quoted && field.kind != Tok::Name) {
            fail(field.pos, QStringLiteral("缺少欄位名稱"));
            return {};
        }
        take();
        NodePtr n = make(Op::Field, name.pos);
        n->dataset = name.text;
        n->name = field.text;
        return n;
    }

    NodePtr parse_call(const Token& name)
    {
        const Function* f = find_function(name.text);
        if (!f) {
            fail(name.pos, QStringLiteral("未知的函數「%1」").arg(name.text));
            return {};
        }
        // An aggregate must not hold another at any depth, even inside IF. The argument's
        // Expression is built below with an empty call list, which is right only because of this
        // check.
        if (f->aggregate && in_aggregate_) {
            fail(name.pos, QStringLiteral("彙總函數之內不可再用彙總函數 %1").arg(QLatin1String(f->name)));
            return {};
        }
        Nest nest(nesting_);
        if (too_deep(name.pos))
            return {};
        take();  // (
        // Only an aggregate sets and clears the flag, so an IF inside SUM leaves it set for its
        // remaining arguments.
        const bool outer = f->aggregate;
        if (outer)
            in_aggregate_ = true;
        std::vector<NodePtr> args;
        bool ok = true;
        if (peek().kind == Tok::RParen) {
            take();
        } else {
            for (;;) {
                NodePtr a = parse_or();
                if (!a) {
                    ok = false;
                    break;
                }
                args.push_back(std::move(a));
                if (peek().kind == Tok::Comma) {
                    take();
                    continue;
                }
                if (peek().kind == Tok::RParen) {
                    take();
                    break;
                }
                fail(peek().pos, QStringLiteral("缺少「,」或「)」"));
                ok = false;
                break;
            }
        }
        if (outer)
            in_aggregate_ = false;
        if (!ok)
            return {};
        const int count = int(args.size());
        // Checked after all arguments are parsed, so an error inside an argument is reported
        // before a wrong count.
        if (count < f->min_args || count > f->max_args) {
            const QString need = f->min_args == f->max_args
                ? QString::number(f->min_args)
                : QStringLiteral("%1 或 %2").arg(f->min_args).arg(f->max_args);
            fail(name.pos, QStringLiteral("%1 需要 %2 個參數").arg(QLatin1String(f->name), need));
            return {};
        }
        if (!f->aggregate)
            return make(f->op, name.pos, std::move(args));

        NodePtr n = make(Op::Aggregate, name.pos);
        if (!n)
            return {};
        auto call = std::make_unique<AggregateCall>();
        call->kind = f->kind;
        if (!args.empty()) {
            // The leftmost field decides the data set: SUM(A."x" * B."y") belongs to A. Without a
            // field, as in COUNT(), the name stays empty.
            if (const Node* field = args.front()->first_field())
                call->dataset = field->dataset;
            // Set by hand because the argument is not in args. Nodes built above this one then
            // still count its levels.
            n->depth = args.front()->depth + 1;
            n->argument = std::make_unique<Expression>(Node::make_expression(std::move(args.front()), {}));
            call->argument = n->argument.get();
        }
        // The node keeps the plain pointer while calls_ takes ownership; run() later moves the
        // calls into the same Expression as the tree.
        n->call = call.get();
        calls_.push_back(std::move(call));
        return n;
    }

    QStringView memo_;
    qsizetype begin_;
    qsizetype end_;
    std::vector<Token> tokens_;
    size_t at_ = 0;
    std::vector<std::unique_ptr<AggregateCall>> calls_;
    QString error_;
    int nesting_ = 0;
    bool in_aggregate_ = false;
};

}  // namespace

// ---- Expression -----------------------------------------------------------

Expression::Expression() = default;
// Defaulted here, where Node is complete, because destroying or moving the tree needs its full
// type.
Expression::~Expression() = default;
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;

std::optional<Expression> Expression::parse(const QString& text, QString* error)
{
    return Parser(text, 0, text.size()).run(error);
}

Value Expression::evaluate(EvalContext& context) const
{
    // An Expression without a tree, such as one moved from, gives Null.
    return root_ ? root_->evaluate(context) : Value();
}

std::vector<Reference> Expression::references() const
{
    std::vector<Reference> out;
    if (root_)
        root_->collect(out);
    return out;
}

// The pointers stay valid as long as this Expression, or the one it is moved into, lives. They
// match those that evaluate() passes to the context.
std::vector<const AggregateCall*> Expression::aggregates() const
{
    std::vector<const AggregateCall*> out;
    out.reserve(calls_.size());
    for (const auto& c : calls_)
        out.push_back(c.get());
    return out;
}

// ---- MemoText -------------------------------------------------------------

struct MemoText::Piece {
    // Used when there is no expression; a piece carries either this or an expression.
    QString literal;
    std::optional<Expression> expression;
};

MemoText::MemoText() = default;
MemoText::~MemoText() = default;
MemoText::MemoText(MemoText&&) noexcept = default;
MemoText& MemoText::operator=(MemoText&&) noexcept = default;

// "a [b] c" becomes the literal "a ", the expression b and the literal " c". A "]" outside
// brackets is plain text, and a "[" can be printed by writing ['['].
std::optional<MemoText> MemoText::parse(const QString& text, QString* error)
{
    const auto failed = [&](qsizetype index, const QString& what) -> std::optional<MemoText> {
        if (error)
            *error = QStringLiteral("第 %1 個字元：%2").arg(QString::number(char_position(text, index)), what);
        return std::nullopt;
    };

    MemoText memo;
    QString literal;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (text[i] != QLatin1Char('[')) {
            literal += text[i++];
            continue;
        }
        // The matching bracket: nested pairs count, brackets inside a quoted
        // text or field name do not (a doubled quote closes and reopens).
        int depth = 0;
        // Null outside quotes, else the quote character being waited for, so that a " inside '...'
        // does not end the text.
        QChar quote;
        qsizetype close = i;
        for (; close < n; ++close) {
            const QChar c = text[close];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                quote = c;
            } else if (c == QLatin1Char('[')) {
                ++depth;
            } else if (c == QLatin1Char(']') && --depth == 0) {
                break;
            }
        }
        if (close >= n) {
            // An open quote swallows the closing bracket, so the missing quote is named as the
            // cause in that case.
            if (!quote.isNull())
                return failed(n, QStringLiteral("缺少「%1」").arg(quote));
            return failed(n, QStringLiteral("缺少「]」（第 %1 個字元的「[」）")
                                 .arg(QString::number(char_position(text, i))));
        }
        QString why;
        // The parser gets the whole text with a range, so its error positions already count from
        // the memo's start.
        auto e = Parser(text, i + 1, close).run(&why);
        if (!e) {
            if (error)
                *error = why;
            return std::nullopt;
        }
        if (!literal.isEmpty()) {
            memo.pieces_.push_back(Piece{std::move(literal), std::nullopt});
            // A moved-from string has no promised content, so it is emptied before the next
            // literal is gathered.
            literal.clear();
        }
        memo.pieces_.push_back(Piece{QString(), std::move(e)});
        i = close + 1;
    }
    if (!literal.isEmpty())
        memo.pieces_.push_back(Piece{std::move(literal), std::nullopt});
    return memo;
}

// Brackets are not looked at, so any text passes unchanged and nothing can fail.
MemoText MemoText::literal(const QString& text)
{
    MemoText memo;
    if (!text.isEmpty())
        memo.pieces_.push_back(Piece{text, std::nullopt});
    return memo;
}

// Also true for an empty memo, which has no pieces at all.
bool MemoText::is_literal() const
{
    return std::none_of(pieces_.begin(), pieces_.end(), [](const Piece& p) { return p.expression.has_value(); });
}

// The format reaches only the expressions; literal pieces are printed as they stand. Null results
// add nothing.
QString MemoText::evaluate(EvalContext& context, const QString& format) const
{
    if (pieces_.size() == 1 && !pieces_.front().expression)
        return pieces_.front().literal;
    QString out;
    for (const auto& p : pieces_)
        out += p.expression ? p.expression->evaluate(context).to_text(format) : p.literal;
    return out;
}

// Each expression lists its own references without repeats; they are checked again here because
// two expressions may read the same field.
std::vector<Reference> MemoText::references() const
{
    std::vector<Reference> out;
    for (const auto& p : pieces_) {
        if (!p.expression)
            continue;
        for (auto& r : p.expression->references()) {
            const bool known = std::any_of(out.begin(), out.end(), [&r](const Reference& o) {
                return o.kind == r.kind && o.dataset == r.dataset && o.name == r.name;
            });
            if (!known)
                out.push_back(std::move(r));
        }
    }
    return out;
}

// Nothing is merged: the same SUM written twice gives two calls, each needing its own result.
std::vector<const AggregateCall*> MemoText::aggregates() const
{
    std::vector<const AggregateCall*> out;
    for (const auto& p : pieces_)
        if (p.expression)
            for (const auto* c : p.expression->aggregates())
                out.push_back(c);
    return out;
}

// The pointers lead into the pieces of this object, so they must not be used after it is destroyed
// or assigned to.
std::vector<const Expression*> MemoText::expressions() const
{
    std::vector<const Expression*> out;
    for (const auto& p : pieces_)
        if (p.expression)
            out.push_back(&*p.expression);
    return out;
}

}  // namespace report
