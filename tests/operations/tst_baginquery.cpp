// The bagging query against a test database: bagging scans written as a
// small fixture; the query by bag and by waybill, the totals, the prints
// read back from PDF, the missing template and a refused query.

#include "appclock.h"
#include "apppath.h"
#include "company.h"
#include "datagrid.h"
#include "datamodule1.h"
#include "datamodule_m.h"
#include "formregistry.h"
#include "loginvalues.h"
#include "mdihost.h"
#include "operations_module.h"
#include "pdftext.h"
#include "recordset.h"
#include "reportcatalogue.h"
#include "s_baginfrm.h"
#include "scanstation.h"
#include "scriptedseam.h"
#include "statformparts.h"
#include "testserver.h"
#include "teststation.h"
#include "trywait.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Searches the whole tree below `parent` by object name and type, so widgets nested on tab pages
// are found too. A null parent, a missing name or a widget of another class gives null and a
// warning with the name.
template <class T>
T* child(const QObject* parent, const QString& name)
{
    T* found = parent ? parent->findChild<T*>(name) : nullptr;
    if (!found)
        qWarning("no %s", qPrintable(name));
    return found;
}

// The program clock of the test. The print test expects this very moment as its print time, and
// the fixture's scans lie on the day before.
const QDateTime now_at(QDate(2024, 5, 10), QTime(7, 0));

// Bag BG1 holds WB2 (bagged first) and WB1; WB1 was bagged again into BG2
// at another station; "袋'%1" holds WB3, which the server does not know. A
// shipping scan whose bagno (a collect amount) reads BG1 is no bagging scan.
const char* const fixture = R"(
INSERT INTO pod (mani_id, jobno, stat_code, loc_code, loc_name, bagno, "date", pcs) VALUES
 ('b1', 'WB1', 'BI', 'NA0', '甲站', 'BG1', '2024-05-09 10:00', 1),
 ('b2', 'WB2', 'BI', 'NA0', '甲站', 'BG1', '2024-05-09 09:00', 2),
 ('b3', 'WB1', 'BI', 'NA1', '甲分撥', 'BG2', '2024-05-09 16:00', 1),
 ('b4', 'WB3', 'BI', 'NA0', '甲站', '袋''%1', '2024-05-09 11:00', 1),
 ('d1', 'WB4', 'DF', 'NA0', '甲站', 'BG1', '2024-05-09 12:00', 1);
INSERT INTO manifest (jobno, datem, pcs, actual, hub, dest, enaddr2, clno, shipp, consin, cnaddr, manino) VALUES
 ('WB1', '2024-05-09 08:00', 1, 1.25, 'H1', 'D1', '臺北', 'C1', '甲客戶', '收件一', '臺北市一路', 'M1'),
 ('WB2', '2024-05-09 08:00', 2, NULL, 'H2', 'D2', '高雄', 'C1', '甲客戶', '收件二', '高雄市二路', 'M1'),
 ('WB4', '2024-05-09 08:00', 1, 9.00, 'H1', 'D1', '臺北', 'C1', '甲客戶', '收件四', '臺北市四路', 'M1');
)";

// Values come out in the order the record set holds them, which lets a test check sorting. A null
// or closed set gives an empty list, the same as an open one without rows.
QStringList column_values(const RecordSet* rows, const QString& name)
{
    QStringList out;
    for (int row = 0; rows && rows->is_active() && row < rows->record_count(); ++row)
        out << rows->value(row, name).toString();
    return out;
}

// Takes a copy, so the caller's list keeps its order. Used where the order of the rows is not part
// of the test; two columns sorted separately no longer show which bag goes with which waybill.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Captions and values alternate in the bar: panel 0 is the caption 票數 and panel 1 its count, while
// panel 3 holds the pieces and panel 5 the weight.
QString panel_text(QWidget* w, int index)
{
    return statform::panel(child<QStatusBar>(w, "StatusBar"), index)->text();
}

