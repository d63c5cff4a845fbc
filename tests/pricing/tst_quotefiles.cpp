// The general quote files: the rules without a window (typed amounts,
// weight bands), the three procedures through their data classes as a
// station calls them (refusals, hostile text, bands that overlap or leave a
// gap, copies, two workstations at once), a quote entered here pricing a
// shipment through the price request, and the window "一般報價檔" with its
// dialogs after a real login.

#include "bj_quote_addquote_dlg.h"
#include "formdriver.h"
#include "c_quote_copydlg.h"
#include "d_copyquoteno.h"
#include "d_quote_addquote.h"
#include "d_quote_area.h"
#include "d_quote_addquoteno.h"
#include "d_quote_quote.h"
#include "datagrid.h"
#include "formregistry.h"
#include "logindriver.h"
#include "loginvalues.h"
#include "mainfrm.h"
#include "mainmenu.h"
#include "o_quote_tablefrm.h"
#include "quotefile_rules.h"
#include "recordset.h"
#include "rivaltransaction.h"
#include "scriptedseam.h"
#include "serverlink.h"
#include "storedproc.h"
#include "testserver.h"
#include "trywait.h"
#include "typetext.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

using namespace formdriver;

namespace {

// The login for ProgramSession::start() in the two window tests. It is the same user that
// fresh_database() logs in over link_, and the one whose menu rights quote_rows widens, so the
// window tests and the data class tests act for the same station.
const Attempt clerk{"CLK", "clk1"};  // NA0 of network na

// On top of the test network (zone schemes ZA of na with Q1, Q2 and ZB of
// nb; route H1): files of NA0 201 by weight over ZA with the quote
// ALL/Q1 in two bands 0-5 and 5-20, 202 per waybill, 203 by weight without
// rows; 204 of the centre NA2; 301 of NB0 in the other network.
// The clerk keeps quote files and their zones (一般報價, 區域分區設定: N51,
// N53) here.
const char quote_rows[] = R"SQL(
UPDATE stagg_kestrova SET "CLERK" = true WHERE item_id IN ('5', '51', '53');
INSERT INTO quoteno (quoteno, quotename, quotetype, price, quote_area, loc_code, operator) VALUES
    (201, '甲站重量', 'A', 0, 'ZA', 'NA0', 'CLK'), (202, '甲站單票', 'B', 30, 'ZA', 'NA0', 'CLK'),
    (203, '甲站空檔', 'A', 0, 'ZA', 'NA0', 'CLK'), (204, '中心重量', 'A', 0, 'ZA', 'NA2', 'ADM'),
    (301, '乙站重量', 'A', 0, 'ZB', 'NB0', 'NBU');
INSERT INTO quote (quoteno, type, dest, wt_break1, wt_break2, igram, iunit, ngram, nunit, isseal, sealquote, price) VALUES
    (201, 'ALL', 'Q1', 0, 5,  1, 10, 0.5, 2, false, 0,  0),
    (201, 'ALL', 'Q1', 5, 20, 5, 30, 1,   3, true,  60, 0),
    (202, 'ALL', 'Q1', 0, 0,  0, 0,  0,   0, false, 0,  25),
    (301, 'ALL', 'Q1', 0, 5,  1, 10, 0.5, 2, false, 0,  0);
)SQL";

// Turns a literal of the test data into an amount with two decimals, so "0.5" becomes 0.50. Text
// that does not parse becomes Decimal::overflow() and not zero, because a mistyped literal that
// turned into 0 could still give a plausible result.
Decimal dec(const char* text)
{
    return Decimal::parse(QString::fromLatin1(text)).value_or(Decimal::overflow()).rescaled(2);
}

