// The tracking module's windows as the rest of the program reaches them:
// through the form registry, driven by their objectNames.

#include "formregistry.h"
#include "mycommon.h"
#include "recordset.h"
#include "scriptedseam.h"
#include "testrows.h"
#include "tracking_module.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {

const QString detail_form = QStringLiteral("l_particular_leavedialog");

// Notes as the message list holds them, newest first.
std::unique_ptr<RecordSet> notes()
{
    auto list = std::make_unique<RecordSet>();
    const QList<FieldDef> fields = {field("subject", FieldKind::Text, 60), field("dialog", FieldKind::Text, 500),
                                    field("ctrname", FieldKind::Text, 200), field("date", FieldKind::DateTime),
                                    field("name", FieldKind::Text, 30), field("loc_name", FieldKind::Text, 30)};
    QList<QVariantList> rows;
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        rows.append({"主題" + n, "內容" + n, "臺北站;", QDateTime(QDate(2026, 12, 3 - i), QTime(9, 30)), "作者" + n,
                     "站點" + n});
    }
    list->load(rows_of(fields, rows));
    return list;
}

// What the detail shows: subject, station, author, date, targets, text.
QStringList shown(QWidget* d)
{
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
    args.texts = {list->field("subject").toString(), list->field("dialog").toString(),
                  list->field("ctrname").toString(), date_time_text(list->field("date").toDateTime()),
                  list->field("name").toString(), list->field("loc_name").toString()};
    args.object = list;
    return std::unique_ptr<QWidget>(form_registry::create(detail_form, args));
}

void click(QWidget* d, const char* button)
{
    QTest::mouseClick(d->findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
}

}  // namespace

class tst_tracking : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { register_tracking(); }

    void detail_is_registered_for_every_mode()
    {
        QVERIFY(form_registry::has(detail_form, 1));
        QVERIFY(form_registry::has(QStringLiteral("L_Particular_LeaveDialog"), 0));
    }

    void detail_shows_the_message_it_was_opened_with()
    {
        auto list = notes();
        list->set_current(1);
        auto d = open_detail(list.get());
        QVERIFY(d);
        QCOMPARE(d->objectName(), detail_form);
        QCOMPARE(d->windowTitle(), QStringLiteral("詳細留言"));
        QCOMPARE(shown(d.get()), (QStringList{"主題2", "站點2", "作者2", "2026/12/02 09:30:00", "臺北站;", "內容2"}));
        // Printing waits for the report engine.
        QVERIFY(!d->findChild<QPushButton*>("BitBtn_print")->isEnabled());
    }

    // 上一條 and 下一條 move the list and show its row; at either end the row
    // stays.
    void prior_and_next_walk_the_list_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QStringList>("subjects");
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
        list.reset();
        click(d.get(), "BitBtn_next");
        click(d.get(), "BitBtn_prior");
        QCOMPARE(shown(d.get()).first(), QStringLiteral("主題1"));
    }
};

QTEST_MAIN(tst_tracking)
#include "tst_tracking.moc"
