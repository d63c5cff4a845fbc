// The common text, number and date routines of mycommon.

#include "appclock.h"
#include "apppath.h"
#include "decimal.h"
#include "company.h"
#include "edithelpers.h"
#include "mycommon.h"
#include "scriptedseam.h"
#include "version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

namespace {

// Ends the whole test program on a text that Decimal::parse rejects, so a mistyped table entry
// cannot pass for a wrong result of the routine under test. The tables store numbers as QString,
// so callers go through toUtf8 to get here.
Decimal dec(const char* text)
{
    const auto value = Decimal::parse(QString::fromUtf8(text));
    if (!value)
        qFatal("bad decimal in a test table: %s", text);
    return *value;
}

// Spells out long runs so that widths can be counted in the tables: blanks(4) + "3.46" is the
// eight characters of a width of 8.
QString blanks(int n)
{
    return QString(n, QLatin1Char(' '));
}

// A character outside the basic plane: one character, two UTF-16 units.
const QString astral = QStringLiteral("\U00020000");

}  // namespace

// Qt Test pairs each slot with the slot of the same name plus _data and runs it once per table
// row. Many slots also share their name with the function they test, so the bodies call it with a
// leading "::"; without that, the lookup inside the class would find the slot itself.
class tst_mycommon : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void fix_length_data();
    void fix_length();
    void pad_left_blanks_data();
    void pad_left_blanks();
    void fix_decimals_data();
    void fix_decimals();

    void set_mask_number_data();
    void set_mask_number();
    void align_mask_number_data();
    void align_mask_number();
    void pad_mask_edit_text_data();
    void pad_mask_edit_text();

    void cut_token_data();
    void cut_token();
    void cut_token_walks_a_list();

    void amount_to_chinese_data();
    void amount_to_chinese();

    void digit_texts_data();
    void digit_texts();
    void is_int_at_most_data();
    void is_int_at_most();
    void is_hour_minute_data();
    void is_hour_minute();

    void program_date_time_forms_data();
    void program_date_time_forms();
    void date_yyyymmdd_data();
    void date_yyyymmdd();
    void now_minutes_data();
    void now_minutes();
    void hour_minute_plus_hours_data();
    void hour_minute_plus_hours();
    void now_text_uses_program_clock();

    void dox_or_spx_data();
    void dox_or_spx();
    void dox_or_spx_uses_company_limit();
    void edited_isserver_state_data();
    void edited_isserver_state();

    void play_wav_data();
    void play_wav();
    void system_directory_holds_libraries();
    void file_version_text_data();
    void file_version_text();
    void file_version_text_of_program();
};

// Qt Test calls this after every row as well as after every plain test, also when a check has
// failed and left the test early. The clock, the company limit and the default locale are global
// to the process, so a test may change them without putting them back.
void tst_mycommon::cleanup()
{
    unfreeze_app_clock();
    // dox_or_spx_uses_company_limit starts by expecting a zero limit, whatever ran before it.
    set_company_doxweig(Decimal());
    // Two tests switch the default locale, one of them to Arabic; left in place, it would decide
    // how later tests format numbers and dates.
    QLocale::setDefault(QLocale::c());
}

// ------------------------------------------------------------ text and numbers

void tst_mycommon::fix_length_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("pad_left");
    QTest::addColumn<QString>("expected");

    QTest::newRow("padded left") << "123" << 5 << true << "00123";
    QTest::newRow("padded right") << "123" << 5 << false << "12300";
    // A text longer than n loses its end and the flag plays no part: "123456" at 5 gives "12345"
    // with either value. The flag only chooses the side on which zeros are added to a short text.
    QTest::newRow("cut to its first n") << "123456" << 5 << true << "12345";
    QTest::newRow("cut whatever the flag") << "123456" << 5 << false << "12345";
    QTest::newRow("exact length unchanged") << "12345" << 5 << true << "12345";
    QTest::newRow("empty padded") << "" << 3 << true << "000";
    QTest::newRow("n zero") << "123" << 0 << true << "";
    QTest::newRow("n negative") << "123" << -2 << false << "";
    QTest::newRow("chinese cut by characters") << "中文字串" << 2 << true << "中文";
    QTest::newRow("chinese padded by characters") << "中文" << 4 << true << "00中文";
    // astral has a size() of 2 but counts as one character. Cutting to 1 must keep both units,
    // since half a pair is no valid text, and filling up to 3 adds two zeros, not one.
    QTest::newRow("surrogate pair kept whole") << astral + "ab" << 1 << true << astral;
    QTest::newRow("surrogate pair counts one") << astral << 3 << false << astral + "00";
}

