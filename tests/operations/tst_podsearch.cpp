// The POD query driven through its controls against a test database and a
// station's scan buffer: the criteria of each operation, server and local
// queries with their captions, codes that differ in case, values with
// quotes, % and Chinese, the refused periods, failures, the offline
// question and the export read back. The program clock stands at
// 2031-03-10 07:00, so the window's period is 2031-03-09 07:00 to
// 2031-03-10 07:00.

#include "datagrid.h"
#include "formregistry.h"
#include "mdihost.h"
#include "recordset.h"
#include "recordsetmodel.h"
#include "s_podsearchfrm.h"
#include "scanstation.h"
#include "statformparts.h"
#include "trywait.h"
#include "xlsxreader.h"

#include <QComboBox>
#include <QDir>
#include <QTimer>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

using Field = Ts_podprintForm::Field;

namespace {

// The window's default period is the 24 hours ending at this moment, so the fixtures place rows
// exactly on both ends and just outside them.
const QDateTime now_at(QDate(2031, 3, 10), QTime(7, 0));

// PQA is the clerk's station, PQB another; PC1 and PC2 couriers of PQA.
// S05 was uploaded with its codes in lower case; S12 and S13 carry quotes,
// % and Chinese in their station and operator codes.
const char* const fixtures = R"(
INSERT INTO pod (mani_id, jobno, bagno, stat_code, stat_name, stat_date, stat_time, "date", loc_code, loc_name,
                 ctrno, ctrname, pcs, n1, n2, scale_weig, operator, remark) VALUES
 ('S01A', 'S01', NULL, 'PU', '甲收件', '2031-03-09', '0700', '2031-03-09 07:00:00', 'PQA', '甲站', 'PC1', '外務一', 1, 1, NULL, NULL, 'pqa1', ''),
 ('S02A', 'S02', NULL, 'PU', '甲收件', '2031-03-10', '0700', '2031-03-10 07:00:00', 'PQA', '甲站', 'PC2', '外務二', 2, 1, NULL, NULL, 'pqa2', ''),
 ('S03A', 'S03', NULL, 'PU', '甲收件', '2031-03-09', '0659', '2031-03-09 06:59:59', 'PQA', '甲站', 'PC1', '外務一', 1, 1, NULL, NULL, 'pqa1', ''),
 ('S04A', 'S04', NULL, 'PU', '甲收件', '2031-03-10', '0701', '2031-03-10 07:01:00', 'PQA', '甲站', 'PC1', '外務一', 1, 1, NULL, NULL, 'pqa1', ''),
 ('S05A', 'S05', NULL, 'PU', '甲收件', '2031-03-09', '1200', '2031-03-09 12:00:00', 'pqa', '甲站', 'pc1', '外務一', 1, 1, NULL, NULL, 'PQA1', ''),
 ('S06A', 'S06', NULL, 'PU', '乙收件', '2031-03-09', '1200', '2031-03-09 12:00:00', 'PQB', '乙站', 'PC3', '外務三', 1, 1, NULL, NULL, 'pqb1', ''),
 ('S07A', 'S07', '150.00', 'DF', '離開甲站', '2031-03-09', '1300', '2031-03-09 13:00:00', 'PQA', '甲站', 'PQB', '乙站', 1, 1, 2.50, 2.75, 'pqa1', 'B'),
 ('S08A', 'S08', NULL, 'AF', '到達甲站', '2031-03-09', '1400', '2031-03-09 14:00:00', 'PQA', '甲站', 'PQB', '乙站', 1, 1, NULL, NULL, 'pqa1', ''),
 ('S09A', 'S09', NULL, 'OD', '派件中', '2031-03-09', '1500', '2031-03-09 15:00:00', 'PQA', '甲站', 'PC1', '外務一', 1, 1, NULL, NULL, 'pqa1', ''),
 ('S10A', 'S10', 'B1', 'BI', '甲站打包裝袋，袋號為B1', '2031-03-09', '1600', '2031-03-09 16:00:00', 'PQA', '甲站', 'PQB', '乙站', 1, 1, 1, NULL, 'pqa1', ''),
 ('S11A', 'S11', NULL, 'OK', '簽收人：王', '2031-03-09', '1700', '2031-03-09 17:00:00', 'PQA', '甲站', 'PC1', '外務一', 1, 1, NULL, NULL, 'pqa1', ''),
 ('S12A', 'S12', NULL, 'PU', '收件', '2031-03-09', '1200', '2031-03-09 12:00:00', 'Q''%站', '怪站', 'PC1', '外務一', 1, 1, NULL, NULL, '操''%', ''),
 ('S13A', 'S13', NULL, 'PU', '收件', '2031-03-09', '1200', '2031-03-09 12:00:00', 'Q''X站', '怪站二', 'PC1', '外務一', 1, 1, NULL, NULL, '操''X', '');
)";

