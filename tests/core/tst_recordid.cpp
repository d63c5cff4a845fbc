// Record ids and the checks of typed numbers: the shape and uniqueness of
// ids for short and long numbers (also made in one millisecond, on several
// threads and across a clock that steps back), the document id, the waybill
// check digit and range size, and the format rules read from the rule file
// (from a written file, a damaged one, odd rows, and a real download).

#include "appclock.h"
#include "apppath.h"
#include "big5.h"
#include "company.h"
#include "d_jb_base_getbase.h"
#include "datamodule_m.h"
#include "edithelpers.h"
#include "localcache.h"
#include "mycommon.h"
#include "numberrules.h"
#include "recordid.h"
#include "recordset.h"
#include "scriptedseam.h"
#include "serverlink.h"
#include "testrows.h"
#include "testserver.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>


#include <memory>
#include <vector>

namespace {

// check_jobno_digit must show exactly this text when a number breaks the rule, since the test
// below compares the whole message.
const QString question = QStringLiteral("非標準提單,是否繼續！！！");

// The hvb edition's rule: ten digits, the tenth the first nine mod 7.
CompanyValues check_digit_rule()
{
    // With these values 1234567891 splits into the serial 123456789 and the check digit 1, and
    // 123456789 mod 7 is 1, so the number passes. The range size tests use the same split.
    CompanyValues v;
    v.jobno_check_on = true;
    v.jobno_length = 10;
    v.jobno_serial_length = 9;
    v.jobno_serial_digits = 9;
    v.jobno_modulus = 7;
    return v;
}

// The plus sign makes an empty code fail, so an id that ends right after its number is caught as
// well.
bool only_code_letters(const QString& code)
{
    static const QRegularExpression letters(QStringLiteral("^[a-z]+$"));
    return letters.match(code).hasMatch();
}

// An application folder with its datas folder, made the program's.
struct AppFolder {
    // The folder is deleted with this object, so a test declares it before the data module: locals
    // go in reverse order, and the module is then gone before its files are.
    QTemporaryDir dir;
    AppFolder()
    {
        // The folder has to exist before a test writes a cache file or downloads into it. The
        // program's folder stays set after this object is gone, so each test that reads rules
        // makes its own.
        QDir(dir.path()).mkdir(QStringLiteral("datas"));
        set_app_dir(dir.path());
    }
    QString datas() const { return dir.path() + QStringLiteral("/datas"); }
    QString file(const QString& name) const { return datas() + QLatin1Char('/') + name; }
};

// The rows in rules() are given by position, so they depend on this column order. The test of
// damaged files takes one column out of this list to make a file that lacks it.
QList<FieldDef> rule_fields()
{
    return {field("type", FieldKind::Text, 20),    field("isvalid", FieldKind::Boolean),
            field("fix_start", FieldKind::Integer), field("length", FieldKind::Integer),
            field("fix_str", FieldKind::Text, 20), field("first_add", FieldKind::Text, 20)};
}

// Rules of every kind the walk meets, in the order they are tried.
RowSet rules()
{
    // An empty variant is stored as NULL, which is not the same input as false or an empty text;
    // the last two rows use it to test both cases.
    const QVariant null;
    // Each row reads type, on or off, place of the fixed text counted from 1, length, fixed text,
    // and text written in front. The BAGNO row thus wants six bytes with TW at places 3 and 4, as
    // in 01TW99. Several rows of one type are alternatives: a value needs to satisfy just one of
    // them.
    return rows_of(rule_fields(),
                   {
                       {"FLIGHT_NO", true, 1, 6, "CI", ""},
                       {"FLIGHT_NO", true, 1, 6, "BR", ""},
                       {"FLIGHT_NO", true, 1, 5, "CX", ""},
                       // length 8, or 12 written with "MAWB" in front
                       {"FLIGHT_MANINO", true, 1, 8, "", ""},
                       {"FLIGHT_MANINO", true, 1, 8, "", "MAWB"},
                       // the fixed text in the middle
                       {"BAGNO", true, 3, 6, "TW", ""},
                       {"INOUCODE", false, 1, 0, "", ""},
                       // a row that is off, after one that checks
                       {"LATEROFF", true, 1, 5, "Z", ""},
                       {"LATEROFF", false, 1, 0, "", ""},
                       // a rule in small letters never matches
                       {"LOWER", true, 1, 4, "ab", ""},
                       // odd rows
                       {"ZEROSTART", true, 0, 4, "", ""},
                       {"NULLFLAG", null, 1, 4, "Q", ""},
                       {"NULLTEXTS", true, 1, 3, null, null},
                   });
}

}  // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills a table, and the
// slot without that ending runs once per row, fetching the columns by name, so the names in both
// must agree.
class tst_recordid : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test and each table row, also when a check failed and left the test early.
    // Without it a frozen clock or a set company rule would reach the next test.
    void cleanup()
    {
        unfreeze_app_clock();
        reset_company();
    }

    // ------------------------------------------------------------ record ids

    void id_shape_data()
    {
        // The expected letters follow from the width less the bytes of the kept number, held
        // between 5 and 10. At width 25, 12 characters would leave 13 and get 10, 19 leave 6, and
        // 20 leave 5. A longer number is cut until five letters fit.
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("kept");  // the part of the prefix in the id
        QTest::addColumn<int>("letters");
        const QString n12 = QStringLiteral("ABCDEFGHIJ12");
        const QString n15 = n12 + QStringLiteral("345");
        const QString n19 = QStringLiteral("1234567890123456789");
        const QString n20 = n19 + QStringLiteral("0");
        const QString bag30 = n20 + QStringLiteral("BAG4567890");
        const QString chinese = QStringLiteral("中華郵政袋號第一二三四五六號");
        QTest::newRow("no prefix") << QString() << 25 << QString() << 10;
        QTest::newRow("12 characters: the whole code") << n12 << 25 << n12 << 10;
        QTest::newRow("15 characters: the whole code") << n15 << 25 << n15 << 10;
        QTest::newRow("19 characters") << n19 << 25 << n19 << 6;
        QTest::newRow("20 characters") << n20 << 25 << n20 << 5;
        QTest::newRow("a 30-character bag number is cut") << bag30 << 25 << n20 << 5;
        // The text has 14 characters, 28 bytes in Big5. Twenty bytes may stay beside the five
        // letters, which is ten whole characters.
        QTest::newRow("Chinese counts two bytes") << chinese << 25 << chinese.left(10) << 5;
        QTest::newRow("a 20-wide column, 12 characters") << n12 << 20 << n12 << 8;
        // Five letters leave 15 of the 20 places, so the number loses its last five characters.
        QTest::newRow("a 20-wide column, 20 characters") << n20 << 20 << n20.left(15) << 5;
        // The five letters are kept even where the column is narrower: nothing of the number stays
        // and the id is longer than the width asked for.
        QTest::newRow("a width below five") << n12 << 2 << QString() << 5;
    }

    void id_shape()
    {
        QFETCH(QString, prefix);
        QFETCH(int, width);
        QFETCH(QString, kept);
        QFETCH(int, letters);
        // The letters differ from call to call, so one good id would prove little.
        for (int i = 0; i < 200; ++i) {
            const QString id = new_record_id(prefix, width);
            QVERIFY2(id.startsWith(kept), qPrintable(id));
            // The rest after the kept part must have exactly the expected length and hold letters
            // alone. This also catches a number that was cut too late, which the test of the
            // beginning would let through.
            const QString code = id.mid(kept.size());
            QCOMPARE(code.size(), letters);
            QVERIFY2(only_code_letters(code), qPrintable(id));
            // The limit counts Big5 bytes, not characters. The 5 covers the row with width 2,
            // whose id is five letters long.
            QVERIFY(big5_length(id) <= std::max(width, 5));
        }
    }

    void record_id_code_is_ten_letters()
    {
        for (int i = 0; i < 1000; ++i) {
            const QString code = record_id_code();
            QCOMPARE(code.size(), 10);
            QVERIFY2(only_code_letters(code), qPrintable(code));
        }
    }

    // Many ids as fast as the loop runs, for the numbers that leave the code
    // the least room, and for numbers that share their first 20 characters.
    // Five random letters would repeat about a hundred times in this many.
    void ids_of_long_numbers_are_unique_data()
    {
        QTest::addColumn<QStringList>("prefixes");
        QTest::newRow("19 characters") << QStringList{"1234567890123456789"};
        QTest::newRow("20 characters") << QStringList{"12345678901234567890"};
        QTest::newRow("cut to the same 20") << QStringList{"12345678901234567890A", "12345678901234567890B"};
        // The first number has 18 digits and an a, leaving six letters; the second has the 18
        // digits alone, leaving seven. A seven-letter code that begins with a could therefore give
        // the same id as the other number.
        QTest::newRow("19 and 20 that meet") << QStringList{"123456789012345678a", "123456789012345678"};
    }

    void ids_of_long_numbers_are_unique()
    {
        QFETCH(QStringList, prefixes);
        // Five letters allow 26^5 = 11,881,376 codes. 50,000 random draws form about 1.25 billion
        // pairs, which gives the hundred or so repeats named above.
        const int count = 50000;
        QSet<QString> seen;
        seen.reserve(count);
        for (int i = 0; i < count; ++i) {
            // The numbers take turns, so in the rows with two of them ids of both are made close
            // together and land in the same set.
            const QString id = new_record_id(prefixes.at(i % prefixes.size()));
            QVERIFY(id.size() <= record_id_width);
            QVERIFY2(only_code_letters(id.right(5)), qPrintable(id));
            seen.insert(id);
        }
        // A set keeps equal ids once, so its size reaches the count only if no id came twice.
        QCOMPARE(seen.size(), count);
    }

    // A stopped clock is one long millisecond; a clock put back an hour (the
    // server's offset arriving) repeats an hour of milliseconds.
    void ids_stay_unique_when_the_clock_stands_or_steps_back()
    {
        // Twenty characters leave five letters, the shortest code there is, so repeats would show
        // soonest here.
        const QString number = QStringLiteral("12345678901234567890");
        const QDateTime at(QDate(2024, 3, 5), QTime(10, 0));
        // One set serves all three phases, so an id made after the clock moved is also compared
        // with those made before.
        QSet<QString> seen;
        freeze_app_clock(at);
        for (int i = 0; i < 20000; ++i)
            seen.insert(new_record_id(number));
        // The clock now reads 9:00, earlier than the ids already made. Going back to the real
        // clock afterwards is a further jump within the same run.
        freeze_app_clock(at.addSecs(-3600));
        for (int i = 0; i < 20000; ++i)
            seen.insert(new_record_id(number));
        unfreeze_app_clock();
        for (int i = 0; i < 20000; ++i)
            seen.insert(new_record_id(number));
        QCOMPARE(seen.size(), 60000);
    }

    void ids_made_on_several_threads_are_unique()
    {
        const QString number = QStringLiteral("12345678901234567890");
        const int per_thread = 25000;
        // The four lists exist before any thread starts and the vector does not grow later, so the
        // references held by the threads stay valid. Each thread writes to its own list and needs
        // no lock; what the threads share is the making of the ids.
        std::vector<QStringList> made(4);
        std::vector<std::unique_ptr<QThread>> threads;
        for (QStringList& list : made) {
            threads.emplace_back(QThread::create([&list, &number] {
                for (int i = 0; i < per_thread; ++i)
                    list << new_record_id(number);
            }));
            threads.back()->start();
        }
        // The lists may be read only once their threads have ended. A thread that is not done
        // after 60 seconds fails the test instead of hanging it.
        for (auto& t : threads)
            QVERIFY(t->wait(60000));
        QSet<QString> seen;
        for (const QStringList& list : made) {
            for (const QString& id : list)
                seen.insert(id);
        }
        // Four threads with 25,000 ids each must give 100,000 different ones, across threads as
        // well as within each.
        QCOMPARE(seen.size(), int(made.size()) * per_thread);
    }

    // ------------------------------------------------------------ document id

    void random_doc_id_shape_data()
    {
        // The head is 1 or 0 for the flag, the two texts and the date as yyyymmdd, all cut to 25
        // bytes. In the third row flag and texts take 20 bytes, so five digits of the date remain.
        // In the Chinese row they take 1 + 20 + 4 = 25 and no date is left.
        QTest::addColumn<bool>("flag");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("head");  // before the random digits
        QTest::newRow("flag set") << true << "AB" << "12" << "1AB1220240305";
        QTest::newRow("flag clear, no texts") << false << "" << "" << "020240305";
        QTest::newRow("long texts leave part of the date") << true << "ABCDEFGHIJ" << "KLMNOPQRS" << "1ABCDEFGHIJKLMNOPQRS20240";
        QTest::newRow("Chinese is cut whole") << false << QStringLiteral("一二三四五六七八九十") << "ABCD"
                                              << QStringLiteral("0一二三四五六七八九十ABCD");
    }

    void random_doc_id_shape()
    {
        QFETCH(bool, flag);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, head);
        // The expected heads contain this date, so the clock must be frozen before the first id is
        // made.
        freeze_app_clock(QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)));
        for (int i = 0; i < 300; ++i) {
            const QString id = random_doc_id(flag, first, second);
            QVERIFY2(id.startsWith(head), qPrintable(id));
            QVERIFY2(big5_length(id) <= 25, qPrintable(id));
            // In the two rows whose head fills all 25 bytes nothing is left here, so the next
            // check also needs is_digits to accept an empty text.
            const QString digits = id.mid(head.size());
            QVERIFY2(is_digits(digits), qPrintable(id));
            // Seven or eight digits are asked for only where they fit: the first row's head has 13
            // bytes, and 13 + 7 is 20.
            if (big5_length(head) + 7 <= 25)
                QVERIFY2(digits.size() >= 7 && digits.size() <= 8, qPrintable(id));
        }
    }

    // ------------------------------------------------------------ check digit

    void check_jobno_digit_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("modulus");
        QTest::addColumn<int>("answer");  // the button the user picks when asked
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("asked");
        // Held as int because the answer column is int; the test turns the value back into a
        // button.
        const int yes = seam::Yes;
        const int no = seam::No;
        // 123456789 mod 7 is 1.
        QTest::newRow("passes") << "1234567891" << 7 << no << true << false;
        QTest::newRow("passes, trimmed") << "  1234567891 " << 7 << no << true << false;
        // Zero is a valid serial: 0 mod 7 is 0, which equals the check digit.
        QTest::newRow("serial 0, check 0") << "0000000000" << 7 << no << true << false;
        QTest::newRow("wrong check digit, No") << "1234567895" << 7 << no << false << true;
        // The check digit should be 1, not 5, but the user may accept the number, so the result is
        // true although the question was asked.
        QTest::newRow("wrong check digit, Yes") << "1234567895" << 7 << yes << true << true;
        QTest::newRow("nine characters") << "123456789" << 7 << no << false << true;
        QTest::newRow("eleven characters") << "12345678911" << 7 << yes << true << true;
        QTest::newRow("letter in the serial") << "12345678X1" << 7 << no << false << true;
        QTest::newRow("letter as check") << "123456789X" << 7 << no << false << true;
        QTest::newRow("sign in the serial") << "+234567891" << 7 << no << false << true;
        // A modulus of 0 must lead to the question and not to a division by zero.
        QTest::newRow("no modulus to divide by") << "1234567891" << 0 << no << false << true;
    }

    void check_jobno_digit()
    {
        QFETCH(QString, number);
        QFETCH(int, modulus);
        QFETCH(int, answer);
        QFETCH(bool, result);
        QFETCH(bool, asked);
        CompanyValues rule = check_digit_rule();
        // Overrides the usual 7 for the row that has no modulus. The rule must be set before the
        // check is called.
        rule.jobno_modulus = modulus;
        set_company(rule);
        ScriptedSeam seam;
        // The answer is set before the call, because the question comes up inside it. Rows that
        // pass never use it.
        seam.answer(seam::Button(answer));
        // The leading colons reach the function under test; without them the name would mean this
        // test method.
        QCOMPARE(::check_jobno_digit(nullptr, number), result);
        // Also proves that a good number raises no question. A wrong count ends the test here, so
        // the first message below is read only when there is one.
        QCOMPARE(seam.messages().size(), asked ? 1 : 0);
        if (asked) {
            const ShownMessage& m = seam.messages().constFirst();
            QCOMPARE(m.text, question);
            QCOMPARE(m.title, QStringLiteral("提示"));
            QCOMPARE(m.buttons, seam::Yes | seam::No);
            // No is the preselected button, so accepting an odd number takes a deliberate choice.
            QCOMPARE(m.default_button, seam::No);
        }
    }

    void jobno_range_size_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        // The test data must be given as exactly this type, hence the casts in the rows; a plain
        // int would not match the column.
        QTest::addColumn<qint64>("size");
        // Only the serials count: 123456791 - 123456789 + 1 = 3, while the check digits 1 and 5
        // play no part.
        QTest::newRow("serials two apart, any check digits") << "1234567891" << "1234567915" << qint64(3);
        QTest::newRow("one number") << "1234567891" << "1234567891" << qint64(1);
        // The same sum the other way round gives 123456789 - 123456791 + 1 = -1, so a reversed
        // range shows as a negative size.
        QTest::newRow("last before first") << "1234567915" << "1234567891" << qint64(-1);
        QTest::newRow("the whole nine digits") << "0000000000" << "9999999990" << qint64(1000000000);
        QTest::newRow("short numbers are their serials") << "12" << "15" << qint64(4);
        // A serial that is not all digits gives 0, and so does an empty number.
        QTest::newRow("letter in a serial") << "12345678A1" << "1234567915" << qint64(0);
        QTest::newRow("letter after the serial counts not") << "123456789A" << "123456791B" << qint64(3);
        QTest::newRow("blank in a serial") << "1234567891" << "12345 7915" << qint64(0);
        QTest::newRow("empty") << "" << "1234567915" << qint64(0);
    }

    void jobno_range_size()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(qint64, size);
        // Supplies the serial length of nine, which decides where the check digit is cut off.
        set_company(check_digit_rule());
        QCOMPARE(::jobno_range_size(first, last), size);
    }

    // ------------------------------------------------------------ format rules

    void format_rules_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("passes");
        // Empty and blank values pass although FLIGHT_NO has rows: the check is about the shape of
        // a number, not about whether one was entered.
        QTest::newRow("empty value") << "FLIGHT_NO" << "" << true;
        QTest::newRow("blanks only") << "FLIGHT_NO" << "   " << true;
        QTest::newRow("first row") << "FLIGHT_NO" << "CI1234" << true;
        QTest::newRow("second row") << "FLIGHT_NO" << "BR1234" << true;
        QTest::newRow("third row, its own length") << "FLIGHT_NO" << "CX123" << true;
        QTest::newRow("upper-cased and trimmed") << "FLIGHT_NO" << "  ci1234 " << true;
        // Fixed text and length must fit in the same row. CX wants five bytes; the rows that want
        // six ask for CI or BR.
        QTest::newRow("fixed text with another length") << "FLIGHT_NO" << "CX1234" << false;
        QTest::newRow("too short") << "FLIGHT_NO" << "CI123" << false;
        QTest::newRow("no row's fixed text") << "FLIGHT_NO" << "BA1234" << false;
        // The Chinese character counts two bytes, so 2 + 2 + 2 makes the six that the CI row
        // wants.
        QTest::newRow("length in bytes: 6 bytes") << "FLIGHT_NO" << QStringLiteral("CI中12") << true;
        QTest::newRow("length in bytes: 7 bytes") << "FLIGHT_NO" << QStringLiteral("CI中123") << false;
        QTest::newRow("without the prefix") << "FLIGHT_MANINO" << "12345678" << true;
        // The length in the rule leaves out the text in front: 4 for MAWB and 8 for the number
        // make 12.
        QTest::newRow("second row accepts the prefix") << "FLIGHT_MANINO" << "MAWB12345678" << true;
        QTest::newRow("prefix in small letters") << "FLIGHT_MANINO" << "mawb12345678" << true;
        QTest::newRow("prefix, number too short") << "FLIGHT_MANINO" << "MAWB1234567" << false;
        QTest::newRow("another prefix") << "FLIGHT_MANINO" << "MAWC12345678" << false;
        QTest::newRow("fixed text in the middle") << "BAGNO" << "01TW99" << true;
        QTest::newRow("fixed text in the wrong place") << "BAGNO" << "TW0199" << false;
        QTest::newRow("shorter than the fixed text's place") << "BAGNO" << "01" << false;
        QTest::newRow("type that is off") << "INOUCODE" << "anything at all!" << true;
        // Q fails the first row, which wants five bytes beginning with Z. The row after it is off,
        // and that lets the value through.
        QTest::newRow("off after a row that refuses") << "LATEROFF" << "Q" << true;
        QTest::newRow("type without rows") << "NOSUCHTYPE" << "x" << true;
        // The value is turned into AB12 before the comparison, so the rule's ab cannot be found in
        // it.
        QTest::newRow("rule in small letters") << "LOWER" << "ab12" << false;
        // The length is right and no fixed text is asked for, so the place 0 alone causes the
        // refusal.
        QTest::newRow("fixed place 0 applies to nothing") << "ZEROSTART" << "1234" << false;
        // The value has neither the length 4 nor the Q, so it can pass only because a NULL flag
        // counts as off.
        QTest::newRow("flag NULL is off") << "NULLFLAG" << "12" << true;
        QTest::newRow("NULL texts are empty") << "NULLTEXTS" << "ABC" << true;
        QTest::newRow("NULL texts, other length") << "NULLTEXTS" << "ABCD" << false;
    }

    void format_rules()
    {
        QFETCH(QString, type);
        QFETCH(QString, value);
        QFETCH(bool, passes);
        AppFolder app;
        QVERIFY(write_cache_file(app.file("valid_str.cache"), rules()));
        // Not passed on to the check, yet it has to exist: without a data module the check fails,
        // as a later test shows.
        TDataModule_m module;
        QCOMPARE(check_format_rule(type, value), passes);
    }

    void edit_is_cleaned_then_checked_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("passes");
        QTest::newRow("passes") << " ci1234 " << "CI1234" << true;
        QTest::newRow("refused") << " xx " << "XX" << false;
        QTest::newRow("empty") << "  " << "" << true;
        // Full Unicode upper-casing would turn ß into SS and make the text longer; the cleaning
        // must leave it alone.
        QTest::newRow("only a-z change") << QStringLiteral("ciß234") << QStringLiteral("CIß234") << false;
    }

    void edit_is_cleaned_then_checked()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, passes);
        AppFolder app;
        QVERIFY(write_cache_file(app.file("valid_str.cache"), rules()));
        TDataModule_m module;
        QLineEdit edit;
        edit.setText(typed);
        QCOMPARE(check_edit_format_rule(QStringLiteral("FLIGHT_NO"), &edit), passes);
        // The cleaned text is put back into the edit also when the rule refuses it, as xx becoming
        // XX shows.
        QCOMPARE(edit.text(), shown);
        QVERIFY(!check_edit_format_rule(QStringLiteral("FLIGHT_NO"), nullptr));
    }

    void unreadable_rule_file_fails_data()
    {
        QTest::addColumn<QByteArray>("content");  // empty: no file
        QTest::addColumn<QString>("dropped");     // a column the file lacks
        QTest::newRow("no file") << QByteArray() << QString();
        // The length is given because the text contains a zero byte, where a plain C string would
        // end: 16 bytes of SQLite header and 7 of garbage make 23.
        QTest::newRow("damaged file") << QByteArray("SQLite format 3\0garbage", 23) << QString();
        QTest::newRow("no first_add column") << QByteArray() << "first_add";
        QTest::newRow("no type column") << QByteArray() << "type";
    }

    void unreadable_rule_file_fails()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, dropped);
        AppFolder app;
        const QString path = app.file("valid_str.cache");
        // Content is written as it stands, a dropped column leads to a proper file without it, and
        // with neither no file is made. The file object closes at the end of its block, so the
        // bytes are written out before the check reads them.
        if (!content.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        } else if (!dropped.isEmpty()) {
            QList<FieldDef> fields = rule_fields();
            fields.removeIf([&](const FieldDef& f) { return f.name == dropped; });
            RowSet set;
            set.set_fields(fields);
            // One row with NULL in every column, so the file is not empty and the absent column is
            // what sets it apart.
            set.append_row(QVariantList(fields.size()));
            QVERIFY(write_cache_file(path, set));
        }
        TDataModule_m module;
        // With a readable file a type without rows passes, so a refusal here can come only from
        // rules that could not be loaded.
        QVERIFY(!check_format_rule(QStringLiteral("NOSUCHTYPE"), QStringLiteral("CI1234")));
        // An empty value needs no rules.
        QVERIFY(check_format_rule(QStringLiteral("NOSUCHTYPE"), QString()));
    }

    void no_data_module_fails()
    {
        AppFolder app;
        QVERIFY(write_cache_file(app.file("valid_str.cache"), rules()));
        // Makes sure no module is left from an earlier test. The file is good and CI1234 fits its
        // first row, so the refusal below is due to the absent module.
        QVERIFY(!TDataModule_m::instance());
        QVERIFY(!check_format_rule(QStringLiteral("FLIGHT_NO"), QStringLiteral("CI1234")));
    }

    // Loaded once: a newer file counts after the query was closed (log-off);
    // a load that failed is tried again.
    void rule_file_is_read_once()
    {
        AppFolder app;
        const QString path = app.file("valid_str.cache");
        const QString type = QStringLiteral("FLIGHT_NO");
        TDataModule_m module;
        // There is no file yet, so the load fails. The same module must succeed once the file is
        // there, which shows that the failure is not remembered.
        QVERIFY(!check_format_rule(type, QStringLiteral("CI1234")));
        QVERIFY(write_cache_file(path, rules()));
        QVERIFY(check_format_rule(type, QStringLiteral("CI1234")));
        // The new file knows only MU, but the rules already loaded stay in use: CI still passes
        // and MU is still refused.
        QVERIFY(write_cache_file(path, rows_of(rule_fields(), {{"FLIGHT_NO", true, 1, 6, "MU", ""}})));
        QVERIFY(check_format_rule(type, QStringLiteral("CI1234")));
        QVERIFY(!check_format_rule(type, QStringLiteral("MU1234")));
        // Closing the queries drops the loaded rules, so the next check reads the new file and
        // both answers turn round.
        module.close_cache_queries();
        QVERIFY(!check_format_rule(type, QStringLiteral("CI1234")));
        QVERIFY(check_format_rule(type, QStringLiteral("MU1234")));
    }

    // The server's rules (the fixture network's) through the base-data
    // download of the login.
    void downloaded_rules_apply_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("passes");
        QTest::newRow("CI flight") << "FLIGHT_NO" << "CI1234" << true;
        QTest::newRow("BR flight") << "FLIGHT_NO" << "br1234" << true;
        QTest::newRow("other carrier") << "FLIGHT_NO" << "CX1234" << false;
        QTest::newRow("child waybill") << "CHILDJOBNO" << "K1234567" << true;
        QTest::newRow("child waybill too short") << "CHILDJOBNO" << "K123456" << false;
        QTest::newRow("customs codes are not checked") << "INOUCODE" << "?" << true;
        // With no row for this type even a single digit passes, unlike with the written rules
        // above, where the length is checked.
        QTest::newRow("no rules for master waybills") << "FLIGHT_MANINO" << "1" << true;
    }

    void downloaded_rules_apply()
    {
        QFETCH(QString, type);
        QFETCH(QString, value);
        QFETCH(bool, passes);
        QString why;
        // Without a test server this fails with the reason; it is not skipped.
        QVERIFY2(testserver::available(&why), qPrintable(why));
        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        ServerLink link(QStringLiteral("tst.rules"));
        link.configure(db.spec());
        AppFolder app;
        Tjb_base_getbase getbase;
        QCOMPARE(getbase.connect(link), QStringLiteral("1"));
        // The download goes into the folder the check reads from, so it must come after the folder
        // is set and before the first check.
        QCOMPARE(getbase.download(app.datas(), 16, QStringLiteral("valid_str")), QStringLiteral("1"));
        TDataModule_m module;
        QCOMPARE(check_format_rule(type, value), passes);
    }
};

// Supplies main with the application object that the QLineEdit above needs. The moc include below
// is required because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(tst_recordid)
#include "tst_recordid.moc"
