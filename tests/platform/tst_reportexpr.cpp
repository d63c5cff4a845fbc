// The expressions of report memos: printed results, parse errors, the
// aggregate calls handed to the layout engine, and the running aggregates.

#include "decimal.h"
#include "reportexpr.h"

#include <QHash>
#include <QRandomGenerator>
#include <QTest>

#include <memory>
#include <vector>

using report::Accumulator;
using report::AggregateCall;
using report::AggregateKind;
using report::Expression;
using report::MemoText;
using report::Reference;
using report::Value;

// Make both enums usable as column types, because the data-driven tests pass values through
// addColumn, newRow and QFETCH by their registered type. Each such test reads one row, parses or
// feeds its input, and compares the outcome with the expected columns; a Row object stands in for
// the data behind the expressions and logs what was asked of it.
Q_DECLARE_METATYPE(report::AggregateKind)
Q_DECLARE_METATYPE(report::Value::Kind)

namespace {

// Turns a literal into a Decimal for the fixtures. A literal that does not parse ends the whole
// run through qFatal, so the dereference below is reached only with a value present.
Decimal dec(const char* text)
{
    const auto d = Decimal::parse(QString::fromUtf8(text));
    if (!d)
        qFatal("bad decimal literal in test: %s", text);
    return *d;
}

// Builds a variant that has the type QString but holds no value, the form a database NULL in a
// text column takes. It differs from QVariant(), which has no type at all; value_from_variant
// tests both forms.
QVariant null_text()
{
    return QVariant(QMetaType::fromType<QString>());
}

// One row of the band's data set ("ADOQuery") and a second set, program
// variables, and a record of what the expression asked for.
class Row : public report::EvalContext {
public:
    // Both sets have the fields pcs and actual with different values (3 and 7, 0.00 and 2.5), so a
    // lookup in the wrong set changes the printed result. The zero in ADOQuery.actual also serves
    // the division by zero, and remark is the null operand of many rows.
    Row()
    {
        set("ADOQuery", "jobno", "J001");
        set("ADOQuery", "pcs", 3);
        set("ADOQuery", "charge", QVariant::fromValue(dec("12.50")));
        set("ADOQuery", "actual", QVariant::fromValue(dec("0.00")));
        set("ADOQuery", "cc", "CC");
        set("ADOQuery", "cur", "HKD");
        set("ADOQuery", "remark", null_text());
        set("ADOQuery", "text_num", "1,234.5");
        set("ADOQuery", "name", "  Ab c ");
        set("ADOQuery", "when", QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
        set("ADOQuery", "day", QDate(2024, 3, 5));
        set("ADOQuery", "flag", true);
        set("ADOQuery2", "pcs", 7);
        set("ADOQuery2", "actual", 2.5);
        // These keys bypass set(), so they must be written in lower case here: variable() lowers
        // the name it is asked for, and [PAGE#] is found as page#.
        variables.insert("lister", QString("王小明"));
        variables.insert("page#", 2);
        variables.insert("totalpages", 5);
        variables.insert("制表人", QString("李四"));
    }

    // Stores a value under one lower-case key, so ("ADOQuery", "jobno") becomes adoquery.jobno.
    // field() builds its key the same way, and the two must stay in step.
    void set(const QString& dataset, const QString& field, const QVariant& v)
    {
        fields.insert(dataset.toLower() + '.' + field.toLower(), v);
    }

    Value field(const QString& dataset, const QString& field) override
    {
        // An empty dataset name stands for the band's own set, so ["jobno"] and [ADOQuery."jobno"]
        // both end at adoquery.jobno. The key is logged before the lookup, so reads also shows
        // fields that do not exist; those come back as an invalid variant and become a Null value.
        const QString key = (dataset.isEmpty() ? QStringLiteral("adoquery") : dataset.toLower()) + '.' + field.toLower();
        reads << key;
        return Value::from_variant(fields.value(key));
    }

    Value variable(const QString& name) override
    {
        // Logged in lower case without a dot, which is how a variable can be told from a field in
        // reads.
        reads << name.toLower();
        return Value::from_variant(variables.value(name.toLower()));
    }

    // Each kind answers its own number, so a test sees which call printed.
    Value aggregate(const AggregateCall& call) override
    {
        // Keeps the address and not a copy, so tests can check that the call handed over is the
        // very one aggregates() lists. The pointer is good only while the parsed expression that
        // owns the call exists.
        calls.push_back(&call);
        // The tests rely on the order of the enum: Sum prints 100, Count 101, Min 102, Max 103 and
        // Avg 104. Reordering AggregateKind changes these expected texts.
        return Value::number(Decimal::from_int(100 + int(call.kind)));
    }

    QHash<QString, QVariant> fields;
    QHash<QString, QVariant> variables;
    // Field and variable names in the order they were evaluated, repeats included.
    QStringList reads;
    std::vector<const AggregateCall*> calls;
};

// Parses and evaluates in one step against a fresh Row, so no table row sees the log of another. A
// parse error is returned as text starting with ERROR, which makes the failed comparison show the
// parser's message.
QString print(const QString& text, const QString& format = {})
{
    QString error;
    const auto memo = MemoText::parse(text, &error);
    if (!memo)
        return QStringLiteral("ERROR ") + error;
    Row row;
    return memo->evaluate(row, format);
}

// Flattens references into one comparable line: a field becomes F:set.name and a variable V:name.
// A field of the band's own set has an empty set name and shows as F:.pcs.
QString describe(const std::vector<Reference>& refs)
{
    QStringList out;
    for (const auto& r : refs)
        out << (r.kind == Reference::Kind::Field ? QStringLiteral("F:%1.%2").arg(r.dataset, r.name)
                                                 : QStringLiteral("V:%1").arg(r.name));
    return out.join(' ');
}

} // namespace

// Qt Test finds the private slots by name and runs a slot once for each row that the slot with the
// same name plus _data adds. A data slot without its partner, or a renamed half of a pair, breaks
// that link.
class TestReportExpr : public QObject
{
    Q_OBJECT

private slots:
    void prints_data();
    void prints();
    void format_applies_to_each_expression();
    void literal_memo_prints_brackets();

    void value_from_variant_data();
    void value_from_variant();
    void truthy_data();
    void truthy();

    void parse_errors_data();
    void parse_errors();
    void expression_parse_counts_from_its_own_text();
    void hostile_nesting_fails_cleanly_data();
    void hostile_nesting_fails_cleanly();
    void prefixes_and_mutations_never_crash();

    void aggregate_calls_data();
    void aggregate_calls();
    void aggregate_call_is_stable_across_moves();
    void if_evaluates_only_the_branch_taken();

    void references_data();
    void references();

