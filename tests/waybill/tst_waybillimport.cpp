// 運單簡易錄入, its import and upload: workbooks written as a spreadsheet
// program writes them (date-formatted serials, dates and numbers as text,
// merged headings, formatted empty rows below the data, a hidden second
// sheet) go through the import worker into the local table; bad rows,
// missing columns and damaged files import nothing; the upload sends every
// column the rows carry, recognises a retried row and keeps what the server
// refuses; the procedure itself against two workstations at once.

#include "bitbtn.h"
#include "c_import_simpfrm.h"
#include "combobox_new.h"
#include "d_insertsimp_mani.h"
#include "datamodule_m.h"
#include "decimal.h"
#include "formregistry.h"
#include "heldtable.h"
#include "logindriver.h"
#include "loginvalues.h"
#include "recordset.h"
#include "scriptedseam.h"
#include "serverlink.h"
#include "simpimport.h"
#include "testserver.h"
#include "teststation.h"
#include "trywait.h"
#include "xlsxpackage.h"
#include "xlsxreader.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlRecord>
#include <QtTest>

#include <xlsxwriter.h>

#include <functional>
#include <memory>
#include <variant>

namespace {

const Attempt clerk{QStringLiteral("CLK"), QStringLiteral("clk1")};

// One cell as a user leaves it: text, a number, a date typed into a date
// cell (a serial with a date format), or nothing.
struct Date {
    int y, m, d;
    double time = 0;  // fraction of a day
};
using Cell = std::variant<std::monostate, QString, double, Date>;
using Row = QList<Cell>;

Cell t(const char* text) { return QString::fromUtf8(text); }

// A full, valid row: marker, manino, date, jobno, station ... remark.
Row good_row(const char* jobno, const Cell& date = Date{2026, 3, 5})
{
    return {1.0,           t("M01"),      date,      t(jobno),   t("NA1"),    t("CA1"),   t("乙站"), t("D1"),
            t("PP"),       t("甲公司"),   t("收件公司"), t("SPX"), t("文件"),   t("2"),     t("1.5"),  std::monostate{},
            t("P004"),     t("寄件地址"), t("02-5555"), t("王小明"), t("收件地址"), t("備注")};
}

struct BookOptions {
    bool merged_heading = true;
    bool formatted_blank_rows = true;
    bool hidden_second_sheet = true;
    int columns = 22;
};

// Writes the rows below a heading into sheet 1 of a new .xlsx.
bool write_book(const QString& path, const QList<Row>& rows, const BookOptions& o = {})
{
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    if (!wb)
        return false;
    lxw_worksheet* ws = workbook_add_worksheet(wb, "運單");
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy/mm/dd");
    lxw_format* stamp = workbook_add_format(wb);
    format_set_num_format(stamp, "yyyy-mm-dd hh:mm");
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    if (o.merged_heading) {
        worksheet_merge_range(ws, 0, 0, 0, 3, "提單資料", bold);
        for (int c = 4; c < o.columns; ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), simp_import::column_caption(c + 1).toUtf8().constData(), bold);
    }
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows.at(r).size() && c < o.columns; ++c) {
            const Cell& cell = rows.at(r).at(c);
            const lxw_row_t row = lxw_row_t(r + 1);
            if (const auto* s = std::get_if<QString>(&cell)) {
                worksheet_write_string(ws, row, lxw_col_t(c), s->toUtf8().constData(), nullptr);
            } else if (const auto* n = std::get_if<double>(&cell)) {
                worksheet_write_number(ws, row, lxw_col_t(c), *n, nullptr);
            } else if (const auto* d = std::get_if<Date>(&cell)) {
                const double serial = double(QDate(1899, 12, 30).daysTo(QDate(d->y, d->m, d->d))) + d->time;
                worksheet_write_number(ws, row, lxw_col_t(c), serial, d->time > 0 ? stamp : date);
            }
        }
    }
    if (o.formatted_blank_rows) {
        // Rows a user formatted but left empty: blank cells with a style.
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < o.columns; ++c)
                worksheet_write_blank(ws, lxw_row_t(rows.size() + 1 + r), lxw_col_t(c), bold);
    }
    if (o.hidden_second_sheet) {
        lxw_worksheet* other = workbook_add_worksheet(wb, "隱藏");
        worksheet_write_string(other, 1, 0, "not a waybill", nullptr);
        worksheet_hide(other);
    }
    return workbook_close(wb) == LXW_NO_ERROR;
}

QSqlDatabase local_db()
{
    return TDataModule_m::instance()->ADOConnection_m();
}

