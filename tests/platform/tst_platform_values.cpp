// Big5 helpers, the decimal type and the program clock.

#include "appclock.h"
#include "big5.h"
#include "decimal.h"

#include <QAtomicInt>
#include <QTest>
#include <QThread>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Parses a literal for tests whose subject is something other than parsing. It returns a value, so
// it can't use QVERIFY, which returns from a void function; a bad literal ends the whole run
// through qFatal instead.
Decimal dec(const char* text)
{
    const auto d = Decimal::parse(QString::fromUtf8(text));
    if (!d)
        qFatal("bad decimal literal in test: %s", text);
    return *d;
}

// In UTF-16 this is a surrogate pair, so one character adds 2 to QString::size(). Tests that mix
// sizes and byte counts depend on that.
QString emoji()
{
    return QString::fromUtf8("\xF0\x9F\x98\x80"); // U+1F600, no Big5 form
}

// Also a surrogate pair, but a Chinese character rather than a symbol, so being CJK is not enough
// to have a Big5 form.
QString ext_b()
{
    return QString::fromUtf8("\xF0\xA0\x80\x80"); // U+20000, CJK extension B
}

constexpr qint64 k_max = std::numeric_limits<qint64>::max();
// Its magnitude is one more than k_max, so negating it does not fit in qint64. The overflow tests
// use this.
constexpr qint64 k_min = std::numeric_limits<qint64>::min();

} // namespace

// Qt Test runs the private slots in declaration order. A slot whose name ends in _data fills the
// table for the slot of the same name, which then runs once per row. Renaming one of the two
// breaks the pairing.
class TestPlatformValues : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void big5_encode_data();
    void big5_encode();
    void big5_decode_data();
    void big5_decode();
    void big5_long_text_with_strays();
    void big5_length_counts_data();
    void big5_length_counts();
    void big5_left_cuts_data();
    void big5_left_cuts();
    void big5_left_is_longest_fitting_prefix();
    void big5_left_bytes_cuts_data();
    void big5_left_bytes_cuts();
    void utf8_validity_data();
    void utf8_validity();

    void decimal_parse_data();
    void decimal_parse();
    void decimal_construction();
    void decimal_from_double_data();
    void decimal_from_double();
    void decimal_to_double();
    void decimal_rounding_data();
    void decimal_rounding();
    void decimal_arithmetic_data();
    void decimal_arithmetic();
    void decimal_division_data();
    void decimal_division();
    void decimal_comparison();
    void decimal_overflow();
    void decimal_formatting_data();
    void decimal_formatting();
    void decimal_variant_data();
    void decimal_variant();

    void clock_offset();
    void clock_freeze();
    void clock_from_threads();
};

// Qt Test calls this by name after each test function and each data row, also when a check has
// failed and returned early. The clock settings outlive a single test, so without this a frozen
// time or an offset would leak into the next one.
void TestPlatformValues::cleanup()
{
    unfreeze_app_clock();
    set_app_clock_offset_ms(0);
}

// ---- Big5 -------------------------------------------------------------------

void TestPlatformValues::big5_encode_data()
{
    // Columns are matched by name and type with the QFETCH calls in the test, so both sides must
    // change together. The hex text is lower case because it is compared with the output of
    // toHex().
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("hex");
    QTest::newRow("empty") << "" << QByteArray("");
    QTest::newRow("ASCII") << "A1?" << QByteArray("41313f");
    QTest::newRow("Chinese") << "中文" << QByteArray("a4a4a4e5");
    QTest::newRow("euro sign as code page 950") << "€" << QByteArray("a3e1");
    // The emoji is two UTF-16 units but must give a single 3f: 61 3f 62. Replacing unit by unit
    // would give two.
    QTest::newRow("emoji is one question mark") << "a" + emoji() + "b" << QByteArray("613f62");
    QTest::newRow("extension B") << ext_b() << QByteArray("3f");
    QTest::newRow("simplified only") << "简" << QByteArray("3f");
    QTest::newRow("accented Latin") << "é" << QByteArray("3f");
    // The unit after a lone high surrogate must not be swallowed as if it were the second half of
    // a pair: the x survives as 78.
    QTest::newRow("lone high surrogate") << QString(QChar(0xD800)) + "x" << QByteArray("3f78");
    // Here there is no following unit to look at, so the encoder has to check for the end of the
    // text before pairing.
    QTest::newRow("lone high surrogate at the end") << "a" + QString(QChar(0xD800)) << QByteArray("613f");
    QTest::newRow("lone low surrogate") << "a" + QString(QChar(0xDC00)) << QByteArray("613f");
    QTest::newRow("strays between Chinese") << "中" + emoji() + ext_b() + "文" << QByteArray("a4a43f3fa4e5");
}

void TestPlatformValues::big5_encode()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, hex);
    QCOMPARE(to_big5(text).toHex(), hex);
}

void TestPlatformValues::big5_decode_data()
{
    QTest::addColumn<QByteArray>("hex");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QByteArray("") << "";
    QTest::newRow("Chinese and ASCII") << QByteArray("a4a4a4e5414243") << "中文ABC";
    QTest::newRow("euro") << QByteArray("a3e1") << "€";
    // Decoding must go by the length of the array, not stop at the first zero byte: 41 00 42 gives
    // three characters.
    QTest::newRow("NUL byte") << QByteArray("410042") << QString("A") + QChar(0) + "B";
    QTest::newRow("lead byte cut off at the end") << QByteArray("41a4") << "A\uFFFD";
    // 0x20 can't be a trail byte, so only the lead a4 is replaced and the space is decoded on its
    // own. Consuming both bytes would lose the space.
    QTest::newRow("lead byte before ASCII") << QByteArray("a42041") << "\uFFFD A";
    QTest::newRow("lead byte alone") << QByteArray("a4") << "\uFFFD";
}