// Finds a descendant by type and object name at any depth. A null parent or an absent child gives
// null, and the warning names what was looked for.
template <class T>
T* child(const QObject* parent, const QString& name)
{
    T* found = parent ? parent->findChild<T*>(name) : nullptr;
    if (!found)
        qWarning("no %s", qPrintable(name));
    return found;
}

// Sorted, so tests compare which rows were found and not the order the query returned them in. A
// null or inactive record set gives an empty list.
QStringList jobnos(const RecordSet* rows)
{
    QStringList out;
    for (int row = 0; rows && rows->is_active() && row < rows->record_count(); ++row)
        out << rows->value(row, QStringLiteral("jobno")).toString();
    out.sort();
    return out;
}

// Owns the window of one test. The check macros return from the test at the first failure, and the
// destructor still removes the window then.
struct Window {
    // Turns null if something else deletes the widget first, and deleting null in the destructor
    // then does nothing.
    QPointer<QWidget> w;
    ~Window() { delete w.data(); }
    QWidget* operator->() const { return w; }
    // Lets the helpers that take a QWidget pointer be called with the Window itself.
    operator QWidget*() const { return w; }
    Ts_podsearchForm* form() const { return qobject_cast<Ts_podsearchForm*>(w); }
};

void click(QWidget* w, const char* button)
{
    QTest::mouseClick(child<QPushButton>(w, QLatin1String(button)), Qt::LeftButton);
}

// Each end of the period is spread over two editors, one for the date and one for the time, so
// both have to be set together.
void set_period(QWidget* w, const QDateTime& from, const QDateTime& to)
{
    statform::set_period_value(child<QDateTimeEdit>(w, "DateTime_1"), child<QDateTimeEdit>(w, "Time1"), from.date(),
                               from.time());
    statform::set_period_value(child<QDateTimeEdit>(w, "DateTime_2"), child<QDateTimeEdit>(w, "Time2"), to.date(),
                               to.time());
}

// The text the grid shows in a column (by field) of a row.
QString shown(QWidget* w, int row, const QString& field)
{
    auto* grid = child<DataGrid>(w, "DBEh");
    for (int c = 0; c < grid->column_count(); ++c)
        if (grid->column(c).field.compare(field, Qt::CaseInsensitive) == 0)
            return grid->record_model()->data(grid->record_model()->index(row, c), Qt::DisplayRole).toString();
    // A marker that no expected value equals, so a comparison against a missing column fails and
    // shows why.
    return QStringLiteral("<no column>");
}

}  // namespace

class tst_podsearch : public QObject {
    Q_OBJECT

    ScanStation s_;

    // Changes the shared login values, so it must run before the window opens: the window takes
    // its station from them. The group decides whether that station may be changed.
    static void login_clerk(const QString& group = QStringLiteral("STATION"))
    {
        LoginValues& l = ScanStation::login_clerk();
        l.login_userid = QStringLiteral("pqa1");
        l.login_group = group;
        l.login_station_code = QStringLiteral("PQA");
        l.login_station_name = QStringLiteral("甲站");
    }

    // The caller takes ownership, normally by wrapping the result in a Window. An unregistered
    // form gives null, while a window that is not exposed in time only causes a warning.
    QWidget* open_window()
    {
        QWidget* w = form_registry::create(Ts_podsearchForm::form_name);
        if (!w)
            return nullptr;
        w->resize(1200, 700);
        show_mdi_child(w);
        if (!QTest::qWaitForWindowExposed(w))
            qWarning("window not exposed");
        return w;
    }