// Owns one open form for the length of a test. The QPointer turns null if the form is destroyed
// elsewhere, so the destructor does not delete it twice. The tests declare it after the
// ScriptedSeam, so the form goes first and the seam is still there while it closes.
struct Window {
    QPointer<QWidget> w;
    ~Window() { delete w.data(); }
    QWidget* operator->() const { return w; }
    operator QWidget*() const { return w; }
    // Null when the widget is of another class, which opens_as_registered uses to check what the
    // registry created.
    Ts_bagin_form* form() const { return qobject_cast<Ts_bagin_form*>(w); }
};

}  // namespace

class tst_baginquery : public QObject {
    Q_OBJECT

private slots:
    // Starts the server and station once for the whole class. Qt Test runs no test function if
    // this fails, so `why` is the one place the reason appears.
    void initTestCase()
    {
        QString why;
        QVERIFY2(env_.start(now_at, fixture, &why), qPrintable(why));
    }

    void cleanupTestCase()
    {
        env_.stop();
    }

    // Runs before each test function and each data row. Login and company values are shared by the
    // whole program, so they are set afresh here and a test may change them without affecting the
    // next.
    void init()
    {
        reset_login_values();
        LoginValues& l = login();
        l.login_userid = QStringLiteral("CLK");
        l.login_station_code = QStringLiteral("NA0");
        l.login_station_name = QStringLiteral("甲站");
        l.login_online = true;
        CompanyValues c;
        // The print test looks for this name in the text of the PDF.
        c.company_cname = QStringLiteral("甲網快遞");
        set_company(c);
    }