void TestPlatformValues::big5_decode()
{
    QFETCH(QByteArray, hex);
    QFETCH(QString, text);
    QCOMPARE(from_big5(QByteArray::fromHex(hex)), text);
}

void TestPlatformValues::big5_long_text_with_strays()
{
    // Mostly mappable with a few strays far apart: every stray becomes one
    // "?" at its own place and nothing else changes.
    const QString chunk = QStringLiteral("台北轉運中心 parcel 0123456789 ");
    // Encoded once by the function under test, so the loop checks that a long text gives the same
    // bytes as its pieces. The exact byte values are checked in big5_encode.
    const QByteArray chunk_big5 = to_big5(chunk);
    QString text;
    QByteArray expected;
    for (int i = 0; i < 5000; ++i) {
        text += chunk;
        expected += chunk_big5;
        // True for i = 999, 1999, 2999, 3999 and 4999, which makes five strays, the last one at
        // the very end of the text. The 5 in the checks below comes from here.
        if (i % 1000 == 999) {
            text += emoji();
            expected += '?';
        }
    }
    QCOMPARE(to_big5(text), expected);
    // big5_length counts two for each stray while to_big5 writes one "?", so the count is 5 above
    // the real size.
    QCOMPARE(big5_length(text), expected.size() + 5);
    // Each emoji was two UTF-16 units and comes back as a one-unit "?", so the decoded text is 5
    // units shorter.
    QCOMPARE(from_big5(expected).size(), text.size() - 5);
}

void TestPlatformValues::big5_length_counts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length");
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("ASCII") << "abc" << 3;
    QTest::newRow("Chinese") << "中文" << 4;
    QTest::newRow("mixed") << "A中b" << 4;
    QTest::newRow("euro") << "€" << 2;
    // One for the letter plus two for the emoji. to_big5 would write only two bytes here, so this
    // length is not the size of the encoded text once a character has no Big5 form.
    QTest::newRow("emoji counts two") << "a" + emoji() << 3;
    QTest::newRow("extension B counts two") << ext_b() << 2;
    QTest::newRow("simplified only counts two") << "简体" << 4;
    QTest::newRow("lone low surrogate counts two") << QString(QChar(0xDC00)) << 2;
    QTest::newRow("lone high surrogate counts two") << "中" + QString(QChar(0xD800)) << 4;
}

void TestPlatformValues::big5_length_counts()
{
    QFETCH(QString, text);
    QFETCH(int, length);
    QCOMPARE(big5_length(text), length);
}

void TestPlatformValues::big5_left_cuts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("max_bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << "abc" << 0 << "";
    // A negative limit acts like zero, so a caller may pass the result of a subtraction without
    // clamping it first.
    QTest::newRow("negative") << "abc" << -5 << "";
    QTest::newRow("ASCII cut") << "abcdef" << 4 << "abcd";
    QTest::newRow("fits whole") << "中文ab" << 6 << "中文ab";
    QTest::newRow("more room than needed") << "中文" << 100 << "中文";
    // 中 takes 2 bytes and 文 would bring the total to 4, over the limit of 3. The cut stops at 2
    // and leaves one byte unused.
    QTest::newRow("not through a character") << "中文abc" << 3 << "中";
    QTest::newRow("at a character boundary") << "中文abc" << 4 << "中文";
    QTest::newRow("after ASCII") << "a中" << 2 << "a";
    // The cut uses the same count of two as big5_length: 1 + 2 = 3 exceeds 2, although the encoded
    // "a?" would be just two bytes.
    QTest::newRow("emoji needs two") << "a" + emoji() + "b" << 2 << "a";
    QTest::newRow("emoji fits") << "a" + emoji() + "b" << 3 << "a" + emoji();
    QTest::newRow("surrogate pair never split") << emoji() << 1 << "";
    QTest::newRow("simplified only needs two") << "a简" << 2 << "a";
}

void TestPlatformValues::big5_left_cuts()
{
    QFETCH(QString, text);
    QFETCH(int, max_bytes);
    QFETCH(QString, expected);
    QCOMPARE(big5_left(text, max_bytes), expected);
}

// Checks the cut as a property instead of by table: for each limit the result must be a prefix,
// must fit, must not split a pair and must not be shorter than necessary. It ties big5_left to
// big5_length, so a change to how one counts has to be made in the other.
void TestPlatformValues::big5_left_is_longest_fitting_prefix()
{
    const QStringList texts = {
        QStringLiteral("台北 Taipei 站"),
        "x" + emoji() + "中" + ext_b() + "简a€",
        emoji() + emoji() + "ab",
    };
    for (const QString& text : texts) {
        const int total = big5_length(text);
        // Runs one past the total so that both the exact fit and a limit with room to spare are
        // covered.
        for (int max = 0; max <= total + 1; ++max) {
            const QString cut = big5_left(text, max);
            QVERIFY(text.startsWith(cut));
            QVERIFY(big5_length(cut) <= max);
            // The isEmpty() test must come first, because back() may not be called on an empty
            // string.
            QVERIFY2(cut.isEmpty() || !cut.back().isHighSurrogate(), qPrintable(text));
            if (cut.size() < text.size()) {
                // One more code point would not fit.
                const qsizetype step = text[cut.size()].isHighSurrogate() ? 2 : 1;
                // The step is 2 for a surrogate pair, since adding half a pair would measure a
                // text that no correct cut can produce. If the longer prefix also fitted,
                // big5_left would have stopped too early.
                QVERIFY2(big5_length(text.left(cut.size() + step)) > max,
                         qPrintable(QStringLiteral("%1 at %2").arg(text).arg(max)));
            }
        }
    }
}