    bool local_exec(const QString& sql)
    {
        QSqlQuery q(s_.local->ADOConnection_m());
        if (!q.exec(sql)) {
            qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
            return false;
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(s_.start(now_at, fixtures, &why), qPrintable(why));
    }

    void cleanupTestCase() { s_.stop(); }

    // Logs in with the default group each time, so a test that switched to an administrator's
    // group does not affect the next one.
    void init()
    {
        login_clerk();
        QString why;
        // The statement passed changes nothing, because these tests only read the server's fixture
        // rows. The scan buffer does have to start empty: two tests insert the same L01 and expect
        // exact results.
        QVERIFY2(s_.reset({}, QStringLiteral("SELECT 1"), &why), qPrintable(why));
    }

    void opens_as_registered()
    {
        Window w{open_window()};
        QVERIFY(w.form());
        QCOMPARE(w->windowTitle(), QStringLiteral("POD查詢"));
        auto* kinds = child<QComboBox>(w, "ComboBox_code");
        QStringList items;
        for (int i = 0; i < kinds->count(); ++i)
            items << kinds->itemText(i);
        QCOMPARE(items, (QStringList{"收件", "出貨", "到件", "派件", "裝袋", "簽收"}));
        QCOMPARE(kinds->currentText(), QStringLiteral("收件"));
        QCOMPARE(child<QLineEdit>(w, "Edit_loc")->text(), QStringLiteral("甲站"));
        // The field shows the station's name, but the criterion is its code, so both are checked.
        QCOMPARE(w.form()->chosen(Field::Loc).code, QStringLiteral("PQA"));
        QCOMPARE(child<QPushButton>(w, "BitBtn1")->text(), QStringLiteral("服務器查詢"));
        QCOMPARE(child<QPushButton>(w, "BitBtn_search")->text(), QStringLiteral("本地查詢"));
        QCOMPARE(child<QPushButton>(w, "BitBtn3")->text(), QStringLiteral("導出"));
        // Nothing to print and nothing counted here.
        QVERIFY(child<QPushButton>(w, "BitBtn2")->isHidden());
        QVERIFY(child<QStatusBar>(w, "Status_pod")->isHidden());
        // The period opens 24 hours before the frozen clock and ends on it.
        QCOMPARE(w.form()->start_time(), QDateTime(QDate(2031, 3, 9), QTime(7, 0)));
        QCOMPARE(w.form()->end_time(), now_at);
    }

    // ---------------------------------------------------------------- server

    void server_query_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("counterpart");  // a Field, or -1
        QTest::addColumn<QString>("counterpart_code");
        QTest::addColumn<QString>("station");   // "-" leaves the user's
        QTest::addColumn<QString>("op");
        QTest::addColumn<QStringList>("rows");
        // Both ends of the period are in; a second or a minute outside is not.
        // S05 was stored in lower case and is the station's all the same.
        QTest::newRow("收件 at the station") << "收件" << -1 << "" << "-" << "" << QStringList{"S01", "S02", "S05"};
        // S01 and S05 came from PC1, so only S02 remains of the station's three rows.
        QTest::newRow("收件 from one courier") << "收件" << int(Field::Sector) << "PC2" << "-" << ""
                                            << QStringList{"S02"};
        // S02 was scanned by pqa2 and drops out. S05 stays, although its operator is stored as
        // PQA1.
        QTest::newRow("收件 by one operator, any case") << "收件" << -1 << "" << "-" << "pqa1"
                                                     << QStringList{"S01", "S05"};
        // Here the criterion is in lower case: pc1 has to find S01, stored with PC1, as well as
        // S05, stored with pc1.
        QTest::newRow("收件 from a courier in lower case") << "收件" << int(Field::Sector) << "pc1" << "-" << ""
                                                        << QStringList{"S01", "S05"};
        QTest::newRow("出貨") << "出貨" << -1 << "" << "-" << "" << QStringList{"S07"};
        QTest::newRow("出貨 to PQB") << "出貨" << int(Field::Next) << "PQB" << "-" << "" << QStringList{"S07"};
        QTest::newRow("出貨 to another") << "出貨" << int(Field::Next) << "PQC" << "-" << "" << QStringList{};
        QTest::newRow("到件") << "到件" << int(Field::Prev) << "PQB" << "-" << "" << QStringList{"S08"};
        QTest::newRow("派件") << "派件" << int(Field::Sector1) << "PC1" << "-" << "" << QStringList{"S09"};
        // 裝袋 has no counterpart: S10's ctrno never narrows it.
        QTest::newRow("裝袋") << "裝袋" << -1 << "" << "-" << "" << QStringList{"S10"};
        QTest::newRow("簽收") << "簽收" << -1 << "" << "-" << "" << QStringList{"S11"};
        // S06 is the one receiving row of PQB, so choosing another station must replace the
        // clerk's own, not add to it.
        QTest::newRow("another station") << "收件" << -1 << "" << "PQB" << "" << QStringList{"S06"};
        // Quotes, % and Chinese are values: only the row that has them.
        QTest::newRow("quote, % and Chinese") << "收件" << -1 << "" << "Q'%站" << "操'%" << QStringList{"S12"};
        // SQL passed in as an operator code must be treated as a value that matches nobody. The
        // row count at the end of the test shows that the table is still there.
        QTest::newRow("no such operator") << "收件" << -1 << "" << "-" << "'; DROP TABLE pod; --" << QStringList{};
    }

