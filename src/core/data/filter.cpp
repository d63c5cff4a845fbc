/*
 * Builds the predicate tree that a Filter is, either from typed values in code or from one of the
 * fixed strings. A leaf holds an operator, a field name and a value; And, Or and Not hold child
 * filters instead. The parser walks down from expr through term and factor to comparison, and
 * builds its result with the same factory functions that callers use, so both ways give the same
 * shapes. Nothing here looks at a row or checks that a field exists. A string that does not fit
 * the grammar to its last character gives no filter at all, rather than a part of one.
 */
#include "filter.h"

#include "decimal.h"

#include <utility>

Filter::Filter() = default;

Filter Filter::make(Op op, const QString& field, QVariant value)
{
    Filter f;
    f.op_ = op;
    f.field_ = field;
    f.value_ = std::move(value);
    return f;
}

Filter Filter::eq(const QString& field, const QVariant& value) { return make(Op::Eq, field, value); }

Filter Filter::ne(const QString& field, const QVariant& value) { return make(Op::Ne, field, value); }

Filter Filter::lt(const QString& field, const QVariant& value) { return make(Op::Lt, field, value); }

Filter Filter::le(const QString& field, const QVariant& value) { return make(Op::Le, field, value); }

Filter Filter::gt(const QString& field, const QVariant& value) { return make(Op::Gt, field, value); }

Filter Filter::ge(const QString& field, const QVariant& value) { return make(Op::Ge, field, value); }

Filter Filter::starts_with(const QString& field, const QString& text) { return make(Op::StartsWith, field, text); }

Filter Filter::contains(const QString& field, const QString& text) { return make(Op::Contains, field, text); }

Filter Filter::is_null(const QString& field) { return make(Op::IsNull, field); }

Filter Filter::not_null(const QString& field) { return make(Op::NotNull, field); }

// A single part comes back unwrapped, so a parsed "a=1" is a plain Eq and not an And inside an Or.
// An empty list is kept as a node without parts; all_of catches that case before it gets here,
// while any_of relies on it.
Filter Filter::join(Op op, QList<Filter> parts)
{
    if (parts.size() == 1)
        return parts.takeFirst();
    Filter f;
    f.op_ = op;
    f.parts_ = std::move(parts);
    return f;
}

Filter Filter::all_of(QList<Filter> parts)
{
    // An "and" of nothing matches every row, like no filter at all.
    if (parts.isEmpty())
        return Filter();
    return join(Op::And, std::move(parts));
}

// An "or" of nothing matches no row.
Filter Filter::any_of(QList<Filter> parts) { return join(Op::Or, std::move(parts)); }

// The part is wrapped as it is: a double negation stays two nested Not nodes, and a negated Eq
// does not become Ne.
Filter Filter::negate(Filter part)
{
    Filter f;
    f.op_ = Op::Not;
    f.parts_.append(std::move(part));
    return f;
}

// ---------------------------------------------------------------------------
// The parser of the fixed filter strings. The grammar is small:
//   expr   := term { OR term }
//   term   := factor { AND factor }
//   factor := NOT factor | '(' expr ')' | field op value
//   field  := name | '[' name ']'
//   op     := = | <> | != | < | <= | > | >=
//   value  := 'text' ('' is a quote) | number | TRUE | FALSE
// Keywords without regard to case; blanks anywhere between tokens.

namespace {

// One pass over the text with a single position. A method starts at pos_ and leaves it after what
// it has read. Only keyword and symbol may miss and let the caller try something else, because on
// a miss they skip no more than blanks; a nullopt from any other method ends the whole parse.
class Parser {
public:
    explicit Parser(QStringView text) : s_(text) {}

    std::optional<Filter> parse_all()
    {
        skip_blanks();
        // Blank text is a valid filter that matches every row, which callers must tell apart from
        // the nullopt of a text that cannot be read.
        if (at_end())
            return Filter();
        auto f = expr();
        skip_blanks();
        // Anything left over fails the parse: "a=1 b=2" stops after the first comparison and must
        // not pass as "a=1".
        if (!f || !at_end())
            return std::nullopt;
        return f;
    }

private:
    bool at_end() const { return pos_ >= s_.size(); }
    // Past the end this gives a null character, which equals no symbol of the grammar, so callers
    // can look ahead without testing the length first.
    QChar peek(qsizetype ahead = 0) const { return pos_ + ahead < s_.size() ? s_.at(pos_ + ahead) : QChar(); }

    void skip_blanks()
    {
        while (!at_end() && peek().isSpace())
            ++pos_;
    }

    static bool is_name_char(QChar c)
    {
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char('$')
            || c == QLatin1Char('#');
    }