    void opens_as_registered()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        QVERIFY(w.form());
        QCOMPARE(w->objectName(), QStringLiteral("s_bagin_form"));
        QCOMPARE(w->windowTitle(), QStringLiteral("裝袋查詢"));
        auto* pages = child<QTabWidget>(w, "PageControl1");
        QCOMPARE(pages->tabText(0), QStringLiteral("按袋號查詢運單"));
        QCOMPARE(pages->tabText(1), QStringLiteral("按運單查詢袋號"));
        QCOMPARE(pages->currentIndex(), 0);
        // isHidden() is true only for a widget hidden explicitly, while isVisible() also needs its
        // parents on screen. The two loops therefore test a deliberate hiding and a real showing.
        for (const char* hidden : {"BitBtn_add", "BitBtn_save", "BitBtn_edit", "BitBtn_delete"})
            QVERIFY2(child<QWidget>(w, hidden)->isHidden(), hidden);
        for (const char* shown : {"BitBtn_excel", "BitBtn_print", "BitBtn_select", "BitBtn_close", "BitBtn3"})
            QVERIFY2(child<QWidget>(w, shown)->isVisible(), shown);
        QCOMPARE(panel_text(w, 0), QStringLiteral("票數"));
        QCOMPARE(panel_text(w, 1), QStringLiteral("0"));
        QCOMPARE(panel_text(w, 5), QStringLiteral("0.00"));
        QCOMPARE(child<QRadioButton>(w, "Radio_5")->text(), QStringLiteral("客戶代號"));
        QVERIFY(child<QRadioButton>(w, "Radio_6")->isHidden());
        // clno is the fifth and last field, matching the caption 客戶代號 on Radio_5; the next button,
        // Radio_6, has no field left and is hidden.
        QCOMPARE(w.form()->search_fields, (QStringList{"jobno", "hub", "dest", "enaddr2", "clno"}));
    }

    // Bagging scans only, the number compared without regard to case and
    // as a whole ("%" and quotes are letters); a waybill bagged twice is
    // found once per bag.
    void query_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("jobnos");
        QTest::addColumn<QStringList>("bags");
        QTest::addColumn<QString>("pieces");
        QTest::addColumn<QString>("weight");
        // Pieces are 1 + 2 = 3. WB2 has a NULL weight, which adds nothing to the 1.25 of WB1. The
        // DF scan of WB4 also reads BG1 and would bring in 9.00 if the kind of scan were not
        // tested.
        QTest::newRow("bag BG1") << 0 << "BG1" << QStringList{"WB1", "WB2"} << QStringList{"BG1", "BG1"} << "3"
                                 << "1.25";
        QTest::newRow("bag bg1 padded") << 0 << "  bg1 " << QStringList{"WB1", "WB2"} << QStringList{"BG1", "BG1"}
                                        << "3" << "1.25";
        // The quote would end an SQL string literal and %1 is a placeholder of QString::arg, so
        // the number must reach the server unchanged. WB3 has no manifest row but is still listed,
        // with weight 0.00.
        QTest::newRow("bag with quote") << 0 << "袋'%1" << QStringList{"WB3"} << QStringList{"袋'%1"} << "1" << "0.00";
        // As a LIKE pattern this text would match 袋'%1; as a plain number it matches no bag.
        QTest::newRow("no pattern") << 0 << "袋'%" << QStringList{} << QStringList{} << "0" << "0.00";
        // The manifest weight counts once per bagging scan: 1.25 for BG1 and 1.25 for BG2 make
        // 2.50, and the pieces 1 + 1 make 2.
        QTest::newRow("waybill WB1") << 1 << "wb1" << QStringList{"WB1", "WB1"} << QStringList{"BG1", "BG2"} << "2"
                                     << "2.50";
        // WB4 exists in the manifest and has a scan, but of kind DF, so the result is an open list
        // without rows and zero totals.
        QTest::newRow("waybill only shipped") << 1 << "WB4" << QStringList{} << QStringList{} << "0" << "0.00";
    }

    void query()
    {
        QFETCH(int, page);
        QFETCH(QString, text);
        QFETCH(QStringList, jobnos);
        QFETCH(QStringList, bags);
        QFETCH(QString, pieces);
        QFETCH(QString, weight);
        ScriptedSeam seam;
        Window w{open_window()};
        child<QTabWidget>(w, "PageControl1")->setCurrentIndex(page);
        auto* edit = child<QLineEdit>(w, page == 0 ? "Edit_bagno" : "Edit_jobno");
        edit->setText(text);
        click(w, "BitBtn3");
        QVERIFY2(seam.texts().isEmpty(), qPrintable(seam.texts().join('|')));
        // The edit itself is trimmed by the query but keeps its case: "  bg1 " becomes "bg1", not
        // "BG1".
        QCOMPARE(edit->text(), text.trimmed());
        QCOMPARE(sorted(column_values(w.form()->ADOQuery, "jobno")), jobnos);
        QCOMPARE(sorted(column_values(w.form()->ADOQuery, "bagno")), bags);
        QCOMPARE(panel_text(w, 1), QString::number(jobnos.size()));
        QCOMPARE(panel_text(w, 3), pieces);
        QCOMPARE(panel_text(w, 5), weight);
        // The template follows the page the query was made from, so the same print button serves
        // two reports.
        QCOMPARE(w.form()->print_template(), page == 0 ? QStringLiteral("s_bagin_1.frf") : QStringLiteral("s_bagin_2.frf"));
    }

    // An empty number queries nothing and keeps the focus in its edit.
    void empty_number()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        // Qt reports a focus widget only for the active window, so the window must be active
        // before the focus check below means anything.
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto* edit = child<QLineEdit>(w, "Edit_bagno");
        edit->setText(QStringLiteral("   "));
        // The handler is called directly because a mouse click may itself move the focus to the
        // button.
        w.form()->BitBtn3Click();
        QCOMPARE(edit->text(), QString());
        QVERIFY(!w.form()->ADOQuery->is_active());
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        QVERIFY(seam.texts().isEmpty());
    }

    // Checks the catalogue entries without opening a form: both templates must be known by file
    // name and offer the memos for the company name and the print time.
    void templates_are_declared()
    {
        for (const QString& file : {QStringLiteral("s_bagin_1.frf"), QStringLiteral("s_bagin_2.frf")}) {
            const report::CatalogueEntry* entry = report::catalogue::find(file);
            QVERIFY2(entry, qPrintable(file));
            QVERIFY(entry->memos.contains(QStringLiteral("Memo_companyname")));
            QVERIFY(entry->memos.contains(QStringLiteral("Memo_datetime")));
        }
    }

    // The print of each query on its template, sorted by time, with the
    // company and the print time.
    void print_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("in_order");
        // WB2 was bagged at 09:00 and WB1 at 10:00, so order by time is the reverse of order by
        // number. The total 2票 must follow both rows.
        QTest::newRow("by bag") << 0 << "BG1" << "s_bagin_1.frf" << QStringList{"WB2", "WB1", "2票"};
        // The same waybill at 10:00 in BG1 and at 16:00 in BG2, with the total counted in bags.
        QTest::newRow("by waybill") << 1 << "WB1" << "s_bagin_2.frf" << QStringList{"BG1", "BG2", "2袋"};
    }

    void print()
    {
        QFETCH(int, page);
        QFETCH(QString, text);
        QFETCH(QString, file);
        QFETCH(QStringList, in_order);
        ScriptedSeam seam;
        Window w{open_window()};
        click(w, "BitBtn_print");  // nothing listed: nothing printed
        QVERIFY(seam.dialogs().isEmpty());
        child<QTabWidget>(w, "PageControl1")->setCurrentIndex(page);
        child<QLineEdit>(w, page == 0 ? "Edit_bagno" : "Edit_jobno")->setText(text);
        click(w, "BitBtn3");
        // The click is passed as an action because the preview's handler must be in place before
        // the preview opens.
        const Printed p = print_with(seam, [&] { click(w, "BitBtn_print"); });
        QVERIFY2(seam.texts().isEmpty(), qPrintable(seam.texts().join('|')));
        QCOMPARE(p.dialog, QStringLiteral("report_preview"));
        QVERIFY2(p.title.contains(file, Qt::CaseInsensitive), qPrintable(p.title));
        // Text read back from a PDF may be broken by spaces and line ends, so whitespace is
        // dropped before the comparison. That is why the expected print time below has no gap
        // between date and time.
        const QString t = squeezed(p.text);
        QVERIFY2(t.contains(QStringLiteral("甲網快遞")), qPrintable(p.text));
        QVERIFY2(t.contains(QStringLiteral("列印時間：2024/05/1007:00:00")), qPrintable(p.text));
        int at = -1;
        for (const QString& s : in_order) {
            // Each search starts after the previous hit, so the texts must occur in this order. A
            // text not found gives -1, which fails `next > at` even for the first one, where `at`
            // is -1 as well.
            const int next = t.indexOf(s, at + 1);
            QVERIFY2(next > at, qPrintable(s + QStringLiteral(" in order in ") + p.text));
            at = next;
        }
        // The list itself is now sorted by time.
        QCOMPARE(w.form()->ADOQuery->value(0, QStringLiteral("date")).toDateTime(),
                 page == 0 ? QDateTime(QDate(2024, 5, 9), QTime(9, 0)) : QDateTime(QDate(2024, 5, 9), QTime(10, 0)));
    }

    // A missing template: its name and "文件不存在！！！" as information; the
    // list stays, sorted by time.
    void missing_template()
    {
        // The template is moved away on disk, in the station directory that the other tests share.
        const QString path = env_.station->file(QStringLiteral("report_kestrova/s_bagin_1.frf"));
        QVERIFY(QFile::exists(path));
        QVERIFY(QFile::rename(path, path + QStringLiteral(".away")));
        ScriptedSeam seam;
        Window w{open_window()};
        child<QLineEdit>(w, "Edit_bagno")->setText(QStringLiteral("BG1"));
        click(w, "BitBtn3");
        click(w, "BitBtn_print");
        // Put back before the comparisons, since a failing QCOMPARE leaves the function at once
        // and the print test would then miss its template.
        QVERIFY(QFile::rename(path + QStringLiteral(".away"), path));
        QCOMPARE(seam.texts(), QStringList{"s_bagin_1.frf文件不存在！！！"});
        QCOMPARE(seam.messages().first().title, QStringLiteral("提示"));
        QVERIFY(seam.dialogs().isEmpty());
        // Compared unsorted on purpose: WB2 before WB1 is the order by time, so the sort took
        // place although nothing was printed.
        QCOMPARE(column_values(w.form()->ADOQuery, "jobno"), (QStringList{"WB2", "WB1"}));
    }

    void failed_query()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        child<QLineEdit>(w, "Edit_bagno")->setText(QStringLiteral("BG1"));
        click(w, "BitBtn3");
        // Non-zero totals first, so that the zeros after the refused query prove a reset and not
        // merely the opening state.
        QCOMPARE(panel_text(w, 1), QStringLiteral("2"));
        // Takes the read right from the station's database role, so the next query is refused by
        // the server itself while the connection stays up.
        QVERIFY(env_.db->exec(QStringLiteral("REVOKE SELECT ON pod FROM kestrova_station")));
        click(w, "BitBtn3");
        // Granted again before the comparisons, because a failure there would return early and
        // leave the other tests without access to pod.
        QVERIFY(env_.db->exec(QStringLiteral("GRANT SELECT ON pod TO kestrova_station")));
        QCOMPARE(seam.texts(), QStringList{"無法獲取數據！！！"});
        QCOMPARE(seam.messages().first().title, QStringLiteral("錯誤"));
        QCOMPARE(panel_text(w, 1), QStringLiteral("0"));
        QCOMPARE(panel_text(w, 3), QStringLiteral("0"));
        QCOMPARE(panel_text(w, 5), QStringLiteral("0.00"));
    }