void TestPlatformValues::big5_left_bytes_cuts_data()
{
    QTest::addColumn<QByteArray>("hex");
    QTest::addColumn<int>("max_bytes");
    QTest::addColumn<QByteArray>("expected");
    // Input that already fits comes back unchanged, even with a lead byte dangling at its end.
    // Only a cut made by the function itself respects character boundaries.
    QTest::newRow("shorter than the field") << QByteArray("41a4") << 5 << QByteArray("41a4");
    QTest::newRow("ASCII") << QByteArray("616263") << 2 << QByteArray("6162");
    QTest::newRow("whole characters") << QByteArray("a4a4a4e5") << 2 << QByteArray("a4a4");
    QTest::newRow("not through a character") << QByteArray("a4a4a4e5") << 3 << QByteArray("a4a4");
    QTest::newRow("after ASCII") << QByteArray("41a4a4") << 2 << QByteArray("41");
    // The trail byte 0x40 is also ASCII "@", so the bytes must be walked from the start to tell
    // which role one plays. With a limit of 1 the lead a4 would lose its trail, so nothing is
    // kept.
    QTest::newRow("lead takes an ASCII-range trail") << QByteArray("a44041") << 1 << QByteArray("");
    QTest::newRow("lead takes an ASCII-range trail 2") << QByteArray("a44041") << 2 << QByteArray("a440");
    // 0x80 has its high bit set but does not start a pair. Treating it as a lead byte would return
    // an empty result here.
    QTest::newRow("0x80 is a single byte") << QByteArray("8041") << 1 << QByteArray("80");
    QTest::newRow("zero") << QByteArray("4142") << 0 << QByteArray("");
    QTest::newRow("negative") << QByteArray("4142") << -1 << QByteArray("");
}

void TestPlatformValues::big5_left_bytes_cuts()
{
    QFETCH(QByteArray, hex);
    QFETCH(int, max_bytes);
    QFETCH(QByteArray, expected);
    QCOMPARE(big5_left_bytes(QByteArray::fromHex(hex), max_bytes).toHex(), expected);
}

void TestPlatformValues::utf8_validity_data()
{
    QTest::addColumn<QByteArray>("hex");
    QTest::addColumn<bool>("valid");
    QTest::newRow("empty") << QByteArray("") << true;
    QTest::newRow("ASCII with NUL") << QByteArray("410042") << true;
    QTest::newRow("Chinese") << QByteArray("e4b8ad") << true;
    QTest::newRow("four bytes") << QByteArray("f09f9880") << true;
    // This is U+10FFFF. The row for f4908080 below is U+110000, the next code point, so the two
    // pin the limit from both sides.
    QTest::newRow("highest code point") << QByteArray("f48fbfbf") << true;
    QTest::newRow("Big5 bytes") << QByteArray("a4a4a4e5") << false;
    // c0 af would decode to 0x2F, a plain "/", which has a one-byte form. The two rows after it
    // spell the same character in three and four bytes, and all must be refused.
    QTest::newRow("overlong two bytes") << QByteArray("c0af") << false;
    QTest::newRow("overlong three bytes") << QByteArray("e080af") << false;
    QTest::newRow("overlong four bytes") << QByteArray("f08080af") << false;
    // These bytes follow the three-byte pattern but decode to U+D800, which UTF-8 does not allow.
    QTest::newRow("surrogate") << QByteArray("eda080") << false;
    QTest::newRow("above U+10FFFF") << QByteArray("f4908080") << false;
    // e4 b8 is the start of the three-byte 中 from the row above; the check must not read past the
    // end to find the third byte.
    QTest::newRow("cut off at the end") << QByteArray("41e4b8") << false;
    QTest::newRow("lone continuation") << QByteArray("80") << false;
    QTest::newRow("bad continuation") << QByteArray("e4b841") << false;
    QTest::newRow("0xFF") << QByteArray("ff") << false;
}

void TestPlatformValues::utf8_validity()
{
    QFETCH(QByteArray, hex);
    QFETCH(bool, valid);
    QCOMPARE(is_valid_utf8(QByteArray::fromHex(hex)), valid);
}

// ---- Decimal ----------------------------------------------------------------