void tst_mycommon::fix_length()
{
    QFETCH(QString, text);
    QFETCH(int, n);
    QFETCH(bool, pad_left);
    QFETCH(QString, expected);
    QCOMPARE(::fix_length(text, n, pad_left), expected);
}

void tst_mycommon::pad_left_blanks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");

    QTest::newRow("padded") << "ab" << 5 << "   ab";
    QTest::newRow("exact length unchanged") << "abcde" << 5 << "abcde";
    // Unlike fix_length, this routine never shortens: six characters at n = 5 come back whole, and
    // so does "ab" at n = 0. The result can therefore be wider than asked.
    QTest::newRow("longer unchanged") << "abcdef" << 5 << "abcdef";
    QTest::newRow("empty") << "" << 3 << "   ";
    QTest::newRow("n zero") << "ab" << 0 << "ab";
    QTest::newRow("blanks kept") << " a " << 4 << "  a ";
    QTest::newRow("chinese by characters") << "中文" << 4 << "  中文";
    QTest::newRow("surrogate pair counts one") << astral << 2 << " " + astral;
}

void tst_mycommon::pad_left_blanks()
{
    QFETCH(QString, text);
    QFETCH(int, n);
    QFETCH(QString, expected);
    QCOMPARE(::pad_left_blanks(text, n), expected);
}

void tst_mycommon::fix_decimals_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no point") << "12" << 2 << "12.00";
    QTest::newRow("one decimal") << "12.3" << 2 << "12.30";
    // The routine works on the text and drops digits without rounding, so 12.999 becomes 12.99 and
    // not 13.00. For a negative number the same cut moves the value towards zero. Rounding is what
    // set_mask_number does.
    QTest::newRow("cut, not rounded") << "12.345" << 2 << "12.34";
    QTest::newRow("cut .999") << "12.999" << 2 << "12.99";
    QTest::newRow("no integer digit") << ".5" << 2 << ".50";
    QTest::newRow("exact unchanged") << "12.00" << 2 << "12.00";
    QTest::newRow("trailing point") << "12." << 2 << "12.00";
    QTest::newRow("negative cut towards zero") << "-12.345" << 2 << "-12.34";
    QTest::newRow("empty") << "" << 2 << ".00";
    QTest::newRow("three decimals") << "1.5" << 3 << "1.500";
    // The point is written even when no decimals follow it, so n = 0 gives "12." with or without a
    // point in the input. No integer digit is supplied either: an empty text becomes ".00".
    QTest::newRow("n zero keeps the point") << "12.5" << 0 << "12.";
    QTest::newRow("n zero without point") << "12" << 0 << "12.";
}

void tst_mycommon::fix_decimals()
{
    QFETCH(QString, number);
    QFETCH(int, n);
    QFETCH(QString, expected);
    QCOMPARE(::fix_decimals(number, n), expected);
}

void tst_mycommon::set_mask_number_data()
{
    QTest::addColumn<int>("width"); // 0: the line edit keeps Qt's default
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("rounded and padded") << 8 << 2 << "3.456" << blanks(4) + "3.46";
    // 2.345 lies exactly between 2.34 and 2.35, and the even last digit wins, giving 2.34; in the
    // next row 2.355 goes up to 2.36 by the same rule. The values travel as text and Decimal
    // because a binary double cannot hold such halves exactly.
    QTest::newRow("half to even down") << 6 << 2 << "2.345" << "  2.34";
    QTest::newRow("half to even up") << 6 << 2 << "2.355" << "  2.36";
    QTest::newRow("no decimals, half to even") << 4 << 0 << "12.5" << "  12";
    QTest::newRow("no decimals, odd rounds up") << 4 << 0 << "13.5" << "  14";
    QTest::newRow("zeros added") << 8 << 2 << "1" << blanks(4) + "1.00";
    QTest::newRow("zero") << 5 << 2 << "0" << " 0.00";
    QTest::newRow("negative") << 7 << 2 << "-1.5" << "  -1.50";
    QTest::newRow("exact width") << 4 << 2 << "1.25" << "1.25";
    // Nine decimals are asked for and six are written. "1.500000" takes eight characters, so two
    // blanks fill the width of 10.
    QTest::newRow("decimals above six") << 10 << 9 << "1.5" << "  1.500000";
    // A line edit left at Qt's default maximum length counts as having no width; padding to that
    // length would add tens of thousands of blanks.
    QTest::newRow("no width, no padding") << 0 << 2 << "3.456" << "3.46";
}