    void accumulator_data();
    void accumulator();
    void accumulator_reset_starts_over();
};

// ---- printed results --------------------------------------------------------

void TestReportExpr::prints_data()
{
    // The column names must match the QFETCH names in prints(), and each row streams its values in
    // the order the columns are added here.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");

    // fields, variables, literals
    QTest::newRow("plain text") << "運單號碼" << "" << "運單號碼";
    QTest::newRow("empty text") << "" << "" << "";
    QTest::newRow("quoted field") << R"([ADOQuery."jobno"])" << "" << "J001";
    QTest::newRow("field among literal text") << R"(去向：[ADOQuery."cur"]（[ADOQuery."cc"]）)" << ""
                                              << "去向：HKD（CC）";
    QTest::newRow("field without quotes") << "[ADOQuery.jobno]" << "" << "J001";
    // Brackets inside an expression only group, so the inner pair changes nothing. That lets a
    // field keep its template brackets inside a larger expression.
    QTest::newRow("bracketed field") << R"([[ADOQuery."jobno"]])" << "" << "J001";
    QTest::newRow("field of the band's set") << R"(["jobno"])" << "" << "J001";
    QTest::newRow("field of a second set") << R"([ADOQuery2."pcs"])" << "" << "7";
    // The angle brackets are plain text around the expression. They make an empty result visible
    // and show that the text around it is still printed.
    QTest::newRow("null field prints nothing") << R"(<[ADOQuery."remark"]>)" << "" << "<>";
    QTest::newRow("variables") << "第[PAGE#]頁 共[TOTALPAGES]頁 [lister]" << "" << "第2頁 共5頁 王小明";
    QTest::newRow("Chinese variable name") << "[制表人]" << "" << "李四";
    QTest::newRow("number") << "[12]" << "" << "12";
    QTest::newRow("fraction") << "[0.50]" << "" << "0.5";
    // The seventh decimal is an exact half, and halves go to the even neighbour: 1.1234565 lies
    // between 1.123456 and 1.123457 and becomes 1.123456. Rounding halves up would give 1.123457.
    QTest::newRow("seven decimals round to six") << "[1.1234565]" << "" << "1.123456";
    QTest::newRow("text with a doubled quote") << "['it''s']" << "" << "it's";
    // A bracket within single quotes must not open or close an expression; the scan for the
    // closing bracket has to know about quoted text.
    QTest::newRow("brackets inside a text") << "['[x]' 'a]b']" << "" << "[x]a]b";
    // Outside an expression a closing bracket is ordinary text. Only the pair around 1 is
    // consumed, which leaves the last bracket in the output.
    QTest::newRow("closing bracket outside") << "a]b[1]]" << "" << "a]b1]";

    // arithmetic
    QTest::newRow("precedence") << "[1+2*3]" << "" << "7";
    QTest::newRow("parentheses") << "[(1+2)*3]" << "" << "9";
    QTest::newRow("brackets group") << "[[1+2]*3]" << "" << "9";
    // Grouping from the left gives (10-4)-3 = 3; from the right it would be 10-(4-3) = 9.
    QTest::newRow("minus is left associative") << "[10-4-3]" << "" << "3";
    // From the left this is (12/4)/3 = 1, from the right 12/(4/3) = 9.
    QTest::newRow("division is left associative") << "[12/4/3]" << "" << "1";
    QTest::newRow("exact decimals") << "[0.1+0.2]" << "" << "0.3";
    QTest::newRow("product of decimals") << "[1.5*1.5]" << "" << "2.25";
    QTest::newRow("division at six decimals") << "[2/3]" << "" << "0.666667";
    QTest::newRow("division normalized") << "[10/4]" << "" << "2.5";
    // 12.50 / 3 = 4.16666..., kept at six decimals as 4.166667.
    QTest::newRow("fields divided") << R"([([ADOQuery."charge"]/[ADOQuery."pcs"])])" << "" << "4.166667";
    QTest::newRow("field by double field") << R"([ADOQuery2."actual" * 2])" << "" << "5";
    QTest::newRow("unary minus") << "[-3+1]" << "" << "-2";
    QTest::newRow("double minus") << "[--3]" << "" << "3";
    QTest::newRow("minus after times") << "[2*-3]" << "" << "-6";
    // A minus after an operand is always the subtraction, spaces or not. Read as a sign, it would
    // make two adjacent operands, 5 and -2, and print 5-2.
    QTest::newRow("space before minus subtracts") << "[5 -2]" << "" << "3";

    // empty results
    QTest::newRow("division by zero field") << R"(x[([ADOQuery."charge"]/[ADOQuery."actual"])]y)" << ""
                                            << "xy";
    // The result is empty and not zero, so even the format 0.00 prints nothing.
    QTest::newRow("division by zero literal") << "[1/0]" << "0.00" << "";
    // Null makes the sum empty when the other side is a number. Next to a text it joins as an
    // empty text instead, as in 'A'+null+'B' further down.
    QTest::newRow("null plus number") << R"([ADOQuery."remark"+1])" << "" << "";
    QTest::newRow("number times null") << R"([2*ADOQuery."remark"])" << "" << "";
    QTest::newRow("minus null") << R"([-ADOQuery."remark"])" << "" << "";
    QTest::newRow("text minus number") << "['A'-1]" << "" << "";
    QTest::newRow("text divided") << "[6/'x']" << "" << "";
    QTest::newRow("minus text") << "[-'x']" << "" << "";
    // A date is no number, yet this does not fall back to joining texts as 'A'+1 does.
    QTest::newRow("date plus number") << R"([ADOQuery."when"+1])" << "" << "";

    // plus joins texts that are no numbers
    QTest::newRow("text plus number joins") << "['A'+1]" << "" << "A1";
    QTest::newRow("number plus text joins") << "[1+'A']" << "" << "1A";
    // Plus looks at the content and not only at the kind: two texts that both read as numbers are
    // added, 5 + 1.5 = 6.5, where joining would print 51.5.
    QTest::newRow("numeric texts add") << "['5'+'1.5']" << "" << "6.5";
    QTest::newRow("text plus null joins") << R"(['A'+ADOQuery."remark"+'B'])" << "" << "AB";
    QTest::newRow("fields joined") << R"([ADOQuery."cur"+'-'+ADOQuery."pcs"])" << "" << "HKD-3";
    // The thousands comma in 1,234.5 is accepted when a text is read as a number, so the sum is
    // 1234.5 + 1 = 1235.5.
    QTest::newRow("grouped numeric text adds") << R"([ADOQuery."text_num"+1])" << "" << "1235.5";

    // adjacency
    QTest::newRow("adjacent fields") << R"([ADOQuery."cur" ' ' ADOQuery."charge"])" << "" << "HKD 12.5";
    // Operands without an operator between them are joined as texts, even when both are numbers.
    QTest::newRow("adjacent numbers") << "[1 2]" << "" << "12";
    // Plus binds tighter than adjacency: 1+1 is summed first, then 2, = and 2 are joined.
    QTest::newRow("adjacent after sum") << "[1+1 '=' 2]" << "" << "2=2";
    // Covers each form that may start an operand: text, function, parentheses, brackets, quoted
    // field, variable and number. With the values of Row they print b, J001 and the lister's name
    // in their places.
    QTest::newRow("adjacent every operand kind") << R"(['a' IF(1,'b','c') ('d') [1] "jobno" lister 2])" << ""
                                                 << "abd1J001王小明2";
    QTest::newRow("adjacent null") << R"(['<' ADOQuery."remark" '>'])" << "" << "<>";
    // The join gives the text 12, which is then compared with the number 12 as a number. If the
    // comparison came first, 2 = 12 would be False and the result 1False.
    QTest::newRow("adjacency binds before comparison") << "[1 2 = 12]" << "" << "True";
    QTest::newRow("expressions side by side") << R"([ADOQuery."jobno"][ADOQuery."cur"])" << "" << "J001HKD";
    QTest::newRow("literal minus between expressions") << "[1]-[2]" << "" << "1-2";

    // comparisons and logic
    QTest::newRow("less") << "[1<2]" << "" << "True";
    QTest::newRow("numbers compare as numbers") << "[10>9]" << "" << "True";
    // Both texts read as numbers, so 10 > 9 holds; compared as texts, 10 would sort before 9.
    QTest::newRow("numeric texts compare as numbers") << "['10'>'9']" << "" << "True";
    // The text 9a is no number, so both sides are compared as texts, and the character 1 sorts
    // before 9.
    QTest::newRow("texts compare as texts") << "['10'<'9a']" << "" << "True";
    QTest::newRow("scales do not matter") << "[2=2.00]" << "" << "True";
    QTest::newRow("text case matters") << "['B'='b']" << "" << "False";
    QTest::newRow("not equal") << "[1<>1]" << "" << "False";
    QTest::newRow("greater or equal") << "[3>=3]" << "" << "True";
    QTest::newRow("less or equal") << "[3<=2]" << "" << "False";
    // Null equals an empty text but not the number 0, as the next row shows. A memo can therefore
    // test for a missing value with = '' without catching real zeros.
    QTest::newRow("null equals empty text") << R"([ADOQuery."remark"=''])" << "" << "True";
    QTest::newRow("null is not zero") << R"([ADOQuery."remark"=0])" << "" << "False";
    // A plain date counts as midnight of that day, so 14:07:09 on the same day is greater.
    QTest::newRow("date-times by time") << R"([ADOQuery."when" > ADOQuery."day"])" << "" << "True";
    QTest::newRow("date-time equal to itself") << R"([ADOQuery."day" = ADOQuery."day"])" << "" << "True";
    QTest::newRow("bool as text") << R"([ADOQuery."flag"='True'])" << "" << "True";
    QTest::newRow("and") << "[1=1 and 2=2]" << "" << "True";
    QTest::newRow("or") << "[1=2 OR 2=2]" << "" << "True";
    // The comparison is made before the not. Read as (not 1)=2, it would compare False with 2.
    QTest::newRow("not") << "[not 1=2]" << "" << "True";
    QTest::newRow("not not") << "[Not not 1]" << "" << "True";
    QTest::newRow("and of empty text") << "[1 and '']" << "" << "False";
    // Evaluated as 1=1 or (1=2 and 1=2), which is True. Grouped from the left it would be (1=1 or
    // 1=2) and 1=2, which is False.
    QTest::newRow("and binds before or") << "[1=1 or 1=2 and 1=2]" << "" << "True";
    // Evaluated as (not 1=2) and 1=2, which is False; applying not to the whole conjunction would
    // give True.
    QTest::newRow("not binds before and") << "[not 1=2 and 1=2]" << "" << "False";

    // IF
    QTest::newRow("IF then") << R"([(IF([ADOQuery."cc"]='CC',[ADOQuery."cur"],''))])" << "" << "HKD";
    QTest::newRow("IF else") << R"([IF(ADOQuery."cc"='PP','x','y')])" << "" << "y";
    QTest::newRow("if in lower case") << "[if(1,'a','b')]" << "" << "a";
    QTest::newRow("IF on zero") << "[If(0,'a','b')]" << "" << "b";
    QTest::newRow("IF on null") << R"([IF(ADOQuery."remark",'a','b')])" << "" << "b";
    // IF hands on the value itself and not its text. The charge is still a number when the format
    // is applied; its bare text would be 12.5.
    QTest::newRow("IF value keeps its kind") << R"([IF(1, ADOQuery."charge", 0)])" << "0.00" << "12.50";

    // formats
    QTest::newRow("fixed decimals") << R"([ADOQuery."charge"])" << "0.00" << "12.50";
    // Both values are exact halves, so 12.50 goes down to 12 and 13.5 goes up to 14, in each case
    // to the even number.
    QTest::newRow("no decimals rounds half to even") << R"([ADOQuery."charge"] [13.5])" << "0" << "12 14";
    QTest::newRow("grouped") << "[1234567.891]" << "#,##0.00" << "1,234,567.89";
    QTest::newRow("grouped negative") << "[-1234.5]" << "#,##0.00" << "-1,234.50";
    // Each # allows a decimal without requiring it: 1.456 is cut to two places as 1.46, and 2 gets
    // neither a decimal nor a point.
    QTest::newRow("optional decimals") << "[1.5] [1.456] [2]" << "0.##" << "1.5 1.46 2";
    QTest::newRow("some decimals fixed") << "[2] [2.25]" << "0.0#" << "2.0 2.25";
    // A text that reads as a number takes the number format, grouping comma and all: 1,234.5
    // becomes 1234.50. Without a format it would stay as it is.
    QTest::newRow("numeric text formatted") << R"([ADOQuery."text_num"])" << "0.00" << "1234.50";
    QTest::newRow("other text as it is") << R"([ADOQuery."cur"])" << "0.00" << "HKD";
    QTest::newRow("null with a format") << R"([ADOQuery."remark"])" << "0.00" << "";
    QTest::newRow("date-time") << R"([ADOQuery."when"])" << "" << "2024-03-05 14:07:09";
    QTest::newRow("date at midnight") << R"([ADOQuery."day"])" << "" << "2024-03-05";
    QTest::newRow("date-time format") << R"([ADOQuery."when"])" << "yyyy/MM/dd HH:mm" << "2024/03/05 14:07";
    // One format serves every expression of a memo, so a value of another kind must ignore it and
    // print in its default form. The next row shows the same for a number under a date format.
    QTest::newRow("date-time ignores a number format") << R"([ADOQuery."when"])" << "0.00"
                                                       << "2024-03-05 14:07:09";
    QTest::newRow("number ignores a date format") << "[1.50]" << "yyyy" << "1.5";
    QTest::newRow("bool") << R"([ADOQuery."flag"] [1>2])" << "" << "True False";

    // functions
    QTest::newRow("FORMATFLOAT") << R"([FORMATFLOAT('0.00', ADOQuery."pcs")])" << "" << "3.00";
    QTest::newRow("FORMATFLOAT grouped") << "[formatfloat('#,##0.00', 1234.5)]" << "" << "1,234.50";
    // Unlike a memo's own format, which leaves ordinary text as it is, FORMATFLOAT gives nothing
    // for a text that is no number.
    QTest::newRow("FORMATFLOAT of a text") << "[FORMATFLOAT('0.00', 'x')]" << "" << "";
    QTest::newRow("FORMATDATETIME") << R"([FORMATDATETIME('yyyy-MM-dd', ADOQuery."when")])" << "" << "2024-03-05";
    // A text in date-time form is converted before formatting, whereas the number 5 in the row
    // below gives an empty result.
    QTest::newRow("FORMATDATETIME of a text") << "[FORMATDATETIME('HH:mm', '2024-01-02 03:04:05')]" << ""
                                              << "03:04";
    QTest::newRow("FORMATDATETIME of a number") << "[FORMATDATETIME('HH:mm', 5)]" << "" << "";
    QTest::newRow("TRIM") << R"(<[TRIM(ADOQuery."name")]>)" << "" << "<Ab c>";
    QTest::newRow("UPPER") << R"(<[UPPER(ADOQuery."name")]>)" << "" << "<  AB C >";
    QTest::newRow("UPPER of joined texts") << "[upper('ab' 'c')]" << "" << "ABC";
    QTest::newRow("TRIM of null") << R"(<[TRIM(ADOQuery."remark")]>)" << "" << "<>";
    QTest::newRow("COPY") << "[COPY('ABCDEF', 2, 3)]" << "" << "BCD";
    QTest::newRow("COPY past the end") << "[COPY('ABCDEF', 5, 10)]" << "" << "EF";
    // Positions count from 1, and a start of 0 is moved to 1 without shortening the count: two
    // characters are still copied.
    QTest::newRow("COPY from zero") << "[COPY('ABCDEF', 0, 2)]" << "" << "AB";
    QTest::newRow("COPY after the end") << "<[COPY('ABCDEF', 7, 1)]>" << "" << "<>";
    QTest::newRow("COPY negative count") << "<[COPY('ABCDEF', 2, -1)]>" << "" << "<>";
    // Counts characters and not bytes, so start 2 and count 2 give the second and third character.
    QTest::newRow("COPY Chinese") << "[COPY('運單號碼', 2, 2)]" << "" << "單號";
    QTest::newRow("COPY of a number") << R"([COPY(ADOQuery."charge", 1, 2)])" << "" << "12";
    QTest::newRow("functions nest") << R"([COPY(UPPER(TRIM(ADOQuery."name")), 1, 2)])" << "" << "AB";
}

void TestReportExpr::prints()
{
    QFETCH(QString, text);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(print(text, format), expected);
}

// The format reaches each expression separately and leaves the text between them alone. HKD is no
// number and passes through unchanged.
void TestReportExpr::format_applies_to_each_expression()
{
    QCOMPARE(print("[1] / [2] ([ADOQuery.cur])", "0.00"), QString("1.00 / 2.00 (HKD)"));
}

void TestReportExpr::literal_memo_prints_brackets()
{
    // This text has an unfinished bracket and would not parse. literal() takes it without looking
    // for expressions, so it must print character for character.
    const MemoText memo = MemoText::literal(R"(制表人：[lister] [ADOQuery."x")");
    QVERIFY(memo.is_literal());
    QVERIFY(memo.references().empty());
    QVERIFY(memo.expressions().empty());
    Row row;
    QCOMPARE(memo.evaluate(row, "0.00"), QString(R"(制表人：[lister] [ADOQuery."x")"));
    QVERIFY(row.reads.isEmpty());

    QString error;
    // Parsing a text without brackets also ends in a literal memo, so is_literal() describes the
    // content and not which function built it.
    const auto plain = MemoText::parse("小計：", &error);
    QVERIFY(plain && plain->is_literal());
    const auto mixed = MemoText::parse("小計：[1] [2]", &error);
    QVERIFY(mixed && !mixed->is_literal());
    // Only the bracketed parts are counted; the label and the space between them are not
    // expressions.
    QCOMPARE(mixed->expressions().size(), size_t(2));
}

// ---- values -----------------------------------------------------------------

void TestReportExpr::value_from_variant_data()
{
    QTest::addColumn<QVariant>("variant");
    QTest::addColumn<Value::Kind>("kind");
    QTest::addColumn<QString>("printed");

    QTest::newRow("invalid") << QVariant() << Value::Kind::Null << "";
    QTest::newRow("SQL NULL text") << null_text() << Value::Kind::Null << "";
    QTest::newRow("SQL NULL number") << QVariant(QMetaType::fromType<double>()) << Value::Kind::Null << "";
    QTest::newRow("int") << QVariant(5) << Value::Kind::Number << "5";
    // Too large for 32 bits, so a conversion by way of int would change the value.
    QTest::newRow("long long") << QVariant(qlonglong(-9000000000)) << Value::Kind::Number << "-9000000000";
    // In binary floating point this sum is 0.30000000000000004. Bringing a double to six decimals
    // removes the noise.
    QTest::newRow("double noise gone") << QVariant(0.1 + 0.2) << Value::Kind::Number << "0.3";
    QTest::newRow("double at six decimals") << QVariant(1.23456789) << Value::Kind::Number << "1.234568";
    // NaN and infinity have no decimal form, so they become Null and print nothing.
    QTest::newRow("NaN") << QVariant(qQNaN()) << Value::Kind::Null << "";
    QTest::newRow("infinity") << QVariant(qInf()) << Value::Kind::Null << "";
    QTest::newRow("decimal keeps its scale") << QVariant::fromValue(dec("1.50")) << Value::Kind::Number << "1.5";
    QTest::newRow("text") << QVariant(QString("abc")) << Value::Kind::Text << "abc";
    // The kind follows the variant's type and not its content. As Text it keeps the final zero;
    // the same value as a number would print 12.5.
    QTest::newRow("numeric text stays text") << QVariant(QString("12.50")) << Value::Kind::Text << "12.50";
    QTest::newRow("bytes") << QVariant(QByteArray("運單")) << Value::Kind::Text << "運單";
    QTest::newRow("date") << QVariant(QDate(2024, 2, 29)) << Value::Kind::DateTime << "2024-02-29";
    // One second past midnight is enough for the time to be printed; at exact midnight only the
    // date appears.
    QTest::newRow("date-time") << QVariant(QDateTime(QDate(2024, 2, 29), QTime(0, 0, 1))) << Value::Kind::DateTime
                               << "2024-02-29 00:00:01";
    QTest::newRow("invalid date") << QVariant(QDate()) << Value::Kind::Null << "";
    QTest::newRow("bool") << QVariant(false) << Value::Kind::Bool << "False";
}

void TestReportExpr::value_from_variant()
{
    QFETCH(QVariant, variant);
    QFETCH(Value::Kind, kind);
    QFETCH(QString, printed);
    const Value v = Value::from_variant(variant);
    // The kind is compared as well as the text, because Null and an empty Text print alike.
    QCOMPARE(v.kind(), kind);
    QCOMPARE(v.to_text(), printed);
}

void TestReportExpr::truthy_data()
{
    QTest::addColumn<QVariant>("variant");
    QTest::addColumn<bool>("truthy");
    QTest::newRow("null") << QVariant() << false;
    QTest::newRow("zero") << QVariant::fromValue(dec("0.00")) << false;
    QTest::newRow("non-zero") << QVariant::fromValue(dec("-0.01")) << true;
    QTest::newRow("empty text") << QVariant(QString("")) << false;
    // Any text that is not empty counts as true, even 0, although the number 0 is false. Truth
    // does not go through the conversion to numbers that comparisons use.
    QTest::newRow("text") << QVariant(QString("0")) << true;
    QTest::newRow("false") << QVariant(false) << false;
    QTest::newRow("true") << QVariant(true) << true;
    QTest::newRow("date") << QVariant(QDate(2024, 1, 1)) << true;
}

void TestReportExpr::truthy()
{
    QFETCH(QVariant, variant);
    QFETCH(bool, truthy);
    QCOMPARE(Value::from_variant(variant).truthy(), truthy);
}

// ---- parse errors -----------------------------------------------------------

void TestReportExpr::parse_errors_data()
{
    QTest::addColumn<QString>("text");
    // Positions count from 1 over the whole memo text. An error at the end of the text points one
    // past it, as for the four characters of [abc, which give 5.
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("what");

    QTest::newRow("unclosed bracket") << "[abc" << 5 << "缺少「]」（第 1 個字元的「[」）";
    // When several brackets are open, the message names the outermost one without a partner: the
    // inner pair is closed, so the bracket at character 3 is reported.
    QTest::newRow("unclosed outer bracket") << "ab[[x]" << 7 << "缺少「]」（第 3 個字元的「[」）";
    QTest::newRow("empty brackets") << "小計：[]" << 5 << "缺少運算式";
    QTest::newRow("blank brackets") << "x[  ]" << 5 << "缺少運算式";
    QTest::newRow("unclosed text") << "['abc]" << 7 << "缺少「'」";
    QTest::newRow("unclosed field name") << R"([ADOQuery."jobno])" << 18 << "缺少「\"」";
    QTest::newRow("empty field name") << R"([ADOQuery.""])" << 11 << "缺少欄位名稱";
    QTest::newRow("missing operand at the end") << "[1+]" << 4 << "缺少運算元";
    QTest::newRow("operand expected") << "[1+*2]" << 4 << "缺少運算元，卻是「*」";
    QTest::newRow("keyword as operand") << "[1 and or 2]" << 8 << "缺少運算元，卻是「or」";
    QTest::newRow("unclosed parenthesis") << "[(1+2]" << 6 << "缺少「)」";
    QTest::newRow("unclosed grouping bracket") << "[[1+2)]]" << 6 << "缺少「]」";
    // A wrong number of arguments is reported at the function's name and not at the place where an
    // argument is missing or too many.
    QTest::newRow("too few IF arguments") << "[IF(1,2)]" << 2 << "IF 需要 3 個參數";
    QTest::newRow("too many COPY arguments") << "[COPY('a',1,2,3)]" << 2 << "COPY 需要 3 個參數";
    QTest::newRow("SUM without argument") << "[ SUM()]" << 3 << "SUM 需要 1 個參數";
    QTest::newRow("COUNT with two arguments") << "[count(1,2)]" << 2 << "COUNT 需要 0 或 1 個參數";
    QTest::newRow("semicolon for a comma") << "[IF(1 2 3;)]" << 10 << "無法識別的字元「;」";
    // Comparisons do not chain, so the first = completes the argument and the second one, at
    // character 15, stands where only a comma or closing parenthesis may follow.
    QTest::newRow("argument list cut") << "[TRIM('a' = 1 = 2)]" << 15 << "缺少「,」或「)」";
    QTest::newRow("unknown function") << "[1+FOO(1)]" << 4 << "未知的函數「FOO」";
    QTest::newRow("function name alone") << "[SUM]" << 5 << "SUM 之後缺少「(」";
    QTest::newRow("aggregate in aggregate") << "[SUM(SUM(1))]" << 6 << "彙總函數之內不可再用彙總函數 SUM";
    // The ban reaches through other functions: max sits inside IF, which sits inside SUM. The
    // message gives the name in upper case although the text has it in lower case.
    QTest::newRow("aggregate deep in aggregate") << "[SUM(IF(1, max(2), 3))]" << 12 << "彙總函數之內不可再用彙總函數 MAX";
    QTest::newRow("unknown character") << "[1 @ 2]" << 4 << "無法識別的字元「@」";
    QTest::newRow("nothing after the dot") << "[DS.]" << 5 << "缺少欄位名稱";
    QTest::newRow("number after the dot") << "[DS.5]" << 5 << "缺少欄位名稱";
    QTest::newRow("stray closing parenthesis") << "[1 2 3)]" << 7 << "多餘的「)」";
    QTest::newRow("chained comparison") << "[a = b = c]" << 8 << "多餘的「=」";
    // Twenty nines exceed what a signed 64-bit integer can hold, about 9.2 * 10^18.
    QTest::newRow("number out of range") << "[99999999999999999999]" << 2 << "數字超出範圍";
    // The position runs on from the start of the memo: the closing bracket of the second
    // expression is character 13, not character 5 of its own expression.
    QTest::newRow("second expression bad") << "[1] and [2 +]" << 13 << "缺少運算元";
    QTest::newRow("position counts characters") << "運單[1+]" << 6 << "缺少運算元";
    // The first character takes two QChar units in a QString. Counting units would give 6, but the
    // message must count it as one character and give 5.
    QTest::newRow("surrogate pair is one character") << QString::fromUtf8("\xF0\xA0\x80\x80") + "[1+]" << 5
                                                     << "缺少運算元";
}