    void server_query()
    {
        QFETCH(QString, operation);
        QFETCH(int, counterpart);
        QFETCH(QString, counterpart_code);
        QFETCH(QString, station);
        QFETCH(QString, op);
        QFETCH(QStringList, rows);
        // An administrator may choose another station, which some of the cases do. It has to be
        // set before the window is opened.
        login_clerk(QStringLiteral("ADMIN"));
        ScriptedSeam seam;
        Window w{open_window()};
        child<QComboBox>(w, "ComboBox_code")->setCurrentText(operation);
        // Fields are numbered from 0, so -1 can stand for no counterpart and leaves the criterion
        // untouched.
        if (counterpart >= 0)
            w.form()->choose(Field(counterpart), counterpart_code, QStringLiteral("某某"));
        // Used as a pattern, Q'%站 would also match the Q'X站 of S13. Finding S12 alone shows that %
        // is compared as a plain character.
        if (station != QLatin1String("-"))
            w.form()->choose(Field::Loc, station, QStringLiteral("某站"));
        if (!op.isEmpty())
            w.form()->choose(Field::Oper, op, QStringLiteral("某人"));
        click(w, "BitBtn1");
        QVERIFY2(seam.texts().isEmpty(), qPrintable(seam.texts().join(',')));
        QCOMPARE(jobnos(w.form()->ADOQuery), rows);
        QCOMPARE(w->windowTitle(), QStringLiteral("POD查詢----服務器共查到%1條記錄").arg(rows.size()));
        // Each underscore stands for one character, so S__ matches the numbers S01 to S13. All 13
        // must survive every query.
        QCOMPARE(s_.db->rows("SELECT count(*) FROM pod WHERE jobno LIKE 'S__'"), QStringList{"13"});
    }