void tst_mycommon::set_mask_number()
{
    QFETCH(int, width);
    QFETCH(int, decimals);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QLineEdit edit;
    // The maximum length is how the width reaches the routine. Zero must not be passed on, as a
    // line edit limited to zero characters would hold no text at all.
    if (width > 0)
        edit.setMaxLength(width);
    // A text already in the field shows that the call replaces the content and does not add to it.
    edit.setText(QStringLiteral("old"));
    ::set_mask_number(&edit, decimals, dec(value.toUtf8().constData()));
    QCOMPARE(edit.text(), expected);
}

void tst_mycommon::align_mask_number_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // The point stands at index 9 before and after. The seven blanks between "12" and the point
    // move to the front, and the two blanks behind the point become zeros.
    QTest::newRow("point keeps its column") << "12" + blanks(7) + "." + blanks(2) << blanks(7) + "12.00";
    QTest::newRow("decimals filled") << "12.5  " << "12.500";
    QTest::newRow("no point") << " 12 " << "  12";
    QTest::newRow("already aligned") << "   12.00" << "   12.00";
    QTest::newRow("no blanks") << "12.5" << "12.5";
    // Without a point the blanks are gathered in front, those between digits included, and no
    // zeros are added: "1 2  " becomes three blanks and "12".
    QTest::newRow("inner blanks gathered") << "1 2  " << "   12";
    QTest::newRow("point only") << ".  " << ".00";
    QTest::newRow("blanks only") << blanks(4) << blanks(4);
    QTest::newRow("empty") << "" << "";
}

void tst_mycommon::align_mask_number()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QString aligned = ::align_mask_number(text);
    QCOMPARE(aligned, expected);
    // Blanks are moved or turned into zeros, never added or dropped. This check holds every row to
    // that, so a table entry with an expected text of another length fails as well.
    QCOMPARE(aligned.size(), text.size());
}

void tst_mycommon::pad_mask_edit_text_data()
{
    QTest::addColumn<int>("width"); // 0: the line edit keeps Qt's default
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // All blanks go, the inner ones too, which leaves three characters; five blanks then fill the
    // width of 8. The filling is on the right here, where set_mask_number fills on the left.
    QTest::newRow("blanks removed, padded right") << 8 << " a b c " << "abc" + blanks(5);
    QTest::newRow("full width") << 3 << "abc" << "abc";
    QTest::newRow("empty") << 3 << "" << blanks(3);
    QTest::newRow("chinese") << 4 << "中 文" << "中文  ";
    QTest::newRow("no width, no padding") << 0 << " a b " << "ab";
}

void tst_mycommon::pad_mask_edit_text()
{
    QFETCH(int, width);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QLineEdit edit;
    if (width > 0)
        edit.setMaxLength(width);
    // The maximum length is set first and each text in the table fits it, so the line edit itself
    // cuts nothing before the routine runs.
    edit.setText(text);
    ::pad_mask_edit_text(&edit);
    QCOMPARE(edit.text(), expected);
}

void tst_mycommon::cut_token_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("rest");

    QTest::newRow("first item trimmed") << " a ;b" << ";" << "a" << "b";
    // Only the token is trimmed. The rest keeps the blank before "b", which goes when "b" is taken
    // as a token in its turn.
    QTest::newRow("rest keeps its blanks") << "a; b;c" << ";" << "a" << " b;c";
    QTest::newRow("empty first item") << ";b" << ";" << "" << "b";
    // When the separator does not occur, the whole list is the token and the rest is empty. That
    // is what ends a loop that runs until the list is empty.
    QTest::newRow("no separator") << " x " << ";" << "x" << "";
    QTest::newRow("empty list") << "" << ";" << "" << "";
    // The list is split where ", " is found, but only one character is skipped there, so the blank
    // of the separator stays at the front of the rest.
    QTest::newRow("one character of a long separator") << "a, b" << ", " << "a" << " b";
    QTest::newRow("empty separator") << "a;b" << "" << "a;b" << "";
    QTest::newRow("chinese") << "收件；派件" << "；" << "收件" << "派件";
}

void tst_mycommon::cut_token()
{
    QFETCH(QString, list);
    QFETCH(QString, separator);
    QFETCH(QString, token);
    QFETCH(QString, rest);
    // The call shortens list in place, so the rest can be compared only after it.
    QCOMPARE(::cut_token(list, separator), token);
    QCOMPARE(list, rest);
}