void TestReportExpr::parse_errors()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(QString, what);
    QString error;
    const auto memo = MemoText::parse(text, &error);
    QVERIFY(!memo);
    // The whole message is compared, position and wording, so a change to either shows up here.
    QCOMPARE(error, QStringLiteral("第 %1 個字元：%2").arg(position).arg(what));
    // No place to put the message is no reason to fail differently.
    QVERIFY(!MemoText::parse(text, nullptr));
}

// An expression parsed by itself has no memo around it, so 1 + has three characters and its error
// is at 4. An empty expression is an error, whereas an empty memo is valid and prints nothing.
void TestReportExpr::expression_parse_counts_from_its_own_text()
{
    QString error;
    QVERIFY(!Expression::parse("1 +", &error));
    QCOMPARE(error, QString("第 4 個字元：缺少運算元"));
    QVERIFY(!Expression::parse("", &error));
    QCOMPARE(error, QString("第 1 個字元：缺少運算式"));
    QVERIFY(!Expression::parse("(", nullptr));

    // A group expression may be written with its brackets, as in a template.
    const auto group = Expression::parse(R"([ADOQuery."jobno"])", &error);
    QVERIFY(group);
    Row row;
    QCOMPARE(group->evaluate(row).to_text(), QString("J001"));
}

// Every form of recursion in the grammar gets 5000 levels: parentheses, brackets, unary minus, not
// and function calls. The parser must stop at its own depth limit with a message and not run out
// of stack.
void TestReportExpr::hostile_nesting_fails_cleanly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("what");
    QTest::newRow("parentheses") << "[" + QString(5000, '(') + "1" + QString(5000, ')') + "]" << "巢狀過深";
    QTest::newRow("brackets") << QString(5000, '[') + "1" + QString(5000, ']') << "巢狀過深";
    QTest::newRow("minus signs") << "[" + QString(5000, '-') + "1]" << "巢狀過深";
    QTest::newRow("not") << "[" + QString("not ").repeated(5000) + "1]" << "巢狀過深";
    QTest::newRow("function calls") << "[" + QString("TRIM(").repeated(5000) + "1" + QString(5000, ')') + "]"
                                    << "巢狀過深";
    // This text opens no nesting, so the depth message does not apply; a long chain of operators
    // has a limit and a message of its own.
    QTest::newRow("long sum") << "[" + QString("1+").repeated(5000) + "1]" << "運算式過於複雜";
    // The missing closing bracket is reported in preference to the depth, although 5000 brackets
    // are open.
    QTest::newRow("unclosed brackets") << QString(5000, '[') << "缺少「]」";
}