private:
    // What one print left behind. `dialog` stays empty when no new dialog opened, and `text` when
    // no PDF was written.
    struct Printed {
        QString dialog;
        QString title;
        QString pdf;
        QString text;
    };

    // Runs `action`, which opens the preview; the preview saves its report
    // as a PDF, which is read back.
    Printed print_with(ScriptedSeam& seam, const std::function<void()>& action)
    {
        // Shared with the handler, which is stored in the caller's seam and may outlive this
        // function; a reference to a local would then dangle.
        auto p = std::make_shared<Printed>();
        // A new file name per print, so an earlier PDF cannot be mistaken for the result of this
        // one.
        p->pdf = pdf_dir_.filePath(QStringLiteral("bagin%1.pdf").arg(++pdfs_));
        // The seam keeps the names of earlier dialogs; comparing the count before and after tells
        // whether this action opened one.
        const int before = seam.dialogs().size();
        seam.on_dialog([&seam, p](QDialog* d) {
            p->title = d->windowTitle();
            if (auto* save = d->findChild<QAction*>(QStringLiteral("action_save_pdf"))) {
                // The file name is given before the action is triggered, because saving asks for
                // it while trigger() is still running.
                seam.choose_file(p->pdf);
                save->trigger();
            }
            return int(QDialog::Rejected);
        });
        action();
        if (seam.dialogs().size() > before)
            p->dialog = seam.dialogs().last();
        if (QFile::exists(p->pdf))
            p->text = pdf_text(p->pdf);
        else
            qWarning("no PDF written");
        return *p;
    }

    static QString squeezed(QString text)
    {
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        return text;
    }

    // Sends a real mouse click, so a disabled button does not react as it would to a direct call
    // of its handler.
    static void click(QWidget* w, const char* button)
    {
        QTest::mouseClick(child<QPushButton>(w, QLatin1String(button)), Qt::LeftButton);
    }

    // Creates the form through the registry, by name, and shows it as an MDI child. It waits for
    // exposure so that clicks and visibility checks work on a shown window; a timeout is only
    // warned about. The caller owns the result, which is null for an unregistered name.
    QWidget* open_window()
    {
        QWidget* w = form_registry::create(QStringLiteral("s_bagin_form"));
        if (!w)
            return nullptr;
        w->resize(1200, 700);
        show_mdi_child(w);
        if (!QTest::qWaitForWindowExposed(w))
            qWarning("window not exposed");
        return w;
    }

    ScanStation env_;
    // Holds the PDFs of the print tests and is removed with the test object.
    QTemporaryDir pdf_dir_;
    int pdfs_ = 0;
};

// Supplies main() with the application object the widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_baginquery)
#include "tst_baginquery.moc"