void tst_mycommon::cut_token_walks_a_list()
{
    QString list = QStringLiteral("a; b;c");
    QStringList tokens;
    // Three calls are needed: "a; b;c" leaves " b;c", then "c", then nothing. The last call finds
    // no separator and empties the list, without which the loop would not end.
    while (!list.isEmpty())
        tokens << ::cut_token(list, QStringLiteral(";"));
    QCOMPARE(tokens, (QStringList{"a", "b", "c"}));
    QVERIFY(list.isEmpty());
}

void tst_mycommon::amount_to_chinese_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("expected");

    QTest::newRow("1005.50") << "1005.50" << "壹仟零伍元伍角";
    // A zero between two digits that are written is shown once as 零: here the missing 角 digit, in
    // 1005.50 the two zeros of hundreds and tens together. Zeros at the end are not shown, as
    // 10000 gives just 壹萬元.
    QTest::newRow("20.05") << "20.05" << "貳拾元零伍分";
    QTest::newRow("123456.78") << "123456.78" << "壹拾貳萬參仟肆佰伍拾陸元柒角捌分";
    QTest::newRow("10000") << "10000" << "壹萬元";
    QTest::newRow("0.50") << "0.50" << "伍角";
    QTest::newRow("100000000") << "100000000" << "壹億元";
    QTest::newRow("0") << "0" << "";
    QTest::newRow("0.01") << "0.01" << "壹分";
    QTest::newRow("0.10") << "0.10" << "壹角";
    QTest::newRow("10") << "10" << "壹拾元";
    QTest::newRow("101") << "101" << "壹佰零壹元";
    QTest::newRow("100010") << "100010" << "壹拾萬零壹拾元";
    QTest::newRow("1000000") << "1000000" << "壹佰萬元";
    QTest::newRow("100001000") << "100001000" << "壹億零壹仟元";
    QTest::newRow("100000000.05") << "100000000.05" << "壹億元零伍分";
    // Read in groups of four, this is 10, 1010 and 1010, then .10. Each group ends in a zero that
    // a written digit follows, so 零 stands after 億, after 萬 and after 元 as well as inside the
    // groups.
    QTest::newRow("1010101010.10") << "1010101010.10" << "壹拾億零壹仟零壹拾萬零壹仟零壹拾元零壹角";
    QTest::newRow("萬 after 億") << "1234567890123" << "壹萬貳仟參佰肆拾伍億陸仟柒佰捌拾玖萬零壹佰貳拾參元";
    // The groups are 1, 0000, 0000 and 0000. The 億 group is empty, yet 億 is written because the 萬
    // above it counts in units of 億; the empty 萬 group below it leaves no trace.
    QTest::newRow("empty groups") << "1000000000000" << "壹萬億元";
    QTest::newRow("億 after 萬 groups") << "12345678901234567.89"
                                       << "壹億貳仟參佰肆拾伍萬陸仟柒佰捌拾玖億零壹佰貳拾參萬肆仟伍佰陸拾柒元捌角玖分";
    // "#.00" rounds half to even, like every rounding of the program.
    QTest::newRow("rounded half to even up") << "0.015" << "貳分";
    QTest::newRow("rounded half to even down") << "0.025" << "貳分";
    // 1.005 is rounded to 1.00, the even neighbour, so no 分 is left and the text ends at 元.
    QTest::newRow("rounded away") << "1.005" << "壹元";
    // Rounded to two decimals 0.009 would be 0.01, yet the text is empty: an amount smaller than
    // 0.01 counts as nothing before any rounding. The sign goes with it, so -0.004 leaves no lone
    // 負.
    QTest::newRow("below 0.01") << "0.009" << "";
    QTest::newRow("below 0.01, tiny") << "0.000001" << "";
    QTest::newRow("negative") << "-20.05" << "負貳拾元零伍分";
    QTest::newRow("negative below 0.01") << "-0.004" << "";
}

void tst_mycommon::amount_to_chinese()
{
    QFETCH(QString, amount);
    QFETCH(QString, expected);
    QCOMPARE(::amount_to_chinese(dec(amount.toUtf8().constData())), expected);
}

// -------------------------------------------------------------- typed text

void tst_mycommon::digit_texts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("digits");
    QTest::addColumn<bool>("decimal");

    // An empty text passes both checks, so a caller that needs a number has to test for emptiness
    // too, as file_version_text_of_program does. A lone point passes is_decimal_text in the same
    // way.
    QTest::newRow("empty") << "" << true << true;
    QTest::newRow("digits") << "0123456789" << true << true;
    QTest::newRow("one point") << "12.5" << false << true;
    QTest::newRow("leading point") << ".5" << false << true;
    QTest::newRow("trailing point") << "5." << false << true;
    QTest::newRow("point only") << "." << false << true;
    QTest::newRow("two points") << "1.2.3" << false << false;
    QTest::newRow("letter") << "12a" << false << false;
    QTest::newRow("blank") << " 12" << false << false;
    QTest::newRow("sign") << "-1" << false << false;
    QTest::newRow("comma") << "1,5" << false << false;
    // QChar::isDigit accepts full-width digits, so a check built on it would fail this row. Just
    // the ASCII digits count.
    QTest::newRow("full-width digits") << "１２" << false << false;
    QTest::newRow("chinese numeral") << "壹" << false << false;
}