void TestPlatformValues::decimal_parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // to_string(); "<none>" when rejected

    QTest::newRow("whole") << "12" << "12";
    QTest::newRow("negative") << "-12.5" << "-12.5";
    QTest::newRow("plus sign") << "+0.125" << "0.125";
    QTest::newRow("no integer digits") << ".5" << "0.5";
    QTest::newRow("no fraction digits") << "5." << "5";
    QTest::newRow("separators") << "1,234.50" << "1234.50";
    QTest::newRow("several groups") << "-1,234,567" << "-1234567";
    QTest::newRow("blanks around") << " \t7.10  " << "7.10";
    QTest::newRow("leading zeros") << "00012.50" << "12.50";
    // The sign goes when the value is zero, but the two decimals stay, because the scale is part
    // of what parse keeps.
    QTest::newRow("minus zero") << "-0.00" << "0.00";
    // Seven decimals are one more than the type holds. The dropped 5 is an exact tie, and the 6
    // before it is even, so it stays; in the next row the 7 is odd and goes up to 8.
    QTest::newRow("seventh decimal tie to even, down") << "1.1234565" << "1.123456";
    QTest::newRow("seventh decimal tie to even, up") << "1.1234575" << "1.123458";
    // Digits after the seventh decimal still count: the trailing 0001 makes this more than a tie,
    // so it rounds up although 6 is even.
    QTest::newRow("above the tie") << "1.12345650001" << "1.123457";
    QTest::newRow("negative tie") << "-2.0000015" << "-2.000002";
    QTest::newRow("largest") << "9223372036854775807" << "9223372036854775807";
    // The negative side reaches one further than the positive side, so building the magnitude in a
    // qint64 and negating it afterwards would reject this valid input.
    QTest::newRow("smallest") << "-9223372036854775808" << "-9223372036854775808";
    // The limit applies to the value in units of the last decimal, so with six decimals the whole
    // part can have only 13 digits.
    QTest::newRow("largest at six decimals") << "9223372036854.775807" << "9223372036854.775807";

    QTest::newRow("too large") << "9223372036854775808" << "<none>";
    QTest::newRow("too large at six decimals") << "9223372036854.775808" << "<none>";
    QTest::newRow("many digits") << "123456789012345678901234567890" << "<none>";
    QTest::newRow("empty") << "" << "<none>";
    QTest::newRow("blank") << "   " << "<none>";
    QTest::newRow("sign alone") << "-" << "<none>";
    QTest::newRow("point alone") << "." << "<none>";
    QTest::newRow("exponent") << "1e5" << "<none>";
    QTest::newRow("two points") << "1.2.3" << "<none>";
    QTest::newRow("letters") << "abc" << "<none>";
    QTest::newRow("trailing junk") << "1.5 kg" << "<none>";
    QTest::newRow("blank inside") << "1 234" << "<none>";
    QTest::newRow("two signs") << "+-1" << "<none>";
    QTest::newRow("hex") << "0x10" << "<none>";
    // QChar::isDigit() is true for these characters, so the parser must compare with "0" to "9"
    // directly.
    QTest::newRow("full-width digits") << "１２" << "<none>";
    // With separators, the first group has one to three digits and each later group exactly three.
    // This keeps a comma meant as a decimal point, as in "1,23", from being read as 123.
    QTest::newRow("short group") << "1,23" << "<none>";
    QTest::newRow("short last group") << "12,345,67" << "<none>";
    QTest::newRow("long first group") << "1234,567" << "<none>";
    QTest::newRow("long group") << "1,2345" << "<none>";
    QTest::newRow("leading separator") << ",123" << "<none>";
    QTest::newRow("doubled separator") << "1,,234" << "<none>";
    QTest::newRow("separator in fraction") << "1.234,5" << "<none>";
    QTest::newRow("separator before point") << "1,.5" << "<none>";
}

void TestPlatformValues::decimal_parse()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const auto d = Decimal::parse(text);
    if (expected == QLatin1String("<none>")) {
        // The conditional keeps an empty result from being dereferenced while the message is
        // built.
        QVERIFY2(!d, qPrintable(d ? d->to_string() : QString()));
        return;
    }
    // Must come before the checks below: QVERIFY returns from the test on failure, so d is known
    // to hold a value when it is dereferenced.
    QVERIFY(d);
    QVERIFY(!d->is_overflow());
    QCOMPARE(d->to_string(), expected);
}

void TestPlatformValues::decimal_construction()
{
    const Decimal zero;
    QCOMPARE(zero.units(), 0);
    QCOMPARE(zero.scale(), 0);
    QVERIFY(zero.is_zero());
    QCOMPARE(zero.sign(), 0);

    // The value is units divided by ten to the scale: -150 with scale 2 is -1.50.
    const Decimal d(-150, 2);
    QCOMPARE(d.units(), -150);
    QCOMPARE(d.scale(), 2);
    QCOMPARE(d.sign(), -1);
    QCOMPARE(d.to_string(), QStringLiteral("-1.50"));
    QCOMPARE(Decimal::from_int(42).to_string(), QStringLiteral("42"));

    // A scale outside 0-6 keeps the value.
    QCOMPARE(Decimal(1234565, 8).to_string(), QStringLiteral("0.012346"));
    // 1234565 at scale 8 is 0.01234565. Going to six decimals drops 65, more than half, so the
    // last digit 5 becomes 6.
    QCOMPARE(Decimal(1234565, 8).scale(), 6);
    // A negative scale multiplies: 5 times 10 squared is 500, stored with scale 0.
    QCOMPARE(Decimal(5, -2).to_string(), QStringLiteral("500"));
    // Ten to the 30th does not fit in 64 bits, so the reduction can't simply divide by such a
    // power in qint64. The value is far below the sixth decimal and becomes zero, not an overflow.
    QCOMPARE(Decimal(k_max, 30).to_string(), QStringLiteral("0.000000"));
    // Scale -1 asks for ten times k_max, which is out of range.
    QVERIFY(Decimal(k_max, -1).is_overflow());
}