    // The values shown are the server's, weights with their decimals.
    void server_rows_as_shown()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        child<QComboBox>(w, "ComboBox_code")->setCurrentText(QStringLiteral("出貨"));
        click(w, "BitBtn1");
        QCOMPARE(jobnos(w.form()->ADOQuery), QStringList{"S07"});
        // The trailing zero must stay: 2.50 comes from the server in kilograms and is not divided,
        // unlike the hundredths of the buffer.
        QCOMPARE(shown(w, 0, "N2"), QStringLiteral("2.50"));
        QCOMPARE(shown(w, 0, "SCALE_WEIG"), QStringLiteral("2.75"));
        // A bag number that looks like a weight. It has to appear as it was stored, whatever
        // formatting the weight columns get.
        QCOMPARE(shown(w, 0, "bagno"), QStringLiteral("150.00"));
        QCOMPARE(shown(w, 0, "CTRNAME"), QStringLiteral("乙站"));
    }

    // Both lists carry exactly what the grid shows and the export writes (its
    // visible columns), nothing more: a month of every station is tens of
    // thousands of rows over a WAN.
    void rows_carry_only_what_is_shown_data()
    {
        QTest::addColumn<bool>("server");
        QTest::newRow("server") << true;
        QTest::newRow("buffer") << false;
    }

    void rows_carry_only_what_is_shown()
    {
        QFETCH(bool, server);
        // Inserted in both cases, though only the buffer query reads it. It fills the optional
        // columns too, so the checks at the end have values to find.
        QVERIFY(local_exec(QStringLiteral(
            "INSERT INTO pod (mani_id, jobno, refno, stat_code, stat_name, \"date\", loc_code, loc_name, ctrno, ctrname, "
            "pcs, n1, n2, scale_weig, operator, remark) VALUES "
            "('L01A', 'L01', 'L01-1', 'PU', '收件', '2031-03-09 08:00:00', 'PQA', '甲站', 'PC1', '外務一', 2, 1, 150, "
            "275, 'pqa1', '備')")));
        ScriptedSeam seam;
        Window w{open_window()};
        click(w, server ? "BitBtn1" : "BitBtn_search");
        QVERIFY2(seam.texts().isEmpty(), qPrintable(seam.texts().join(',')));
        const RecordSet* rows = w.form()->ADOQuery;
        // An empty result would leave the checks on the first row below with nothing to read.
        QVERIFY(rows->record_count() > 0);

        auto* grid = child<DataGrid>(w, "DBEh");
        QStringList shown_fields;
        for (int c = 0; c < grid->column_count(); ++c)
            if (grid->column(c).visible)
                shown_fields << grid->column(c).field.toLower();
        QStringList carried;
        for (const FieldDef& f : rows->fields())
            carried << f.name.toLower();
        // Both lists are lower-cased and sorted, because only the set of columns matters here, not
        // their order or spelling.
        shown_fields.sort();
        carried.sort();
        QCOMPARE(carried, shown_fields);
        // The statement has to name its columns. An asterisk would fetch columns that the grid
        // does not show.
        QVERIFY(!podquery::by_time(w.form()->criteria(), podquery::listed_columns()).sql.contains(u'*'));

        // Every shown column has its value in the grid.
        QVERIFY(!shown(w, 0, "date").isEmpty());
        for (const char* field : {"JOBNO", "LOC_CODE", "LOC_NAME", "CTRNO", "CTRNAME", "OPERATOR", "PCS"})
            QVERIFY2(!shown(w, 0, QLatin1String(field)).isEmpty(), field);
        // Only the buffer row fills these columns. The server's receiving rows in this period have
        // no sub-number or weights and an empty remark.
        if (!server) {
            QCOMPARE(shown(w, 0, "REFNO"), QStringLiteral("L01-1"));
            QCOMPARE(shown(w, 0, "N2"), QStringLiteral("1.50"));
            QCOMPARE(shown(w, 0, "SCALE_WEIG"), QStringLiteral("2.75"));
            QCOMPARE(shown(w, 0, "REMARK"), QStringLiteral("備"));
        }
    }

    // A user who may change the station and empties it gets every station's.
    void empty_station_gives_every_station()
    {
        login_clerk(QStringLiteral("admin_north"));
        ScriptedSeam seam;
        Window w{open_window()};
        auto* loc = child<QLineEdit>(w, "Edit_loc");
        // Clearing the editor from code would work even if it were disabled, so this check is what
        // shows that a user of this group can do it.
        QVERIFY(loc->isEnabled());
        loc->clear();
        click(w, "BitBtn1");
        QVERIFY2(seam.texts().isEmpty(), qPrintable(seam.texts().join(',')));
        // S03 and S04 are missing because they lie a second before and a minute after the period.
        // The remaining fixtures are other operations.
        QCOMPARE(jobnos(w.form()->ADOQuery), (QStringList{"S01", "S02", "S05", "S06", "S12", "S13"}));
    }

    // ----------------------------------------------------------------- local

    void local_query()
    {
        // Two rows qualify. L01 is plain, and L04 lies on the very end of the period with its
        // station in lower case. L02 is a shipping row, and L03 was scanned the day before the
        // period starts.
        QVERIFY(local_exec(QStringLiteral(
            "INSERT INTO pod (mani_id, jobno, stat_code, stat_name, \"date\", loc_code, loc_name, ctrno, ctrname, pcs, "
            "n2, scale_weig, operator) VALUES "
            "('L01A', 'L01', 'PU', '收件', '2031-03-09 08:00:00', 'PQA', '甲站', 'PC1', '外務一', 1, 150, 275, 'pqa1'),"
            "('L02A', 'L02', 'DF', '離開', '2031-03-09 09:00:00', 'PQA', '甲站', 'PQB', '乙站', 1, NULL, NULL, 'pqa1'),"
            "('L03A', 'L03', 'PU', '收件', '2031-03-08 09:00:00', 'PQA', '甲站', 'PC1', '外務一', 1, NULL, NULL, 'pqa1'),"
            "('L04A', 'L04', 'PU', '收件', '2031-03-10 07:00:00', 'pqa', '甲站', 'PC1', '外務一', 1, NULL, NULL, 'pqa1')")));
        ScriptedSeam seam;
        Window w{open_window()};
        click(w, "BitBtn_search");
        QVERIFY2(seam.texts().isEmpty(), qPrintable(seam.texts().join(',')));
        QCOMPARE(jobnos(w.form()->ADOQuery), (QStringList{"L01", "L04"}));
        QCOMPARE(w->windowTitle(), QStringLiteral("POD查詢----本地共查到2條記錄"));
        // The buffer's hundredths shown in kilograms.
        const int row = w.form()->ADOQuery->value(0, QStringLiteral("jobno")).toString() == QLatin1String("L01") ? 0 : 1;
        // The buffer holds 150, which is 1.50 once divided by 100.
        QCOMPARE(shown(w, row, "N2"), QStringLiteral("1.50"));
        QCOMPARE(shown(w, row, "SCALE_WEIG"), QStringLiteral("2.75"));

        // The local list works offline too, and a server list afterwards
        // shows the server's weights as they are.
        login().login_online = false;
        child<QComboBox>(w, "ComboBox_code")->setCurrentText(QStringLiteral("出貨"));
        click(w, "BitBtn_search");
        QCOMPARE(jobnos(w.form()->ADOQuery), QStringList{"L02"});
        login().login_online = true;
        click(w, "BitBtn1");
        QCOMPARE(jobnos(w.form()->ADOQuery), QStringList{"S07"});
        // The same grid has just shown hundredths. If that conversion stayed on, the server's 2.50
        // would come out a hundred times too small.
        QCOMPARE(shown(w, 0, "N2"), QStringLiteral("2.50"));
        QCOMPARE(w->windowTitle(), QStringLiteral("POD查詢----服務器共查到1條記錄"));
    }

    // ------------------------------------------------------ refused and failed

    // An end before the start is a period without scans: nothing listed,
    // nothing refused, on the server and in the buffer.
    void end_before_start_lists_nothing()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        // The end lies one minute before the start, the smallest step the editors' minutes allow
        // here.
        set_period(w, QDateTime(QDate(2031, 3, 10), QTime(7, 0)), QDateTime(QDate(2031, 3, 10), QTime(6, 59)));
        click(w, "BitBtn1");
        QVERIFY(seam.texts().isEmpty());
        // The query did run and found nothing. A failed query, by contrast, leaves the record set
        // inactive.
        QVERIFY(w.form()->ADOQuery->is_active());
        QCOMPARE(w->windowTitle(), QStringLiteral("POD查詢----服務器共查到0條記錄"));
        click(w, "BitBtn_search");
        QVERIFY(seam.texts().isEmpty());
        QCOMPARE(w->windowTitle(), QStringLiteral("POD查詢----本地共查到0條記錄"));
        // The same minute at both ends is a period.
        set_period(w, QDateTime(QDate(2031, 3, 10), QTime(7, 0)), QDateTime(QDate(2031, 3, 10), QTime(7, 0)));
        click(w, "BitBtn1");
        QVERIFY(seam.texts().isEmpty());
        // S02 is stamped 07:00:00 exactly, so a period whose two ends are equal still includes
        // that moment.
        QCOMPARE(jobnos(w.form()->ADOQuery), QStringList{"S02"});
    }

    // A server query longer than a month is refused only where nothing
    // that an index serves narrows it: every station, no counterpart (an
    // operator alone does not count). One station's year, or one
    // counterpart's, is answered; the buffer has no bound.
    void long_periods_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("station");        // the user's station kept
        QTest::addColumn<int>("counterpart");     // a Field, or -1
        QTest::addColumn<QString>("counterpart_code");
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("days");
        QTest::addColumn<QStringList>("rows");    // empty with `refused`
        QTest::addColumn<bool>("refused");
        // Every receiving row except S04, which was scanned one minute after the end that all
        // these periods share.
        const QStringList all_pu{"S01", "S02", "S03", "S05", "S06", "S12", "S13"};
        // The longer period adds S03, which the default one misses by a second.
        QTest::newRow("one station, a year") << "收件" << true << -1 << "" << "" << 365
                                            << QStringList{"S01", "S02", "S03", "S05"} << false;
        QTest::newRow("every station, a year") << "收件" << false << -1 << "" << "" << 365 << QStringList{} << true;
        // The limit itself is still allowed. The next case, one day longer, is the first to be
        // refused.
        QTest::newRow("every station, 31 days") << "收件" << false << -1 << "" << "" << 31 << all_pu << false;
        QTest::newRow("every station, 32 days") << "收件" << false << -1 << "" << "" << 32 << QStringList{} << true;
        // S02 came from PC2 and S06 from PC3. S05 is found although its courier is stored as pc1.
        QTest::newRow("every station, one courier's year")
            << "收件" << false << int(Field::Sector) << "PC1" << "" << 365
            << QStringList{"S01", "S03", "S05", "S12", "S13"} << false;
        QTest::newRow("every station, one next station's year")
            << "出貨" << false << int(Field::Next) << "PQB" << "" << 365 << QStringList{"S07"} << false;
        // The operator is set, but it does not count as narrowing, so the query is refused just as
        // if it were missing.
        QTest::newRow("every station, one operator's year")
            << "收件" << false << -1 << "" << "pqa1" << 365 << QStringList{} << true;
    }

    void long_periods()
    {
        QFETCH(QString, operation);
        QFETCH(bool, station);
        QFETCH(int, counterpart);
        QFETCH(QString, counterpart_code);
        QFETCH(QString, op);
        QFETCH(int, days);
        QFETCH(QStringList, rows);
        QFETCH(bool, refused);
        login_clerk(QStringLiteral("ADMIN"));
        ScriptedSeam seam;
        Window w{open_window()};
        child<QComboBox>(w, "ComboBox_code")->setCurrentText(operation);
        const QDateTime end(QDate(2031, 3, 10), QTime(7, 0));
        // A first query whose rows a refused one leaves in place.
        click(w, "BitBtn1");
        // Taken with the clerk's own station and the default period, before the criteria of the
        // case are set. A refused query must leave exactly these rows on screen.
        const QStringList before = jobnos(w.form()->ADOQuery);
        // An empty code for the station means every station.
        if (!station)
            w.form()->choose(Field::Loc, QString(), QString());
        if (counterpart >= 0)
            w.form()->choose(Field(counterpart), counterpart_code, QStringLiteral("某某"));
        if (!op.isEmpty())
            w.form()->choose(Field::Oper, op, QStringLiteral("某人"));
        set_period(w, end.addDays(-days), end);
        // Forgets anything the first query recorded, so the texts compared below belong to the
        // second.
        seam.clear();
        click(w, "BitBtn1");
        if (refused) {
            QCOMPARE(seam.texts(), QStringList{"查詢所有站點時，查詢時間段不能超過31天！！！"});
            QCOMPARE(jobnos(w.form()->ADOQuery), before);
            // The buffer is small: no bound there.
            seam.clear();
            click(w, "BitBtn_search");
            QVERIFY(seam.texts().isEmpty());
            // No rows were put into the buffer, so zero is the right count. What matters is that
            // the same long period gets an answer here.
            QCOMPARE(w->windowTitle(), QStringLiteral("POD查詢----本地共查到0條記錄"));
            return;
        }
        QVERIFY2(seam.texts().isEmpty(), qPrintable(seam.texts().join(',')));
        QCOMPARE(jobnos(w.form()->ADOQuery), rows);
    }

    void failures_data()
    {
        QTest::addColumn<bool>("server");
        QTest::newRow("server") << true;
        QTest::newRow("local") << false;
    }

    void failures()
    {
        QFETCH(bool, server);
        ScriptedSeam seam;
        Window w{open_window()};
        // A first query that succeeds gives the window an active record set, so the test can see
        // the failure close it.
        click(w, server ? "BitBtn1" : "BitBtn_search");
        QVERIFY(w.form()->ADOQuery->is_active());
        QString error;
        // Renaming the table makes the next query fail on an otherwise working connection, without
        // losing any rows.
        if (server)
            QVERIFY2(s_.db->exec(QStringLiteral("ALTER TABLE pod RENAME TO pod_gone"), &error), qPrintable(error));
        else
            QVERIFY(local_exec(QStringLiteral("ALTER TABLE pod RENAME TO pod_gone")));
        click(w, server ? "BitBtn1" : "BitBtn_search");
        // Renamed back before the outcome is compared. A failed comparison returns at once and
        // would leave the later tests without their table.
        if (server)
            QVERIFY2(s_.db->exec(QStringLiteral("ALTER TABLE pod_gone RENAME TO pod"), &error), qPrintable(error));
        else
            QVERIFY(local_exec(QStringLiteral("ALTER TABLE pod_gone RENAME TO pod")));
        QCOMPARE(seam.texts(), QStringList{"查詢數據失敗！！！"});
        QCOMPARE(seam.messages().first().icon, seam::Icon::Critical);
        // The title still names the source that was asked and counts zero, so the count of the
        // first query does not remain beside an empty list.
        QCOMPARE(w->windowTitle(),
                 server ? QStringLiteral("POD查詢----服務器共查到0條記錄") : QStringLiteral("POD查詢----本地共查到0條記錄"));
        // A failure closes the record set. A period that is too long, by contrast, is refused
        // beforehand and keeps the earlier rows.
        QVERIFY(!w.form()->ADOQuery->is_active());
    }

    void offline_asks_to_reconnect()
    {
        login().login_online = false;
        ScriptedSeam seam;
        // Declining to reconnect has to end the matter: no query runs, and the title stays without
        // a count.
        seam.answer(seam::No);
        Window w{open_window()};
        click(w, "BitBtn1");
        QCOMPARE(seam.texts(), QStringList{"服務器已中斷連接，是否重新連接？"});
        QCOMPARE(seam.messages().first().default_button, seam::No);
        QVERIFY(!w.form()->ADOQuery->is_active());
        QCOMPARE(w->windowTitle(), QStringLiteral("POD查詢"));
    }

    // ---------------------------------------------------------------- export

    void export_without_rows_asks_nothing()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        // Covers the case before any query, when the record set is not active. The second click
        // further down covers an active set with no records.
        click(w, "BitBtn3");
        // Two days in 2030, long before the earliest fixture, so the query succeeds and finds
        // nothing.
        set_period(w, QDateTime(QDate(2030, 1, 1), QTime(0, 0)), QDateTime(QDate(2030, 1, 2), QTime(0, 0)));
        click(w, "BitBtn1");
        QCOMPARE(w.form()->ADOQuery->record_count(), 0);
        click(w, "BitBtn3");
        QVERIFY(seam.texts().isEmpty());
        // The export is driven by this timer, so if it is idle no export has been started in the
        // background.
        QVERIFY(!child<QTimer>(w, "Timer_excel")->isActive());
    }

    // Three records fill rows 1 to 5; a name ending in .xls gets the
    // workbook the program writes.
    void export_reads_back()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        click(w, "BitBtn1");
        QCOMPARE(w.form()->ADOQuery->record_count(), 3);
        const QString folder = app_path(QStringLiteral("excel"));
        // Removed first, so that finding the folder after the click proves that the export created
        // it.
        QDir(folder).removeRecursively();
        const QString chosen = QDir(folder).filePath(QStringLiteral("收件.xls"));
        // The file dialog is answered from here, so the choice must be in place before the click.
        seam.choose_file(chosen);
        click(w, "BitBtn3");
        QVERIFY(QDir(folder).exists());
        // The click only starts the export. Its message comes later, once events are processed,
        // which is why the next check polls.
        QVERIFY(seam.texts().isEmpty());
        QTRY_COMPARE(seam.texts(), QStringList{"導出清單成功！！！"});

        // The chosen name ends in .xls, but the file has to be written and found as .xlsx.
        const QString written = QDir(folder).filePath(QStringLiteral("收件.xlsx"));
        WorkbookReader book;
        QVERIFY2(book.open(written), qPrintable(book.error_text()));
        // One title row, one row of headings and three records make five.
        QCOMPARE(book.row_count(), 5);
        QCOMPARE(book.cell_text(1, 5), QStringLiteral("POD查詢----服務器共查到3條記錄"));
        QStringList titles;
        for (int c = 1; c <= book.column_count(); ++c)
            titles << book.cell_text(2, c);
        QCOMPARE(titles, (QStringList{"序號", "掃描時間", "運單號碼", "子單號碼", "袋號", "站點代號", "站點名稱",
                                      "來源/去向代號", "來源/去向", "操作員", "件數", "明細重量", "复核重量", "備注"}));
        QStringList serials, numbers;
        // Records start on row 3, so row r of the sheet belongs to grid row r - 3: sheet row 3 is
        // the first record and row 5 the third.
        for (int r = 3; r <= 5; ++r) {
            serials << book.cell_text(r, 1);
            numbers << book.cell_text(r, 3);
            // Job numbers must be text cells, as a spreadsheet would drop the leading zeros of one
            // made of digits.
            QCOMPARE(book.cell_kind(r, 3), WorkbookReader::Kind::Text);
            QCOMPARE(book.cell_text(r, 3), shown(w, r - 3, "JOBNO"));
            QCOMPARE(book.cell_text(r, 2), shown(w, r - 3, "date"));
            QCOMPARE(book.cell_text(r, 10), shown(w, r - 3, "OPERATOR"));
        }
        // The serial number is counted by the export from 1 and does not come from the records.
        QCOMPARE(serials, (QStringList{"1", "2", "3"}));
        numbers.sort();
        QCOMPARE(numbers, (QStringList{"S01", "S02", "S05"}));
    }

    void export_failure()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        click(w, "BitBtn1");
        // The export makes the excel folder itself, but not the missing folders below it, so
        // writing the file has to fail and be reported.
        seam.choose_file(QDir(app_path(QStringLiteral("excel"))).filePath(QStringLiteral("no/such/folder/x.xlsx")));
        click(w, "BitBtn3");
        QTRY_COMPARE(seam.texts(), QStringList{"導出清單失敗！！！"});
    }
};

QTEST_MAIN(tst_podsearch)
#include "tst_podsearch.moc"
