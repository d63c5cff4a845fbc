// The tracking module's windows as the rest of the program reaches them:
// through the form registry, driven by their objectNames; the message
// detail's print rendered to a PDF and read back.

#include "apppath.h"
#include "company.h"
#include "formregistry.h"
#include "mycommon.h"
#include "pdftext.h"
#include "recordset.h"
#include "scriptedseam.h"
#include "testrows.h"
#include "tracking_module.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Drives the message detail window against an in-memory list of three notes. notes() builds the
// list, open_detail() packs its current row into FormArgs and has the form registry create the
// window, and shown() reads the labels and memos back for comparison. The list is passed along as
// well, so the tests keep it alive as long as the window, except where its loss is the point.
// Print tests go through print_detail(), which answers the modal preview from inside the click.
// They point the application folder at a temporary directory, so the templates found there are
// just those the test put in.
const QString detail_form = QStringLiteral("l_particular_leavedialog");

// Notes as the message list holds them, newest first.
std::unique_ptr<RecordSet> notes()
{
    auto list = std::make_unique<RecordSet>();
    const QList<FieldDef> fields = {field("subject", FieldKind::Text, 60), field("dialog", FieldKind::Text, 500),
                                    field("ctrname", FieldKind::Text, 200), field("date", FieldKind::DateTime),
                                    field("name", FieldKind::Text, 30), field("loc_name", FieldKind::Text, 30)};
    QList<QVariantList> rows;
    // Row i carries the number i + 1 and a date i days before 3 December: i = 1 gives 主題2, 作者2 and
    // 2026-12-02 09:30. The falling dates keep the list newest first, and the differing numbers
    // show which row a window displays.
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        rows.append({"主題" + n, "內容" + n, "臺北站;", QDateTime(QDate(2026, 12, 3 - i), QTime(9, 30)), "作者" + n,
                     "站點" + n});
    }
    // Loading leaves the first row current; a test that opens the detail without set_current()
    // relies on it and expects 主題1.
    list->load(rows_of(fields, rows));
    return list;
}

// What the detail shows: subject, station, author, date, targets, text.
QStringList shown(QWidget* d)
{
    // The subject has to stay first in the result, since the walking tests take it with first().
    QStringList s;
    for (const char* label : {"Label_subject", "Label_lstation", "Label_name", "Label_datestr"})
        s << d->findChild<QLabel*>(QLatin1String(label))->text();
    for (const char* memo : {"Memo_sstation", "Memo_dialog"})
        s << d->findChild<QPlainTextEdit*>(QLatin1String(memo))->toPlainText();
    return s;
}

std::unique_ptr<QWidget> open_detail(RecordSet* list)
{
    FormArgs args;
    args.mode = 1;
    // The texts go by position: subject, text, targets, date, author, station. The date is turned
    // to text here, so the window receives "2026/12/02 09:30:00" and not a QDateTime.
    args.texts = {list->field("subject").toString(), list->field("dialog").toString(),
                  list->field("ctrname").toString(), date_time_text(list->field("date").toDateTime()),
                  list->field("name").toString(), list->field("loc_name").toString()};
    // The window moves this list with its prior and next buttons but does not own it; the caller
    // keeps the RecordSet.
    args.object = list;
    return std::unique_ptr<QWidget>(form_registry::create(detail_form, args));
}