void TestPlatformValues::decimal_from_double_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("expected"); // "<overflow>"

    // The sum is stored as about 0.30000000000000004; rounding to the requested scale removes the
    // tail.
    QTest::newRow("binary noise gone") << 0.1 + 0.2 << 2 << "0.30";
    QTest::newRow("binary noise gone at 6") << 0.1 + 0.2 << 6 << "0.300000";
    QTest::newRow("1.005 is a tie as written") << 1.005 << 2 << "1.00";
    // The stored double is slightly below 2.675, so rounding its exact binary value would give
    // 2.67. Expecting 2.68 means the conversion works from the number as written in decimal, where
    // it is a tie and 7 goes up to 8.
    QTest::newRow("2.675 tie up to even") << 2.675 << 2 << "2.68";
    QTest::newRow("2.665 tie down to even") << 2.665 << 2 << "2.66";
    QTest::newRow("half to even at zero decimals") << 0.5 << 0 << "0";
    QTest::newRow("negative tie") << -2.5 << 0 << "-2";
    QTest::newRow("negative tie up") << -1.5 << 0 << "-2";
    QTest::newRow("tiny") << 1e-7 << 6 << "0.000000";
    QTest::newRow("minus zero") << -0.0 << 2 << "0.00";
    QTest::newRow("large") << 123456789.125 << 2 << "123456789.12";
    QTest::newRow("near the limit") << 9.2e18 << 0 << "9200000000000000000";
    QTest::newRow("beyond the limit") << 1e19 << 0 << "<overflow>";
    QTest::newRow("huge") << 1e300 << 2 << "<overflow>";
    // A double that has no decimal value gives an overflowed Decimal, not an empty result, so
    // callers have to ask is_overflow().
    QTest::newRow("NaN") << std::nan("") << 2 << "<overflow>";
    QTest::newRow("infinity") << -std::numeric_limits<double>::infinity() << 2 << "<overflow>";
}

void TestPlatformValues::decimal_from_double()
{
    QFETCH(double, value);
    QFETCH(int, scale);
    QFETCH(QString, expected);
    const Decimal d = Decimal::from_double(value, scale);
    if (expected == QLatin1String("<overflow>")) {
        QVERIFY(d.is_overflow());
        return;
    }
    QVERIFY(!d.is_overflow());
    QCOMPARE(d.to_string(), expected);
}

void TestPlatformValues::decimal_to_double()
{
    QCOMPARE(Decimal(-125, 2).to_double(), -1.25);
    // QCOMPARE compares doubles with a small relative tolerance, so these lines check closeness,
    // not bit equality.
    QCOMPARE(dec("0.1").to_double(), 0.1);
    QCOMPARE(dec("123456.789").to_double(), 123456.789);
    QCOMPARE(Decimal(k_min, 6).to_double(), -9223372036854.775808);
    // Checked with isnan because NaN does not equal itself under ==.
    QVERIFY(std::isnan(Decimal::overflow().to_double()));
}

void TestPlatformValues::decimal_rounding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("half_even");
    QTest::addColumn<QString>("half_up");
    QTest::addColumn<QString>("toward_zero");

    QTest::newRow("tie, even below") << "2.345" << 2 << "2.34" << "2.35" << "2.34";
    QTest::newRow("tie, even above") << "2.355" << 2 << "2.36" << "2.36" << "2.35";
    // Half up means away from zero here, so -2.345 goes to -2.35, mirroring the positive row.
    QTest::newRow("negative tie, even below") << "-2.345" << 2 << "-2.34" << "-2.35" << "-2.34";
    QTest::newRow("negative tie, even above") << "-2.355" << 2 << "-2.36" << "-2.36" << "-2.35";
    QTest::newRow("past the tie") << "2.3451" << 2 << "2.35" << "2.35" << "2.34";
    QTest::newRow("below the tie") << "2.3449" << 2 << "2.34" << "2.34" << "2.34";
    QTest::newRow("half to zero decimals") << "0.5" << 0 << "0" << "1" << "0";
    QTest::newRow("one and a half") << "1.5" << 0 << "2" << "2" << "1";
    QTest::newRow("negative half, no minus zero") << "-0.5" << 0 << "0" << "-1" << "0";
    // 9.995 is a tie between 9.99 and 10.00. Both rounding modes choose 10.00, the carry running
    // through all digits, while truncation stays at 9.99.
    QTest::newRow("carry into the integer") << "9.995" << 2 << "10.00" << "10.00" << "9.99";
    QTest::newRow("adding decimals") << "1.5" << 3 << "1.500" << "1.500" << "1.500";
    QTest::newRow("same scale") << "-7.25" << 2 << "-7.25" << "-7.25" << "-7.25";
    QTest::newRow("scale above 6 is 6") << "1.5" << 9 << "1.500000" << "1.500000" << "1.500000";
    // A scale below 0 is clamped to 0 when rounding. This differs from the constructor, where a
    // negative scale multiplies the units.
    QTest::newRow("negative scale is 0") << "2.5" << -3 << "2" << "3" << "2";
}

void TestPlatformValues::decimal_rounding()
{
    QFETCH(QString, text);
    QFETCH(int, scale);
    QFETCH(QString, half_even);
    QFETCH(QString, half_up);
    QFETCH(QString, toward_zero);
    // The temporary byte array lives until the end of the full expression, so the pointer stays
    // valid while dec() runs. Storing the pointer in a variable first would leave it dangling.
    const Decimal d = dec(text.toUtf8().constData());
    QCOMPARE(d.rounded(scale).to_string(), half_even);
    QCOMPARE(d.rescaled(scale).to_string(), half_even);
    QCOMPARE(d.rounded_half_up(scale).to_string(), half_up);
    QCOMPARE(d.truncated(scale).to_string(), toward_zero);
}