void tst_mycommon::digit_texts()
{
    QFETCH(QString, text);
    QFETCH(bool, digits);
    QFETCH(bool, decimal);
    QCOMPARE(::is_digits(text), digits);
    QCOMPARE(::is_decimal_text(text), decimal);
}

void tst_mycommon::is_int_at_most_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("n");
    QTest::addColumn<bool>("expected");

    const qint64 max = std::numeric_limits<qint64>::max();
    // A single blank is accepted like an empty text, but a blank next to a digit is refused, so
    // the text is not simply trimmed before it is read.
    QTest::newRow("single blank") << " " << qint64(5) << true;
    QTest::newRow("blank then digit") << " 3" << qint64(5) << false;
    QTest::newRow("digit then blank") << "3 " << qint64(5) << false;
    QTest::newRow("empty") << "" << qint64(5) << true;
    QTest::newRow("equal") << "5" << qint64(5) << true;
    QTest::newRow("above") << "6" << qint64(5) << false;
    QTest::newRow("below, more digits than n") << "9" << qint64(10) << true;
    QTest::newRow("leading zeros") << "0005" << qint64(5) << true;
    // There are 24 digits here but the value is 1. The number of digits cannot decide whether a
    // text is too large until the leading zeros are set aside.
    QTest::newRow("many leading zeros") << "000000000000000000000001" << qint64(1) << true;
    QTest::newRow("zero at zero") << "0" << qint64(0) << true;
    QTest::newRow("one above zero") << "1" << qint64(0) << false;
    QTest::newRow("letter") << "12a" << qint64(999) << false;
    QTest::newRow("sign") << "+3" << qint64(5) << false;
    QTest::newRow("minus") << "-1" << qint64(5) << false;
    QTest::newRow("full-width digit") << "３" << qint64(5) << false;
    QTest::newRow("negative limit") << "0" << qint64(-1) << false;
    QTest::newRow("largest limit") << "9223372036854775807" << max << true;
    QTest::newRow("one past the largest") << "9223372036854775808" << max << false;
    QTest::newRow("beyond 64 bits") << "99999999999999999999999" << max << false;
    // This is 2^64 + 5. Arithmetic that wraps at 64 bits would see 5 and accept it at a limit of
    // 5.
    QTest::newRow("huge against small") << "18446744073709551621" << qint64(5) << false;
}

void tst_mycommon::is_int_at_most()
{
    QFETCH(QString, text);
    QFETCH(qint64, n);
    QFETCH(bool, expected);
    QCOMPARE(::is_int_at_most(text, n), expected);
}

void tst_mycommon::is_hour_minute_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");

    // Minutes up to 60 pass while the hour stops at 23, so an accepted text is not always a time
    // that QTime would take as valid.
    QTest::newRow("23:60") << "23:60" << true;
    QTest::newRow("24:00") << "24:00" << false;
    QTest::newRow("four characters") << "2300" << false;
    QTest::newRow("00:00") << "00:00" << true;
    QTest::newRow("23:61") << "23:61" << false;
    // The length must be five and the third character may be anything: "12345" is read as hour 12
    // and minute 45.
    QTest::newRow("middle not checked") << "12345" << true;
    QTest::newRow("chinese middle") << "12時30" << true;
    QTest::newRow("letters") << "ab:cd" << false;
    // QString::toInt skips leading blanks and accepts a sign, so a check of the number alone would
    // let " 9" through. Both characters of the hour must be digits.
    QTest::newRow("blank in the hour") << " 9:30" << false;
    QTest::newRow("signed hour") << "-1:30" << false;
    QTest::newRow("short") << "12:3" << false;
    QTest::newRow("long") << "12:345" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("full-width digits") << "１２:３０" << false;
}

void tst_mycommon::is_hour_minute()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(::is_hour_minute(text), expected);
}

// ---------------------------------------------------------- dates and times