// The rows of a statement run as the superuser, each row's values joined by
// "|" (NULL as "<null>").
QStringList rows_of_sql(const TestDatabase& db, const QString& sql)
{
    // The connection name is fixed, so calls must not nest. Each call registers the name, uses it
    // and removes it again before it returns.
    const QString name = QStringLiteral("quotefiles.superuser");
    QStringList out;
    {
        // The inner block ends the life of the connection object and the query before
        // removeDatabase() runs. Qt requires that no QSqlDatabase copy or QSqlQuery on a
        // connection still exists when the connection is removed.
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        // A failed connection or statement adds a row that starts with "ERROR" instead of leaving
        // the list empty. A test that expects no rows then fails with the reason in its output and
        // does not mistake the failure for an empty table.
        if (!ServerLink::open(c, db.superuser_spec(), nullptr)) {
            out << QStringLiteral("ERROR cannot connect");
        } else {
            QSqlQuery q(c);
            if (!q.exec(sql))
                out << QStringLiteral("ERROR ") + q.lastError().text();
            while (q.next()) {
                QStringList row;
                // NULL is spelled out because toString() of a NULL value gives an empty string,
                // which could not be told from a stored empty text. Booleans come out as "true" or
                // "false", which is how the expected strings of the tests write them.
                for (int i = 0; i < q.record().count(); ++i)
                    row << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
                out << row.join(QLatin1Char('|'));
            }
        }
        c.close();
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

// The bands of a file: "type/dest/class/hub start-end", in order.
QStringList bands_of(const TestDatabase& db, int quoteno)
{
    // In SQL, joining with || gives NULL as soon as one part is NULL, so the columns are expected
    // to hold at least an empty string. A row without class and hub reads "ALL/Q1// 0.00-5.00".
    // The sort order is part of the contract, since callers compare whole lists and use last() for
    // the highest band.
    return rows_of_sql(db, QStringLiteral("SELECT r.type || '/' || r.dest || '/' || r.class || '/' || r.hub || ' ' "
                                          "|| r.wt_break1 || '-' || r.wt_break2 FROM quote r WHERE r.quoteno = %1 "
                                          "ORDER BY r.type, r.dest, r.class, r.hub, r.clno, r.wt_break1")
                               .arg(quoteno));
}

QStringList files_of(const TestDatabase& db)
{
    // Scheme and station go through coalesce because a single NULL would turn the whole joined
    // text into NULL. The price prints with the two decimals of its column, as in "201 甲站重量 A 0.00
    // ZA NA0".
    return rows_of_sql(db, QStringLiteral("SELECT q.quoteno || ' ' || q.quotename || ' ' || q.quotetype || ' ' || "
                                          "q.price || ' ' || coalesce(q.quote_area, '') || ' ' || "
                                          "coalesce(q.loc_code, '') FROM quoteno q ORDER BY q.quoteno"));
}

// One price row as the dialog sends it.
struct Row {
    // The defaults describe a valid add: band 20-50 of ALL/Q1 in file 201, directly above the
    // stored 5-20, sent by the clerk's own station. A test changes just the fields it is about, so
    // a refusal comes from that change and not from some other value.
    int op = DataClass::op_add;
    int id = 0;
    int quoteno = 201;
    QString type = QStringLiteral("ALL");
    QString dest = QStringLiteral("Q1");
    QString cls;
    QString hub;
    // The amounts are kept as pointers to string literals and are converted by fill(). Nothing
    // here owns the text, so whatever is assigned must outlive the Row, including the copies held
    // in a test's data table.
    const char* b1 = "20";
    const char* b2 = "50";
    const char* igram = "1";
    const char* ngram = "1";
    const char* iunit = "10";
    const char* nunit = "2";
    bool isseal = false;
    const char* seal = "0";
    const char* price = "0";
    QString loc = QStringLiteral("NA0");
    QString oper = QStringLiteral("CLK");
};

// Writes each input field of the data class from the row and clears clno, which Row has no field
// for. Text is handed over untouched, without trimming or change of case, so that the tests see
// what the data class and the server make of it.
void fill(Tquote_addquote& d, const Row& r)
{
    d.id = r.id;
    d.quoteno = r.quoteno;
    d.clno.clear();
    d.type = r.type;
    d.dest = r.dest;
    d.class_ = r.cls;
    d.hub = r.hub;
    d.wt_break1 = dec(r.b1);
    d.wt_break2 = dec(r.b2);
    d.igram = dec(r.igram);
    d.ngram = dec(r.ngram);
    d.iunit = dec(r.iunit);
    d.nunit = dec(r.nunit);
    d.isseal = r.isseal;
    d.sealquote = dec(r.seal);
    d.price = dec(r.price);
    d.loc_code = r.loc;
    d.operator_ = r.oper;
}

// Finds the id the server gave to a band by the start weight. If several quotes of the file have a
// band with this start, the lowest id wins; without a match the result is 0. The start goes into
// the statement as a bare number, so it must be a numeric literal.
int row_id(const TestDatabase& db, int quoteno, const char* b1)
{
    const QStringList ids = rows_of_sql(
        db, QStringLiteral("SELECT r.id FROM quote r WHERE r.quoteno = %1 AND r.wt_break1 = %2 ORDER BY r.id")
                .arg(quoteno)
                .arg(QString::fromLatin1(b1)));
    return ids.isEmpty() ? 0 : ids.first().toInt();
}

// One call of the header procedure. As it stands it adds file 210, a number that quote_rows leaves
// free, by weight over scheme ZA. For a copy, quoteno is the source and target the new number;
// target and per matter for that operation alone in these tests.
struct FileCall {
    int op = DataClass::op_add;
    int quoteno = 210;
    QString name = QStringLiteral("新報價");
    QString type = QStringLiteral("A");
    const char* price = "0";
    QString scheme = QStringLiteral("ZA");
    QString remark;
    QString loc = QStringLiteral("NA0");
    QString oper = QStringLiteral("CLK");
    int target = 0;
    const char* per = "0";
};

void fill(Tquote_addquoteno& d, const FileCall& f)
{
    d.quoteno = f.quoteno;
    d.quotename = f.name;
    d.quotetype = f.type;
    d.price = dec(f.price);
    d.quote_area = f.scheme;
    d.remark = f.remark;
    d.loc_code = f.loc;
    d.operator_ = f.oper;
    d.newquoteno = f.target;
    d.per = dec(f.per);
}

// Looks for Panel5 among the direct children of the form and then for the button at any depth
// inside it. The result is nullptr when either is absent, so a caller can probe for a button; code
// that clicks the result relies on the button being there.
QPushButton* tool(QWidget* form, const char* name)
{
    QWidget* bar = form->findChild<QWidget*>(QStringLiteral("Panel5"), Qt::FindDirectChildrenOnly);
    return bar ? bar->findChild<QPushButton*>(QLatin1String(name)) : nullptr;
}

// A cell as the grid shows it: amounts with their two decimals.
QString cell_text(const QVariant& v)
{
    // Text, whole numbers and booleans are returned as they are, so a file number stays "201" and
    // does not become "201.00". Other values are tried as an amount, where 3.5 gives "3.50";
    // whatever is no amount, such as a date, falls through to toString().
    if (v.metaType().id() != QMetaType::QString && v.metaType().id() != QMetaType::Int
        && v.metaType().id() != QMetaType::LongLong && v.metaType().id() != QMetaType::Bool)
        if (const std::optional<Decimal> d = Decimal::from_variant(v))
            return d->to_string(2);
    return v.toString();
}

// Reads the rows by index through a const pointer, so comparing a list does not depend on its
// current row. An empty list gives an empty result.
QStringList column(const RecordSet* rows, const char* field)
{
    QStringList out;
    for (int i = 0; i < rows->record_count(); ++i)
        out << cell_text(rows->value(i, QString::fromLatin1(field)));
    return out;
}

}  // namespace

// These declarations let the types serve as columns of a QTest data table, for addColumn() and
// QFETCH. The macro specialises a Qt template and therefore has to stand at global scope, outside
// the unnamed namespace that holds Row and FileCall.
Q_DECLARE_METATYPE(Row)
Q_DECLARE_METATYPE(FileCall)
Q_DECLARE_METATYPE(quotefile::BandCheck)

class tst_quotefiles : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db_;
    // Declared after db_ on purpose: members are destroyed in reverse order, so the link closes
    // before the test database it is connected to goes away. fresh_database() and cleanup() keep
    // the same order by hand.
    std::unique_ptr<ServerLink> link_;

    // Gives a test its own database with quote_rows loaded and link_ logged in as CLK. It must
    // succeed before save_row(), save_file() or copy() is called, because they dereference link_.
    // On failure it prints the reason and returns false, which stops the test at its QVERIFY.
    bool fresh_database()
    {
        // The old link goes first; replacing db_ while link_ still held a connection would tear
        // the database down under it.
        link_.reset();
        db_ = std::make_unique<TestDatabase>();
        QString error;
        if (!db_->ok() || !db_->exec(QString::fromUtf8(quote_rows), &error)) {
            qWarning() << db_->error() << error;
            return false;
        }
        link_ = std::make_unique<ServerLink>(QStringLiteral("test.quotefiles"));
        return db_->log_in(*link_, QStringLiteral("CLK"));
    }

    // Sends one row through a newly prepared data class object, so no field survives from an
    // earlier call. The answer is "1" for success, otherwise one of the result codes of
    // Tquote_addquote or an error text. With a list given, save() also carries the change into
    // that list.
    QString save_row(const Row& r, RecordSet* list = nullptr)
    {
        Tquote_addquote d;
        if (d.prepare_proc(*link_) != QLatin1String("1"))
            return QStringLiteral("not prepared");
        fill(d, r);
        return d.save(r.op, list);
    }

    // The same path for a quote file header. The operation in the call decides whether it adds,
    // changes, deletes or copies, and "1" is success for each of them, also for a copy, where the
    // separate copy() below reports 0.
    QString save_file(const FileCall& f, RecordSet* list = nullptr)
    {
        Tquote_addquoteno d;
        if (d.prepare_proc(*link_) != QLatin1String("1"))
            return QStringLiteral("not prepared");
        fill(d, f);
        return d.save(f.op, list);
    }

    // Copies a file through Tcopyquoteno. The result is 0 for a completed copy and 1 to 4 for a
    // refusal; a negative result means the call itself failed, with -2 for a procedure that could
    // not be prepared. The network is fixed to na, so a source of another network is answered as
    // not found.
    int copy(int source, int target, const char* per, const QString& loc = QStringLiteral("NA0"))
    {
        Tcopyquoteno c;
        if (c.prepare_proc(*link_) != QLatin1String("1"))
            return -2;
        c.loc_code = loc;
        c.comnetwork = QStringLiteral("na");
        c.source = source;
        c.dest = target;
        c.per = dec(per);
        QString error;
        const int code = c.copy(&error);
        if (code < 0)
            qWarning() << error;
        return code;
    }

private slots:
    // Without a reachable test server this check fails here once, and QtTest then skips the test
    // functions instead of letting each of them fail on its own.
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        for (const char* name : {"QT_IM_MODULE", "GTK_IM_MODULE", "XMODIFIERS"})
            qunsetenv(name);
    }

    // QtTest calls this after each test function and after each row of a data table, also when a
    // check failed halfway. The login state is reset as well, because the window tests log in
    // through a whole program session and the next test must not start from that.
    void cleanup()
    {
        link_.reset();
        db_.reset();
        reset_login_state();
    }

    // ------------------------------------------------------------ the rules

    // A typed amount is a plain number of the column's size, never guessed.
    void typed_amounts_data()
    {
        // The second column is the number of digits allowed before the point. With 7, "12345678"
        // is refused, while "00001234567.5" is read as 1234567.50 because the zeros in front do
        // not use up places. The two decimals are not part of this count.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("value");  // empty: refused
        QTest::newRow("empty is 0") << "" << 7 << "0.00";
        QTest::newRow("blanks at the ends") << "  12.5 " << 7 << "12.50";
        QTest::newRow("two decimals") << "0.05" << 7 << "0.05";
        QTest::newRow("point first") << ".5" << 7 << "0.50";
        QTest::newRow("point last") << "5." << 7 << "5.00";
        QTest::newRow("leading zeros do not count") << "00001234567.5" << 7 << "1234567.50";
        QTest::newRow("comma as thousands") << "1,000" << 10 << "";
        QTest::newRow("comma as point") << "1,5" << 7 << "";
        QTest::newRow("inner blank") << "1 000" << 10 << "";
        QTest::newRow("three decimals") << "1.234" << 7 << "";
        QTest::newRow("three zero decimals") << "1.000" << 7 << "";
        QTest::newRow("negative") << "-1" << 7 << "";
        QTest::newRow("plus sign") << "+1" << 7 << "";
        QTest::newRow("exponent") << "1e3" << 7 << "";
        QTest::newRow("letters") << "abc" << 7 << "";
        QTest::newRow("full-width digits") << "１２" << 7 << "";
        QTest::newRow("too many digits for a weight") << "12345678" << 7 << "";
        QTest::newRow("money has ten") << "1234567890.99" << 10 << "1234567890.99";
        QTest::newRow("two points") << "1.2.3" << 7 << "";
        QTest::newRow("a point alone") << "." << 7 << "";
    }

    void typed_amounts()
    {
        QFETCH(QString, text);
        QFETCH(int, digits);
        QFETCH(QString, value);
        // A refused text gives no value and is turned into a null QString here. QString treats
        // null and empty as equal, so it matches the empty expectation, and one comparison covers
        // both the accepted and the refused rows.
        const std::optional<Decimal> read = quotefile::parse_amount(text, digits);
        QCOMPARE(read ? read->to_string(2) : QString(), value);
        // A sign in front is read only by the signed form, and only once.
        const std::optional<Decimal> negative = quotefile::parse_signed_amount(QLatin1Char('-') + text.trimmed(), digits);
        // An empty text shows the difference between the two forms: unsigned it counts as 0.00,
        // but here it becomes a lone "-" and is refused. A text with a sign of its own becomes
        // "--1" or "-+1" and is refused too. Otherwise "  12.5 " is trimmed, prefixed and read as
        // -12.50.
        if (value.isEmpty() || text.trimmed().isEmpty())
            QVERIFY(!negative);
        else
            QCOMPARE(negative ? negative->to_string(2) : QString(), QLatin1Char('-') + value);
    }

    void file_numbers()
    {
        // Blanks at the ends are dropped, and the accepted numbers run from 1 to 99999999. The
        // next number up, 100000000, is among the refused texts below, as is 0, so both edges of
        // the range are pinned down.
        QCOMPARE(quotefile::parse_file_number(QStringLiteral(" 201 ")), std::optional<qint32>(201));
        QCOMPARE(quotefile::parse_file_number(QStringLiteral("99999999")), std::optional<qint32>(99999999));
        for (const char* bad : {"", "0", "-1", "1.5", "100000000", "1,000", "12a", "2 1", "'1'"})
            QVERIFY2(!quotefile::parse_file_number(QString::fromLatin1(bad)), bad);
    }

    // The bands of one quote: each new band starts where its neighbour ends;
    // other quotes do not count.
    void weight_bands_data()
    {
        // An id of 0 stands for a new row. Any other id is a change, and the stored row with that
        // id is left out before the neighbours are compared; without this, a band would overlap
        // its own old version and could not be edited.
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<quotefile::BandCheck>("check");
        using C = quotefile::BandCheck;
        // Stored: ALL 0-5 (id 1), 5-20 (id 2), 20-50 (id 3); DOX 0-2 (id 4).
        QTest::newRow("above the highest") << 0 << "ALL" << "50" << "100" << C::ok;
        // Negative weights are accepted at this level: the rule only looks at how a band meets its
        // neighbours, and -1 to 0 ends exactly where 0-5 starts. A negative start is turned down
        // by the server, as row_writes_data() shows.
        QTest::newRow("below the lowest") << 0 << "ALL" << "-1" << "0" << C::ok;
        // The rule has no separate answer for a band that is stored already and calls it an
        // overlap. The row procedure tells the two apart and answers result_exists for the same
        // case.
        QTest::newRow("same band") << 0 << "ALL" << "5" << "20" << C::overlap;
        QTest::newRow("inside a band") << 0 << "ALL" << "6" << "7" << C::overlap;
        QTest::newRow("across a break") << 0 << "ALL" << "45" << "60" << C::overlap;
        QTest::newRow("gap above") << 0 << "ALL" << "51" << "100" << C::gap;
        // The type is written in small letters and must still find the ALL bands. Between -1 and
        // the lowest start 0 a stretch would remain without a price, hence the gap; if case
        // mattered, this would count as a new quote and pass.
        QTest::newRow("gap below") << 0 << "all" << "-5" << "-1" << C::gap;
        // Emptiness is decided before the neighbours are looked at. A band 50-50 does touch the
        // highest end, 50, and would otherwise count as a proper continuation.
        QTest::newRow("end not above start") << 0 << "ALL" << "50" << "50" << C::empty;
        QTest::newRow("end below start") << 0 << "ALL" << "60" << "50" << C::empty;
        QTest::newRow("another quote") << 0 << "SPX" << "3" << "9" << C::ok;
        QTest::newRow("another quote's gap") << 0 << "DOX" << "3" << "9" << C::gap;
        QTest::newRow("the highest band longer") << 3 << "ALL" << "20" << "80" << C::ok;
        QTest::newRow("the lowest band from further down") << 1 << "ALL" << "-2" << "5" << C::ok;
        // With row 2 left out, the remaining bands are 0-5 and 20-50. Ending at 19 leaves 19-20
        // open, and ending at 21 in the next row runs into 20-50, so a middle band can only keep
        // its exact ends.
        QTest::newRow("a middle band shorter") << 2 << "ALL" << "5" << "19" << C::gap;
        QTest::newRow("a middle band longer") << 2 << "ALL" << "5" << "21" << C::overlap;
        QTest::newRow("the highest band moved away") << 3 << "SPX" << "0" << "5" << C::ok;
        // A change of type takes the row out of one quote and puts it into another, so both have
        // to be checked. The SPX side is fine, but ALL would be left with 0-5 and 20-50. Moving
        // the highest band, one row up, leaves 0-5 and 5-20, which still join.
        QTest::newRow("a middle band moved away") << 2 << "SPX" << "0" << "5" << C::split;
    }

    void weight_bands()
    {
        QFETCH(int, id);
        QFETCH(QString, type);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(quotefile::BandCheck, check);
        const auto band = [](int i, const char* t, const char* s, const char* e) {
            quotefile::BandRow r;
            r.id = i;
            r.type = QString::fromLatin1(t);
            r.dest = QStringLiteral("Q1");
            r.start = dec(s);
            r.end = dec(e);
            return r;
        };
        const QList<quotefile::BandRow> rows{band(1, "ALL", "0", "5"), band(2, "ALL", "5", "20"),
                                             band(3, "ALL", "20", "50"), band(4, "DOX", "0", "2")};
        quotefile::BandRow row = band(id, "", "0", "0");
        row.type = type;
        // Blanks and small letters in the destination must not make this another quote, otherwise
        // the overlap and gap rows of the table would all come out as ok.
        row.dest = QStringLiteral(" q1 ");
        // The parse results are dereferenced without a test, so the start and end texts of the
        // data table have to be valid numbers.
        row.start = *Decimal::parse(start);
        row.end = *Decimal::parse(end);
        QCOMPARE(quotefile::check_band(rows, row), check);
        // Deleting: only the ends of a quote.
        QCOMPARE(quotefile::check_band_delete(rows, 1), quotefile::BandCheck::ok);
        // Taking out 5-20 would leave 0-5 and 20-50 apart. Row 4 below is the only band of DOX and
        // thereby both its lowest and its highest, so it may go.
        QCOMPARE(quotefile::check_band_delete(rows, 2), quotefile::BandCheck::split);
        QCOMPARE(quotefile::check_band_delete(rows, 3), quotefile::BandCheck::ok);
        QCOMPARE(quotefile::check_band_delete(rows, 4), quotefile::BandCheck::ok);
    }

    // ---------------------------------------------------- the row procedure

    // Each row write, its result and what is stored afterwards; the server
    // decides also without the window's checks.
    void row_writes_data()
    {
        QTest::addColumn<Row>("row");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("bands");  // of file 201 afterwards
        // What quote_rows stores for file 201. Each refusal expects exactly this list afterwards,
        // so a write that is refused but still leaves a trace is caught.
        const QStringList before{"ALL/Q1// 0.00-5.00", "ALL/Q1// 5.00-20.00"};
        using D = Tquote_addquote;
        // The table keeps a copy of the row at the moment of <<, so the one variable can be
        // altered from case to case. Assigning Row{} returns to the valid add; between those
        // resets the changes accumulate, as with r.b1 and r.b2 in the gap, overlap and empty
        // cases.
        Row r;
        QTest::newRow("band above") << r << "1" << (before + QStringList{"ALL/Q1// 20.00-50.00"});
        r.type = QStringLiteral(" all ");
        r.dest = QStringLiteral("q1");
        QTest::newRow("codes in any case, stored as listed")
            << r << "1" << (before + QStringList{"ALL/Q1// 20.00-50.00"});
        r = Row{};
        r.b1 = "21";
        QTest::newRow("gap") << r << D::result_gap << before;
        r.b1 = "19";
        QTest::newRow("overlap") << r << D::result_overlap << before;
        r.b1 = "5";
        r.b2 = "20";
        QTest::newRow("the same band") << r << D::result_exists << before;
        r.b1 = "20";
        r.b2 = "20";
        QTest::newRow("empty band") << r << D::result_empty_band << before;
        r = Row{};
        r.type = QStringLiteral("DOX");
        r.b1 = "0";
        r.b2 = "2";
        // Type, destination, class and hub together name a quote within a file. DOX has no bands
        // yet, so it may begin at 0 beside ALL/Q1, and its 0-2 is not measured against 0-5.
        QTest::newRow("another quote of the file")
            << r << "1" << QStringList{"ALL/Q1// 0.00-5.00", "ALL/Q1// 5.00-20.00", "DOX/Q1// 0.00-2.00"};
        r = Row{};
        r.dest = QStringLiteral("Q3");
        QTest::newRow("area of another scheme") << r << D::result_no_area << before;
        r.dest = QStringLiteral("Q1'--");
        // The apostrophe has to reach the server as plain data. The expected answer is the
        // ordinary "no such area", where a text pasted into a statement would produce a syntax
        // error instead.
        QTest::newRow("area with a quote") << r << D::result_no_area << before;
        r = Row{};
        r.hub = QStringLiteral("h1");
        r.b1 = "0";
        r.b2 = "3";
        // The route makes this a quote of its own, which is why 0-3 is accepted next to the 0-5
        // without a route. It is sent as "h1" and must be stored as "H1", since bands under two
        // spellings would otherwise form two separate quotes.
        QTest::newRow("route in its stored spelling")
            << r << "1" << (before + QStringList{"ALL/Q1//H1 0.00-3.00"});
        r.hub = QStringLiteral("H9");
        QTest::newRow("route that does not exist") << r << D::result_no_route << before;
        r = Row{};
        r.cls = QStringLiteral("  O'K%_ \"甲\"  ");
        r.b1 = "0";
        r.b2 = "1";
        // Blanks at the ends are dropped, while the quotes, the percent sign, the underscore and
        // the inner blank stay as typed. The class also belongs to the key of the quote, so the
        // band 0-1 starts a new chain.
        QTest::newRow("hostile class stored exactly")
            << r << "1" << (QStringList{"ALL/Q1// 0.00-5.00", "ALL/Q1// 5.00-20.00", "ALL/Q1/O'K%_ \"甲\"/ 0.00-1.00"});
        r.cls = QString(25, QChar(0x7532));
        // 25 characters go in and 20 come back. The character used takes several bytes in UTF-8,
        // so the limit is shown to count characters and not bytes.
        QTest::newRow("over-long class cut to its column")
            << r << "1" << (before + QStringList{"ALL/Q1/" + QString(20, QChar(0x7532)) + "/ 0.00-1.00"});
        r = Row{};
        r.quoteno = 301;
        QTest::newRow("file of another station") << r << D::result_other_station << before;
        r.quoteno = 999;
        QTest::newRow("file that is gone") << r << D::result_no_file << before;
        r = Row{};
        r.loc = QStringLiteral("na0");
        // The station code is matched without regard to case; "na0" still counts as the owner of
        // file 201.
        QTest::newRow("own station in small letters") << r << "1" << (before + QStringList{"ALL/Q1// 20.00-50.00"});
        r = Row{};
        r.oper = QStringLiteral("OFF");
        QTest::newRow("a disabled user") << r << "ERROR" << before;
        r.oper = QStringLiteral("NOBODY");
        QTest::newRow("no user") << r << "ERROR" << before;
        r = Row{};
        r.iunit = "-1";
        QTest::newRow("negative price") << r << "ERROR" << before;
        r = Row{};
        r.b1 = "-20";
        r.b2 = "0";
        // The band from -20 to 0 joins the stored 0-5 without gap or overlap, so the band rule
        // alone would let it in. The refusal has to come from a limit on the weight itself.
        QTest::newRow("negative band start") << r << "ERROR" << before;
        r = Row{};
        r.type = QStringLiteral("BOX");
        QTest::newRow("unknown type") << r << "ERROR" << before;
    }

    void row_writes()
    {
        QFETCH(Row, row);
        QFETCH(QString, result);
        QFETCH(QStringList, bands);
        QVERIFY(fresh_database());
        const QString answer = save_row(row);
        // The wording of an error message is not fixed here, only that there is one: a text longer
        // than two characters. The marker "ERROR" in the table is never compared with the answer
        // itself.
        if (result == QLatin1String("ERROR"))
            QVERIFY2(answer.size() > 2, qPrintable(answer));
        else
            QCOMPARE(answer, result);
        QCOMPARE(bands_of(*db_, 201), bands);
        // Checked after each case, whatever its result: no write sent from NA0 may reach the file
        // of the other network.
        QCOMPARE(bands_of(*db_, 301), QStringList{"ALL/Q1// 0.00-5.00"});
    }

    // Changing and deleting rows: only the ends of a quote may go or move
    // away; a row another workstation deleted is reported gone; a change of
    // a middle band that keeps the quote closed is taken.
    void row_changes_and_deletes()
    {
        QVERIFY(fresh_database());
        Row third;
        // The file starts with two bands, both of them ends. The third gives the quote a real
        // middle, 5-20, which the following refusals need, and the ids are read after it is
        // stored.
        QCOMPARE(save_row(third), QStringLiteral("1"));  // 20-50
        const int low = row_id(*db_, 201, "0");
        const int middle = row_id(*db_, 201, "5");
        const int high = row_id(*db_, 201, "20");

        Row del;
        del.op = DataClass::op_delete;
        del.id = middle;
        // The row to delete is found by its id. del still carries the default weights 20-50 while
        // the id belongs to 5-20, and the answer follows the id: the middle may not go.
        QCOMPARE(save_row(del), Tquote_addquote::result_split);
        Row move;
        move.op = DataClass::op_change;
        move.id = middle;
        move.type = QStringLiteral("SPX");
        move.b1 = "5";
        move.b2 = "20";
        // Moving the middle band to SPX has the same effect on ALL as deleting it, so it gets the
        // same answer, although 5-20 would be a valid first band for SPX.
        QCOMPARE(save_row(move), Tquote_addquote::result_split);
        Row shorter = move;
        shorter.type = QStringLiteral("ALL");
        shorter.b2 = "19";
        // Shortened to 5-19 the band no longer reaches the 20-50 above it. The next change
        // restores the end at 20 and alters just the price, which is the kind of change a middle
        // band allows.
        QCOMPARE(save_row(shorter), Tquote_addquote::result_gap);
        Row prices = shorter;
        prices.b2 = "20";
        prices.iunit = "31.5";
        QCOMPARE(save_row(prices), QStringLiteral("1"));
        QCOMPARE(rows_of_sql(*db_, QStringLiteral("SELECT r.iunit::text FROM quote r WHERE r.id = %1").arg(middle)),
                 QStringList{"31.50"});

        del.id = high;
        QCOMPARE(save_row(del), QStringLiteral("1"));
        del.id = low;
        // After the top band is gone, 0-5 is still the lower end and may go as well. What remains
        // is the former middle, 5-20, now the only band; the rule asks for joined bands, not for a
        // chain that starts at 0.
        QCOMPARE(save_row(del), QStringLiteral("1"));
        QCOMPARE(bands_of(*db_, 201), QStringList{"ALL/Q1// 5.00-20.00"});
        Row gone = prices;
        gone.id = high;
        // The two operations treat a vanished row differently. A change is answered as gone and
        // does not create the row again; a delete, next, reports success because the wanted state
        // is already reached.
        QCOMPARE(save_row(gone), Tquote_addquote::result_gone);
        del.id = high;
        QCOMPARE(save_row(del), QStringLiteral("1"));  // gone already: nothing to do
        // Another station's rows stay its own.
        del.quoteno = 301;
        del.id = row_id(*db_, 301, "0");
        // File number and id both point at a real row here, so the refusal rests on the station
        // alone: the call comes from NA0 and the file belongs to NB0.
        QCOMPARE(save_row(del), Tquote_addquote::result_other_station);
        QCOMPARE(bands_of(*db_, 301).size(), 1);
    }

    // Two workstations add bands to one quote at once: the second waits for
    // the first and then checks against its band, so neither overlapping
    // band gets in beside the other.
    void two_workstations_add_bands_at_once()
    {
        QVERIFY(fresh_database());
        // The rival takes the lock on the header row of file 201 and inserts 20-30 without having
        // committed yet. Its statement starts with the header lock because the row procedure has
        // to wait on that same row to be kept in order.
        RivalTransaction rival(*db_, QStringLiteral(
                                         "SELECT 1 FROM quoteno q WHERE q.quoteno = 201 FOR UPDATE;"
                                         "INSERT INTO quote (quoteno, type, dest, wt_break1, wt_break2, igram, iunit, "
                                         "ngram, nunit) VALUES (201, 'ALL', 'Q1', 20, 30, 1, 1, 1, 1)"));
        // Without this wait the save below could run before the rival holds its lock, and the test
        // would then depend on timing.
        QVERIFY(rival.wait_started());
        Row mine;
        mine.b2 = "40";
        // If the check had used the rows from before the wait, 20-40 would follow 5-20 properly
        // and be stored. It must see the rival's 20-30. The ends differ, so the answer is overlap
        // and not exists.
        QCOMPARE(save_row(mine), Tquote_addquote::result_overlap);
        rival.join();
        // The right answer alone would also come about if the rival had simply finished first.
        // This requires that the save really had to wait for it.
        QVERIFY(rival.waited_on());
        QCOMPARE(bands_of(*db_, 201),
                 (QStringList{"ALL/Q1// 0.00-5.00", "ALL/Q1// 5.00-20.00", "ALL/Q1// 20.00-30.00"}));
    }

    // Two workstations with the same file open: each save adds its own row;
    // the later one neither drops nor overwrites the earlier one's, and a
    // stale copy of a row the other deleted is told, not recreated.
    void two_workstations_edit_one_file()
    {
        QVERIFY(fresh_database());
        RecordSet first_list, second_list;
        QVERIFY(first_list.open_query(link_->database(), quotefile::rows_query(201).sql,
                                      quotefile::rows_query(201).values));
        QVERIFY(second_list.open_query(link_->database(), quotefile::rows_query(201).sql,
                                       quotefile::rows_query(201).values));
        Row a;  // 20-50 from the first
        QCOMPARE(save_row(a, &first_list), QStringLiteral("1"));
        Row b;  // 50-80 from the second, whose list never saw 20-50
        b.b1 = "50";
        b.b2 = "80";
        // Seen from second_list the highest end is still 20, and 50-80 would leave a gap. It is
        // accepted because the server checks against the stored rows, which by now include 20-50
        // of the first workstation.
        QCOMPARE(save_row(b, &second_list), QStringLiteral("1"));
        QCOMPARE(bands_of(*db_, 201), (QStringList{"ALL/Q1// 0.00-5.00", "ALL/Q1// 5.00-20.00",
                                                   "ALL/Q1// 20.00-50.00", "ALL/Q1// 50.00-80.00"}));
        // Each list has its two opening rows plus the one saved through it. Four bands are stored,
        // yet neither list learns of the other's row until it is opened again.
        QCOMPARE(first_list.record_count(), 3);
        QCOMPARE(second_list.record_count(), 3);
        // The first deletes the top band; the second's change of it is gone.
        Row del;
        del.op = DataClass::op_delete;
        del.id = row_id(*db_, 201, "50");
        QCOMPARE(save_row(del), QStringLiteral("1"));
        Row stale = b;
        stale.op = DataClass::op_change;
        // The id of the row deleted just before. The values in stale are otherwise those of a
        // valid 50-80 band, so just the missing id can lead to the refusal.
        stale.id = del.id;
        stale.iunit = "99";
        QCOMPARE(save_row(stale), Tquote_addquote::result_gone);
        QCOMPARE(bands_of(*db_, 201).size(), 3);
    }

    // A copied row (operation 4) is stored as a new row and listed without
    // an id, like an add; a change rewrites the current row of the list.
    void copied_and_changed_rows_in_the_list()
    {
        QVERIFY(fresh_database());
        RecordSet list;
        const quotefile::Query q = quotefile::rows_query(201);
        QVERIFY(list.open_query(link_->database(), q.sql, q.values));
        // The current row is put on the top band first. The checks after the save read the current
        // row again and must find the new one there, which shows that the copy was appended and
        // did not replace the row it started from.
        list.last();
        Row copied;
        copied.op = Tquote_addquote::op_copy;
        copied.b1 = "20";
        copied.b2 = "40";
        copied.iunit = "30";
        QCOMPARE(save_row(copied, &list), QStringLiteral("1"));
        QCOMPARE(list.record_count(), 3);
        // The list does not know the number the server assigned, so the new row reads as id 0. The
        // window relies on this to mark such rows and to keep them from being edited before a
        // refresh.
        QCOMPARE(list.field(QStringLiteral("id")).toInt(), 0);
        QCOMPARE(cell_text(list.field(QStringLiteral("wt_break2"))), QStringLiteral("40.00"));
        QCOMPARE(cell_text(list.field(QStringLiteral("iunit"))), QStringLiteral("30.00"));
        QCOMPARE(bands_of(*db_, 201).last(), QStringLiteral("ALL/Q1// 20.00-40.00"));
        // A change is written into the current row of the list, so the list has to stand on the
        // row whose id is sent. Standing elsewhere, the new values would land in the wrong line.
        list.first();
        Row change;
        change.op = DataClass::op_change;
        change.id = list.field(QStringLiteral("id")).toInt();
        change.b1 = "0";
        change.b2 = "5";
        change.iunit = "12.34";
        QCOMPARE(save_row(change, &list), QStringLiteral("1"));
        QCOMPARE(list.record_count(), 3);
        QCOMPARE(cell_text(list.value(0, QStringLiteral("iunit"))), QStringLiteral("12.34"));
        QVERIFY(list.value(0, QStringLiteral("id")).toInt() != 0);
    }

    // -------------------------------------------------- the header procedure

    void file_writes_data()
    {
        QTest::addColumn<FileCall>("call");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("file");  // file 210 (or 201) afterwards; empty: none
        using D = Tquote_addquoteno;
        FileCall f;
        // This case combines several conversions: the name loses its outer blanks, "za" is stored
        // as ZA and 12.5 as 12.50. The remark contains a statement and must be kept as mere text;
        // the rest of the check reads the tables normally afterwards.
        f.name = QStringLiteral("  O'Brien %_ 報價  ");
        f.price = "12.5";
        f.scheme = QStringLiteral("za");
        f.remark = QStringLiteral(" '; DROP TABLE quote; -- ");
        QTest::newRow("add, hostile text") << f << "1" << "210 O'Brien %_ 報價 A 12.50 ZA NA0";
        f = FileCall{};
        f.name = QString(40, QChar(0x9673));
        QTest::newRow("over-long name cut") << f << "1" << ("210 " + QString(30, QChar(0x9673)) + " A 0.00 ZA NA0");
        f = FileCall{};
        f.quoteno = 201;
        QTest::newRow("number exists") << f << D::result_exists << "201 甲站重量 A 0.00 ZA NA0";
        f.quoteno = 301;
        // File numbers are unique across networks. The answer for a number taken in another
        // network is exists, although this station's list does not show that file.
        QTest::newRow("number of another network exists") << f << D::result_exists << "";
        f = FileCall{};
        f.scheme = QStringLiteral("ZB");
        QTest::newRow("scheme of another network") << f << D::result_no_scheme << "";
        f.scheme = QStringLiteral("Z'A");
        QTest::newRow("scheme with a quote") << f << D::result_no_scheme << "";
        f = FileCall{};
        f.op = DataClass::op_change;
        f.quoteno = 201;
        f.name = QStringLiteral("改名");
        f.type = QStringLiteral("B");
        f.price = "7.25";
        QTest::newRow("change") << f << "1" << "201 改名 B 7.25 ZA NA0";
        f.quoteno = 204;
        // File 204 belongs to the centre NA2 in the same network as NA0. Sharing the network is
        // not enough; the station itself must match.
        QTest::newRow("change a file of the centre") << f << D::result_other_station << "";
        f.quoteno = 210;
        QTest::newRow("change a file that is gone") << f << D::result_gone << "";
        f = FileCall{};
        f.price = "-1";
        QTest::newRow("negative price") << f << "ERROR" << "";
        f = FileCall{};
        f.type = QStringLiteral("D");
        QTest::newRow("unknown method") << f << "ERROR" << "";
        f = FileCall{};
        f.oper = QStringLiteral("OFF");
        QTest::newRow("disabled user") << f << "ERROR" << "";
    }

    void file_writes()
    {
        QFETCH(FileCall, call);
        QFETCH(QString, result);
        QFETCH(QString, file);
        QVERIFY(fresh_database());
        const QStringList before = files_of(*db_);
        const QString answer = save_file(call);
        if (result == QLatin1String("ERROR"))
            QVERIFY2(answer.size() > 2, qPrintable(answer));
        else
            QCOMPARE(answer, result);
        const QStringList after = files_of(*db_);
        // Cases that aim at 204 or 301 look for 210 here and expect to find nothing. That the file
        // they aimed at is untouched follows from the comparison of the whole list before and
        // after.
        const int number = call.quoteno == 201 ? 201 : 210;
        QStringList shown;
        for (const QString& f : after)
            if (f.startsWith(QString::number(number) + QLatin1Char(' ')))
                shown << f;
        // value(0) gives an empty string when no line matched, which is how the table writes "no
        // such file".
        QCOMPARE(shown.value(0), file);
        if (result != QLatin1String("1"))
            QCOMPARE(after, before);
        // The call has no field for the network, so the stored "na" must have been worked out on
        // the way. The operator is kept as sent, and a remark is either NULL or free of outer
        // blanks.
        if (result == QLatin1String("1") && call.op == DataClass::op_add)
            QCOMPARE(rows_of_sql(*db_, QStringLiteral("SELECT q.operator, q.network, q.remark IS NULL OR "
                                                      "q.remark = btrim(q.remark) FROM quoteno q WHERE q.quoteno = 210")),
                     QStringList{"CLK|na|true"});
    }

    // Deleting a file takes its rows; another station's file stays; the
    // list mirrors an add, a change and a delete.
    void delete_a_file_and_mirror_the_list()
    {
        QVERIFY(fresh_database());
        RecordSet list;
        const quotefile::Query q = quotefile::files_query(QStringLiteral("na0"));
        QVERIFY(list.open_query(link_->database(), q.sql, q.values));
        // The station is asked for as "na0" and still found. Files 204 of the centre and 301 of
        // the other network stay out of the list.
        QCOMPARE(column(&list, "quoteno"), (QStringList{"201", "202", "203"}));
        FileCall add;
        add.price = "3.5";
        QCOMPARE(save_file(add, &list), QStringLiteral("1"));
        QCOMPARE(column(&list, "quoteno"), (QStringList{"201", "202", "203", "210"}));
        // field() reads the current row, which after an add is the new one. The date was never
        // part of the call, so the list has to fill it in by itself.
        QCOMPARE(cell_text(list.field(QStringLiteral("price"))), QStringLiteral("3.50"));
        QCOMPARE(list.field(QStringLiteral("loc_code")).toString(), QStringLiteral("NA0"));
        QVERIFY(list.field(QStringLiteral("update_date")).toDateTime().isValid());
        // As with a change, a delete removes the current row of the list. Moving to the first row
        // puts it on 201, the file the call names.
        list.first();
        FileCall del;
        del.op = DataClass::op_delete;
        del.quoteno = 201;
        QCOMPARE(save_file(del, &list), QStringLiteral("1"));
        QCOMPARE(column(&list, "quoteno"), (QStringList{"202", "203", "210"}));
        // The bands have to disappear with their header; left behind, they would belong to a
        // number that can be given to a new file.
        QCOMPARE(bands_of(*db_, 201), QStringList{});
        QCOMPARE(rows_of_sql(*db_, QStringLiteral("SELECT count(*) FROM quoteno q WHERE q.quoteno = 201")),
                 QStringList{"0"});
        del.quoteno = 301;
        QCOMPARE(save_file(del), Tquote_addquoteno::result_other_station);
        QCOMPARE(bands_of(*db_, 301).size(), 1);
    }

    // --------------------------------------------------------------- copies

    // A copy multiplies every price by the factor (cents rounded), keeps
    // weights and bands, and belongs to the copying station; every refusal
    // leaves the files as they were.
    void copies()
    {
        QVERIFY(fresh_database());
        // With the factor 1.15 the first band goes from 10 and 2 to 11.50 and 2.30, the second
        // from 30 and 3 to 34.50 and 3.45, and the cap from 60 to 69.00. The weights igram and
        // ngram stay as they are.
        QCOMPARE(copy(201, 220, "1.15"), 0);
        QCOMPARE(rows_of_sql(*db_, QStringLiteral("SELECT r.wt_break1::text, r.wt_break2::text, r.igram::text, r.iunit::text, "
                                                  "r.ngram::text, r.nunit::text, r.isseal, r.sealquote::text FROM quote r WHERE r.quoteno = 220 "
                                                  "ORDER BY r.wt_break1")),
                 (QStringList{"0.00|5.00|1.00|11.50|0.50|2.30|false|0.00",
                              "5.00|20.00|5.00|34.50|1.00|3.45|true|69.00"}));
        // The new header takes name and scheme from the source and records where it came from: 201
        // in basequote and the factor in multiple.
        QCOMPARE(rows_of_sql(*db_, QStringLiteral("SELECT q.quotename, q.basequote, q.multiple::text, q.loc_code, "
                                                  "q.quote_area FROM quoteno q WHERE q.quoteno = 220")),
                 QStringList{"甲站重量|201|1.15|NA0|ZA"});
        // Per waybill: no rows needed, the price multiplied.
        QCOMPARE(copy(202, 221, "2"), 0);
        QCOMPARE(rows_of_sql(*db_, QStringLiteral("SELECT q.price::text FROM quoteno q WHERE q.quoteno = 221")),
                 QStringList{"60.00"});

        // The snapshot is taken after the two successful copies, so it contains 220 and 221. The
        // refusals aim at 222, which must never come into being; each of them therefore starts
        // from the same state.
        const QStringList files = files_of(*db_);
        const QStringList rows_201 = bands_of(*db_, 201);
        QCOMPARE(copy(999, 222, "1"), 1);                              // no source
        QCOMPARE(copy(301, 222, "1"), 1);                              // another network's
        QCOMPARE(copy(202, 201, "1"), 2);                              // onto an existing file
        QCOMPARE(copy(203, 222, "1"), 3);                              // nothing to copy
        QCOMPARE(copy(201, 222, "0"), 4);                              // no factor
        QCOMPARE(copy(201, 100000000, "1"), 4);                        // number out of range
        QCOMPARE(files_of(*db_), files);
        QCOMPARE(bands_of(*db_, 201), rows_201);
        QCOMPARE(bands_of(*db_, 222), QStringList{});

        // The header procedure's copy answers its own codes.
        FileCall c;
        // The same operation through the header procedure. Its refusals have result codes of their
        // own, so they must not be compared with the numbers 1 to 4 from copy().
        c.op = Tquote_addquoteno::op_copy;
        c.quoteno = 201;
        c.target = 202;
        c.per = "1";
        QCOMPARE(save_file(c), Tquote_addquoteno::result_target_exists);
        c.target = 223;
        c.quoteno = 203;
        QCOMPARE(save_file(c), Tquote_addquoteno::result_source_empty);
        c.quoteno = 999;
        QCOMPARE(save_file(c), Tquote_addquoteno::result_no_source);
        c.quoteno = 201;
        c.per = "0";
        QCOMPARE(save_file(c), Tquote_addquoteno::result_copy_failed);
        c.per = "0.5";
        QCOMPARE(save_file(c), QStringLiteral("1"));
        // The sum proves both rows were copied and halved: 10 and 30 become 5.00 and 15.00,
        // together 20.00.
        QCOMPARE(rows_of_sql(*db_, QStringLiteral("SELECT q.operator, sum(r.iunit)::text FROM quoteno q JOIN quote r "
                                                  "ON r.quoteno = q.quoteno WHERE q.quoteno = 223 GROUP BY q.operator")),
                 QStringList{"CLK|20.00"});
    }

    // Two stations copying onto one number at once: the second waits and is
    // refused as "exists"; the first's copy is not overwritten.
    void two_workstations_copy_onto_one_number()
    {
        QVERIFY(fresh_database());
        RivalTransaction rival(*db_, QStringLiteral("INSERT INTO quoteno (quoteno, quotename, quotetype, loc_code) "
                                                    "VALUES (230, '別站', 'B', 'NA0')"));
        QVERIFY(rival.wait_started());
        // The rival's header for 230 is inserted but not committed, so the number is neither free
        // nor visibly taken. The copy has to wait for the outcome and then answers 2, the code for
        // an existing target.
        QCOMPARE(copy(201, 230, "1"), 2);
        rival.join();
        QVERIFY(rival.waited_on());
        // The count of rows matters as much as the name: a refused copy that had already written
        // its bands would leave them under the other station's file.
        QCOMPARE(rows_of_sql(*db_, QStringLiteral("SELECT q.quotename, (SELECT count(*) FROM quote r WHERE r.quoteno = 230) "
                                                  "FROM quoteno q WHERE q.quoteno = 230")),
                 QStringList{"別站|0"});
    }

    // Two workstations adding one file number at once: the second waits and
    // is told the number exists; the first's file stays as it saved it.
    void two_workstations_add_one_number()
    {
        QVERIFY(fresh_database());
        RivalTransaction rival(*db_, QStringLiteral("INSERT INTO quoteno (quoteno, quotename, quotetype, quote_area, "
                                                    "loc_code) VALUES (210, '先存', 'C', 'ZA', 'NA0')"));
        QVERIFY(rival.wait_started());
        // The default call also adds file 210. The rival's file differs in name and method, so the
        // check afterwards can tell whose version was kept.
        QCOMPARE(save_file(FileCall{}), Tquote_addquoteno::result_exists);
        rival.join();
        QVERIFY(rival.waited_on());
        QCOMPARE(rows_of_sql(*db_, QStringLiteral("SELECT q.quotename, q.quotetype FROM quoteno q WHERE q.quoteno = 210")),
                 QStringList{"先存|C"});
    }

    // ------------------------------------------------ the price of a shipment

    // A quote file and its rows entered through the data classes price a
    // shipment through the price request at the hand-computed charge.
    void a_quote_entered_here_prices_a_shipment()
    {
        QVERIFY(fresh_database());
        // The zones through the zone engine: a destination in each of the
        // scheme's two areas.
        Tarea_dest zone;
        QCOMPARE(zone.prepare_proc(*link_), QStringLiteral("1"));
        // The scheme code goes into the field hub. The loop below then saves one destination for
        // each area with the same prepared object, changing just area and ename.
        zone.hub = QStringLiteral("ZA");
        zone.operator_ = FileCall{}.oper;
        for (const auto& [area, dest] : {std::pair{"Q1", "D1"}, std::pair{"Q2", "D2"}}) {
            zone.area = QString::fromLatin1(area);
            zone.ename = QString::fromLatin1(dest);
            QCOMPARE(zone.save(DataClass::op_add), QStringLiteral("1"));
        }
        QString error;
        // This ties customer CA1 to file 250 and has to agree with file.quoteno below. The price
        // request is never told a file number; it has to reach the file through the customer.
        QVERIFY2(db_->exec(QStringLiteral("UPDATE cust SET discnt = 250 WHERE clno = 'CA1'"), &error), qPrintable(error));
        FileCall file;
        file.quoteno = 250;
        QCOMPARE(save_file(file), QStringLiteral("1"));
        Row first;
        first.quoteno = 250;
        first.dest = QStringLiteral("Q2");
        first.b1 = "0";
        first.b2 = "3";
        first.igram = "0.5";
        first.iunit = "12.5";
        first.ngram = "0.5";
        first.nunit = "3.75";
        QCOMPARE(save_row(first), QStringLiteral("1"));
        // Copied from the first row to keep the file, type and area the same. The new starting
        // price 31.25 is what the first band charges at its end, 12.50 + 5 x 3.75, so the charge
        // does not jump at 3 kg.
        Row second = first;
        second.b1 = "3";
        second.b2 = "30";
        second.igram = "3";
        second.iunit = "31.25";
        second.ngram = "1";
        second.nunit = "6.4";
        second.isseal = true;
        second.seal = "100";
        QCOMPARE(save_row(second), QStringLiteral("1"));

        Tquote_quote request;
        QCOMPARE(request.prepare_proc(*link_), QStringLiteral("1"));
        // Sets the inputs and puts the charge back to zero each time, because one request object
        // serves the four weights and must not carry a result over. The shipment goes to D2 as
        // SPX, and it is priced by the ALL row of area Q2, which the zones above make possible.
        // The fixed date keeps the result independent of the day of the run.
        const auto price = [&](const char* weight) {
            request.clno = QStringLiteral("CA1");
            request.custno = QStringLiteral("NA0");
            request.dest = QStringLiteral("D2");
            request.weig = dec(weight);
            request.product = QStringLiteral("SPX");
            request.pcs = 1;
            request.cc = QStringLiteral("PP");
            request.loc_code = QStringLiteral("NA0");
            request.datem = QDateTime(QDate(2024, 6, 1), QTime(10, 0));
            request.charge = Decimal::from_int(0);
            const QString result = request.calc_charge(nullptr, 0, 1, false);
            return result + QLatin1Char(' ') + request.charge.to_string(2) + QLatin1Char(' ') + request.cur;
        };
        // 2.2 kg: 12.50 for the first 0.5 kg, then 4 started steps of 0.5 kg
        // at 3.75 = 27.50.
        QCOMPARE(price("2.2"), QStringLiteral("1 27.50 RMB"));
        // 3 kg is the end of the first band: 12.50 + 5 x 3.75 = 31.25.
        QCOMPARE(price("3"), QStringLiteral("1 31.25 RMB"));
        // 7.3 kg: 31.25 for 3 kg, then 5 started kilograms at 6.40 = 63.25.
        QCOMPARE(price("7.3"), QStringLiteral("1 63.25 RMB"));
        // 25 kg: 31.25 + 22 x 6.40 = 172.05, capped at 100.
        QCOMPARE(price("25"), QStringLiteral("1 100.00 RMB"));
    }

    // ------------------------------------------------------------ the window

    // The window after a login at NA0: its pages, columns and toolbar, the
    // station's files, the rows of a file with their columns by method, the
    // header dialog's checks and save, the row dialog's checks and save (a
    // new row red until 刷新), the two questions of a delete, and the copy
    // dialog.
    void the_window()
    {
        QVERIFY(fresh_database());
        ScriptedSeam seam;
        ProgramSession s;
        ProgramSession::Options options;
        options.with_window = true;
        QVERIFY(s.start(*db_, seam, clerk, options));
        Tmainform* w = s.window.get();
        // The menu item is open to the clerk because quote_rows grants the rights for it before
        // the login takes place.
        QVERIFY(w->menu->item_enabled(QStringLiteral("N51")));
        w->menu->item(QStringLiteral("N51"))->trigger();
        QTRY_COMPARE(w->MdiArea->subWindowList().size(), 1);
        auto* form = qobject_cast<To_quote_tableForm*>(w->MdiArea->subWindowList().first()->widget());
        QVERIFY(form);
        QCOMPARE(form->objectName(), QStringLiteral("o_quote_tableForm"));
        QCOMPARE(form->windowTitle(), QStringLiteral("一般報價檔"));
        auto* pages = control<QTabWidget>(form, "PageControl1");
        QCOMPARE(pages->tabText(0), QStringLiteral("報價檔號"));
        QCOMPARE(pages->tabText(1), QStringLiteral("報價明細"));
        // Collects the buttons that are present and not hidden. BitBtn_save and BitBtn_print are
        // asked for as well but must not turn up, so a toolbar with too many buttons fails just
        // like one with too few.
        QStringList buttons;
        for (const char* name : {"BitBtn_add", "BitBtn_edit", "BitBtn_copy", "BitBtn_delete", "BitBtn_excel",
                                 "BitBtn_refresh", "BitBtn_close", "BitBtn_save", "BitBtn_print"})
            if (tool(form, name) && tool(form, name)->isVisibleTo(form))
                buttons << QLatin1String(name);
        QCOMPARE(buttons, (QStringList{"BitBtn_add", "BitBtn_edit", "BitBtn_copy", "BitBtn_delete", "BitBtn_excel",
                                       "BitBtn_refresh", "BitBtn_close"}));
        QTRY_VERIFY(form->ADOQuery1->is_active());
        QCOMPARE(column(form->ADOQuery1, "quoteno"), (QStringList{"201", "202", "203"}));
        QCOMPARE(seam.texts(), QStringList());

        // ---- header dialog: refusals in order, bad input, then a save.
        struct Step {
            QString number, name, method, price, scheme;
            QString text;  // the warning; empty: saved
            QString focus;
        };
        // The steps run one after another in the same open dialog, and each fills all the fields
        // again. An unknown method or scheme is answered like an empty one. The last step has
        // small letters, outer blanks and no price, and is stored as "240 新檔 B 0.00 ZA NA0". An
        // empty focus means that it is not checked.
        const QList<Step> steps{
            {"", "x", "A", "", "ZA", QStringLiteral("報價檔號不能為空！！！"), "edit_quoteno"},
            {"240", "x", "", "", "ZA", QStringLiteral("批價算法不能為空！！！"), "ComboBox_quotetype"},
            {"240", "x", "Q", "", "ZA", QStringLiteral("批價算法不能為空！！！"), "ComboBox_quotetype"},
            {"240", "x", "a", "", "ZX", QStringLiteral("分區方法不能為空！！！"), "ComboBox_quote_area"},
            {"201", "x", "A", "", "ZA", To_quote_tableForm::text_file_exists, ""},
            {"240", "x", "A", "1,5", "ZA", QStringLiteral("單價") + quotefile::text_bad_amount_suffix, "Edit_price"},
            {"240", " 新檔 ", "b", "", "za", QString(), "edit_quoteno"},
        };
        QStringList shown_texts, focus_after;
        QString fields_after;
        bool open_after = false;
        seam.clear();
        // The handler plays the user while the dialog is open, so it must be in place before the
        // click that opens it. QCOMPARE returns from the enclosing function without a value and
        // cannot be used in a handler that returns a result; what it sees goes into locals that
        // are checked after the click.
        seam.on_dialog([&](QDialog* d) {
            QApplication::setActiveWindow(d);
            if (!QTest::qWaitForWindowActive(d))
                qWarning("the dialog did not become active");
            for (const Step& step : steps) {
                // Comparing the number of messages before and after tells a silent save from a
                // warning. Reading just the last message would show the previous step's text again
                // when the current step brought none.
                const int before = seam.messages().size();
                put(d, "edit_quoteno", step.number);
                put(d, "Edit_quotename", step.name);
                put(d, "ComboBox_quotetype", step.method);
                // The price edit takes no comma from the keyboard: pasted.
                control<QLineEdit>(d, "Edit_price")->setText(step.price);
                put(d, "ComboBox_quote_area", step.scheme);
                click(d, "BitBtn_save");
                shown_texts << (seam.messages().size() > before ? seam.messages().last().text : QString());
                focus_after << focus_name();
            }
            open_after = d->isVisible();
            fields_after = control<QLineEdit>(d, "edit_quoteno")->text() + QLatin1Char('|')
                           + control<QLineEdit>(d, "Edit_quotename")->text() + QLatin1Char('|')
                           + control<QComboBox>(d, "ComboBox_quotetype")->currentText();
            click(d, "BitBtn_close");
            return d->result();
        });
        QTest::mouseClick(tool(form, "BitBtn_add"), Qt::LeftButton);
        for (int i = 0; i < steps.size(); ++i) {
            QCOMPARE(shown_texts.value(i), steps.at(i).text);
            if (!steps.at(i).focus.isEmpty())
                QCOMPARE(focus_after.value(i), steps.at(i).focus);
        }
        QVERIFY(open_after);
        // After a successful add the dialog stays open for the next file: number and name are
        // emptied, the method is kept.
        QCOMPARE(fields_after, QStringLiteral("||B"));
        QVERIFY(files_of(*db_).contains(QStringLiteral("240 新檔 B 0.00 ZA NA0")));
        QCOMPARE(column(form->ADOQuery1, "quoteno"), (QStringList{"201", "202", "203", "240"}));

        // ---- rows of file 201.
        form->ADOQuery1->first();
        pages->setCurrentIndex(1);
        QTRY_VERIFY(form->ADOQuery2->is_active());
        QCOMPARE(column(form->ADOQuery2, "wt_break2"), (QStringList{"5.00", "20.00"}));
        // Answers false for a hidden column and also for a field the grid does not have, so a
        // positive check is the stronger of the two.
        const auto shown_column = [&](const char* field) {
            auto* grid = control<DataGrid>(form, "DBeh2");
            for (int i = 0; i < grid->column_count(); ++i)
                if (grid->column(i).field == QLatin1String(field))
                    return grid->column(i).visible;
            return false;
        };
        QVERIFY(shown_column("igram"));
        QVERIFY(!shown_column("price"));
        // The areas are not fetched with the page. They are loaded when the row dialog is first
        // needed, which the check after the click confirms.
        QVERIFY(form->areas_downloaded() == false);

        struct RowStep {
            QString type, dest, b1, b2, igram, iunit;
            QString text;
        };
        // Each refused step has one fault, and the remaining values are good, so the text belongs
        // to that fault. An end weight of 0 is reported as such and not as an empty band. The last
        // three steps run through the band rule: 21 leaves a gap after 20, 19 overlaps, 20 fits.
        const QList<RowStep> row_steps{
            {"", "Q1", "20", "50", "1", "10", QStringLiteral("類型不能為空！")},
            {"all", "Q9", "20", "50", "1", "10", QStringLiteral("批價區域不能為空！")},
            {"all", "Q1", "20", "0", "1", "10", QStringLiteral("終止重量不能小於0！")},
            {"all", "Q1", "20", "50", "0", "10", QStringLiteral("起重不能小於0！")},
            {"all", "Q1", "20", "50", "1", "-3", QStringLiteral("起價不能小於0！")},
            {"all", "Q1", "20", "50", "1", "1.234", QStringLiteral("起價") + quotefile::text_bad_amount_suffix},
            {"all", "Q1", "21", "50", "1", "10", quotefile::text_band_gap},
            {"all", "Q1", "19", "50", "1", "10", quotefile::text_band_overlap},
            {"all", "Q1", "20", "50", "1", "10", QString()},
        };
        shown_texts.clear();
        QString type_stored;
        seam.clear();
        seam.on_dialog([&](QDialog* d) {
            QApplication::setActiveWindow(d);
            if (!QTest::qWaitForWindowActive(d))
                qWarning("the dialog did not become active");
            if (!control<QWidget>(d, "Edit_price")->isHidden())
                qWarning("the unit price shows in a file by weight");
            for (const RowStep& step : row_steps) {
                const int before = seam.messages().size();
                put(d, "ComboBox_type", step.type);
                put(d, "ComboBox_dest", step.dest);
                // The amounts are set directly because some of them, such as "-3" and "1.234", are
                // meant to reach the checks behind the save button and not to be stopped while
                // typing.
                control<QLineEdit>(d, "Edit_wt_break1")->setText(step.b1);
                control<QLineEdit>(d, "Edit_wt_break2")->setText(step.b2);
                control<QLineEdit>(d, "Edit_igram")->setText(step.igram);
                control<QLineEdit>(d, "Edit_ngram")->setText(QStringLiteral("1"));
                control<QLineEdit>(d, "Edit_iunit")->setText(step.iunit);
                control<QLineEdit>(d, "Edit_nunit")->setText(QStringLiteral("2"));
                click(d, "BitBtn_save");
                shown_texts << (seam.messages().size() > before ? seam.messages().last().text : QString());
            }
            type_stored = control<QComboBox>(d, "ComboBox_type")->currentText();
            click(d, "BitBtn_close");
            return d->result();
        });
        QTest::mouseClick(tool(form, "BitBtn_add"), Qt::LeftButton);
        QVERIFY(form->areas_downloaded());
        for (int i = 0; i < row_steps.size(); ++i)
            QCOMPARE(shown_texts.value(i), row_steps.at(i).text);
        QCOMPARE(type_stored, QStringLiteral("ALL"));  // kept for the next row
        QCOMPARE(bands_of(*db_, 201), (QStringList{"ALL/Q1// 0.00-5.00", "ALL/Q1// 5.00-20.00",
                                                   "ALL/Q1// 20.00-50.00"}));
        // The new row is listed without an id, painted red, and refused for
        // 修改 and 刪除 until 刷新.
        QCOMPARE(form->ADOQuery2->record_count(), 3);
        form->ADOQuery2->last();
        QVERIFY(form->ADOQuery2->field(QStringLiteral("id")).toInt() == 0);
        auto* grid = control<DataGrid>(form, "DBeh2");
        // Row 2 is the new one and carries the red background; row 0 came from the server and has
        // none. The colour follows from the missing id, which is also why the two buttons below
        // refuse the row.
        QCOMPARE(grid->model()->index(2, 2).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 128, 128));
        QVERIFY(!grid->model()->index(0, 2).data(Qt::BackgroundRole).isValid());
        seam.clear();
        QTest::mouseClick(tool(form, "BitBtn_edit"), Qt::LeftButton);
        QTest::mouseClick(tool(form, "BitBtn_delete"), Qt::LeftButton);
        QCOMPARE(seam.texts(), (QStringList{To_quote_tableForm::text_red_edit, To_quote_tableForm::text_red_delete}));
        QTest::mouseClick(tool(form, "BitBtn_refresh"), Qt::LeftButton);
        // The list already had three rows before the refresh, so the count alone would be true at
        // once. The id of the last row shows that the reloaded data has arrived.
        QTRY_VERIFY(form->ADOQuery2->record_count() == 3 && form->ADOQuery2->value(2, QStringLiteral("id")).toInt() != 0);

        // Deleting the middle band is refused before the server is asked.
        form->ADOQuery2->set_current(1);
        seam.clear();
        seam.answer(seam::Yes);
        QTest::mouseClick(tool(form, "BitBtn_delete"), Qt::LeftButton);
        // The question comes first and the refusal second, so the user confirms before the band
        // rule is applied. The top band, next, brings the question alone and is deleted.
        QCOMPARE(seam.texts(), (QStringList{To_quote_tableForm::text_ask_delete_row, quotefile::text_band_split}));
        form->ADOQuery2->set_current(2);
        seam.clear();
        seam.answer(seam::Yes);
        QTest::mouseClick(tool(form, "BitBtn_delete"), Qt::LeftButton);
        QCOMPARE(seam.texts(), (QStringList{To_quote_tableForm::text_ask_delete_row}));
        QCOMPARE(form->ADOQuery2->record_count(), 2);
        QCOMPARE(bands_of(*db_, 201).size(), 2);

        // 查詢: the first row of the four values, or the row before.
        control<QLineEdit>(form, "Edit_find_type")->setText(QStringLiteral("ALL"));
        control<QLineEdit>(form, "Edit_find_dest")->setText(QStringLiteral("Q1"));
        // Starting on row 1 makes the move to row 0 visible. In the second search nothing matches
        // Q2, and the position must stay at 1.
        form->ADOQuery2->set_current(1);
        QTest::mouseClick(control<QPushButton>(form, "BitBtn_find"), Qt::LeftButton);
        QCOMPARE(form->ADOQuery2->current(), 0);
        form->ADOQuery2->set_current(1);
        control<QLineEdit>(form, "Edit_find_dest")->setText(QStringLiteral("Q2"));
        QTest::mouseClick(control<QPushButton>(form, "BitBtn_find"), Qt::LeftButton);
        QCOMPARE(form->ADOQuery2->current(), 1);

        // ---- back to the files: the areas are fetched again next time.
        pages->setCurrentIndex(0);
        QVERIFY(!form->areas_downloaded());

        // A file per waybill: the unit price alone; 0 taken, negative refused.
        form->ADOQuery1->set_current(1);  // 202
        pages->setCurrentIndex(1);
        // The query is still active with the rows of file 201 when the page changes, so being
        // active is not enough. The file number in the first row tells when the rows of 202 are
        // there.
        QTRY_VERIFY(form->ADOQuery2->is_active() && column(form->ADOQuery2, "quoteno").value(0) == "202");
        QVERIFY(!shown_column("igram"));
        QVERIFY(shown_column("price"));
        shown_texts.clear();
        int height = 0;
        seam.clear();
        seam.on_dialog([&](QDialog* d) {
            height = d->height();
            if (!control<QWidget>(d, "Edit_igram")->isHidden())
                qWarning("the first weight shows in a file per waybill");
            // For a file per waybill, 0 is a valid price and just a negative one is refused,
            // unlike the starting price of a file by weight, which is checked together with its
            // weights.
            for (const char* price : {"-1", "0"}) {
                const int before = seam.messages().size();
                put(d, "ComboBox_type", QStringLiteral("DOX"));
                put(d, "ComboBox_dest", QStringLiteral("Q2"));
                control<QLineEdit>(d, "Edit_price")->setText(QString::fromLatin1(price));
                click(d, "BitBtn_save");
                shown_texts << (seam.messages().size() > before ? seam.messages().last().text : QString());
            }
            click(d, "BitBtn_close");
            return d->result();
        });
        QTest::mouseClick(tool(form, "BitBtn_add"), Qt::LeftButton);
        QCOMPARE(height, Tbj_quote_addquote_dialog::short_height);
        QCOMPARE(shown_texts, (QStringList{QStringLiteral("續價不能小於0！"), QString()}));
        QCOMPARE(rows_of_sql(*db_, QStringLiteral("SELECT r.type, r.dest, r.price::text FROM quote r WHERE r.quoteno = 202 "
                                                  "ORDER BY r.id")),
                 (QStringList{"ALL|Q1|25.00", "DOX|Q2|0.00"}));

        // ---- deleting a file needs two Yes.
        pages->setCurrentIndex(0);
        form->ADOQuery1->set_current(0);  // 201
        seam.clear();
        seam.answer(seam::Yes);
        // The second No must cancel the whole delete. The two bands of file 201 are still there
        // afterwards, before the same click with two Yes removes them.
        seam.answer(seam::No);
        QTest::mouseClick(tool(form, "BitBtn_delete"), Qt::LeftButton);
        QCOMPARE(seam.texts(), (QStringList{To_quote_tableForm::text_ask_delete_file,
                                            To_quote_tableForm::text_ask_delete_rows}));
        QCOMPARE(bands_of(*db_, 201).size(), 2);
        seam.clear();
        seam.answer(seam::Yes);
        seam.answer(seam::Yes);
        QTest::mouseClick(tool(form, "BitBtn_delete"), Qt::LeftButton);
        QCOMPARE(bands_of(*db_, 201), QStringList{});
        QCOMPARE(column(form->ADOQuery1, "quoteno"), (QStringList{"202", "203", "240"}));

        // ---- the copy dialog: onto an existing number, then with the
        // factor left empty (1).
        form->ADOQuery1->first();  // 202
        QStringList copy_texts, copy_focus;
        QString source_shown, per_shown;
        seam.clear();
        seam.on_dialog([&](QDialog* d) {
            source_shown = control<QLineEdit>(d, "MaskEdit_source")->text();
            per_shown = control<QLineEdit>(d, "MaskEdit_per")->text();
            // File 203 has no rows, but it exists, and that is enough to refuse it as a target.
            // The focus then returns to the number, so it can be corrected and the copy tried
            // again in the same dialog.
            control<QLineEdit>(d, "MaskEdit_target")->setText(QStringLiteral("203"));
            click(d, "BitBtn_copy");
            copy_texts << seam.texts().value(seam.texts().size() - 1);
            copy_focus << focus_name();
            control<QLineEdit>(d, "MaskEdit_target")->setText(QStringLiteral("260"));
            control<QLineEdit>(d, "MaskEdit_per")->setText(QString());
            click(d, "BitBtn_copy");
            copy_texts << seam.texts().value(seam.texts().size() - 1);
            return d->result();
        });
        QTest::mouseClick(tool(form, "BitBtn_copy"), Qt::LeftButton);
        // Both edits show their value right-aligned by leading blanks, so the expected texts
        // contain them. The same field content must still be read as a plain number when the copy
        // starts.
        QCOMPARE(source_shown, QStringLiteral("            202"));
        QCOMPARE(per_shown, QStringLiteral("           1.00"));
        QCOMPARE(copy_texts, (QStringList{Tc_quote_copydialog::text_target_exists, Tc_quote_copydialog::text_copied}));
        QCOMPARE(copy_focus.value(0), QStringLiteral("MaskEdit_target"));
        QCOMPARE(rows_of_sql(*db_, QStringLiteral("SELECT q.price::text, q.multiple::text FROM quoteno q WHERE q.quoteno = 260")),
                 QStringList{"30.00|1.00"});
        // The list is not reloaded until 刷新.
        QCOMPARE(column(form->ADOQuery1, "quoteno"), (QStringList{"202", "203", "240"}));
        QTest::mouseClick(tool(form, "BitBtn_refresh"), Qt::LeftButton);
        QTRY_COMPARE(column(form->ADOQuery1, "quoteno"), (QStringList{"202", "203", "240", "260"}));
    }

    // 修改 of a file keeps its number and method and closes on success; 修改
    // of a row loads it and closes; 复制 of a row adds a new one from it; the
    // copy dialog refuses a factor that is no plain positive number.
    void changes_through_the_dialogs()
    {
        QVERIFY(fresh_database());
        ScriptedSeam seam;
        ProgramSession s;
        ProgramSession::Options options;
        // The form is created through the registry without the main window here, so the test holds
        // it itself. It is declared after the session and is therefore deleted before the session
        // ends if a check fails early.
        options.with_window = false;
        QVERIFY(s.start(*db_, seam, clerk, options));
        std::unique_ptr<To_quote_tableForm> form(
            qobject_cast<To_quote_tableForm*>(form_registry::create(To_quote_tableForm::form_name)));
        QVERIFY(form);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QTRY_VERIFY(form->ADOQuery1->is_active());

        QString loaded;
        // The flags begin with the value that would fail, so the checks on the first dialog cannot
        // pass if its handler never ran.
        bool number_enabled = true, method_enabled = true, open_after = true;
        seam.clear();
        seam.on_dialog([&](QDialog* d) {
            QApplication::setActiveWindow(d);
            loaded = control<QLineEdit>(d, "edit_quoteno")->text() + QLatin1Char('|')
                     + control<QLineEdit>(d, "Edit_quotename")->text() + QLatin1Char('|')
                     + control<QComboBox>(d, "ComboBox_quotetype")->currentText() + QLatin1Char('|')
                     + control<QComboBox>(d, "ComboBox_quote_area")->currentText() + QLatin1Char('|') + focus_name();
            number_enabled = control<QWidget>(d, "edit_quoteno")->isEnabled();
            method_enabled = control<QWidget>(d, "ComboBox_quotetype")->isEnabled();
            put(d, "Edit_quotename", QStringLiteral("改過的名"));
            control<QLineEdit>(d, "Edit_price")->setText(QString());
            click(d, "BitBtn_save");
            open_after = d->isVisible();
            // A refused save leaves the dialog open. Closing it here lets the click that opened it
            // return, and the test then fails on open_after instead of hanging.
            if (open_after)
                click(d, "BitBtn_close");
            return d->result();
        });
        QTest::mouseClick(tool(form.get(), "BitBtn_edit"), Qt::LeftButton);
        // The focus starts on the name because number and method are locked during a change. The
        // emptied price is saved as 0.00.
        QCOMPARE(loaded, QStringLiteral("201|甲站重量|A|ZA|Edit_quotename"));
        QVERIFY(!number_enabled);
        QVERIFY(!method_enabled);
        QVERIFY(!open_after);
        QCOMPARE(seam.texts(), QStringList());
        QVERIFY(files_of(*db_).contains(QStringLiteral("201 改過的名 A 0.00 ZA NA0")));
        QCOMPARE(form->ADOQuery1->field(QStringLiteral("quotename")).toString(), QStringLiteral("改過的名"));

        auto* pages = control<QTabWidget>(form.get(), "PageControl1");
        pages->setCurrentIndex(1);
        QTRY_VERIFY(form->ADOQuery2->is_active() && form->ADOQuery2->record_count() == 2);
        // 修改 of the top band: its values shown, a longer band saved.
        form->ADOQuery2->set_current(1);
        QString row_loaded;
        seam.clear();
        seam.on_dialog([&](QDialog* d) {
            QApplication::setActiveWindow(d);
            row_loaded = control<QComboBox>(d, "ComboBox_type")->currentText() + QLatin1Char('|')
                         + control<QComboBox>(d, "ComboBox_dest")->currentText() + QLatin1Char('|')
                         + control<QLineEdit>(d, "Edit_wt_break1")->text() + QLatin1Char('|')
                         + control<QLineEdit>(d, "Edit_wt_break2")->text() + QLatin1Char('|')
                         + control<QLineEdit>(d, "Edit_sealquote")->text() + QLatin1Char('|')
                         + (control<QCheckBox>(d, "CheckBox_isseal")->isChecked() ? "capped" : "open");
            // The band 5-20 is the highest of its quote, so nothing above it limits the new end.
            // Raising it to 25 is allowed, where a middle band would have run into its neighbour.
            control<QLineEdit>(d, "Edit_wt_break2")->setText(QStringLiteral("25"));
            click(d, "BitBtn_save");
            open_after = d->isVisible();
            if (open_after)
                click(d, "BitBtn_close");
            return d->result();
        });
        QTest::mouseClick(tool(form.get(), "BitBtn_edit"), Qt::LeftButton);
        QCOMPARE(row_loaded, QStringLiteral("ALL|Q1|5.00|20.00|60.00|capped"));
        QVERIFY(!open_after);
        QCOMPARE(seam.texts(), QStringList());
        QCOMPARE(bands_of(*db_, 201), (QStringList{"ALL/Q1// 0.00-5.00", "ALL/Q1// 5.00-25.00"}));
        QCOMPARE(column(form->ADOQuery2, "wt_break2"), (QStringList{"5.00", "25.00"}));

        // 复制 of it: a new band above, listed without an id.
        seam.clear();
        seam.on_dialog([&](QDialog* d) {
            QApplication::setActiveWindow(d);
            // The copy opens with the values of the row 5-25, which would be refused as they
            // stand. Starting at 25 makes it the next band above.
            control<QLineEdit>(d, "Edit_wt_break1")->setText(QStringLiteral("25"));
            control<QLineEdit>(d, "Edit_wt_break2")->setText(QStringLiteral("60"));
            click(d, "BitBtn_save");
            open_after = d->isVisible();
            if (open_after)
                click(d, "BitBtn_close");
            return d->result();
        });
        QTest::mouseClick(tool(form.get(), "BitBtn_copy"), Qt::LeftButton);
        QVERIFY(!open_after);
        QCOMPARE(seam.texts(), QStringList());
        QCOMPARE(bands_of(*db_, 201).last(), QStringLiteral("ALL/Q1// 25.00-60.00"));
        QCOMPARE(form->ADOQuery2->record_count(), 3);
        QCOMPARE(form->ADOQuery2->value(2, QStringLiteral("id")).toInt(), 0);

        // The copy dialog: factors that are no plain positive number.
        pages->setCurrentIndex(0);
        QStringList texts;
        seam.clear();
        seam.on_dialog([&](QDialog* d) {
            // The target is free and valid, so each refusal in the loop concerns the factor. Text
            // and focus are joined by "@" to compare both at once.
            control<QLineEdit>(d, "MaskEdit_target")->setText(QStringLiteral("270"));
            for (const char* per : {"-1", "1,5", "0", "1.234", "abc"}) {
                control<QLineEdit>(d, "MaskEdit_per")->setText(QString::fromLatin1(per));
                click(d, "BitBtn_copy");
                texts << seam.texts().value(seam.texts().size() - 1) + QLatin1Char('@') + focus_name();
            }
            // Now the factor is good and the number is not. "27a" must be refused as a whole; the
            // query below therefore looks for 27 as well as for 270.
            control<QLineEdit>(d, "MaskEdit_target")->setText(QStringLiteral("27a"));
            control<QLineEdit>(d, "MaskEdit_per")->setText(QStringLiteral("1"));
            click(d, "BitBtn_copy");
            texts << seam.texts().value(seam.texts().size() - 1) + QLatin1Char('@') + focus_name();
            click(d, "BitBtn_cancel");
            return d->result();
        });
        QTest::mouseClick(tool(form.get(), "BitBtn_copy"), Qt::LeftButton);
        const QString bad_per = Tc_quote_copydialog::text_bad_per + QStringLiteral("@MaskEdit_per");
        QCOMPARE(texts, (QStringList{bad_per, bad_per, bad_per, bad_per, bad_per,
                                     QStringLiteral("目標批價檔") + quotefile::text_bad_file_number_suffix
                                         + QStringLiteral("@MaskEdit_target")}));
        QCOMPARE(rows_of_sql(*db_, QStringLiteral("SELECT count(*) FROM quoteno q WHERE q.quoteno IN (270, 27)")),
                 QStringList{"0"});
        // Up to this point the unique_ptr would delete the form if a check failed. release() gives
        // up that ownership without deleting, so the pointer does not touch the form again after
        // it has been closed.
        form->close();
        form.release();
    }
};

// Supplies main() with the application object that the dialogs and windows need. The class with
// Q_OBJECT is defined in this source file and not in a header, so its generated moc code has to be
// included after it.
QTEST_MAIN(tst_quotefiles)
#include "tst_quotefiles.moc"