void TestPlatformValues::decimal_arithmetic_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QChar>("op");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("expected");

    QTest::newRow("add, larger scale") << "1.5" << QChar('+') << "2.25" << "3.75";
    // The result takes the larger scale of the two operands, 2, even when the sum is zero.
    QTest::newRow("add to zero keeps scale") << "-1.50" << QChar('+') << "1.5" << "0.00";
    QTest::newRow("add extremes") << "9223372036854775807" << QChar('+') << "-9223372036854775808" << "-1";
    QTest::newRow("subtract") << "1" << QChar('-') << "0.001" << "0.999";
    QTest::newRow("subtract negative") << "-2.5" << QChar('-') << "-2.5" << "0.0";
    QTest::newRow("multiply, scales add") << "1.25" << QChar('*') << "1.5" << "1.875";
    QTest::newRow("multiply signs") << "-1.25" << QChar('*') << "-4" << "5.00";
    // 5 times 5 is 25 at scale 4 + 3 = 7. Cutting to six decimals leaves a tie at 2.5 units, which
    // goes to the even 2. The next row has 15 times 5 = 75, so 7.5 goes to 8.
    QTest::newRow("multiply past 6, tie down") << "0.0005" << QChar('*') << "0.005" << "0.000002";
    QTest::newRow("multiply past 6, tie up") << "0.0015" << QChar('*') << "0.005" << "0.000008";
    QTest::newRow("multiply past 6, negative") << "-0.0015" << QChar('*') << "0.005" << "-0.000008";
    // The scales 2 and 4 add up to exactly 6, so 12345678901234 times 525 = 6481481423147850 units
    // needs no rounding and the final zero is kept.
    QTest::newRow("multiply big by rate") << "123456789012.34" << QChar('*') << "0.0525" << "6481481423.147850";
}

void TestPlatformValues::decimal_arithmetic()
{
    QFETCH(QString, a);
    QFETCH(QChar, op);
    QFETCH(QString, b);
    QFETCH(QString, expected);
    const Decimal x = dec(a.toUtf8().constData());
    const Decimal y = dec(b.toUtf8().constData());
    Decimal r;
    // Starts as a copy of x so that the compound operators are checked against the same expected
    // text as the plain ones.
    Decimal acc = x;
    switch (op.unicode()) {
    case '+': r = x + y; acc += y; break;
    case '-': r = x - y; acc -= y; break;
    // Stands for multiplication; a row with a new operator needs its own case or it would be
    // multiplied.
    default: r = x * y; acc *= y; break;
    }
    QVERIFY(!r.is_overflow());
    QCOMPARE(r.to_string(), expected);
    QCOMPARE(acc.to_string(), expected);
}

void TestPlatformValues::decimal_division_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("expected"); // "<none>" for division by zero

    QTest::newRow("thirds") << "10" << "3" << 2 << "3.33";
    QTest::newRow("rounds up") << "2" << "3" << 2 << "0.67";
    QTest::newRow("tie to even, down") << "1" << "8" << 2 << "0.12";
    QTest::newRow("tie to even, up") << "3" << "8" << 2 << "0.38";
    QTest::newRow("negative dividend") << "-1" << "8" << 2 << "-0.12";
    QTest::newRow("negative divisor") << "3" << "-8" << 2 << "-0.38";
    QTest::newRow("both negative") << "-3" << "-8" << 2 << "0.38";
    // Both operands have scale 6, so this is 1000001 / 3 = 333333.67, which rounds to 333334.
    QTest::newRow("scales differ") << "1.000001" << "0.000003" << 0 << "333334";
    QTest::newRow("fewer decimals than operands") << "7.654321" << "2" << 1 << "3.8";
    QTest::newRow("large quotient") << "123456789012.345678" << "0.000001" << 0 << "123456789012345678";
    // A zero divisor gives an empty optional, whatever its scale. A quotient that is too large
    // gives a filled one holding an overflow, as decimal_overflow checks, so callers have two
    // cases to handle.
    QTest::newRow("by zero") << "5" << "0" << 2 << "<none>";
    QTest::newRow("by zero with decimals") << "-5" << "0.000" << 2 << "<none>";
    QTest::newRow("zero by zero") << "0" << "0" << 2 << "<none>";
}

void TestPlatformValues::decimal_division()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, scale);
    QFETCH(QString, expected);
    const auto r = dec(a.toUtf8().constData()).divided(dec(b.toUtf8().constData()), scale);
    if (expected == QLatin1String("<none>")) {
        QVERIFY(!r);
        return;
    }
    QVERIFY(r);
    QCOMPARE(r->to_string(), expected);
}

void TestPlatformValues::decimal_comparison()
{
    QVERIFY(dec("1.50") == dec("1.5"));
    QVERIFY(!(dec("1.50") != dec("1.5")));
    QVERIFY(dec("1.5") < dec("1.51"));
    QVERIFY(dec("-1") < dec("0.5"));
    // 5 against 4.9: comparing units alone would set 5 against 49 and give the wrong order.
    QVERIFY(Decimal(5, 0) > Decimal(49, 1));
    QVERIFY(dec("0.00") == Decimal());
    QVERIFY(dec("-0.001") < Decimal());
    // Bringing k_min to scale 6 would multiply it by a million, beyond qint64, so the comparison
    // must cope with operands that have no common scale in 64 bits.
    QVERIFY(Decimal(k_min, 0) < Decimal(k_max, 6));
    QVERIFY(Decimal(k_max, 0) > Decimal(k_max, 6));
    QVERIFY(Decimal(k_max, 0) >= Decimal(k_max, 0));
}