void TestReportExpr::hostile_nesting_fails_cleanly()
{
    QFETCH(QString, text);
    QFETCH(QString, what);
    QString error;
    QVERIFY(!MemoText::parse(text, &error));
    // Only the wording is checked, because the position depends on where a limit is reached.
    QVERIFY2(error.contains(what), qPrintable(error));
}

void TestReportExpr::prefixes_and_mutations_never_crash()
{
    // Four valid texts that between them use most of the syntax. The third consists of two
    // adjacent literals that the compiler joins; a comma between them would leave its first half
    // with an open bracket, and the check that each text parses would fail.
    const QStringList valid{
        R"(去向：[ADOQuery."ctrname"]（[ADOQuery."ctrno"]）)",
        R"([(IF([ADOQuery2."cc"]='CC',[ADOQuery2."CUR"],''))])",
        R"([SUM([ADOQuery."pcs"])] / [COUNT()] [FORMATFLOAT('#,##0.00', -ADOQuery.charge * 2) ' it''s ' )"
        R"((not 1 >= 2 or "jobno" <> 'y' and 1.5 <= 3)])",
        R"(第[PAGE#]頁 共[TOTALPAGES]頁 [COPY(UPPER(TRIM(lister)), 1, 3)] [FORMATDATETIME('yyyy-MM-dd', DATE)])",
    };
    // Shared by all the checks below. Its calls list gathers pointers to aggregates whose
    // expressions are gone when a check returns, so nothing here may follow them.
    Row row;
    // Either outcome of a parse is accepted, but a failure must carry a message in the usual
    // position form. What does parse is also evaluated, so a damaged text that is still valid must
    // survive evaluation too. The text is tried both as a memo and as a bare expression, which
    // take different ways into the parser.
    const auto check = [&row](const QString& text) {
        QString error;
        const auto memo = MemoText::parse(text, &error);
        if (memo) {
            memo->evaluate(row, "0.00");
            (void)memo->references();
        } else if (!error.startsWith("第 ")) {
            return false;
        }
        const auto expr = Expression::parse(text, &error);
        if (expr)
            expr->evaluate(row);
        else if (!error.startsWith("第 "))
            return false;
        return true;
    };
    for (const QString& text : valid) {
        QString error;
        // Guards the test itself: if a starting text did not parse, the edits below would mostly
        // exercise the error path.
        QVERIFY2(MemoText::parse(text, &error), qPrintable(text + " " + error));
        for (qsizetype n = 0; n <= text.size(); ++n)
            QVERIFY2(check(text.left(n)), qPrintable(text.left(n)));
    }
    // Random edits of the same texts: a character replaced, dropped or added.
    const QString alphabet = R"([]()'",.+-*/=<>#_ a0運)";
    // A fixed seed gives the same sequence of edits in each run, so a failing text turns up again.
    QRandomGenerator random(17);
    for (int i = 0; i < 4000; ++i) {
        QString text = valid[random.bounded(int(valid.size()))];
        // One to three edits, as bounded(3) gives 0, 1 or 2.
        for (int edits = 1 + random.bounded(3); edits > 0; --edits) {
            // bounded(n) needs a positive n and stays below it, so the index is valid for all
            // three edits. The starting texts are far longer than the three characters that can be
            // removed, so the text never becomes empty.
            const qsizetype at = random.bounded(int(text.size()));
            const QChar c = alphabet[random.bounded(int(alphabet.size()))];
            switch (random.bounded(3)) {
            case 0: text[at] = c; break;
            case 1: text.remove(at, 1); break;
            default: text.insert(at, c); break;
            }
        }
        QVERIFY2(check(text), qPrintable(text));
    }
}

