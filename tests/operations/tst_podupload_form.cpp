// The scan upload window (掃描記錄上傳) against a test database: the list
// of the whole local buffer and its caption, deletion, the upload with the
// server's refusals explained, the sign-off workbook import (.xlsx as
// spreadsheet programs write them, a .xls, every bad row, a second import of
// the same sheet), the collection of scanner-gun files in a temporary
// application folder, and one worker at a time. The user is tpe01 at TPE;
// the program clock stands at 2024-05-10 08:30.

#include "apppath.h"
#include "bitbtn.h"
#include "datagrid.h"
#include "formregistry.h"
#include "localcache.h"
#include "mdihost.h"
#include "recordset.h"
#include "s_poduploadfrm.h"
#include "scanstation.h"
#include "signoffimport.h"
#include "testrows.h"
#include "trywait.h"
#include "xlsxsheetwriter.h"

#include <QDir>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <tuple>

namespace {

const QDateTime now_at(QDate(2024, 5, 10), QTime(8, 30));

// SIGNED0001 was signed for before, NEW0000001 not; SCANNED001 was shipped
// from a scanner file at 08:05 and uploaded.
const char* const fixtures = R"(
INSERT INTO staff (userid, name, ns_code, station, "group", group1, level)
VALUES ('tpe01', '陳怡君', 'TPE', '臺北中山站', 'STATION', 'ktw', true)
ON CONFLICT DO NOTHING;
INSERT INTO pod (mani_id, jobno, stat_code, stat_name, loc_code, pcs, "date", stat_date, stat_time, remark) VALUES
 ('UPFIX1', 'SIGNED0001', 'OK', '簽收人：王先生', 'TPE', 1, '2024-05-09 10:05', NULL, NULL, NULL),
 ('UPFIX2', 'SCANNED001', 'DF', '離開臺北中山站', 'TPE', 1, '2024-05-10 08:05', '2024-05-10', '0805', 'A');
)";

const QString list_caption = QStringLiteral("掃描記錄上傳------本地未上傳數據");

// A cell of a sign-off sheet as a spreadsheet program leaves it.
struct Cell {
    enum Kind { Text, Number, Date, Blank } kind = Blank;
    QString text;
    double number = 0;
};
Cell text(const QString& t) { return {Cell::Text, t, 0}; }
Cell number(double n) { return {Cell::Number, {}, n}; }
Cell date(const QDateTime& when) { return {Cell::Date, {}, *xlsx_serial_datetime(when)}; }
Cell blank() { return {}; }
using Sheet = QList<QList<Cell>>;

// Writes the rows as sheet 1 of a new .xlsx; `formatted_blank_rows` rows with
// bordered empty cells follow, as a sheet whose table was formatted further
// down than it was filled.
bool write_sheet(const QString& path, const Sheet& rows, int formatted_blank_rows = 0)
{
    XlsxSheetWriter out(path);
    const int date_style = out.style({QStringLiteral("yyyy/mm/dd hh:mm"), 0, 0, false});
    const int border = out.style({QString(), 0, 1, false});
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows.at(r).size(); ++c) {
            const Cell& cell = rows.at(r).at(c);
            switch (cell.kind) {
            case Cell::Text: out.text(r, c, cell.text); break;
            case Cell::Number: out.number(r, c, cell.number); break;
            case Cell::Date: out.number(r, c, cell.number, date_style); break;
            case Cell::Blank: break;
            }
        }
    }
    for (int r = 0; r < formatted_blank_rows; ++r) {
        for (int c = 0; c < 4; ++c)
            out.blank(int(rows.size()) + r, c, border);
    }
    return out.close();
}

template <class T>
T* child(const QObject* parent, const char* name)
{
    T* found = parent ? parent->findChild<T*>(QLatin1String(name)) : nullptr;
    if (!found)
        qWarning("no %s", name);
    return found;
}

void click(QWidget* w, const char* button)
{
    QTest::mouseClick(child<QPushButton>(w, button), Qt::LeftButton);
}

}  // namespace

Q_DECLARE_METATYPE(Sheet)