void TestPlatformValues::decimal_overflow()
{
    const Decimal top(k_max, 2);
    const Decimal one_unit(1, 2);
    // Aligning the zero to scale 2 leaves it zero, so the sum still fits exactly at the top of the
    // range.
    QVERIFY(!(top + Decimal()).is_overflow());

    const Decimal o = top + one_unit;
    QVERIFY(o.is_overflow());
    QCOMPARE(o.units(), 0);
    QCOMPARE(o.to_string(), QString());
    QVERIFY(!o.to_variant().isValid());
    QVERIFY(!Decimal::from_variant(QVariant::fromValue(o)));
    // An overflowed value reports 0 units yet is not zero. Code that tests units() instead of
    // is_zero() or is_overflow() would mistake it for a real zero.
    QVERIFY(!o.is_zero());

    // It stays overflowed through every operation.
    QVERIFY((o + Decimal()).is_overflow());
    QVERIFY((Decimal() - o).is_overflow());
    QVERIFY((o * Decimal()).is_overflow());
    QVERIFY((-o).is_overflow());
    QVERIFY(o.rounded(0).is_overflow());
    // The arrow needs a filled optional: dividing an overflow, or dividing by one, returns a value
    // that carries the overflow instead of the empty result used for a zero divisor.
    QVERIFY(o.divided(dec("1"), 2)->is_overflow());
    QVERIFY(dec("1").divided(o, 2)->is_overflow());

    // Unordered: no comparison holds, not even with itself.
    QVERIFY(!(o == o));
    // Since all of these are false, an overflow can't be found by comparing; only is_overflow()
    // tells.
    QVERIFY(!(o < dec("1")) && !(o > dec("1")) && !(o == Decimal()));

    // Each way of leaving the range.
    QVERIFY((Decimal(k_min, 0) - Decimal(1, 0)).is_overflow());
    QVERIFY((Decimal::from_int(k_max) * Decimal::from_int(2)).is_overflow());
    // The result would be 9223372036854775808, one above k_max. abs() meets the same limit on the
    // next line.
    QVERIFY((-Decimal(k_min, 0)).is_overflow());
    QVERIFY(Decimal(k_min, 0).abs().is_overflow());
    // Ten to the 13th at scale 6 needs ten to the 19th units, above the limit of about 9.22 times
    // ten to the 18th.
    QVERIFY(Decimal::from_int(10000000000000).rescaled(6).is_overflow());
    QVERIFY(dec("123456789012345").divided(dec("0.000001"), 0)->is_overflow());
    QCOMPARE(Decimal(k_min, 0).to_string(), QStringLiteral("-9223372036854775808"));
    QCOMPARE(Decimal(k_min, 6).abs().is_overflow(), true);
    // One above k_min is exactly the negative of k_max, so here abs() fits.
    QCOMPARE(Decimal(k_min + 1, 6).abs().to_string(), QStringLiteral("9223372036854.775807"));
}

void TestPlatformValues::decimal_formatting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("two");
    QTest::addColumn<QString>("shortest");
    QTest::addColumn<QString>("grouped");

    QTest::newRow("zero") << "0" << "0" << "0.00" << "0" << "0.00";
    QTest::newRow("zero with decimals") << "-0.000" << "0.000" << "0.00" << "0" << "0.00";
    QTest::newRow("negative") << "-1.50" << "-1.50" << "-1.50" << "-1.5" << "-1.50";
    QTest::newRow("below one") << "-0.25" << "-0.25" << "-0.25" << "-0.25" << "-0.25";
    QTest::newRow("small fraction") << "0.000001" << "0.000001" << "0.00" << "0.000001" << "0.00";
    // The sign must be decided after rounding: -0.004 becomes 0.00 without a minus, while the
    // unrounded forms keep it.
    QTest::newRow("rounds to zero, no minus") << "-0.004" << "-0.004" << "0.00" << "-0.004" << "0.00";
    // The shortest form drops zeros only after the decimal point, so 100.00 becomes 100 and not 1.
    QTest::newRow("whole with zeros") << "100.00" << "100.00" << "100.00" << "100" << "100.00";
    QTest::newRow("millions") << "1234567.891" << "1234567.891" << "1234567.89" << "1234567.891" << "1,234,567.89";
    // Rounding has to come before grouping: -999.995 becomes -1000.00, and only then is there a
    // fourth digit that needs a separator.
    QTest::newRow("carry adds a group") << "-999.995" << "-999.995" << "-1000.00" << "-999.995" << "-1,000.00";
    QTest::newRow("three digits") << "123" << "123" << "123.00" << "123" << "123.00";
    // Two more decimals would need units a hundred times larger than qint64 holds, so formatting
    // can't go through rescaled(2), which would overflow. The zeros have to be added to the text.
    QTest::newRow("smallest")
        << "-9223372036854775808" << "-9223372036854775808" << "-9223372036854775808.00"
        << "-9223372036854775808" << "-9,223,372,036,854,775,808.00";
}

void TestPlatformValues::decimal_formatting()
{
    QFETCH(QString, text);
    QFETCH(QString, plain);
    QFETCH(QString, two);
    QFETCH(QString, shortest);
    QFETCH(QString, grouped);
    const Decimal d = dec(text.toUtf8().constData());
    QCOMPARE(d.to_string(), plain);
    QCOMPARE(d.to_shortest(), shortest);
    QCOMPARE(d.to_string(2), two);
    QCOMPARE(d.to_grouped(2), grouped);
}