    // A keyword stands alone: "order" is a name, not "or" followed by "der".
    bool keyword(QLatin1StringView word)
    {
        skip_blanks();
        const qsizetype n = word.size();
        if (pos_ + n > s_.size() || s_.mid(pos_, n).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        if (pos_ + n < s_.size() && is_name_char(s_.at(pos_ + n)))
            return false;
        pos_ += n;
        return true;
    }

    bool symbol(QChar c)
    {
        skip_blanks();
        if (peek() != c)
            return false;
        ++pos_;
        return true;
    }

    // Parts joined by a keyword: terms by "or", factors by "and".
    std::optional<Filter> joined(QLatin1StringView word, std::optional<Filter> (Parser::*part)(),
                                 Filter (*join)(QList<Filter>))
    {
        // Precedence comes from the nesting of the calls: "a=1 or b=2 and c=3" collects a=1 and
        // the And of the other two as the parts of one Or. A keyword with nothing valid after it,
        // as in "a=1 or", fails in the next round.
        QList<Filter> parts;
        do {
            auto next = (this->*part)();
            if (!next)
                return std::nullopt;
            parts.append(*next);
        } while (keyword(word));
        return join(std::move(parts));
    }

    std::optional<Filter> expr() { return joined(QLatin1StringView("or"), &Parser::term, &Filter::any_of); }
    std::optional<Filter> term() { return joined(QLatin1StringView("and"), &Parser::factor, &Filter::all_of); }

    std::optional<Filter> factor()
    {
        // Binds to the next factor alone, so "not a=1 and b=2" is the And of Not(a=1) with b=2. It
        // is tried before a field name, so a field called "not" has to stand in brackets.
        if (keyword(QLatin1StringView("not"))) {
            auto inner = factor();
            if (!inner)
                return std::nullopt;
            return Filter::negate(*inner);
        }
        if (symbol(QLatin1Char('('))) {
            auto inner = expr();
            if (!inner || !symbol(QLatin1Char(')')))
                return std::nullopt;
            return inner;
        }
        return comparison();
    }

    std::optional<QString> field_name()
    {
        skip_blanks();
        // Brackets allow names that the bare form cannot hold, such as ones with blanks inside or
        // a leading digit. Blanks at either end are dropped.
        if (symbol(QLatin1Char('['))) {
            const qsizetype close = s_.indexOf(QLatin1Char(']'), pos_);
            if (close < 0)
                return std::nullopt;
            const QString name = s_.mid(pos_, close - pos_).trimmed().toString();
            pos_ = close + 1;
            if (name.isEmpty())
                return std::nullopt;
            return name;
        }
        const qsizetype start = pos_;
        while (!at_end() && is_name_char(peek()))
            ++pos_;
        // The test for an empty name comes first because at the end of the text there is no
        // character at start to look at.
        if (pos_ == start || s_.at(start).isDigit())
            return std::nullopt;
        return s_.mid(start, pos_ - start).toString();
    }

    std::optional<Filter::Op> comparison_op()
    {
        skip_blanks();
        const QChar c = peek();
        const QChar d = peek(1);
        if (c == QLatin1Char('=')) {
            pos_ += 1;
            return Filter::Op::Eq;
        }
        // Tested before the single "<", which would otherwise take the first half of "<>" and
        // leave ">" to be read as a value.
        if ((c == QLatin1Char('<') && d == QLatin1Char('>')) || (c == QLatin1Char('!') && d == QLatin1Char('='))) {
            pos_ += 2;
            return Filter::Op::Ne;
        }
        if (c == QLatin1Char('<') || c == QLatin1Char('>')) {
            const bool or_equal = d == QLatin1Char('=');
            pos_ += or_equal ? 2 : 1;
            if (c == QLatin1Char('<'))
                return or_equal ? Filter::Op::Le : Filter::Op::Lt;
            return or_equal ? Filter::Op::Ge : Filter::Op::Gt;
        }
        return std::nullopt;
    }

    std::optional<QVariant> literal()
    {
        skip_blanks();
        if (peek() == QLatin1Char('\'')) {
            QString text;
            ++pos_;
            while (true) {
                if (at_end())
                    return std::nullopt;
                const QChar c = s_.at(pos_++);
                if (c == QLatin1Char('\'')) {
                    // A quote followed by another stands for one quote: 'it''s' gives it's. A
                    // quote followed by anything else, or by the end of the text, closes the
                    // value.
                    if (peek() != QLatin1Char('\''))
                        break;
                    ++pos_;
                }
                text.append(c);
            }
            return QVariant(text);
        }
        if (keyword(QLatin1StringView("true")))
            return QVariant(true);
        if (keyword(QLatin1StringView("false")))
            return QVariant(false);
        const qsizetype start = pos_;
        if (peek() == QLatin1Char('-') || peek() == QLatin1Char('+'))
            ++pos_;
        while (!at_end() && (peek().isDigit() || peek() == QLatin1Char('.')))
            ++pos_;
        // A number must not run into a name: "12abc" is refused here instead of being read as 12.
        if (!at_end() && is_name_char(peek()))
            return std::nullopt;
        const QStringView number = s_.mid(start, pos_ - start);
        bool whole = false;
        // Whole numbers become 64-bit integers and the rest go through Decimal, so 1.5 is not
        // rounded to a binary fraction. A whole number too large for 64 bits also goes on to
        // Decimal.
        const qlonglong n = number.toLongLong(&whole);
        if (whole)
            return QVariant(n);
        if (number.contains(QLatin1Char(','))) // Decimal::parse would take separators
            return std::nullopt;
        if (const auto d = Decimal::parse(number))
            return d->to_variant();
        return std::nullopt;
    }

    std::optional<Filter> comparison()
    {
        const auto name = field_name();
        if (!name)
            return std::nullopt;
        const auto op = comparison_op();
        if (!op)
            return std::nullopt;
        const auto value = literal();
        if (!value)
            return std::nullopt;
        switch (*op) {
        case Filter::Op::Eq: return Filter::eq(*name, *value);
        case Filter::Op::Ne: return Filter::ne(*name, *value);
        case Filter::Op::Lt: return Filter::lt(*name, *value);
        case Filter::Op::Le: return Filter::le(*name, *value);
        case Filter::Op::Gt: return Filter::gt(*name, *value);
        case Filter::Op::Ge: return Filter::ge(*name, *value);
        // comparison_op yields only the six operators above; this branch covers the rest of the
        // enum.
        default: return std::nullopt;
        }
    }

    // A view, not a copy: the text must outlive the parser, as it does within Filter::parse.
    QStringView s_;
    qsizetype pos_ = 0;
};

}  // namespace

std::optional<Filter> Filter::parse(const QString& text)
{
    return Parser(text).parse_all();
}