// ---- aggregates -------------------------------------------------------------

void TestReportExpr::aggregate_calls_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<AggregateKind>("kind");
    QTest::addColumn<QString>("dataset");
    QTest::addColumn<bool>("has_argument");
    QTest::addColumn<QString>("printed");

    QTest::newRow("SUM of a field") << R"([SUM([ADOQuery2."pcs"])])" << AggregateKind::Sum << "ADOQuery2" << true
                                    << "100";
    QTest::newRow("lower case") << R"([sum(ADOQuery.charge)])" << AggregateKind::Sum << "ADOQuery" << true << "100";
    // The set comes from the first field in reading order. The variable rate is passed over, and
    // ADOQuery3 wins over the later ADOQuery2.
    QTest::newRow("first field names the set") << R"([SUM(rate * ADOQuery3."a" + ADOQuery2."b")])"
                                                << AggregateKind::Sum << "ADOQuery3" << true << "100";
    // Without quotes or a dot, pcs is a variable and gives no set name. The quoted "pcs" in the
    // next row is a field of the band's set, whose name is empty as well.
    QTest::newRow("a variable names no set") << "[SUM(pcs)]" << AggregateKind::Sum << "" << true << "100";
    QTest::newRow("field of the band's set") << R"([SUM("pcs")])" << AggregateKind::Sum << "" << true << "100";
    // COUNT is the aggregate that may stand without an argument; the argument pointer is then
    // null, and code that evaluates it has to check first.
    QTest::newRow("COUNT()") << "[COUNT()]" << AggregateKind::Count << "" << false << "101";
    QTest::newRow("COUNT of a field") << R"([COUNT(ADOQuery2."jobno")])" << AggregateKind::Count << "ADOQuery2"
                                      << true << "101";
    QTest::newRow("MIN") << R"([MIN(ADOQuery."pcs")])" << AggregateKind::Min << "ADOQuery" << true << "102";
    QTest::newRow("MAX") << R"([Max(ADOQuery."pcs")])" << AggregateKind::Max << "ADOQuery" << true << "103";
    // Row answers 104 for Avg, and the surrounding expression goes on with that number: 104 * 2 =
    // 208.
    QTest::newRow("AVG in arithmetic") << R"([AVG(ADOQuery."pcs") * 2])" << AggregateKind::Avg << "ADOQuery"
                                       << true << "208";
}