void TestPlatformValues::decimal_variant_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected"); // to_string(); "<none>" when refused

    QTest::newRow("decimal keeps scale") << QVariant::fromValue(dec("12.50")) << "12.50";
    QTest::newRow("int") << QVariant(42) << "42";
    QTest::newRow("long long") << QVariant(qlonglong(k_min)) << "-9223372036854775808";
    QTest::newRow("unsigned") << QVariant(uint(7)) << "7";
    // A plain cast of this value to qint64 would wrap round to k_min, so the unsigned value must
    // be range-checked before it is converted.
    QTest::newRow("unsigned too large") << QVariant(qulonglong(k_max) + 1) << "<none>";
    QTest::newRow("numeric text") << QVariant(QStringLiteral("1234.500000")) << "1234.500000";
    QTest::newRow("numeric bytes") << QVariant(QByteArray("-3.25")) << "-3.25";
    QTest::newRow("numeric text, more decimals") << QVariant(QStringLiteral("0.12345675")) << "0.123457";
    // A double carries no scale of its own, so the result has no padding zeros: 0.3 and not
    // 0.300000.
    QTest::newRow("double, noise gone") << QVariant(0.1 + 0.2) << "0.3";
    QTest::newRow("double, whole") << QVariant(2.0) << "2";
    QTest::newRow("double NaN") << QVariant(std::nan("")) << "<none>";
    QTest::newRow("null") << QVariant() << "<none>";
    QTest::newRow("SQL NULL numeric") << QVariant(QMetaType::fromType<QString>()) << "<none>";
    // The variant has a type but is null. Its toLongLong() would give 0, so the null check must
    // come before any conversion, or a missing value would turn into a real zero.
    QTest::newRow("SQL NULL int") << QVariant(QMetaType::fromType<int>()) << "<none>";
    QTest::newRow("text not a number") << QVariant(QStringLiteral("NaN")) << "<none>";
    // QVariant can convert a bool to a number, so the type has to be refused explicitly.
    QTest::newRow("bool") << QVariant(true) << "<none>";
    QTest::newRow("date") << QVariant(QDate(2024, 1, 2)) << "<none>";
}

void TestPlatformValues::decimal_variant()
{
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    const auto d = Decimal::from_variant(value);
    if (expected == QLatin1String("<none>")) {
        QVERIFY(!d);
        return;
    }
    QVERIFY(d);
    QCOMPARE(d->to_string(), expected);
    // And back through a QVariant unchanged.
    const QVariant v = d->to_variant();
    // The variant holds the Decimal itself, not text or a double, which is what lets it come back
    // exactly.
    QCOMPARE(v.metaType(), QMetaType::fromType<Decimal>());
    // Compares text because == ignores the scale: 1.50 equals 1.5, so a lost trailing zero would
    // go unnoticed.
    QCOMPARE(Decimal::from_variant(v)->to_string(), expected);
}

// ---- clock ------------------------------------------------------------------

void TestPlatformValues::clock_offset()
{
    // Holds because cleanup() resets the offset after each preceding test.
    QCOMPARE(app_clock_offset_ms(), 0);
    const qint64 hour = 3600 * 1000;
    set_app_clock_offset_ms(-hour);
    QCOMPARE(app_clock_offset_ms(), -hour);
    // The real time is read on both sides of app_now(), so the shifted result must lie between the
    // two shifted readings. This needs no guessed tolerance, however slow the machine is.
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime now = app_now();
    const QDateTime after = QDateTime::currentDateTime();
    QVERIFY(now >= before.addMSecs(-hour));
    QVERIFY(now <= after.addMSecs(-hour));
    QCOMPARE(now.timeSpec(), Qt::LocalTime);
}

void TestPlatformValues::clock_freeze()
{
    const QDateTime at(QDate(2024, 2, 29), QTime(23, 59, 58));
    // Set before freezing to show that a frozen clock returns the given time as it is, without the
    // five seconds added.
    set_app_clock_offset_ms(5000);
    freeze_app_clock(at);
    QCOMPARE(app_now(), at);
    // Lets real time pass, so a clock that kept running from the frozen time would fail the next
    // check.
    QTest::qWait(20);
    QCOMPARE(app_now(), at);

    // Unfreezing leaves the offset in place: the clock is expected to be five seconds ahead again
    // without setting it anew.
    unfreeze_app_clock();
    const QDateTime now = app_now();
    // The reference is read after app_now(), so the time between the two calls can only shrink the
    // difference. That is why 5000 is the upper bound and nearly a second of delay is tolerated
    // below it.
    const qint64 ahead = QDateTime::currentDateTime().msecsTo(now);
    QVERIFY2(ahead > 4000 && ahead <= 5000, qPrintable(QString::number(ahead)));
}

// Four threads read the clock while this one keeps switching it. A reader that caught a
// half-written state could return a time that is neither the frozen nor the running one.
void TestPlatformValues::clock_from_threads()
{
    // The year lies below the 2020 limit used in the threads, so a damaged frozen value is told
    // apart from real time.
    const QDateTime frozen(QDate(2001, 1, 1), QTime(8, 0));
    // The workers only count bad readings; the check itself is made on the test's own thread once
    // they have ended.
    QAtomicInt bad = 0;
    QAtomicInt stop = 0;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < 4; ++t) {
        // The lambda captures bad and stop by reference, so both must outlive the threads.
        // QThread::create() hands ownership to the caller, hence the unique_ptr.
        threads.emplace_back(QThread::create([&] {
            while (!stop.loadAcquire()) {
                const QDateTime now = app_now();
                // Either the frozen value or a real time near now.
                if (now != frozen && now.date().year() < 2020)
                    bad.fetchAndAddRelaxed(1);
            }
        }));
        threads.back()->start();
    }
    // Each round changes the offset while the clock is frozen. The offset stays below two seconds,
    // so running times remain close to the real one.
    for (int i = 0; i < 2000; ++i) {
        freeze_app_clock(frozen);
        set_app_clock_offset_ms(i);
        unfreeze_app_clock();
    }
    stop.storeRelease(1);
    // Joins each thread before the counter is read and before the QThread objects are destroyed,
    // which must not happen while they run.
    for (auto& thread : threads)
        QVERIFY(thread->wait(10000));
    QCOMPARE(bad.loadRelaxed(), 0);
}

// Creates a QCoreApplication without a GUI, so the tests run without a display. The .moc include
// after it is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestPlatformValues)
#include "tst_platform_values.moc"
