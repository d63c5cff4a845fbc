// Printing the way the windows do (run_report): the template from
// report_kestrova of the application folder, the record set's own order and
// filter, the paper from printer.ini or the half sheet, the preview through
// the seam and direct printing.

#include "apppath.h"
#include "pdftext.h"
#include "recordset.h"
#include "reportprint.h"
#include "reportview.h"
#include "scriptedseam.h"
#include "testrows.h"

#include <QAction>
#include <QDir>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace {

// Three bands: the title once, the data band once for each record of ADOQuery, the summary after
// them. Memo_companyname carries no text of its own, so what a job passes under that name is all
// it can show. Records B200 with 2 and C300 with 4 print as 列B200件2, 列C300件4 and 合計6.
const char* list_template = R"(<?xml version="1.0" encoding="UTF-8"?>
<kestrova-report version="1">
  <page paper="A4"/>
  <dataset name="ADOQuery"/>
  <band type="title" height="100">
    <memo name="Memo_companyname" w="1900" h="80"/>
  </band>
  <band type="data" dataset="ADOQuery" height="60">
    <memo w="1900" h="60">列[ADOQuery."jobno"]件[ADOQuery."pcs"]</memo>
  </band>
  <band type="summary" height="60">
    <memo w="1900" h="60">合計[SUM([ADOQuery."pcs"])]</memo>
  </band>
</kestrova-report>
)";

}  // namespace