void tst_mycommon::program_date_time_forms_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");

    QTest::newRow("afternoon") << QDateTime(QDate(2024, 3, 5), QTime(13, 4, 9)) << "2024/03/05" << "13:04:09";
    QTest::newRow("morning") << QDateTime(QDate(2024, 12, 31), QTime(9, 5, 3)) << "2024/12/31" << "09:05:03";
    QTest::newRow("midnight") << QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0)) << "2000/01/01" << "00:00:00";
    QTest::newRow("year below 1000") << QDateTime(QDate(999, 7, 8), QTime(23, 59, 59)) << "0999/07/08" << "23:59:59";
}

void tst_mycommon::program_date_time_forms()
{
    QFETCH(QDateTime, when);
    QFETCH(QString, date);
    QFETCH(QString, time);
    // The program's forms, whatever the locale says.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    QCOMPARE(::short_date_text(when.date()), date);
    QCOMPARE(::long_time_text(when.time()), time);
    QCOMPARE(::date_time_text(when), date + " " + time);
    QCOMPARE(::short_date_text(QDate()), QString());
    // An invalid moment gives an empty text, not the single blank that joining an empty date and
    // an empty time would leave.
    QCOMPARE(::date_time_text(QDateTime()), QString());
}

void tst_mycommon::date_yyyymmdd_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("expected");

    QTest::newRow("eight digits") << QDate(2024, 3, 5) << "20240305";
    QTest::newRow("end of year") << QDate(2023, 12, 31) << "20231231";
    // The year is written without leading zeros, unlike in short_date_text, which gives 0999. The
    // result is then shorter than eight characters: year 5 gives "50102", with month and day still
    // two digits each.
    QTest::newRow("year below 1000") << QDate(999, 12, 31) << "9991231";
    QTest::newRow("one-digit year") << QDate(5, 1, 2) << "50102";
    QTest::newRow("invalid") << QDate() << "";
}

void tst_mycommon::date_yyyymmdd()
{
    QFETCH(QDate, date);
    QFETCH(QString, expected);
    QCOMPARE(::date_yyyymmdd(date), expected);
}

void tst_mycommon::now_minutes_data()
{
    QTest::addColumn<QTime>("clock");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain, two digits each") << QTime(9, 5) << 0 << "0905";
    QTest::newRow("seconds ignored") << QTime(9, 5, 59) << 0 << "0905";
    QTest::newRow("carry into the hour") << QTime(10, 50) << 15 << "1105";
    QTest::newRow("one minute") << QTime(13, 59) << 1 << "1400";
    // The hour wraps at 24: a time text is always a time of day.
    QTest::newRow("over midnight") << QTime(23, 30) << 70 << "0040";
    // Ten minutes past midnight less 20 is -10, which wraps to minute 1430 of the day, 23:50. C++
    // remainders keep the sign of the dividend, so the modulo alone would not give this.
    QTest::newRow("negative over midnight") << QTime(0, 10) << -20 << "2350";
    QTest::newRow("a whole day") << QTime(12, 0) << 1440 << "1200";
    // 720 minutes less 4321 is -3601. Three whole days cancel out and one minute remains before
    // noon, so the wrap must work for more than a single day.
    QTest::newRow("many days back") << QTime(12, 0) << -3 * 1440 - 1 << "1159";
}

void tst_mycommon::now_minutes()
{
    QFETCH(QTime, clock);
    QFETCH(int, minutes);
    QFETCH(QString, expected);
    // The clock stands still, so both calls below see the same moment and a change of minute
    // between them cannot alter the result. cleanup sets it running again.
    freeze_app_clock(QDateTime(QDate(2024, 3, 5), clock));
    QCOMPARE(::now_hour_minute(minutes), expected);
    QCOMPARE(::now_plus_minutes_hour_minute(minutes), expected);
}

void tst_mycommon::hour_minute_plus_hours_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<int>("hours");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no hours") << QTime(9, 5) << 0 << "0905";
    QTest::newRow("seconds ignored") << QTime(9, 5, 30) << 0 << "0905";
    QTest::newRow("some hours") << QTime(8, 45) << 3 << "1145";
    QTest::newRow("wraps at 24") << QTime(22, 15) << 3 << "0115";
    QTest::newRow("negative") << QTime(1, 0) << -2 << "2300";
    QTest::newRow("a whole day") << QTime(23, 59) << 24 << "2359";
    // QTime() is invalid and not midnight, so it gives an empty text and not "0100".
    QTest::newRow("invalid time") << QTime() << 1 << "";
}

void tst_mycommon::hour_minute_plus_hours()
{
    QFETCH(QTime, time);
    QFETCH(int, hours);
    QFETCH(QString, expected);
    QCOMPARE(::hour_minute_plus_hours(hours, time), expected);
}