void TestReportExpr::aggregate_calls()
{
    QFETCH(QString, text);
    QFETCH(AggregateKind, kind);
    QFETCH(QString, dataset);
    QFETCH(bool, has_argument);
    QFETCH(QString, printed);

    QString error;
    const auto memo = MemoText::parse(text, &error);
    QVERIFY2(memo, qPrintable(error));
    const auto calls = memo->aggregates();
    QCOMPARE(calls.size(), size_t(1));
    const AggregateCall* call = calls.front();
    QCOMPARE(call->kind, kind);
    QCOMPARE(call->dataset, dataset);
    QCOMPARE(call->argument != nullptr, has_argument);
    // The memo passes on the pointers of its expressions and makes no calls of its own.
    QCOMPARE(memo->expressions().front()->aggregates(), calls);

    Row row;
    QCOMPARE(memo->evaluate(row), printed);
    QCOMPARE(row.calls.size(), size_t(1));
    // Compares addresses: the call given to the context at evaluation is the one listed after
    // parsing, so a result computed beforehand can be looked up by pointer.
    QCOMPARE(row.calls.front(), call);
    // The row is not read for the aggregate: the engine evaluates the
    // argument per row itself.
    QVERIFY(row.reads.isEmpty());
}

// Pointers from aggregates() must outlive a move of the memo, so a caller may collect them first
// and store the memo in a growing container afterwards.
void TestReportExpr::aggregate_call_is_stable_across_moves()
{
    QString error;
    auto parsed = MemoText::parse(R"(件數：[SUM([ADOQuery."pcs"])] 平均：[AVG(ADOQuery."pcs"+1)])", &error);
    QVERIFY(parsed);
    const auto before = parsed->aggregates();
    QCOMPARE(before.size(), size_t(2));
    QCOMPARE(before[0]->kind, AggregateKind::Sum);
    QCOMPARE(before[1]->kind, AggregateKind::Avg);

    // No space is reserved, so adding twenty more memos makes the vector reallocate and relocate
    // its first element.
    std::vector<MemoText> memos;
    memos.push_back(std::move(*parsed));
    for (int i = 0; i < 20; ++i) // the first memo moves as the vector grows
        memos.push_back(MemoText::literal("x"));
    const MemoText& memo = memos.front();
    // Both sides are lists of pointers, so this holds only if the calls stayed at their addresses.
    QCOMPARE(memo.aggregates(), before);

    Row row;
    QCOMPARE(memo.evaluate(row), QString("件數：100 平均：104"));
    // The second evaluation must print the same: evaluating leaves no state behind in the memo.
    QCOMPARE(memo.evaluate(row), QString("件數：100 平均：104"));
    // Two evaluations ask for Sum and then Avg, each in the order of the text. The outer
    // parentheses keep the commas of the braced list from splitting the macro's arguments.
    QCOMPARE(row.calls, (std::vector<const AggregateCall*>{before[0], before[1], before[0], before[1]}));

    // The argument is an expression of its own, evaluated against a row.
    QCOMPARE(before[0]->argument->evaluate(row).to_text(), QString("3"));
    // Row has 3 pieces, so the argument pcs+1 gives 4. The 104 printed above came from the context
    // and not from this argument.
    QCOMPARE(before[1]->argument->evaluate(row).to_text(), QString("4"));
    QVERIFY(before[0]->argument->aggregates().empty());
}