class tst_podupload_form : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(env_.start(now_at, fixtures, &why), qPrintable(why));
        write_caches();
        QVERIFY(files_.isValid());
    }

    void cleanupTestCase() { env_.stop(); }

    void init()
    {
        freeze_app_clock(now_at);
        ScanStation::login_clerk();
        QString why;
        QVERIFY2(env_.reset(CompanyValues(), QStringLiteral("DELETE FROM pod WHERE mani_id NOT LIKE 'UPFIX%'"), &why),
                 qPrintable(why));
        QVERIFY(env_.log_in());
    }

    // --- The list -------------------------------------------------------------

    // The whole buffer, oldest first, whatever its kind; the caption counts
    // it; the base's print, add and edit are hidden; one search choice.
    void lists_the_whole_buffer()
    {
        buffer_row(QStringLiteral("LATE000001"), QStringLiteral("DF"), QStringLiteral("2024-05-10 08:00:00"));
        buffer_row(QStringLiteral("EARLY00001"), QStringLiteral("OK"), QStringLiteral("2024-05-09 17:00:00"));
        buffer_row(QStringLiteral("MIDDLE0001"), QStringLiteral("BI"), QStringLiteral("2024-05-10 07:00:00"));
        ScriptedSeam seam;
        auto w = open_window();
        QVERIFY(w);
        QCOMPARE(w->objectName(), QStringLiteral("s_podupload_form"));
        QTRY_COMPARE(w->windowTitle(), list_caption + QStringLiteral("3筆"));
        QCOMPARE(listed_jobnos(w.get()), (QStringList{"EARLY00001", "MIDDLE0001", "LATE000001"}));
        for (const char* hidden : {"BitBtn_print", "BitBtn_add", "BitBtn_edit"})
            QVERIFY2(child<QPushButton>(w.get(), hidden)->isHidden(), hidden);
        const QList<QPair<const char*, const char*>> shown{{"BitBtn1", "數據收集"},      {"BitBtn_save", "上傳"},
                                                           {"BitBtn2", "全部刪除"},      {"BitBtn_input", "簽收導入"},
                                                           {"BitBtn_delete", "單筆刪除"}};
        for (const auto& [name, caption] : shown) {
            QVERIFY2(!child<QPushButton>(w.get(), name)->isHidden(), name);
            QCOMPARE(child<QPushButton>(w.get(), name)->text(), QString::fromUtf8(caption));
        }
        QCOMPARE(child<QRadioButton>(w.get(), "Radio_1")->text(), QStringLiteral("運單號碼"));
        QVERIFY(child<QRadioButton>(w.get(), "Radio_2")->isHidden());
        QVERIFY(w->ProgressBar1->isHidden());
        QCOMPARE(seam.texts(), QStringList{});
    }

    // 全部刪除 asks twice (警告, No by default); only two Yes delete, and
    // the caption counts what is left.
    void delete_all_asks_twice_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("left");
        QTest::newRow("yes, yes") << QList<int>{seam::Yes, seam::Yes} << 2 << 0;
        QTest::newRow("yes, no") << QList<int>{seam::Yes, seam::No} << 2 << 2;
        QTest::newRow("no") << QList<int>{seam::No} << 1 << 2;
    }
    void delete_all_asks_twice()
    {
        QFETCH(QList<int>, answers);
        QFETCH(int, questions);
        QFETCH(int, left);
        buffer_row(QStringLiteral("DEL0000001"), QStringLiteral("DF"), QStringLiteral("2024-05-10 08:00:00"));
        buffer_row(QStringLiteral("DEL0000002"), QStringLiteral("OK"), QStringLiteral("2024-05-10 08:01:00"));
        ScriptedSeam seam;
        auto w = open_window();
        QTRY_COMPARE(w->windowTitle(), list_caption + QStringLiteral("2筆"));
        for (int a : answers)
            seam.answer(seam::Button(a));
        click(w.get(), "BitBtn2");
        QCOMPARE(seam.messages().size(), questions);
        const QStringList asked{QStringLiteral("你真的要刪除這些記錄嗎？？？"), QStringLiteral("即將刪除這些記錄，請確認!")};
        for (int i = 0; i < questions; ++i) {
            QCOMPARE(seam.messages().at(i).text, asked.at(i));
            QCOMPARE(seam.messages().at(i).title, QStringLiteral("警告"));
            QCOMPARE(seam.messages().at(i).default_button, seam::No);
        }
        QCOMPARE(buffered(), left);
        QCOMPARE(w->windowTitle(), list_caption + QString::number(left) + QStringLiteral("筆"));
    }

    // 單筆刪除 takes the current row only, and the caption follows.
    void delete_one_row()
    {
        buffer_row(QStringLiteral("ONE0000001"), QStringLiteral("DF"), QStringLiteral("2024-05-10 08:00:00"));
        buffer_row(QStringLiteral("ONE0000002"), QStringLiteral("DF"), QStringLiteral("2024-05-10 08:01:00"));
        ScriptedSeam seam;
        auto w = open_window();
        QTRY_COMPARE(w->windowTitle(), list_caption + QStringLiteral("2筆"));
        list(w.get())->set_current(1);
        seam.answer(seam::Yes);
        click(w.get(), "BitBtn_delete");
        QCOMPARE(env_.local_values(QStringLiteral("jobno")), QStringList{"ONE0000001"});
        QCOMPARE(w->windowTitle(), list_caption + QStringLiteral("1筆"));
    }

    // --- The upload -----------------------------------------------------------

    // Every row taken: "保存服務器成功！！！" and an empty buffer.
    void upload_takes_every_row()
    {
        buffer_row(QStringLiteral("NEW0000001"), QStringLiteral("OK"), QStringLiteral("2024-05-10 08:00:00"));
        ScriptedSeam seam;
        auto w = open_window();
        QTRY_COMPARE(w->windowTitle(), list_caption + QStringLiteral("1筆"));
        seam.answer(seam::Yes);
        click(w.get(), "BitBtn_save");
        QCOMPARE(seam.texts(), (QStringList{"你真的要上傳數據嗎？", "保存服務器成功！！！"}));
        QCOMPARE(buffered(), 0);
        QCOMPARE(w->windowTitle(), list_caption + QStringLiteral("0筆"));
        QCOMPARE(env_.db->rows(QStringLiteral("SELECT count(*) FROM pod WHERE jobno = 'NEW0000001' AND stat_code = 'OK'")),
                 QStringList{"1"});
    }

    // A row the server refuses stays listed, and the last row left says why:
    // a sign-off of a waybill signed for before, a scanner-file row the
    // server has from an earlier upload, or both at once. The row before it
    // went up.
    void upload_explains_the_last_kept_row_data()
    {
        QTest::addColumn<QString>("stat_code");
        QTest::addColumn<QString>("jobno");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QStringList>("explained");
        QTest::newRow("signed before") << "OK" << "SIGNED0001" << "" << QStringList{"客戶已經簽收！！！"};
        QTest::newRow("scanned before") << "DF" << "SCANNED001" << "A" << QStringList{"數據已上傳！！！"};
        QTest::newRow("both") << "OK" << "SIGNED0001" << "A"
                              << QStringList{"客戶已經簽收！！！", "數據已上傳！！！"};
    }
    void upload_explains_the_last_kept_row()
    {
        QFETCH(QString, stat_code);
        QFETCH(QString, jobno);
        QFETCH(QString, remark);
        QFETCH(QStringList, explained);
        buffer_row(QStringLiteral("NEW0000002"), QStringLiteral("OK"), QStringLiteral("2024-05-10 08:00:00"));
        buffer_row(jobno, stat_code, QStringLiteral("2024-05-10 08:05:00"), remark);
        ScriptedSeam seam;
        auto w = open_window();
        QTRY_COMPARE(w->windowTitle(), list_caption + QStringLiteral("2筆"));
        seam.answer(seam::Yes);
        click(w.get(), "BitBtn_save");
        QCOMPARE(seam.texts(), QStringList{"你真的要上傳數據嗎？"} + explained);
        QCOMPARE(seam.messages().last().title, QStringLiteral("警告"));
        QCOMPARE(listed_jobnos(w.get()), QStringList{jobno});
        QCOMPARE(env_.local_values(QStringLiteral("jobno")), QStringList{jobno});
        QCOMPARE(w->windowTitle(), list_caption + QStringLiteral("1筆"));
    }

    // No answers No: nothing is sent.
    void upload_asks_first()
    {
        buffer_row(QStringLiteral("NEW0000003"), QStringLiteral("OK"), QStringLiteral("2024-05-10 08:00:00"));
        ScriptedSeam seam;
        auto w = open_window();
        QTRY_COMPARE(w->windowTitle(), list_caption + QStringLiteral("1筆"));
        click(w.get(), "BitBtn_save");
        QCOMPARE(seam.messages().size(), 1);
        QCOMPARE(seam.messages().first().default_button, seam::No);
        QCOMPARE(buffered(), 1);
    }

    // --- The sign-off workbook --------------------------------------------------

    // The times as spreadsheet programs leave them; not a date is refused.
    void signoff_time_data()
    {
        using K = WorkbookReader::Kind;
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("expected");
        QTest::newRow("serial without format") << int(K::Number) << "" << 45422.6875 << "2024-05-10 16:30:00";
        QTest::newRow("serial as text") << int(K::Text) << "45422.5" << 0.0 << "2024-05-10 12:00:00";
        QTest::newRow("slashes") << int(K::Text) << "2024/5/10 9:05" << 0.0 << "2024-05-10 09:05:00";
        QTest::newRow("dashes with seconds") << int(K::Text) << " 2024-05-10 09:05:07 " << 0.0 << "2024-05-10 09:05:07";
        QTest::newRow("dots") << int(K::Text) << "2024.5.10" << 0.0 << "2024-05-10 00:00:00";
        QTest::newRow("no such day") << int(K::Text) << "2024/2/30" << 0.0 << "";
        QTest::newRow("a word") << int(K::Text) << "簽收時間" << 0.0 << "";
        QTest::newRow("small number") << int(K::Number) << "" << 12.0 << "";
        QTest::newRow("time alone") << int(K::Text) << "09:05" << 0.0 << "";
    }
    void signoff_time()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(double, number);
        QFETCH(QString, expected);
        WorkbookReader::Cell cell;
        cell.kind = WorkbookReader::Kind(kind);
        cell.text = text;
        cell.number = number;
        const QDateTime when = signoff_import::signoff_time(cell);
        QCOMPARE(when.isValid() ? when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString(), expected);
    }

    // A sheet as spreadsheet programs write it: a date cell, a serial that
    // lost its format, a date typed as text, a waybill number stored as a
    // number, a courier code in other letters, no courier, and formatted
    // empty rows under the data. Every row becomes an "OK" record of this
    // station and user; the courier's code, name and network when given.
    void import_writes_every_signoff()
    {
        const QString file = files_.filePath(QStringLiteral("signoff.xlsx"));
        QVERIFY(write_sheet(file,
                            {
                                {date(QDateTime(QDate(2024, 5, 9), QTime(14, 30))), text("s01"), text(" SO00000001 "),
                                 text(" 王小明 ")},
                                {number(45422.375), blank(), number(123456789012), text("李大華")},
                                {text("2024/5/10 10:15:30"), text("S02"), text("so00000003"), text("陳")},
                            },
                            3));
        ScriptedSeam seam;
        auto w = open_window();
        QTRY_COMPARE(w->windowTitle(), list_caption + QStringLiteral("0筆"));
        run_import(w.get(), file);
        QCOMPARE(seam.texts(), (QStringList{"共收集到件數據3條！！！", "收集完畢！！！"}));
        QCOMPARE(env_.local_values(QStringLiteral(
                     "jobno || '|' || \"date\" || '|' || stat_code || '|' || stat_name || '|' || loc_code || '|' || "
                     "loc_name || '|' || operator || '|' || coalesce(ctrno, '') || '|' || coalesce(ctrname, '') || '|' "
                     "|| coalesce(manino, '') || '|' || coalesce(pcs, '') || coalesce(stat_date, '') || "
                     "coalesce(stat_time, '') || coalesce(remark, '')")),
                 (QStringList{
                     "SO00000001|2024-05-09 14:30:00|OK|簽收人：王小明|TPE|臺北中山站|tpe01|S01|王外務|ktw|",
                     "123456789012|2024-05-10 09:00:00|OK|簽收人：李大華|TPE|臺北中山站|tpe01||||",
                     "SO00000003|2024-05-10 10:15:30|OK|簽收人：陳|TPE|臺北中山站|tpe01|S02|李外務|kpe|",
                 }));
        const QStringList ids = env_.local_values(QStringLiteral("mani_id"));
        QCOMPARE(ids.size(), 3);
        QVERIFY(ids.at(0).startsWith(QStringLiteral("SO00000001")));
        QVERIFY(ids.at(0).size() <= 25);
        QCOMPARE(w->windowTitle(), list_caption + QStringLiteral("3筆"));
        QVERIFY(w->ProgressBar1->isHidden());
        QVERIFY(child<QWidget>(w.get(), "DBEh")->updatesEnabled());
    }

    // The same workbook again adds nothing and says so; so does a sign-off
    // repeated within one sheet. A new row among old ones is still added.
    void importing_twice_adds_nothing()
    {
        const QString file = files_.filePath(QStringLiteral("twice.xlsx"));
        const QList<Cell> first{text("2024/5/10 08:00"), text("S01"), text("TW00000001"), text("王小明")};
        const QList<Cell> second{text("2024/5/10 08:10"), blank(), text("TW00000002"), text("李大華")};
        QVERIFY(write_sheet(file, {first, second, first}));
        ScriptedSeam seam;
        auto w = open_window();
        QTRY_COMPARE(w->windowTitle(), list_caption + QStringLiteral("0筆"));
        run_import(w.get(), file);
        QCOMPARE(seam.texts(),
                 (QStringList{"已導入過的簽收數據1條，沒有再次導入！！！", "共收集到件數據2條！！！", "收集完畢！！！"}));
        seam.clear();
        run_import(w.get(), file);
        QCOMPARE(seam.texts(),
                 (QStringList{"已導入過的簽收數據3條，沒有再次導入！！！", "共收集到件數據0條！！！", "收集完畢！！！"}));
        QCOMPARE(buffered(), 2);

        const QList<Cell> third{text("2024/5/10 08:20"), blank(), text("TW00000003"), text("張三")};
        QVERIFY(write_sheet(file, {first, third}));
        seam.clear();
        run_import(w.get(), file);
        QCOMPARE(seam.texts(),
                 (QStringList{"已導入過的簽收數據1條，沒有再次導入！！！", "共收集到件數據1條！！！", "收集完畢！！！"}));
        QCOMPARE(buffered(), 3);
        QCOMPARE(w->windowTitle(), list_caption + QStringLiteral("3筆"));
    }

    // Imported again after its upload, a sign-off keeps its record id: the
    // server answers it as the record it has, it leaves the buffer, and the
    // waybill stays signed once.
    void reimport_after_upload_is_one_signoff()
    {
        const QString file = files_.filePath(QStringLiteral("again.xlsx"));
        QVERIFY(write_sheet(file, {{text("2024/5/10 08:00"), text("S01"), text("RE00000001"), text("王小明")}}));
        ScriptedSeam seam;
        auto w = open_window();
        QTRY_COMPARE(w->windowTitle(), list_caption + QStringLiteral("0筆"));
        for (int round = 0; round < 2; ++round) {
            seam.clear();
            run_import(w.get(), file);
            QCOMPARE(buffered(), 1);
            seam.answer(seam::Yes);
            click(w.get(), "BitBtn_save");
            QCOMPARE(seam.texts().mid(2), (QStringList{"你真的要上傳數據嗎？", "保存服務器成功！！！"}));
            QCOMPARE(buffered(), 0);
        }
        QCOMPARE(env_.db->rows(QStringLiteral("SELECT count(*) FROM pod WHERE jobno = 'RE00000001' AND stat_code = 'OK'")),
                 QStringList{"1"});
    }

    // The first bad row stops the import with its waybill-number text and
    // the check it failed; no row of the sheet is written. A title row is
    // such a row.
    void a_bad_row_writes_nothing_data()
    {
        QTest::addColumn<Sheet>("sheet");
        QTest::addColumn<QString>("message");
        const QList<Cell> good1{text("2024/5/10 08:00"), text("S01"), text("BD00000001"), text("王小明")};
        const QList<Cell> good2{text("2024/5/10 08:05"), blank(), text("BD00000002"), text("李大華")};
        QTest::newRow("4-character number in row 3")
            << Sheet{good1, good2, {text("2024/5/10 08:10"), blank(), text("ABCD"), text("陳")}}
            << "ABCD單號非法！！！";
        QTest::newRow("21-character number")
            << Sheet{good1, {text("2024/5/10 08:10"), blank(), text("ABCDEFGHIJ01234567890"), text("陳")}}
            << "ABCDEFGHIJ01234567890單號非法！！！";
        QTest::newRow("no signer")
            << Sheet{good1, {text("2024/5/10 08:10"), blank(), text("BD00000003"), text("  ")}, good2}
            << "BD00000003簽收人不能為空！！！";
        QTest::newRow("unknown courier")
            << Sheet{good1, {text("2024/5/10 08:10"), text("S99"), text("BD00000003"), text("陳")}}
            << "BD00000003外務員不能存在！！！";
        QTest::newRow("no such day")
            << Sheet{good1, {text("2024/2/30 08:10"), blank(), text("BD00000003"), text("陳")}}
            << "BD00000003日期格式非法！！！";
        QTest::newRow("signer with a line break")
            << Sheet{good1, {text("2024/5/10 08:10"), blank(), text("BD00000003"), text("王\n小明")}, good2}
            << "BD00000003簽收人不能含有換行或控制字元！！！";
        QTest::newRow("signer of 57 characters")
            << Sheet{good1, {text("2024/5/10 08:10"), blank(), text("BD00000003"), text(QString(57, QChar(0x738b)))}}
            << "BD00000003簽收人不能超過56個字！！！";
        QTest::newRow("title row of the hint")
            << Sheet{{text("時間"), text("外務員"), text("單號"), text("簽收人")}, good1} << "單號單號非法！！！";
        QTest::newRow("title row without a courier title")
            << Sheet{{text("簽收時間"), blank(), text("waybill no"), text("signer")}, good1}
            << "waybill no日期格式非法！！！";
    }
    void a_bad_row_writes_nothing()
    {
        QFETCH(Sheet, sheet);
        QFETCH(QString, message);
        const QString file = files_.filePath(QStringLiteral("bad.xlsx"));
        QVERIFY(write_sheet(file, sheet));
        ScriptedSeam seam;
        auto w = open_window();
        QTRY_COMPARE(w->windowTitle(), list_caption + QStringLiteral("0筆"));
        run_import(w.get(), file);
        QCOMPARE(seam.texts(), QStringList{message});
        QCOMPARE(seam.messages().first().title, QStringLiteral("錯誤"));
        QCOMPARE(buffered(), 0);
        QVERIFY(w->ProgressBar1->isHidden());
        QVERIFY(child<QWidget>(w.get(), "DBEh")->updatesEnabled());
        QVERIFY(!w->busy());
    }

    // The reading of a sheet: the first bad row's code (the checks' own),
    // its row and message; a signer or a number the buffer could not hold is
    // such a row, not a failure of the whole import. A signer of exactly
    // the width, or with a line break only at its end, is read.
    void sheet_checks_data()
    {
        QTest::addColumn<QString>("jobno");
        QTest::addColumn<QString>("signer");
        QTest::addColumn<int>("code");  // 0: every row read
        QTest::addColumn<QString>("message");
        const QString width(signoff_import::signer_width, QChar(0x738b));
        QTest::newRow("line break") << "SC00000002" << "王\n小明" << 22 << "SC00000002簽收人不能含有換行或控制字元！！！";
        QTest::newRow("CR LF") << "SC00000002" << "王\r\n小明" << 22 << "SC00000002簽收人不能含有換行或控制字元！！！";
        QTest::newRow("tab") << "SC00000002" << "王\t小明" << 22 << "SC00000002簽收人不能含有換行或控制字元！！！";
        QTest::newRow("one over the width") << "SC00000002" << width + "x" << 22 << "SC00000002簽收人不能超過56個字！！！";
        QTest::newRow("line break in the number") << "SC00\n00002" << "王小明" << 24 << "SC00\n00002單號非法！！！";
        QTest::newRow("exactly the width") << "SC00000002" << width << 0 << "";
        QTest::newRow("line break at the end") << "SC00000002" << "王小明\n" << 0 << "";
    }
    void sheet_checks()
    {
        QFETCH(QString, jobno);
        QFETCH(QString, signer);
        QFETCH(int, code);
        QFETCH(QString, message);
        const QString file = files_.filePath(QStringLiteral("checks.xlsx"));
        QVERIFY(write_sheet(file, {{text("2024/5/10 08:00"), text("S01"), text("SC00000001"), text("王小明")},
                                   {text("2024/5/10 08:05"), blank(), text(jobno), text(signer)},
                                   {text("2024/5/10 08:10"), blank(), text("SC00000003"), text("李大華")}}));
        WorkbookReader reader;
        QVERIFY2(reader.open(file, WorkbookReader::Limits(), WorkbookReader::Load::Nothing), qPrintable(reader.error_text()));
        RecordSet sector;
        QVERIFY(open_local_cache(&sector, QStringLiteral("sector")));
        const signoff_import::SheetResult sheet = signoff_import::read_sheet(reader, signoff_import::courier_index(sector));
        QVERIFY2(sheet.read_error.isEmpty(), qPrintable(sheet.read_error));
        QCOMPARE(sheet.code, code);
        QCOMPARE(sheet.message, message);
        if (code) {
            QCOMPARE(sheet.bad_row, 2);
            QVERIFY(sheet.rows.isEmpty());
            return;
        }
        QCOMPARE(sheet.rows.size(), 3);
        QCOMPARE(sheet.rows.at(1).signer, signer.trimmed());
        // And they go into the buffer.
        int already = 0;
        QString error;
        QCOMPARE(signoff_import::write_rows(env_.local->ADOConnection_m(), sheet.rows, {}, &already, &error), 3);
        QCOMPARE(env_.local_values(QStringLiteral("stat_name"), QStringLiteral("OK")).size(), 3);
    }

    // A row whose column 1 is empty ends the data: what follows is not read.
    void an_empty_time_ends_the_data()
    {
        const QString file = files_.filePath(QStringLiteral("end.xlsx"));
        QVERIFY(write_sheet(file, {
                                      {text("2024/5/10 08:00"), blank(), text("EN00000001"), text("王小明")},
                                      {blank(), blank(), text("EN00000002"), text("李大華")},
                                      {text("2024/5/10 08:00"), blank(), text("AB"), text("")},
                                  }));
        ScriptedSeam seam;
        auto w = open_window();
        QTRY_COMPARE(w->windowTitle(), list_caption + QStringLiteral("0筆"));
        run_import(w.get(), file);
        QCOMPARE(seam.texts(), (QStringList{"共收集到件數據1條！！！", "收集完畢！！！"}));
        QCOMPARE(env_.local_values(QStringLiteral("jobno")), QStringList{"EN00000001"});
    }

    // A legacy .xls is read too (first sheet, row 1 on): this one starts
    // with titles, so it stops at once.
    void reads_a_legacy_workbook()
    {
        const QString file =
            QDir(qEnvironmentVariable("KESTROVA_SOURCE_DIR")).filePath(QStringLiteral("tests/fixtures/xlsx/legacy.xls"));
        QVERIFY(QFileInfo::exists(file));
        ScriptedSeam seam;
        auto w = open_window();
        QTRY_COMPARE(w->windowTitle(), list_caption + QStringLiteral("0筆"));
        run_import(w.get(), file);
        QCOMPARE(seam.texts(), QStringList{"運單時間單號非法！！！"});
        QCOMPARE(buffered(), 0);
    }

    // A legacy .xls whose times are formulas, as a spreadsheet program
    // stored them (tests/fixtures/xlsx/make_formula_xls.py): row 1's time
    // is a formula's result, row 2's is #N/A, a time that cannot be read;
    // nothing is written, as for an .xlsx.
    void a_legacy_error_value_writes_nothing()
    {
        const QString file = QDir(qEnvironmentVariable("KESTROVA_SOURCE_DIR"))
                                 .filePath(QStringLiteral("tests/fixtures/xlsx/signoff_errors.xls"));
        QVERIFY(QFileInfo::exists(file));
        ScriptedSeam seam;
        auto w = open_window();
        QTRY_COMPARE(w->windowTitle(), list_caption + QStringLiteral("0筆"));
        run_import(w.get(), file);
        QCOMPARE(seam.texts(), QStringList{"XE00000002日期格式非法！！！"});
        QCOMPARE(seam.messages().first().title, QStringLiteral("錯誤"));
        QCOMPARE(buffered(), 0);
    }

    // No courier cache, or no workbook at all: nothing is written.
    void import_failures()
    {
        const QString file = files_.filePath(QStringLiteral("fine.xlsx"));
        QVERIFY(write_sheet(file, {{text("2024/5/10 08:00"), blank(), text("FA00000001"), text("王小明")}}));
        ScriptedSeam seam;
        auto w = open_window();
        QTRY_COMPARE(w->windowTitle(), list_caption + QStringLiteral("0筆"));

        const QString cache = cache_file_path(QStringLiteral("sector"));
        QVERIFY(QFile::rename(cache, cache + QStringLiteral(".away")));
        run_import(w.get(), file);
        QVERIFY(QFile::rename(cache + QStringLiteral(".away"), cache));
        QCOMPARE(seam.texts(), QStringList{"打開外務員資料失敗！！！"});

        const QString not_a_workbook = files_.filePath(QStringLiteral("notes.xlsx"));
        {
            QFile f(not_a_workbook);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("time,courier,waybill,signer\n");
        }
        seam.clear();
        run_import(w.get(), not_a_workbook);
        QCOMPARE(seam.texts(), QStringList{"異常錯誤！！！"});
        QCOMPARE(buffered(), 0);
        QVERIFY(!w->busy());
    }

    // 簽收導入 asks for the file in the application folder; a cancelled
    // choice starts nothing.
    void import_file_choice()
    {
        const QString file = files_.filePath(QStringLiteral("choice.xlsx"));
        QVERIFY(write_sheet(file, {{text("2024/5/10 08:00"), blank(), text("CH00000001"), text("王小明")}}));
        ScriptedSeam seam;
        auto w = open_window();
        QTRY_COMPARE(w->windowTitle(), list_caption + QStringLiteral("0筆"));
        click(w.get(), "BitBtn_input");
        QVERIFY(!w->busy());
        seam.choose_file(file);
        click(w.get(), "BitBtn_input");
        QVERIFY(w->busy());
        QTRY_COMPARE_WITH_TIMEOUT(seam.texts().size(), 2, 30000);
        QTRY_VERIFY(!w->busy());
        QCOMPARE(buffered(), 1);
    }

    // While the reader waits on its message, neither a collection nor an
    // upload starts and the window does not close.
    void a_running_import_holds_the_window()
    {
        const QString file = files_.filePath(QStringLiteral("hold.xlsx"));
        QVERIFY(write_sheet(file, {{text("2024/5/10 08:00"), blank(), text("HO00000001"), text("王小明")}}));
        ScriptedSeam seam;
        auto w = open_window();
        QTRY_COMPARE(w->windowTitle(), list_caption + QStringLiteral("0筆"));
        QPointer<Ts_podupload_form> alive(w.get());
        std::tuple<bool, int, int> bar;
        bool grid_shown = true;
        bool closed = true;
        seam.on_message([&](const ShownMessage& m) {
            if (m.text != QStringLiteral("共收集到件數據1條！！！"))
                return;
            // The bar went over the rows written; the grid's display is off.
            bar = {w->ProgressBar1->isVisible(), w->ProgressBar1->maximum(), w->ProgressBar1->value()};
            grid_shown = child<QWidget>(w.get(), "DBEh")->updatesEnabled();
            w->BitBtn1Click();
            w->BitBtn_saveClick();
            closed = w->close();
        });
        run_import(w.get(), file);
        QVERIFY(!closed);
        QVERIFY(alive);
        QCOMPARE(bar, std::make_tuple(true, 1, 1));
        QVERIFY(!grid_shown);
        QCOMPARE(seam.texts(), (QStringList{"共收集到件數據1條！！！", "正在導入簽收數據，請稍候！！！",
                                            "正在導入簽收數據，請稍候！！！", "正在導入簽收數據，請稍候！！！",
                                            "收集完畢！！！"}));
        QCOMPARE(buffered(), 1);
        QVERIFY(w->close());
        w.release();
        QTRY_VERIFY(!alive);
    }

    // --- Scanner-gun files ------------------------------------------------------

    // No file: after the eight positions one message.
    void collection_without_files()
    {
        ScriptedSeam seam;
        auto w = open_window();
        QTRY_COMPARE(w->windowTitle(), list_caption + QStringLiteral("0筆"));
        seam.answer(seam::Yes);
        click(w.get(), "BitBtn1");
        QTRY_COMPARE_WITH_TIMEOUT(w->file_position(), 9, 30000);
        QTRY_VERIFY(!w->busy());
        QCOMPARE(seam.texts(), (QStringList{"你真的要收集盤點機數據嗎？", "沒有收集到任何數據！"}));
        QCOMPARE(seam.messages().first().default_button, seam::No);
    }

    // Only POD.TXT (any letter case): the seven others are passed over, its
    // lines are collected and the file goes to txt\; a workbook import
    // meanwhile is refused and the window stays.
    void collects_the_signoff_file()
    {
        // Operator (9), waybill (16), status (2), counterpart (2), date and time.
        const QByteArray lines = "tpe01    PD00000001      OK01202405100815" "00\r\n"
                                 "tpe01    PD00000002      OK01202405100816" "00\r\n";
        QFile f(QDir(app_dir()).filePath(QStringLiteral("POD.TXT")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(lines);
        f.close();
        const QString file = files_.filePath(QStringLiteral("beside.xlsx"));
        QVERIFY(write_sheet(file, {{text("2024/5/10 08:00"), blank(), text("BE00000001"), text("王小明")}}));

        ScriptedSeam seam;
        auto w = open_window();
        QTRY_COMPARE(w->windowTitle(), list_caption + QStringLiteral("0筆"));
        QPointer<Ts_podupload_form> alive(w.get());
        std::tuple<bool, int, int> bar;
        bool grid_shown = true;
        bool closed = true;
        seam.on_message([&](const ShownMessage& m) {
            if (!m.text.startsWith(QStringLiteral("共收集簽收數據")))
                return;
            bar = {w->ProgressBar1->isVisible(), w->ProgressBar1->maximum(), w->ProgressBar1->value()};
            grid_shown = child<QWidget>(w.get(), "DBEh")->updatesEnabled();
            w->start_import(file);
            w->BitBtn2Click();
            closed = w->close();
        });
        seam.answer(seam::Yes);
        click(w.get(), "BitBtn1");
        QTRY_COMPARE_WITH_TIMEOUT(w->file_position(), 9, 30000);
        QTRY_VERIFY(!w->busy());
        QCOMPARE(seam.texts(), (QStringList{"你真的要收集盤點機數據嗎？", "現在開始收集簽收數據！",
                                            "共收集簽收數據2條！！！", "正在收集數據，請稍候！！！",
                                            "正在收集數據，請稍候！！！", "正在收集數據，請稍候！！！"}));
        QVERIFY(!closed);
        QVERIFY(alive);
        QCOMPARE(bar, std::make_tuple(true, 2, 2));
        QVERIFY(!grid_shown);
        QCOMPARE(env_.local_values(QStringLiteral("jobno || '|' || stat_code || '|' || remark")),
                 (QStringList{"PD00000001|OK|A", "PD00000002|OK|A"}));
        QVERIFY(!QFileInfo::exists(f.fileName()));
        QCOMPARE(QDir(QDir(app_dir()).filePath(QStringLiteral("txt"))).entryList(QDir::Files).size(), 1);
        QCOMPARE(w->windowTitle(), list_caption + QStringLiteral("2筆"));
        QVERIFY(w->ProgressBar1->isHidden());
        QVERIFY(child<QWidget>(w.get(), "DBEh")->updatesEnabled());
    }

    // What stops a file is told, the window is given back, and the
    // collection goes on to its end; a file that was not read stays.
    void collection_failures_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("without_staff");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("file_stays");
        const QByteArray good = "tpe01    PF00000001      OK01202405100815" "00\r\n";
        QTest::newRow("only blank lines") << QByteArray("   \r\n\r\n") << false << "沒有收集任何數據！！！" << false;
        QTest::newRow("no staff cache") << good << true << "打開數據表失敗！！！(stano)" << true;
    }
    void collection_failures()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, without_staff);
        QFETCH(QString, message);
        QFETCH(bool, file_stays);
        const QString path = QDir(app_dir()).filePath(QStringLiteral("pod.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        const QString staff = cache_file_path(QStringLiteral("staff"));
        if (without_staff)
            QVERIFY(QFile::rename(staff, staff + QStringLiteral(".away")));
        ScriptedSeam seam;
        auto w = open_window();
        QTRY_COMPARE(w->windowTitle(), list_caption + QStringLiteral("0筆"));
        seam.answer(seam::Yes);
        click(w.get(), "BitBtn1");
        QTRY_COMPARE_WITH_TIMEOUT(w->file_position(), 9, 30000);
        QTRY_VERIFY(!w->busy());
        if (without_staff)
            QVERIFY(QFile::rename(staff + QStringLiteral(".away"), staff));
        QCOMPARE(seam.texts(), (QStringList{"你真的要收集盤點機數據嗎？", "現在開始收集簽收數據！", message}));
        QCOMPARE(QFileInfo::exists(path), file_stays);
        QCOMPARE(buffered(), 0);
        QVERIFY(w->ProgressBar1->isHidden());
        QVERIFY(child<QWidget>(w.get(), "DBEh")->updatesEnabled());
        QFile::remove(path);
    }

    // A line the buffer cannot take, or whose date does not convert, is
    // named in a warning after the count of the others, which are collected;
    // the file goes to txt\ all the same.
    void a_bad_line_is_named()
    {
        // Operator (9), waybill (16), status (2), counterpart (2), date and time.
        const QByteArray lines = "tpe01    PB00000001      OK01202405100815" "00\r\n"
                                 "tpe01    PB00000002      OK01202413100815" "00\r\n"
                                 "tpe01    PB00\x01" "00003      OK01202405100815" "00\r\n"
                                 "tpe01    PB00000004      OK01202405100815" "00\r\n";
        const QString path = QDir(app_dir()).filePath(QStringLiteral("pod.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(lines);
        f.close();
        ScriptedSeam seam;
        auto w = open_window();
        QTRY_COMPARE(w->windowTitle(), list_caption + QStringLiteral("0筆"));
        seam.answer(seam::Yes);
        click(w.get(), "BitBtn1");
        QTRY_COMPARE_WITH_TIMEOUT(w->file_position(), 9, 30000);
        QTRY_VERIFY(!w->busy());
        const QStringList texts = seam.texts();
        QCOMPARE(texts.size(), 4);
        QCOMPARE(texts.mid(0, 3), (QStringList{"你真的要收集盤點機數據嗎？", "現在開始收集簽收數據！",
                                               "共收集簽收數據2條！！！"}));
        QVERIFY2(texts.at(3).startsWith(QStringLiteral("有2行數據沒有收集：\n第2行：日期無效：2024/13/10\n"
                                                       "第3行：運單號碼含有控制字元\n原文件已移到")),
                 qPrintable(texts.at(3)));
        QCOMPARE(seam.messages().at(3).title, QStringLiteral("警告"));
        QCOMPARE(env_.local_values(QStringLiteral("jobno")), (QStringList{"PB00000001", "PB00000004"}));
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(w->windowTitle(), list_caption + QStringLiteral("2筆"));
        QVERIFY(w->ProgressBar1->isHidden());
        QVERIFY(child<QWidget>(w.get(), "DBEh")->updatesEnabled());
    }

private:
    struct FormDeleter {
        void operator()(Ts_podupload_form* w) const { delete w; }
    };
    using Form = std::unique_ptr<Ts_podupload_form, FormDeleter>;

    Form open_window()
    {
        QWidget* w = form_registry::create(QStringLiteral("s_podupload_form"));
        auto* form = qobject_cast<Ts_podupload_form*>(w);
        if (!form)
            return nullptr;
        w->resize(1200, 700);
        show_mdi_child(w);
        if (!QTest::qWaitForWindowExposed(w))
            qWarning("window not exposed");
        return Form(form);
    }

    // The import as the timer starts it, to its end.
    static void run_import(Ts_podupload_form* w, const QString& file)
    {
        w->start_import(file);
        QTRY_VERIFY_WITH_TIMEOUT(!w->busy(), 30000);
    }

    static RecordSet* list(QWidget* w) { return w->findChild<RecordSet*>(QStringLiteral("ADOQuery")); }

    static QStringList listed_jobnos(QWidget* w)
    {
        QStringList out;
        RecordSet* l = list(w);
        for (int r = 0; l && r < l->record_count(); ++r)
            out << l->value(r, QStringLiteral("jobno")).toString();
        return out;
    }

    int buffered() const { return int(env_.local_values(QStringLiteral("id")).size()); }

    // A buffered row of the clerk's station; a scanner-file row ("A") is
    // scanned at its time (date and time kept apart, as the guns give them).
    void buffer_row(const QString& jobno, const QString& stat_code, const QString& when,
                    const QString& remark = QString())
    {
        QSqlQuery q(env_.local->ADOConnection_m());
        q.prepare(QStringLiteral("INSERT INTO pod (mani_id, jobno, stat_code, stat_name, \"date\", loc_code, loc_name, "
                                 "operator, manino, pcs, remark, stat_date, stat_time) "
                                 "VALUES (?, ?, ?, ?, ?, 'TPE', '臺北中山站', 'tpe01', 'ktw', 1, ?, ?, ?)"));
        q.addBindValue(jobno + QStringLiteral("abcdefghij"));
        q.addBindValue(jobno);
        q.addBindValue(stat_code);
        q.addBindValue(stat_code == QLatin1String("OK") ? QStringLiteral("簽收人：王先生") : QStringLiteral("離開臺北中山站"));
        q.addBindValue(when);
        const bool scanner = remark == QLatin1String("A");
        q.addBindValue(scanner ? QVariant(remark) : QVariant(QMetaType::fromType<QString>()));
        q.addBindValue(scanner ? QVariant(when.left(10) + QStringLiteral(" 00:00:00")) : QVariant(QMetaType::fromType<QString>()));
        q.addBindValue(scanner ? QVariant(when.mid(11, 2) + when.mid(14, 2)) : QVariant(QMetaType::fromType<QString>()));
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }

    void write_caches()
    {
        QString error;
        QVERIFY2(write_cache_file(cache_file_path(QStringLiteral("sector")),
                                  rows_of({field("member", FieldKind::Text, 10), field("name", FieldKind::Text, 30),
                                           field("network", FieldKind::Text, 20)},
                                          {{"S01", "王外務", "ktw"}, {"S02", "李外務", "kpe"}, {"s01", "重複", "x"}}),
                                  &error),
                 qPrintable(error));
        QVERIFY2(write_cache_file(cache_file_path(QStringLiteral("staff")),
                                  rows_of({field("userid", FieldKind::Text, 10), field("name", FieldKind::Text, 30),
                                           field("ns_code", FieldKind::Text, 10),
                                           field("station1", FieldKind::Text, 30),
                                           field("group1", FieldKind::Text, 20)},
                                          {{"tpe01", "陳怡君", "TPE", "臺北中山站", "ktw"}}),
                                  &error),
                 qPrintable(error));
        QVERIFY2(write_cache_file(cache_file_path(QStringLiteral("stat")),
                                  rows_of({field("stano", FieldKind::Text, 10), field("station", FieldKind::Text, 30)},
                                          {{"TPE", "臺北中山站"}}),
                                  &error),
                 qPrintable(error));
    }

    ScanStation env_;
    QTemporaryDir files_;
};

QTEST_MAIN(tst_podupload_form)
#include "tst_podupload_form.moc"