void tst_mycommon::now_text_uses_program_clock()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    freeze_app_clock(QDateTime(QDate(2024, 3, 5), QTime(13, 4, 9)));
    QCOMPARE(::now_text(), QStringLiteral("2024/03/05 13:04:09"));
    unfreeze_app_clock();

    // The running clock, with the server offset applied.
    set_app_clock_offset_ms(qint64(400) * 24 * 3600 * 1000);
    const QString text = ::now_text();
    // The offset is put back before the comparison, because a failing QCOMPARE returns from the
    // test at once and cleanup does not reset the offset.
    set_app_clock_offset_ms(0);
    // 400 days are longer than any year, so the year differs from today's and an offset that was
    // ignored would show.
    QCOMPARE(text.left(4).toInt(), QDate::currentDate().addDays(400).year());
}

// -------------------------------------------------------------------- other

void tst_mycommon::dox_or_spx_data()
{
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QString>("limit");
    QTest::addColumn<QString>("expected");

    QTest::newRow("equal to the limit") << "0.5" << "0.5" << "DOX";
    // Weights are compared by value and not by their number of decimals. The limit itself still
    // belongs to DOX; anything above it, however little, is SPX.
    QTest::newRow("equal, other scale") << "0.50" << "0.5" << "DOX";
    QTest::newRow("just above") << "0.51" << "0.5" << "SPX";
    QTest::newRow("below") << "0.49" << "0.5" << "DOX";
    QTest::newRow("zero at zero limit") << "0" << "0" << "DOX";
    QTest::newRow("smallest above zero") << "0.000001" << "0" << "SPX";
}

void tst_mycommon::dox_or_spx()
{
    QFETCH(QString, weight);
    QFETCH(QString, limit);
    QFETCH(QString, expected);
    QCOMPARE(::dox_or_spx(dec(weight.toUtf8().constData()), dec(limit.toUtf8().constData())), expected);
}

void tst_mycommon::dox_or_spx_uses_company_limit()
{
    QVERIFY(company_doxweig().is_zero());
    // With one argument the limit is the company's. While that is zero, a weight of zero is still
    // DOX and 0.01 is already SPX.
    QCOMPARE(::dox_or_spx(dec("0")), QStringLiteral("DOX"));
    QCOMPARE(::dox_or_spx(dec("0.01")), QStringLiteral("SPX"));

    set_company_doxweig(dec("2.5"));
    QCOMPARE(company_doxweig(), dec("2.5"));
    QCOMPARE(::dox_or_spx(dec("2.50")), QStringLiteral("DOX"));
    QCOMPARE(::dox_or_spx(dec("2.51")), QStringLiteral("SPX"));
}

void tst_mycommon::edited_isserver_state_data()
{
    QTest::addColumn<QString>("isserver");
    QTest::addColumn<QString>("expected");

    QTest::newRow("3") << "3" << "2";
    QTest::newRow("2") << "2" << "2";
    QTest::newRow("1") << "1" << "1";
    QTest::newRow("0") << "0" << "1";
    QTest::newRow("empty") << "" << "1";
    // The whole text is compared: "23" contains both values that lead to "2", yet it gives "1"
    // like the other texts here.
    QTest::newRow("other text") << "23" << "1";
}

void tst_mycommon::edited_isserver_state()
{
    QFETCH(QString, isserver);
    QFETCH(QString, expected);
    QCOMPARE(::edited_isserver_state(isserver), expected);
}

void tst_mycommon::play_wav_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("played");
    QTest::addColumn<int>("sounds");

    // The last column counts the requests to play, not the repeats: a count of 2 is one request
    // with times set to 2. A count of zero makes no request but still returns true, since the file
    // was found.
    QTest::newRow("found, repeated") << "wav_ok.wav" << 2 << true << 1;
    QTest::newRow("found without regard to case") << "WAV_OK.wav" << 1 << true << 1;
    QTest::newRow("count zero plays nothing") << "wav_ok.wav" << 0 << true << 0;
    QTest::newRow("missing, one warning") << "wav_error.wav" << 3 << false << 0;
    QTest::newRow("a folder is no sound") << "sub" << 1 << false << 0;
    QTest::newRow("leaving the folder") << "../wav_ok.wav" << 1 << false << 0;
    QTest::newRow("empty name") << "" << 1 << false << 0;
}