void TestReportExpr::if_evaluates_only_the_branch_taken()
{
    QString error;
    const auto memo = MemoText::parse(
        R"([IF(ADOQuery."cc"='CC', SUM(ADOQuery."pcs"), MAX(ADOQuery2."pcs") + ADOQuery."jobno")])"
        R"([IF(lister = '', COUNT(), ADOQuery."cur")])",
        &error);
    QVERIFY2(memo, qPrintable(error));
    // Collecting goes into both branches of each IF, since it is not known before evaluation which
    // one will be taken. The calls come in the order of the text.
    const auto calls = memo->aggregates();
    QCOMPARE(calls.size(), size_t(3));
    QCOMPARE(calls[0]->kind, AggregateKind::Sum);
    QCOMPARE(calls[1]->kind, AggregateKind::Max);
    QCOMPARE(calls[2]->kind, AggregateKind::Count);

    Row row;
    // cc is CC, so the first IF prints 100 for SUM; lister is not empty, so the second one prints
    // the currency.
    QCOMPARE(memo->evaluate(row), QString("100HKD"));
    QCOMPARE(row.calls, std::vector<const AggregateCall*>{calls[0]});
    // The order shows each condition being read before its branch. The jobno of the untaken branch
    // is absent, and so is pcs, because it is only the argument of an aggregate.
    QCOMPARE(row.reads, QStringList({"adoquery.cc", "lister", "adoquery.cur"}));
}

// ---- references -------------------------------------------------------------