void click(QWidget* d, const char* button)
{
    QTest::mouseClick(d->findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
}

// One note with the given subject, targets and text.
std::unique_ptr<RecordSet> one_note(const QString& subject, const QString& ctrname, const QString& dialog)
{
    auto list = notes();
    // The second row is the one edited, so its author 作者2, station 站點2 and date 2026-12-02 09:30
    // stay as the print test expects them.
    list->set_current(1);
    list->edit();
    list->set_field("subject", subject);
    list->set_field("ctrname", ctrname);
    list->set_field("dialog", dialog);
    list->post();
    return list;
}

// `count` characters of Chinese text, none of them in the sheet's own words.
QString chinese_text(int count)
{
    // The pool holds 32 different characters and is repeated as needed: 400 characters are 12 full
    // rounds and 16 more. A count of 32 therefore yields each character once, which the print test
    // uses as a character class.
    const QString pool = QStringLiteral("天地玄黃宇宙洪荒日月盈昃辰宿列張寒來暑往秋收冬藏閏餘成歲律呂調陽");
    QString text;
    for (int i = 0; i < count; ++i)
        text += pool.at(i % pool.size());
    return text;
}

// Text read back from a PDF has line breaks where the page wrapped it, so comparisons drop white
// space on both sides.
QString without_blanks(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

// What 打印 showed: the modal forms run, the class of the one that came
// (the preview), its pages written to a PDF, and the message boxes.
struct Printed {
    QStringList dialogs;
    // Stays empty when no modal form came up.
    QString preview_class;
    // Stays empty unless the file was really written.
    QString pdf;
    QList<ShownMessage> messages;
};

// Clicks 打印 on the detail; a preview that arrives prints into `pdf`.
Printed print_detail(QWidget* d, const QString& pdf)
{
    ScriptedSeam seam;
    Printed printed;
    // The handler has to be in place before the click, because the print runs the preview modally
    // and the click returns after it has closed. That also makes the captured locals valid for as
    // long as the handler runs.
    seam.on_dialog([&](QDialog* dialog) {
        printed.preview_class = QString::fromLatin1(dialog->metaObject()->className());
        auto* preview = qobject_cast<QPrintPreviewDialog*>(dialog);
        auto* pages = dialog->findChild<QPrintPreviewWidget*>();
        // Another kind of dialog is left unprinted; its class name is already recorded, so the
        // test can tell what came instead.
        if (preview && pages) {
            // The printer is redirected to the file before print(), so the pages go into the PDF
            // and not to a real printer.
            preview->printer()->setOutputFormat(QPrinter::PdfFormat);
            preview->printer()->setOutputFileName(pdf);
            pages->print();
        }
        return int(QDialog::Rejected);
    });
    click(d, "BitBtn_print");
    printed.dialogs = seam.dialogs();
    printed.messages = seam.messages();
    if (QFile::exists(pdf))
        printed.pdf = pdf;
    return printed;
}

}  // namespace

// Qt Test runs the private slots in the order declared and feeds each test from the slot of the
// same name ending in _data. The tests build their own list and window, so no row position carries
// over from one to the next.
class tst_tracking : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { register_tracking(); }

    void detail_is_registered_for_every_mode()
    {
        QVERIFY(form_registry::has(detail_form, 1));
        // Another mode and another spelling: the lookup takes mode 0 as well as 1 and ignores
        // upper and lower case in the form's name.
        QVERIFY(form_registry::has(QStringLiteral("L_Particular_LeaveDialog"), 0));
    }

    void detail_shows_the_message_it_was_opened_with()
    {
        auto list = notes();
        // The middle row is made current, so a window that always showed the first row would fail.
        list->set_current(1);
        auto d = open_detail(list.get());
        QVERIFY(d);
        QCOMPARE(d->objectName(), detail_form);
        QCOMPARE(d->windowTitle(), QStringLiteral("詳細留言"));
        QCOMPARE(shown(d.get()), (QStringList{"主題2", "站點2", "作者2", "2026/12/02 09:30:00", "臺北站;", "內容2"}));
        QVERIFY(d->findChild<QPushButton*>("BitBtn_print")->isEnabled());
    }

    // 上一條 and 下一條 move the list and show its row; at either end the row
    // stays.
    void prior_and_next_walk_the_list_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QStringList>("subjects");
        // The first click tries to go before row 0 and stays on 主題1; the last tries to pass row 2
        // and stays on 主題3.
        QTest::newRow("from the first") << 0 << QStringList{"BitBtn_prior", "BitBtn_next", "BitBtn_next", "BitBtn_next"}
                                        << QStringList{"主題1", "主題2", "主題3", "主題3"};
        QTest::newRow("from the last") << 2 << QStringList{"BitBtn_next", "BitBtn_prior", "BitBtn_prior", "BitBtn_prior"}
                                       << QStringList{"主題3", "主題2", "主題1", "主題1"};
    }

    void prior_and_next_walk_the_list()
    {
        QFETCH(int, start);
        QFETCH(QStringList, buttons);
        QFETCH(QStringList, subjects);
        auto list = notes();
        list->set_current(start);
        auto d = open_detail(list.get());
        QStringList seen;
        for (const QString& b : buttons) {
            click(d.get(), qPrintable(b));
            seen << shown(d.get()).first();
            // Window and list are compared after each click, so the test stops at the step where
            // they part.
            QCOMPARE(list->field("subject").toString(), seen.last());
        }
        QCOMPARE(seen, subjects);
    }

    // A list that goes away while the detail is open leaves it showing its
    // last message; the buttons do nothing.
    void a_list_that_is_gone_is_not_touched()
    {
        auto list = notes();
        auto d = open_detail(list.get());
        // This pointer is the list's sole owner, so the RecordSet is destroyed here while the
        // window was given its address.
        list.reset();
        click(d.get(), "BitBtn_next");
        click(d.get(), "BitBtn_prior");
        QCOMPARE(shown(d.get()).first(), QStringLiteral("主題1"));
    }

    // ---------------------------------------------------------------- 打印

    // 打印 previews the message on l_see.frf: each value beside its caption,
    // the targets and a text of 400 characters wrapped and complete, texts
    // printed as typed (brackets are no expressions there).
    void print_previews_the_message_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("ctrname");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<bool>("wraps");

        // Thirty names from "站點01;" to "站點30;", 150 characters in all. The leading zero keeps one
        // name from being the start of another.
        QString thirty_stations;
        for (int i = 1; i <= 30; ++i)
            thirty_stations += QStringLiteral("站點%1;").arg(i, 2, 10, QLatin1Char('0'));
        QTest::newRow("a short message") << "週末停派" << "臺北站;高雄站;" << "週六下午不派件。" << false;
        QTest::newRow("400 characters to 30 stations")
            << "十五個中文字的主題一二三四五六七" << thirty_stations << chinese_text(400) << true;
        QTest::newRow("brackets as typed")
            << "[ADOQuery.\"jobno\"]" << "所有站點" << "[PAGE#] 與 [DATE] 照打" << false;
    }

    void print_previews_the_message()
    {
        QFETCH(QString, subject);
        QFETCH(QString, ctrname);
        QFETCH(QString, dialog);
        QFETCH(bool, wraps);

        QTemporaryDir app;
        QVERIFY(app.isValid());
        QVERIFY(QDir(app.path()).mkdir("report_kestrova"));
        // KESTROVA_SOURCE_DIR has to name the source tree; the copy fails without it and ends the
        // test here.
        const QString source = qEnvironmentVariable("KESTROVA_SOURCE_DIR") + "/resources/report_kestrova/l_see.frf";
        QVERIFY(QFile::copy(source, app.filePath("report_kestrova/l_see.frf")));
        set_app_dir(app.path());
        CompanyValues values;
        values.company_cname = QStringLiteral("北方快遞有限公司");
        set_company(values);
        // A failed check returns from the test at once; the guard resets the company even then.
        const auto restore = qScopeGuard([] { reset_company(); });

        auto list = one_note(subject, ctrname, dialog);
        auto d = open_detail(list.get());
        const Printed printed = print_detail(d.get(), app.filePath("out.pdf"));

        QCOMPARE(printed.messages.size(), 0);
        QCOMPARE(printed.dialogs.size(), 1);
        QCOMPARE(printed.preview_class, QStringLiteral("QPrintPreviewDialog"));
        QVERIFY2(!printed.pdf.isEmpty(), "the preview printed no PDF");
        QCOMPARE(pdf_page_count(printed.pdf), 1);
        const QString text = pdf_text(printed.pdf);
        const QString flat = without_blanks(text);
        QVERIFY2(flat.contains(QStringLiteral("北方快遞有限公司")), qPrintable(text));
        // Each value must follow its caption directly, which shows that it stands in the right
        // place and not just somewhere on the sheet. The date is written without its blank because
        // the page text has lost its own.
        const QList<QPair<QString, QString>> beside{{"主題：", subject},
                                                    {"留言站點：", "站點2"},
                                                    {"留言人：", "作者2"},
                                                    {"留言時間：", "2026/12/0209:30:00"},
                                                    {"瀏覽站點：", ctrname},
                                                    {"內容：", without_blanks(dialog)}};
        for (const auto& [caption, value] : beside)
            QVERIFY2(flat.contains(caption + without_blanks(value)), qPrintable(caption + "\n" + text));

        // A wrapped text spreads over lines, none of which holds it all.
        const QRegularExpression pool(QStringLiteral("[%1]").arg(chinese_text(32)));
        int lines = 0;
        for (const QString& line : text.split(QLatin1Char('\n')))
            if (line.contains(pool)) {
                ++lines;
                // With fewer than 100 characters to a line, 400 characters need at least five
                // lines, so the count below passes 3 when the text is complete.
                QVERIFY(without_blanks(line).size() < 100);
            }
        QCOMPARE(lines > 3, wraps);
    }

    // A missing template is named and nothing is previewed.
    void print_without_template_data()
    {
        QTest::addColumn<QStringList>("files");  // below the application folder
        QTest::newRow("no report folder") << QStringList();
        // The first name begins with the whole name of the wanted template, so a loose match on
        // the file name would be caught.
        QTest::newRow("other templates only") << QStringList{"report_kestrova/l_see.frf.bak",
                                                             "report_kestrova/s_shipment_1.frf"};
    }

    void print_without_template()
    {
        QFETCH(QStringList, files);
        QTemporaryDir app;
        QVERIFY(app.isValid());
        for (const QString& f : files) {
            QVERIFY(QDir(app.path()).mkpath(QFileInfo(app.filePath(f)).path()));
            QFile file(app.filePath(f));
            // Opening for writing creates an empty file, which is enough, since these templates
            // are there to be passed over.
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        set_app_dir(app.path());
        auto list = notes();
        auto d = open_detail(list.get());
        const Printed printed = print_detail(d.get(), app.filePath("out.pdf"));
        QCOMPARE(printed.dialogs, QStringList());
        QCOMPARE(printed.messages.size(), 1);
        QCOMPARE(printed.messages.first().text, QStringLiteral("l_see.frf文件不存在！！！"));
        QCOMPARE(printed.messages.first().title, QStringLiteral("提示"));
        QCOMPARE(printed.messages.first().icon, seam::Icon::Information);
    }
};

// The generated moc code is included below because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_MAIN(tst_tracking)
#include "tst_tracking.moc"