void tst_mycommon::play_wav()
{
    QFETCH(QString, name);
    QFETCH(int, count);
    QFETCH(bool, played);
    QFETCH(int, sounds);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The folder and the file are written in another case than the names in the table, so on a
    // file system that distinguishes case the routine has to match them itself.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Wav/sub")));
    const QString file = dir.path() + QStringLiteral("/Wav/Wav_OK.WAV");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("RIFF");
    f.close();
    // With a real file there, the row "../wav_ok.wav" fails because the name leaves the folder and
    // not because nothing is found.
    QFile::copy(file, dir.path() + QStringLiteral("/wav_ok.wav")); // outside wav/

    const QString previous_dir = app_dir();
    set_app_dir(dir.path());
    ScriptedSeam seam;
    QWidget owner;
    const bool result = ::play_wav(&owner, name, count);
    // Restored before the first check, since a failing check returns at once and later tests would
    // be left with a folder that QTemporaryDir has deleted.
    set_app_dir(previous_dir);

    QCOMPARE(result, played);
    QCOMPARE(seam.sounds().size(), sounds);
    if (sounds > 0) {
        // Canonical paths are compared, as the same file can be reached by different spellings,
        // for instance through a linked temporary folder.
        QCOMPARE(QFileInfo(seam.sounds().first().path).canonicalFilePath(), QFileInfo(file).canonicalFilePath());
        QCOMPARE(seam.sounds().first().times, count);
    }
    if (played) {
        QVERIFY(seam.messages().isEmpty());
    } else {
        QCOMPARE(seam.messages().size(), 1);
        QCOMPARE(seam.messages().first().icon, seam::Icon::Warning);
        QCOMPARE(seam.messages().first().title, QStringLiteral("警告"));
        QCOMPARE(seam.messages().first().text, name + QStringLiteral("文件不存在！！！"));
    }
}

void tst_mycommon::system_directory_holds_libraries()
{
    const QString folder = ::system_directory();
    QVERIFY(QFileInfo(folder).isDir());
    // The slash after "/usr/lib" matters: without it a sibling such as /usr/lib64 would pass as
    // well. A folder below /usr/lib must also hold the C library, which the next check looks for.
    QVERIFY2(folder == QLatin1String("/usr/lib") || folder.startsWith(QLatin1String("/usr/lib/")), qPrintable(folder));
    if (folder != QLatin1String("/usr/lib"))
        QVERIFY2(!QDir(folder).entryList({QStringLiteral("libc.so*")}, QDir::Files).isEmpty(), qPrintable(folder));
}

void tst_mycommon::file_version_text_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("appended");

    // file_version_text switches on these values as plain numbers, so the order here must match
    // its cases 0 to 4. The last value, 5, falls to the default case and leaves the file name
    // empty. The casts to int are needed because the column is declared as int.
    enum { own, link_to_own, relative_own, other, missing, empty };
    QTest::newRow("own executable") << int(own) << true;
    QTest::newRow("link to the executable") << int(link_to_own) << true;
    QTest::newRow("relative path") << int(relative_own) << true;
    QTest::newRow("another file") << int(other) << false;
    QTest::newRow("missing file") << int(missing) << false;
    QTest::newRow("empty name") << int(empty) << false;
}

void tst_mycommon::file_version_text()
{
    QFETCH(int, kind);
    QFETCH(bool, appended);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString exe = QCoreApplication::applicationFilePath();
    QString file;
    switch (kind) {
    case 0: file = exe; break;
    case 1:
        file = dir.filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(exe, file));
        break;
    case 2: file = QDir::current().relativeFilePath(exe); break;
    case 3:
        file = dir.filePath(QStringLiteral("other"));
        QVERIFY(QFile::copy(exe, file)); // the same bytes, still not the program
        break;
    case 4: file = dir.filePath(QStringLiteral("none")); break;
    default: break;
    }

    QString text = QStringLiteral("V");
    ::file_version_text(file, text);
    // The version is added behind the text already there, so "V" must survive in every row and
    // stand alone when the file is not the running program. A link and a relative path lead to the
    // same file and count as the program.
    QCOMPARE(text, appended ? QStringLiteral("V") + program_version() : QStringLiteral("V"));
}

void tst_mycommon::file_version_text_of_program()
{
    const QStringList parts = ::file_version_text().split(QLatin1Char('.'));
    QCOMPARE(parts.size(), 4);
    for (const QString& part : parts)
        QVERIFY2(::is_digits(part) && !part.isEmpty(), qPrintable(::file_version_text()));
}

// The line edits and the owner widget need a QApplication, which this macro creates when Qt
// Widgets is in use; a main with just a QCoreApplication would abort at the first widget.
QTEST_MAIN(tst_mycommon)

#include "tst_mycommon.moc"