void TestReportExpr::references_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("references");

    QTest::newRow("literal") << "合計" << "";
    // Names keep the case in which they were written; lowering it is left to the context.
    QTest::newRow("field as written") << R"([ADOQuery."AMOUNT"])" << "F:ADOQuery.AMOUNT";
    QTest::newRow("unquoted field") << "[ADOQuery.amount]" << "F:ADOQuery.amount";
    QTest::newRow("field of the band's set") << R"(["pcs"])" << "F:.pcs";
    QTest::newRow("variables") << "第[PAGE#]頁 [lister]" << "V:PAGE# V:lister";
    // References are collected in reading order from everywhere: aggregate arguments, the
    // condition and both branches. This differs from evaluation, which would skip one branch and
    // the aggregate arguments.
    QTest::newRow("inside aggregates and branches")
        << R"([ADOQuery."a"] x [lister + SUM(ADOQuery2.b * rate)] [IF(c, "d", COUNT(ADOQuery3."e"))])"
        << "F:ADOQuery.a V:lister F:ADOQuery2.b V:rate V:c F:.d F:ADOQuery3.e";
    QTest::newRow("functions are no references") << "[TRIM(UPPER('x'))]" << "";
    // Repeats are recognised by exact spelling. The three uses of a become one entry, but A stays
    // separate, although Row would find the same field for both.
    QTest::newRow("repeats listed once") << R"([ADOQuery."a"][ADOQuery."a" + SUM(ADOQuery."a")][ADOQuery."A"])"
                                         << "F:ADOQuery.a F:ADOQuery.A";
}

void TestReportExpr::references()
{
    QFETCH(QString, text);
    QFETCH(QString, references);
    QString error;
    const auto memo = MemoText::parse(text, &error);
    QVERIFY2(memo, qPrintable(error));
    QCOMPARE(describe(memo->references()), references);
}

// ---- accumulator ------------------------------------------------------------

void TestReportExpr::accumulator_data()
{
    QTest::addColumn<AggregateKind>("kind");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<Value::Kind>("result_kind");
    QTest::addColumn<QString>("result");

    const QVariant null = null_text();
    // One value of 9 * 10^18 still fits into 64 bits, but two of them make 1.8 * 10^19, which does
    // not.
    const QVariant big = QVariant::fromValue(Decimal(9000000000000000000LL, 0));
    const QVariant d1 = QDateTime(QDate(2024, 1, 2), QTime(8, 0));
    // The earlier moment has the larger month, day and hour, so comparing anything but the
    // complete date-time would pick the wrong one.
    const QVariant d2 = QDateTime(QDate(2023, 12, 31), QTime(23, 0));

    // 1 + 2.50 + 3 = 6.5: the numeric text counts, while null and x are passed over without
    // spoiling the sum.
    QTest::newRow("SUM skips empty and text") << AggregateKind::Sum
                                              << QVariantList{1, QVariant::fromValue(dec("2.50")), null, "x", "3"}
                                              << Value::Kind::Number << "6.5";
    // Sum and Count of nothing are 0, whereas Min, Max and Avg of nothing are Null and print
    // empty.
    QTest::newRow("SUM of nothing is 0") << AggregateKind::Sum << QVariantList{} << Value::Kind::Number << "0";
    QTest::newRow("SUM of empties is 0") << AggregateKind::Sum << QVariantList{null, null} << Value::Kind::Number
                                         << "0";
    QTest::newRow("SUM past 64 bits is empty") << AggregateKind::Sum << QVariantList{big, big} << Value::Kind::Null
                                               << "";
    // Count does not look at the value, so null and text each add one.
    QTest::newRow("COUNT counts every row") << AggregateKind::Count << QVariantList{1, null, "x"}
                                            << Value::Kind::Number << "3";
    QTest::newRow("COUNT of nothing") << AggregateKind::Count << QVariantList{} << Value::Kind::Number << "0";
    QTest::newRow("MIN of numbers and numeric text") << AggregateKind::Min << QVariantList{5, null, "10", 3}
                                                     << Value::Kind::Number << "3";
    // As texts, 10 would sort before both 3 and 5, so the maximum would be 5 and the minimum above
    // would be 10.
    QTest::newRow("MAX compares numeric text as a number") << AggregateKind::Max << QVariantList{5, null, "10", 3}
                                                           << Value::Kind::Number << "10";
    QTest::newRow("MIN of texts") << AggregateKind::Min << QVariantList{"b", "a", "c"} << Value::Kind::Text << "a";
    QTest::newRow("MAX of texts") << AggregateKind::Max << QVariantList{"b", "c", "a"} << Value::Kind::Text << "c";
    QTest::newRow("MAX of date-times") << AggregateKind::Max << QVariantList{d2, d1, null} << Value::Kind::DateTime
                                       << "2024-01-02 08:00:00";
    QTest::newRow("MIN of date-times") << AggregateKind::Min << QVariantList{d1, d2} << Value::Kind::DateTime
                                       << "2023-12-31 23:00:00";
    QTest::newRow("MIN of empties") << AggregateKind::Min << QVariantList{null} << Value::Kind::Null << "";
    QTest::newRow("MAX of nothing") << AggregateKind::Max << QVariantList{} << Value::Kind::Null << "";
    // The divisor counts only the values that were added up: (1 + 2) / 2 = 1.5, not 3 divided by
    // the four rows.
    QTest::newRow("AVG skips empty and text") << AggregateKind::Avg << QVariantList{1, 2, null, "x"}
                                              << Value::Kind::Number << "1.5";
    // 5 / 3 is rounded to six decimals, as for the division operator.
    QTest::newRow("AVG at six decimals") << AggregateKind::Avg << QVariantList{1, 2, 2} << Value::Kind::Number
                                         << "1.666667";
    QTest::newRow("AVG of nothing") << AggregateKind::Avg << QVariantList{null} << Value::Kind::Null << "";
}

void TestReportExpr::accumulator()
{
    QFETCH(AggregateKind, kind);
    QFETCH(QVariantList, values);
    QFETCH(Value::Kind, result_kind);
    QFETCH(QString, result);
    Accumulator acc(kind);
    for (const QVariant& v : values)
        acc.add(Value::from_variant(v));
    QCOMPARE(acc.result().kind(), result_kind);
    QCOMPARE(acc.result().to_text(), result);
}

// The values before the reset would show up if anything survived it: Sum would be 110, Count 4 and
// Max no longer 6. The values 4 and 6 give a different result for each of the five kinds, so a
// mix-up of kinds is noticed as well.
void TestReportExpr::accumulator_reset_starts_over()
{
    for (const AggregateKind kind :
         {AggregateKind::Sum, AggregateKind::Count, AggregateKind::Min, AggregateKind::Max, AggregateKind::Avg}) {
        Accumulator acc(kind);
        acc.add(Value::number(dec("100")));
        acc.add(Value::text("zzz"));
        acc.reset();
        acc.add(Value::number(dec("4")));
        acc.add(Value::number(dec("6")));
        const QString expected = kind == AggregateKind::Sum   ? "10"
                               : kind == AggregateKind::Count ? "2"
                               : kind == AggregateKind::Min   ? "4"
                               : kind == AggregateKind::Max   ? "6"
                                                              : "5";
        QCOMPARE(acc.result().to_text(), expected);
    }
}

// Runs the tests under a QCoreApplication, so no display is needed. The class has Q_OBJECT in a
// source file, and so the moc output must be included below it.
QTEST_GUILESS_MAIN(TestReportExpr)
#include "tst_reportexpr.moc"