class TestReportPrint : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and each data row, so a printer.ini or PDF from one row is
    // not there for the next.
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        // The application folder must be set before run_report, which finds the templates and
        // printer.ini under it.
        set_app_dir(dir_->path());
        // Opening a file for writing does not create its folder, so report_kestrova has to exist
        // before the template is written.
        QVERIFY(QDir(dir_->path()).mkpath(QStringLiteral("report_kestrova")));
        // Written as S_List.FRF, while the jobs ask for s_list.frf and S_LIST.frf: the template is
        // found whatever the case of its name.
        write(QStringLiteral("report_kestrova/S_List.FRF"), list_template);
        list_ = std::make_unique<RecordSet>();
        // Loaded as B200, A100, C300 so that neither a sort by jobno nor its absence can be
        // mistaken for the other. A100 has 1 piece, so the filter pcs > 1 drops exactly that row.
        list_->load(rows_of({field(QStringLiteral("jobno"), FieldKind::Text, 20), field(QStringLiteral("pcs"), FieldKind::Integer)},
                           {{QStringLiteral("B200"), 2}, {QStringLiteral("A100"), 1}, {QStringLiteral("C300"), 4}}));
    }

    void missing_template_names_the_file()
    {
        ScriptedSeam seam;
        QWidget owner;
        QVERIFY(!run_report(&owner, ReportJob{QStringLiteral("s_none.frf")}));
        QCOMPARE(seam.texts(), QStringList{QStringLiteral("s_none.frf文件不存在！！！")});
        QCOMPARE(seam.messages().at(0).title, QStringLiteral("提示"));
        QVERIFY(seam.dialogs().isEmpty());

        ReportJob own{QStringLiteral("l_see.frf")};
        own.missing_text = QStringLiteral("l_see.frf文件不存在！！！");
        // Forgets the first message, so the next comparison sees the second job's text alone.
        seam.clear();
        QVERIFY(!run_report(&owner, own));
        QCOMPARE(seam.texts(), QStringList{QStringLiteral("l_see.frf文件不存在！！！")});
    }

    void a_template_of_another_format_is_refused_by_name()
    {
        // The file exists but does not begin as XML, so the refusal comes from its content. The
        // title 錯誤 sets it apart from the missing file, which is reported under 提示.
        write(QStringLiteral("report_kestrova/old.frf"), "TFRPF\x01binary");
        ScriptedSeam seam;
        QWidget owner;
        QVERIFY(!run_report(&owner, ReportJob{QStringLiteral("old.frf")}));
        QCOMPARE(seam.messages().size(), 1);
        QVERIFY(seam.texts().at(0).startsWith(QStringLiteral("old.frf")));
        QCOMPARE(seam.messages().at(0).title, QStringLiteral("錯誤"));
    }

    // The preview arrives at the seam; its "另存PDF" writes what it shows,
    // rows in the list's current sort and filter.
    void preview_saves_the_list_as_it_is_shown()
    {
        QVERIFY(list_->set_sort(QStringLiteral("jobno")));
        QVERIFY(list_->set_filter_text(QStringLiteral("pcs > 1")));
        const QString pdf = dir_->filePath(QStringLiteral("shown.pdf"));
        ScriptedSeam seam;
        seam.on_dialog([&](QDialog* dialog) {
            auto* save = dialog->findChild<QAction*>(QStringLiteral("action_save_pdf"));
            // Without the action nothing is saved, and the text check after run_report fails
            // instead of the handler crashing on a null pointer.
            if (!save)
                return 0;
            // The file answer must be queued before the trigger, because saving asks for the name
            // at once.
            seam.choose_file(pdf.chopped(4));  // the extension is added
            save->trigger();
            return 0;
        });
        QWidget owner;
        ReportJob job{QStringLiteral("s_list.frf"), {{QStringLiteral("ADOQuery"), list_.get()}},
                      {{QStringLiteral("Memo_companyname"), QStringLiteral("測試快遞公司")}}};
        QVERIFY(run_report(&owner, job));
        QCOMPARE(seam.dialogs(), QStringList{QStringLiteral("report_preview")});
        // Bands end up on separate lines in the PDF text; simplified() turns each run of white
        // space into one blank so they compare as one string.
        const QString text = pdf_text(pdf).simplified();
        // The total is 2 + 4 = 6. A total of 7 would mean the summary had counted the filtered
        // A100.
        QVERIFY2(text.contains(QStringLiteral("測試快遞公司 列B200件2 列C300件4 合計6")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("A100")));
    }

    // Yes gives a sheet of 612.0 by 395.7 points; No leaves the template's A4, 595.3 by 841.9
    // points.
    void half_sheet_question_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QSizeF>("points");
        QTest::newRow("yes") << int(seam::Yes) << QSizeF(612.0, 395.7);
        QTest::newRow("no") << int(seam::No) << QSizeF(595.3, 841.9);
    }
    void half_sheet_question()
    {
        QFETCH(int, answer);
        QFETCH(QSizeF, points);
        const QString pdf = dir_->filePath(QStringLiteral("half.pdf"));
        // Direct printing takes its printer from the factory, so this one turns the print into a
        // PDF file. The path is captured by value, and the earlier factory is put back before the
        // page is examined.
        const auto previous = report::set_printer_factory([pdf] {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            return printer;
        });
        ScriptedSeam seam;
        seam.answer(seam::Button(answer));
        QWidget owner;
        ReportJob job{QStringLiteral("s_list.frf"), {{QStringLiteral("ADOQuery"), list_.get()}}};
        job.ask_half_sheet = true;
        job.direct = true;
        QVERIFY(run_report(&owner, job));
        report::set_printer_factory(previous);
        QCOMPARE(seam.messages().size(), 1);
        const ShownMessage& asked = seam.messages().at(0);
        QCOMPARE(asked.text, QStringLiteral("是否打印半張紙？"));
        QCOMPARE(asked.title, QStringLiteral("警告"));
        // No is the default button, so a bare Enter keeps the template's paper.
        QCOMPARE(asked.default_button, seam::No);
        QVERIFY(seam.dialogs().isEmpty());  // printed, not previewed
        const QSizeF got = pdf_page_size(pdf);
        // Allows 0.6 point, about 0.2 mm, for rounding between paper units and PDF points.
        QVERIFY2(qAbs(got.width() - points.width()) < 0.6 && qAbs(got.height() - points.height()) < 0.6,
                 qPrintable(QStringLiteral("%1 x %2").arg(got.width()).arg(got.height())));
        // This list has no filter, so A100 is printed here.
        QVERIFY(pdf_text(pdf).contains(QStringLiteral("列A100件1")));
    }

    // apply_report_page_size through the job's page key; the caller's own
    // paper wins over it.
    void paper_from_printer_ini_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("own_paper");
        QTest::addColumn<QSizeF>("points");
        // Tenths of a millimetre to points: 254 tenths make an inch of 72 points, so 2100 by 2970
        // gives about 595.3 by 841.9.
        const auto pt = [](double tenths) { return tenths / 254.0 * 72.0; };
        QTest::newRow("key names a paper")
            << QByteArray("[SIZE]\nSIZE=P1\n清單打印=P1\n[P1]\nPGSIZE=256\nPGWIDTH=2410\nPGHEIGHT=1397\nPGBIN=7\n")
            << false << QSizeF(pt(2410), pt(1397));
        // PGSIZE is not a number here. The width and height beside it are readable but must not be
        // used, so the page is 2100 by 2970 and not 2410 by 1397.
        QTest::newRow("unreadable paper gives A4")
            << QByteArray("[SIZE]\n清單打印=P1\n[P1]\nPGSIZE=x\nPGWIDTH=2410\nPGHEIGHT=1397\n") << false
            << QSizeF(pt(2100), pt(2970));
        // The section P1 exists but only another key points to it; a page of 1000 by 1000 would
        // show that it was taken all the same.
        QTest::newRow("no key keeps the template's")
            << QByteArray("[SIZE]\n電子稱收件=P1\n[P1]\nPGSIZE=256\nPGWIDTH=1000\nPGHEIGHT=1000\n") << false
            << QSizeF(pt(2100), pt(2970));
        // The two sources differ in both directions, 1200 by 1800 against 2410 by 1397, so the
        // page size tells which one won.
        QTest::newRow("own paper wins")
            << QByteArray("[SIZE]\n清單打印=P1\n[P1]\nPGSIZE=256\nPGWIDTH=2410\nPGHEIGHT=1397\n") << true
            << QSizeF(pt(1200), pt(1800));
    }
    void paper_from_printer_ini()
    {
        QFETCH(QByteArray, ini);
        QFETCH(bool, own_paper);
        QFETCH(QSizeF, points);
        write(QStringLiteral("printer.ini"), ini);
        const QString pdf = dir_->filePath(QStringLiteral("paper.pdf"));
        ScriptedSeam seam;
        seam.on_dialog([&](QDialog* dialog) {
            seam.choose_file(pdf);
            dialog->findChild<QAction*>(QStringLiteral("action_save_pdf"))->trigger();
            return 0;
        });
        QWidget owner;
        ReportJob job{QStringLiteral("S_LIST.frf"), {{QStringLiteral("ADOQuery"), list_.get()}}};
        // This key is looked up in the [SIZE] section; its value names the section that holds the
        // paper.
        job.page_key = QStringLiteral("清單打印");
        if (own_paper)
            job.paper = report::Paper{256, 1200, 1800, false};
        QVERIFY(run_report(&owner, job));
        const QSizeF got = pdf_page_size(pdf);
        QVERIFY2(qAbs(got.width() - points.width()) < 0.6 && qAbs(got.height() - points.height()) < 0.6,
                 qPrintable(QStringLiteral("%1 x %2").arg(got.width()).arg(got.height())));
    }

    // Only the shape of the text is checked, four-digit year and two digits for each other part,
    // because the time itself differs from run to run.
    void print_time_text()
    {
        QVERIFY(QRegularExpression(QStringLiteral("^列印時間：\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}$"))
                    .match(report_print_time_text())
                    .hasMatch());
    }

private:
    // Writes below the application folder and replaces a file of the same name. The data is
    // flushed and the file closed when f goes out of scope, so callers can read it right away.
    void write(const QString& relative, const QByteArray& data)
    {
        QFile f(QDir(dir_->path()).filePath(relative));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
    }

    // Deleting the object removes the folder with all that was written into it; init does so by
    // assigning a new one.
    std::unique_ptr<QTemporaryDir> dir_;
    // Jobs hold a bare pointer to this set, so it has to stay alive until run_report returns.
    std::unique_ptr<RecordSet> list_;
};

// Starts a QApplication, which the widgets need. The moc output is included below because the
// Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestReportPrint)
#include "tst_reportprint.moc"