// Columns of the local rows, "|"-joined per row, by id.
QStringList local_rows(const QString& columns)
{
    QStringList out;
    QSqlQuery q(local_db());
    q.exec(QStringLiteral("SELECT %1 FROM manifest ORDER BY id").arg(columns));
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        out << row.join(QLatin1Char('|'));
    }
    return out;
}

void clear_local()
{
    QSqlQuery q(local_db());
    q.exec(QStringLiteral("DELETE FROM manifest"));
}

QStringList panels(Tc_import_simpForm* f)
{
    QStringList out;
    for (QLabel* l : f->StatusBar1_panel)
        out << l->text();
    return out;
}

}  // namespace

class tst_waybillimport : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<ScriptedSeam> seam_;
    std::unique_ptr<ProgramSession> session_;
    std::unique_ptr<Tc_import_simpForm> form_;
    QTemporaryDir dir_;

    Tc_import_simpForm* open_form()
    {
        form_.reset(qobject_cast<Tc_import_simpForm*>(form_registry::create(Tc_import_simpForm::form_name)));
        if (!form_)
            return nullptr;
        form_->show();
        if (!QTest::qWaitForWindowExposed(form_.get()))
            return nullptr;
        return form_.get();
    }

    // Imports the file and waits until the worker has ended; the messages
    // shown meanwhile.
    QStringList import_file(const QString& path)
    {
        seam_->clear();
        form_->start_import(path);
        if (!QTest::qWaitFor([this] { return !form_->import_running(); }, 60000))
            return {QStringLiteral("<still running>")};
        return seam_->texts();
    }

    QString book(const QString& name) const { return dir_.filePath(name); }

    static QString fixture(const QString& name)
    {
        return QDir(qEnvironmentVariable("KESTROVA_SOURCE_DIR")).filePath(QStringLiteral("tests/fixtures/xlsx/") + name);
    }

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        QVERIFY(dir_.isValid());
        reset_login_state();
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        // The clerk checks and keeps the waybills (提單系統) here.
        QVERIFY(db_->exec(QStringLiteral("UPDATE stagg_kestrova SET \"CLERK\" = true WHERE item_id ~ '^2'")));
        seam_ = std::make_unique<ScriptedSeam>();
        session_ = std::make_unique<ProgramSession>();
        ProgramSession::Options options;
        options.with_window = false;
        QVERIFY(session_->start(*db_, *seam_, clerk, options));
    }

    void cleanupTestCase()
    {
        form_.reset();
        session_.reset();
        seam_.reset();
        db_.reset();
        reset_login_state();
    }

    void init()
    {
        clear_local();
        QVERIFY(db_->exec(QStringLiteral("DELETE FROM manifest WHERE jobno LIKE 'IM%'")));
        login().login_online = true;
        QVERIFY(open_form());
        seam_->clear();
    }

    void cleanup()
    {
        if (form_)
            QTRY_VERIFY_WITH_TIMEOUT(!form_->import_running(), 60000);
        form_.reset();
    }

    // The window as the menu opens it: its caption, toolbar and the columns
    // of the list.
    void window_opens_with_its_toolbar()
    {
        Tc_import_simpForm* f = form_.get();
        QCOMPARE(f->objectName(), QStringLiteral("c_import_simpForm"));
        QCOMPARE(f->windowTitle(), QStringLiteral("運單簡易錄入"));
        QStringList shown;
        for (QPushButton* b : f->findChildren<QPushButton*>())
            if (b->isVisibleTo(f) && !b->text().isEmpty() && b->parentWidget()->objectName() == QLatin1String("Panel5"))
                shown << b->text();
        QVERIFY2(shown.contains(QStringLiteral("導入(F8)")) && shown.contains(QStringLiteral("上傳(F9)"))
                     && shown.contains(QStringLiteral("刪除單筆")) && shown.contains(QStringLiteral("刪除全部")),
                 qPrintable(shown.join(',')));
        QVERIFY(!shown.contains(QStringLiteral("添加(F1)")));
        QCOMPARE(panels(f), (QStringList{"票數", "0", "件數", "0", "重量", "0.00", "到付款", "0.00", "代收款", "0.00"}));
    }

    // A workbook as a spreadsheet program leaves it: every cell rule of the
    // layout, the station match, the messages and the totals.
    void imports_a_workbook_as_written()
    {
        QList<Row> rows;
        rows << good_row("IM00001");                       // a date cell
        rows << good_row("im00002", t("2026/3/7"));        // a date typed as text, number in small letters
        rows << good_row("IM00003", Date{1899, 12, 30, 0.5});  // a time alone
        rows << good_row("IM00004", std::monostate{});     // no date
        rows << good_row("IM00005", Date{2026, 4, 1, 0.75}); // a date with a time
        rows[0][8] = t("CCHKD250");
        rows[1][8] = t("pp");
        rows[2][8] = t("DP");
        rows[1][4] = t("nb2");      // the station matched in another letter case
        rows[2][4] = t("ZZ9");      // no such station: kept as typed
        rows[2][6] = t("自填站");
        rows[3][13] = 3.0;          // pieces and weight as numbers
        rows[3][14] = 2.25;
        rows[4][13] = t("abc");     // pieces that are no number
        rows[4][3] = 12345678.0;    // a number typed as a number
        const QString path = book(QStringLiteral("good.xlsx"));
        QVERIFY(write_book(path, rows));

        const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
        const QStringList texts = import_file(path);
        QCOMPARE(texts, (QStringList{"現在開始分析數據!!!", "分析數據成功,現在開始導入!!!", "已成功導入數據5條!!!"}));
        QCOMPARE(local_rows(QStringLiteral("jobno, \"date\" = datem, custno, shipp1, bagno, loc_code, cc, cur, "
                                           "cc_charge, pcs, weig, actual, scale_weig, operator")),
                 (QStringList{
                     "IM00001|1|NA1|甲分撥|na|NA1|CC|HKD|25000|2|150|150|150|CLK",
                     "IM00002|1|NB2|乙中心|nb|nb2|pp||<null>|2|150|150|150|CLK",
                     "IM00003|1|ZZ9|自填站|na|ZZ9|DP||<null>|2|150|150|150|CLK",
                     "IM00004|1|NA1|甲分撥|na|NA1|PP||<null>|3|225|225|225|CLK",
                     "12345678|1|NA1|甲分撥|na|NA1|PP||<null>|0|150|150|150|CLK",
                 }));
        const QStringList dates = local_rows(QStringLiteral("datem"));
        QCOMPARE(dates.at(0), QStringLiteral("2026-03-05 00:00:00"));
        QCOMPARE(dates.at(1), QStringLiteral("2026-03-07 00:00:00"));
        QCOMPARE(dates.at(4), QStringLiteral("2026-04-01 00:00:00"));
        // A time alone and no date stand for the time of the import.
        for (int i : {2, 3}) {
            const QDateTime when = QDateTime::fromString(dates.at(i), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            QVERIFY2(when >= before && when <= QDateTime::currentDateTime().addSecs(2), qPrintable(dates.at(i)));
        }
        // Each row keeps the id its upload will send.
        for (const QString& row : local_rows(QStringLiteral("jobno, mani_id")))
            QVERIFY2(row.section('|', 1).startsWith(row.section('|', 0, 0)) && row.section('|', 1).size() > row.section('|', 0, 0).size(),
                     qPrintable(row));
        QCOMPARE(form_->ADOQuery->record_count(), 5);
        QCOMPARE(panels(form_.get()).mid(1, 1), QStringList{"5"});
        QCOMPARE(panels(form_.get()).at(3), QStringLiteral("9"));
        QCOMPARE(panels(form_.get()).at(5), QStringLiteral("8.25"));
        QCOMPARE(panels(form_.get()).at(7), QStringLiteral("250.00"));
    }

    // A number already in the list, or twice in the workbook, is skipped
    // without a message; the count says what was stored.
    void numbers_already_there_are_skipped()
    {
        const QString first = book(QStringLiteral("first.xlsx"));
        QVERIFY(write_book(first, {good_row("IM10001")}));
        import_file(first);
        const QString second = book(QStringLiteral("second.xlsx"));
        QVERIFY(write_book(second, {good_row("im10001"), good_row("IM10002"), good_row("IM10002")}));
        QCOMPARE(import_file(second).last(), QStringLiteral("已成功導入數據1條!!!"));
        QCOMPARE(local_rows(QStringLiteral("jobno")), (QStringList{"IM10001", "IM10002"}));
        // Importing the same workbook again doubles nothing.
        QCOMPARE(import_file(second).last(), QStringLiteral("已成功導入數據0條!!!"));
        QCOMPARE(local_rows(QStringLiteral("jobno")).size(), 2);
    }

    // A bad row anywhere imports nothing, not even the good rows before it;
    // the box names the first bad row, the list names every one.
    void bad_rows_import_nothing_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("list_column");
        QTest::newRow("four-character number") << 4 << QVariant("IM12") << "第7行錯誤,提單號碼不能小於5位或大於20位!!!" << 4;
        QTest::newRow("21-character number") << 4 << QVariant("IM123456789012345678X")
                                             << "第7行錯誤,提單號碼不能小於5位或大於20位!!!" << 4;
        QTest::newRow("no station") << 5 << QVariant() << "第7行錯誤,寄件站點代號非法!!!" << 5;
        QTest::newRow("no pieces") << 14 << QVariant() << "第7行錯誤,件數非法!!!" << 14;
        QTest::newRow("no weight") << 15 << QVariant() << "第7行錯誤,重量非法!!!" << 15;
        QTest::newRow("collect amount no number") << 9 << QVariant("CCUSDabc") << "第7行錯誤,到付款非法!!!" << 9;
        QTest::newRow("consignee too long") << 21 << QVariant(QString(151, QChar(0x5730)))
                                            << "第7行錯誤,收件地址不能超過150個字!!!" << 21;
    }
    void bad_rows_import_nothing()
    {
        QFETCH(int, column);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        QFETCH(int, list_column);
        QList<Row> rows;
        for (int i = 0; i < 8; ++i)
            rows << good_row(qPrintable(QStringLiteral("IM2000%1").arg(i)));
        const Cell bad = value.isValid() ? Cell(value.toString()) : Cell(std::monostate{});
        rows[5][column - 1] = bad;  // sheet row 7
        rows[7][column - 1] = bad;  // sheet row 9
        const QString path = book(QStringLiteral("bad.xlsx"));
        QVERIFY(write_book(path, rows));
        const QStringList texts = import_file(path);
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts.at(0), QStringLiteral("現在開始分析數據!!!"));
        QCOMPARE(texts.at(1).section('\n', 0, 0), message);
        QCOMPARE(seam_->messages().at(1).title, QStringLiteral("錯誤"));
        QCOMPARE(local_rows(QStringLiteral("jobno")), QStringList());
        QCOMPARE(form_->import_errors().size(), 2);
        QCOMPARE(form_->import_errors().at(1).row, 9);
        QCOMPARE(form_->import_errors().at(1).column, list_column);
        QVERIFY(form_->GroupBox_errors->isVisible());
        QCOMPARE(form_->Grid_errors->rowCount(), 2);
        QCOMPARE(form_->Grid_errors->item(1, 0)->text(), QStringLiteral("9"));

        // The list goes to a workbook that reads back.
        const QString out = book(QStringLiteral("errors.xlsx"));
        QVERIFY(form_->export_errors(out));
        WorkbookReader r;
        QVERIFY2(r.open(out), qPrintable(r.error_text()));
        QCOMPARE(r.cell_text(3, 1), QStringLiteral("9"));
        QCOMPARE(r.cell_text(2, 4), message);
    }

    // Legacy .xls workbooks whose cells are formulas, as a spreadsheet
    // program stored them (tests/fixtures/xlsx/make_formula_xls.py): a
    // formula's result is the cell's value, so dates and amounts that are
    // formulas import as their results ...
    void legacy_formula_results_import()
    {
        const QStringList texts = import_file(fixture(QStringLiteral("waybill_formulas.xls")));
        QCOMPARE(texts, (QStringList{"現在開始分析數據!!!", "分析數據成功,現在開始導入!!!", "已成功導入數據2條!!!"}));
        QCOMPARE(local_rows(QStringLiteral("jobno, datem, \"date\", pcs, weig")),
                 (QStringList{"XF00001|2026-03-05 00:00:00|2026-03-05 00:00:00|2|150",
                              "XF00002|2026-03-06 00:00:00|2026-03-06 00:00:00|2|150"}));
    }

    // ... and an error result (#DIV/0! as the collect amount, #N/A as the
    // date) is a cell that cannot be read: nothing of the workbook is
    // stored, as for an .xlsx.
    void legacy_error_values_import_nothing()
    {
        const QStringList texts = import_file(fixture(QStringLiteral("waybill_errors.xls")));
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts.at(0), QStringLiteral("現在開始分析數據!!!"));
        QCOMPARE(texts.at(1).section('\n', 0, 0), QStringLiteral("第3行錯誤,到付款非法!!!"));
        QCOMPARE(seam_->messages().at(1).title, QStringLiteral("錯誤"));
        QCOMPARE(local_rows(QStringLiteral("jobno")), QStringList());
        QCOMPARE(form_->import_errors().size(), 2);
        QCOMPARE(form_->import_errors().at(0).row, 3);
        QCOMPARE(form_->import_errors().at(0).column, 16);
        QCOMPARE(form_->import_errors().at(1).row, 5);
        QCOMPARE(form_->import_errors().at(1).column, 3);
        QCOMPARE(form_->import_errors().at(1).message(), QStringLiteral("第5行錯誤,時間非法!!!"));
    }

    // Workbooks that hold no rows, miss columns or are no workbook import
    // nothing and say so once.
    void nothing_to_import_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("row 2 empty") << "first empty" << "沒有可導入的數據!!!";
        QTest::newRow("blank sheet") << "blank" << "沒有可導入的數據!!!";
        QTest::newRow("ten columns") << "narrow" << "Excel文件缺少第14列（件數），沒有導入任何數據！！！";
        QTest::newRow("damaged file") << "damaged" << "無法打開Excel文件，沒有導入任何數據！！！";
        QTest::newRow("sheet damaged after good rows") << "damaged sheet" << "無法打開Excel文件，沒有導入任何數據！！！";
        QTest::newRow("password-protected") << "protected" << "無法打開Excel文件，沒有導入任何數據！！！";
        QTest::newRow("legacy sheet of another layout") << "xls" << "Excel文件缺少第14列（件數），沒有導入任何數據！！！";
    }
    void nothing_to_import()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QString path = book(kind + QStringLiteral(".xlsx"));
        if (kind == QLatin1String("first empty")) {
            Row row = good_row("IM30001");
            row[0] = std::monostate{};
            QVERIFY(write_book(path, {row, good_row("IM30002")}));
        } else if (kind == QLatin1String("blank")) {
            BookOptions o;
            o.merged_heading = false;
            o.formatted_blank_rows = false;
            QVERIFY(write_book(path, {}, o));
        } else if (kind == QLatin1String("narrow")) {
            BookOptions o;
            o.columns = 10;
            QVERIFY(write_book(path, {good_row("IM30003")}, o));
        } else if (kind == QLatin1String("damaged")) {
            QVERIFY(write_book(path, {good_row("IM30004")}));
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Cut short, as a copy that broke off.
            QVERIFY(f.resize(f.size() / 2));
            f.close();
        } else if (kind == QLatin1String("damaged sheet")) {
            // The package opens; the fault shows only once the rows before
            // it have been read, and those are not imported either.
            QVERIFY(write_book(path, {good_row("IM30005"), good_row("IM30006"), good_row("IM30007")}));
            xlsx::ZipReader zip;
            QString err;
            QVERIFY(zip.open(path, {1 << 26, 1 << 28}, &err));
            std::vector<xlsx::ZipEntry> entries;
            for (const QString& name : zip.names()) {
                QByteArray data;
                QVERIFY2(zip.read(name, &data, &err), qPrintable(err));
                if (name == QLatin1String("xl/worksheets/sheet1.xml")) {
                    data.truncate(data.lastIndexOf("<row"));
                    data += "<row r=\"9\"><c r=\"A9\"><v>1</v></row></sheetData></worksheet>";
                }
                entries.push_back({name, data});
            }
            QByteArray zipped;
            QVERIFY(xlsx::write_zip(entries, &zipped, &err));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(zipped);
            f.close();
        } else if (kind == QLatin1String("protected")) {
            // A protected workbook is an encrypted compound file, not a zip.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(4096, '\x01'));
            f.close();
        } else {
            path = QDir(qEnvironmentVariable("KESTROVA_SOURCE_DIR"))
                       .filePath(QStringLiteral("tests/fixtures/xlsx/legacy.xls"));
            QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        }
        const QStringList texts = import_file(path);
        QVERIFY2(!texts.isEmpty(), "no message");
        QCOMPARE(texts.last().section('\n', 0, 0), message);
        QCOMPARE(local_rows(QStringLiteral("jobno")), QStringList());
        QVERIFY(!form_->ProgressBar1->isVisible());
    }

    // While one import runs, another, a delete, an upload and closing are
    // refused with a message; the first import goes on to its end.
    void second_import_is_refused()
    {
        QList<Row> rows;
        for (int i = 0; i < 30; ++i)
            rows << good_row(qPrintable(QStringLiteral("IM4%1").arg(i, 4, 10, QChar('0'))));
        const QString path = book(QStringLiteral("busy.xlsx"));
        QVERIFY(write_book(path, rows));
        seam_->clear();
        form_->start_import(path);
        QVERIFY(form_->import_running());
        form_->start_import(path);
        QTest::keyClick(form_.get(), Qt::Key_F8);
        QCloseEvent close;
        QApplication::sendEvent(form_.get(), &close);
        QVERIFY(!close.isAccepted());
        QTRY_VERIFY_WITH_TIMEOUT(!form_->import_running(), 60000);
        QCOMPARE(seam_->texts().count(QStringLiteral("正在導入數據，請稍候！！！")), 3);
        QCOMPARE(seam_->texts().count(QStringLiteral("已成功導入數據30條!!!")), 1);
        QCOMPARE(local_rows(QStringLiteral("jobno")).size(), 30);
        // Once it has ended, the next import runs.
        seam_->clear();
        QCOMPARE(import_file(path).last(), QStringLiteral("已成功導入數據0條!!!"));
    }

    // The upload sends what the rows carry (cash on delivery, sender,
    // actual weight, consignee number among them) with the id stored with
    // the row; a retried row is recognised and never doubles the waybill.
    void upload_sends_every_column_once()
    {
        simp_import::EntryValues v;
        v["jobno"] = "IM50001";
        v["mani_id"] = "IM50001abcdefghij";
        v["date"] = QDateTime(QDate(2026, 3, 5), QTime(0, 0));
        v["datem"] = QDateTime(QDate(2026, 3, 5), QTime(9, 15));
        v["product"] = "SPX";
        v["pcs"] = 2;
        v["weig"] = Decimal(325, 2).to_variant();
        v["actual"] = Decimal(300, 2).to_variant();
        v["scale_weig"] = Decimal(325, 2).to_variant();
        v["cod_charge"] = Decimal(123456, 2).to_variant();
        v["cc"] = "CC";
        v["cur"] = "HKD";
        v["cc_charge"] = Decimal(2500, 2).to_variant();
        v["loc_code"] = "NA0";
        v["operator"] = "CLK";
        v["mutliated"] = true;
        v["value"] = "R0001";
        v["remark"] = "貨單返回,易碎";
        v["custno"] = "NA1";
        v["shipp1"] = "甲分撥";
        v["bagno"] = "na";
        v["dest"] = "D1";
        v["enaddr2"] = "甲地";
        v["consinee"] = QString(100, QChar(0x738b));
        v["consin"] = "收件公司";
        v["unifyno"] = "12345678901234567890";
        v["cnaddr"] = "臺北市收件路1號";
        v["tel"] = "02-5555-0000-0001-0002";
        QString error;
        QVERIFY2(simp_import::save_local_row(0, v, &error), qPrintable(error));
        {
            QSqlQuery q(local_db());
            QVERIFY(q.exec("UPDATE manifest SET shipp = '甲公司寄件', manino = '" + QString(30, 'M') + "'"));
        }
        QVERIFY(open_form());
        seam_->clear();
        seam_->answer(seam::Yes);
        QTest::keyClick(form_.get(), Qt::Key_F9);
        QCOMPARE(seam_->texts(), (QStringList{"是否要保存數據到服務器？", "數據上傳成功！！！"}));
        QCOMPARE(local_rows(QStringLiteral("jobno")), QStringList());
        QCOMPARE(db_->rows(QStringLiteral(
                     "SELECT concat_ws('|', jobno, mani_id, cod_charge, shipp, actual, weig, unifyno, length(consinee), "
                     "tel, cc, cur, cc_charge, mutliated, value, remark, length(manino), datem, \"date\", iskm) "
                     "FROM manifest WHERE jobno = 'IM50001'")),
                 (QStringList{"IM50001|IM50001abcdefghij|1234.56|甲公司寄件|3.00|3.25|12345678901234567890|100|"
                              "02-5555-0000-0001-0002|CC|HKD|25.00|t|R0001|貨單返回,易碎|30|2026-03-05 09:15:00|"
                              "2026-03-05 00:00:00|f"}));

        // The answer was lost and the row came back: sent again, it is
        // recognised, leaves the list and the server keeps one waybill.
        QVERIFY2(simp_import::save_local_row(0, v, &error), qPrintable(error));
        QVERIFY(open_form());
        seam_->clear();
        form_->upload_rows(false);
        QCOMPARE(seam_->texts(), (QStringList{"數據上傳成功！！！"}));
        QCOMPARE(local_rows(QStringLiteral("jobno")), QStringList());
        QCOMPARE(db_->rows(QStringLiteral("SELECT count(*) FROM manifest WHERE upper(jobno) = 'IM50001'")),
                 QStringList{"1"});
    }

    // A number the server has from another entry stays in the list with the
    // duplicate warning; the other rows go and the totals follow.
    void upload_keeps_numbers_the_server_has()
    {
        QVERIFY(db_->exec(QStringLiteral("INSERT INTO manifest (jobno, mani_id, pcs) VALUES ('IM60002', 'other', 1)")));
        const QString path = book(QStringLiteral("three.xlsx"));
        QVERIFY(write_book(path, {good_row("IM60001"), good_row("IM60002"), good_row("IM60003")}));
        import_file(path);
        seam_->clear();
        form_->upload_rows(false);
        QCOMPARE(seam_->texts(), (QStringList{"數據可能重復，請檢查！！！"}));
        QCOMPARE(local_rows(QStringLiteral("jobno")), (QStringList{"IM60002"}));
        QCOMPARE(panels(form_.get()).at(1), QStringLiteral("1"));
        QCOMPARE(db_->rows(QStringLiteral("SELECT mani_id FROM manifest WHERE jobno = 'IM60002'")),
                 QStringList{"other"});
    }

    // More rows than one batch: every batch answered row by row, the one
    // number the server has kept, all others stored once.
    void upload_over_several_batches()
    {
        QList<Row> rows;
        for (int i = 0; i < 1200; ++i)
            rows << good_row(qPrintable(QStringLiteral("IMB%1").arg(i, 5, 10, QChar('0'))));
        QVERIFY(db_->exec(QStringLiteral("INSERT INTO manifest (jobno, mani_id) VALUES ('IMB00700', 'other')")));
        const QString path = book(QStringLiteral("many.xlsx"));
        QVERIFY(write_book(path, rows));
        QCOMPARE(import_file(path).last(), QStringLiteral("已成功導入數據1200條!!!"));
        seam_->clear();
        form_->upload_rows(false);
        QCOMPARE(seam_->texts(), (QStringList{"數據可能重復，請檢查！！！"}));
        QCOMPARE(local_rows(QStringLiteral("jobno")), QStringList{"IMB00700"});
        QCOMPARE(db_->rows(QStringLiteral("SELECT count(*) || '|' || count(DISTINCT upper(jobno)) FROM manifest "
                                          "WHERE jobno LIKE 'IMB%'")),
                 QStringList{"1200|1200"});
        QCOMPARE(db_->rows(QStringLiteral("SELECT min(pcs) || '|' || max(weig) FROM manifest "
                                          "WHERE jobno LIKE 'IMB%' AND mani_id <> 'other'")),
                 QStringList{"2|1.50"});
    }

    // While an upload waits for the server, the window neither closes nor
    // starts an import; the upload then ends as usual.
    void closing_during_an_upload_is_refused()
    {
        const QString path = book(QStringLiteral("during.xlsx"));
        QVERIFY(write_book(path, {good_row("IM96001")}));
        import_file(path);
        HeldTable held(*db_, QStringLiteral("manifest"));
        QVERIFY(held.ok());
        bool close_refused = false;
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(held.waiting() > 0);
            QCloseEvent close;
            QApplication::sendEvent(form_.get(), &close);
            close_refused = !close.isAccepted();
            form_->start_import(path);
            held.release();
        });
        seam_->clear();
        form_->upload_rows(false);
        QVERIFY(close_refused);
        QCOMPARE(seam_->texts(),
                 (QStringList{"正在上傳數據，請稍候！！！", "正在上傳數據，請稍候！！！", "數據上傳成功！！！"}));
        QVERIFY(!form_->import_running());
    }

    // The link breaks while a batch waits on the server: the link's question
    // is asked, nothing is taken out of the list, and no duplicate warning
    // misleads the clerk.
    void lost_link_keeps_the_rows()
    {
        const QString path = book(QStringLiteral("lost.xlsx"));
        QVERIFY(write_book(path, {good_row("IM98001"), good_row("IM98002")}));
        import_file(path);
        HeldTable held(*db_, QStringLiteral("manifest"));
        QVERIFY(held.ok());
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(held.waiting() > 0);
            QVERIFY(db_->exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                             "WHERE datname = current_database() AND usename = '%1' "
                                             "AND wait_event_type = 'Lock'")
                                  .arg(testserver::station_user)));
            held.release();
        });
        seam_->clear();
        seam_->answer(seam::No);
        form_->upload_rows(false);
        QCOMPARE(seam_->texts(), QStringList{"服務器已中斷連接，是否重新連接？"});
        QCOMPARE(local_rows(QStringLiteral("jobno")), (QStringList{"IM98001", "IM98002"}));
        QCOMPARE(db_->rows(QStringLiteral("SELECT count(*) FROM manifest WHERE jobno LIKE 'IM98%'")), QStringList{"0"});
        login().login_online = true;
    }

    // Offline the upload offers to reconnect; answered No, nothing is sent
    // and nothing else is said.
    void upload_offline_sends_nothing()
    {
        const QString path = book(QStringLiteral("offline.xlsx"));
        QVERIFY(write_book(path, {good_row("IM70001")}));
        import_file(path);
        login().login_online = false;
        seam_->clear();
        seam_->answer(seam::No);
        form_->upload_rows(false);
        QCOMPARE(seam_->texts(), (QStringList{"服務器已中斷連接，是否重新連接？"}));
        QCOMPARE(local_rows(QStringLiteral("jobno")), QStringList{"IM70001"});
        login().login_online = true;
    }

    // Closing with rows asks; Yes uploads and keeps the window open, No
    // closes and keeps the rows for next time.
    void closing_with_rows_asks_to_upload()
    {
        const QString path = book(QStringLiteral("close.xlsx"));
        QVERIFY(write_book(path, {good_row("IM80001")}));
        import_file(path);
        seam_->clear();
        seam_->answer(seam::Yes);
        QCloseEvent yes;
        QApplication::sendEvent(form_.get(), &yes);
        QVERIFY(!yes.isAccepted());
        QCOMPARE(seam_->texts(), (QStringList{"是否要保存數據到服務器1?", "數據上傳成功！！！"}));
        QCOMPARE(seam_->messages().first().default_button, seam::Yes);

        QVERIFY(write_book(path, {good_row("IM80002")}));
        import_file(path);
        seam_->clear();
        seam_->answer(seam::No);
        QCloseEvent no;
        QApplication::sendEvent(form_.get(), &no);
        QVERIFY(no.isAccepted());
        QCOMPARE(local_rows(QStringLiteral("jobno")), QStringList{"IM80002"});
    }

    // 刪除全部 empties the table after the question; 刪除單筆 the current row.
    void deleting_rows()
    {
        const QString path = book(QStringLiteral("delete.xlsx"));
        QVERIFY(write_book(path, {good_row("IM90001"), good_row("IM90002"), good_row("IM90003")}));
        import_file(path);
        form_->ADOQuery->set_current(1);
        seam_->clear();
        seam_->answer(seam::Yes);
        QTest::keyClick(form_.get(), Qt::Key_F5);
        QCOMPARE(local_rows(QStringLiteral("jobno")), (QStringList{"IM90001", "IM90003"}));
        QCOMPARE(panels(form_.get()).at(1), QStringLiteral("2"));
        seam_->answer(seam::No);
        form_->BitBtn_deleteall->click();
        QCOMPARE(local_rows(QStringLiteral("jobno")).size(), 2);
        seam_->answer(seam::Yes);
        form_->BitBtn_deleteall->click();
        QCOMPARE(local_rows(QStringLiteral("jobno")), QStringList());
        QCOMPARE(panels(form_.get()).mid(1), (QStringList{"0", "件數", "0", "重量", "0.00", "到付款", "0.00", "代收款", "0.00"}));
        QCOMPARE(form_->ADOQuery->record_count(), 0);
    }

    // The procedure: a row naming nobody the network knows is refused; two
    // workstations sending one number at once store it once, the second
    // waits for the first and hears "exists".
    void procedure_rules()
    {
        ServerLink link(QStringLiteral("kestrova.test.simp"));
        QVERIFY(db_->log_in(link, QStringLiteral("CLK")));
        auto call = [&](const QString& jobno, const QString& mani_id, const QString& op, DbError* error) {
            Tinsertsimp_mani p(&link);
            *p.field("jobno") = jobno;
            *p.field("mani_id") = mani_id;
            *p.field("operator") = op;
            *p.field("pcs") = 1;
            return p.send(error);
        };
        DbError error;
        QCOMPARE(call("IM95001", "IM95001a", "NOBODY", &error), std::optional<int>());
        QCOMPARE(error.sqlstate, QStringLiteral("23503"));
        QCOMPARE(call(" im95002 ", "IM95002aaaaaaaaaaaaaaaaaa", "clk", &error), std::optional<int>(0));
        QCOMPARE(db_->rows("SELECT jobno || '|' || mani_id FROM manifest WHERE jobno = 'IM95002'"),
                 QStringList{"IM95002|IM95002aaaaaaaaaaaaaaaaaa"});
        QCOMPARE(call("IM95002", "IM95002aaaaaaaaaaaaaaaaaa", "CLK", &error), std::optional<int>(2));
        QCOMPARE(call("IM95002", "IM95002other", "CLK", &error), std::optional<int>(1));

        // The other workstation holds the table and writes the number.
        HeldTable held(*db_, QStringLiteral("manifest"));
        QVERIFY(held.ok());
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(held.waiting() > 0);
            held.release(QStringLiteral("INSERT INTO manifest (jobno, mani_id) VALUES ('IM95003', 'first')"));
        });
        std::optional<int> answer;
        QThread* t = QThread::create([&] {
            ThreadConnection own(link);
            own.open();
            DbError e;
            answer = call("IM95003", "IM95003second", "CLK", &e);
        });
        t->start();
        QTRY_VERIFY_WITH_TIMEOUT(t->isFinished(), 30000);
        delete t;
        QCOMPARE(answer, std::optional<int>(1));
        QCOMPARE(db_->rows("SELECT mani_id FROM manifest WHERE jobno = 'IM95003'"), QStringList{"first"});
    }
};

QTEST_MAIN(tst_waybillimport)
#include "tst_waybillimport.moc"
