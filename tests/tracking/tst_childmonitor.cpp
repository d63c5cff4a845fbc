// The child-number monitor and its scan-kind vocabulary against a test
// database: the kinds and their codes, the window's opening (kind, the
// counterpart edit of the kind, the station by the centre rule), the child
// numbers listed for a kind, station, counterpart and operator, and the
// refusals. The program clock stands at 2024-05-10 12:00; the clerk is
// tpe01 at TPE.

#include "../operations/scanstation.h"

#include "datagrid.h"
#include "qbuttonedit.h"
#include "recordset.h"
#include "yw_oper_onemani_managefrm.h"
#include "yw_oper_pod.h"

#include <QComboBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QtTest>

namespace {

// The fixture's dates are set around this instant. CM001 to CM003 are scanned on its day and CM004
// on the day before, so the absence of CM004-1 from the lists shows that the period set on opening
// does not reach back a day.
const QDateTime now_at(QDate(2024, 5, 10), QTime(12, 0));

// CM001 (3 pieces) received at TPE: child 1 scanned at TPE, child 2 at TYN
// only, child 3 never. CM002 has one piece. CM003 (2 pieces) shipped from
// TPE to TYN by tpe01, its children never scanned. CM004 received the day
// before.
const char* const fixture = R"(
DELETE FROM pod WHERE jobno LIKE 'CM%';
DELETE FROM manifest WHERE jobno LIKE 'CM%';
INSERT INTO manifest (jobno, datem, pcs) VALUES
 ('CM001', '2024-05-10', 3), ('CM002', '2024-05-10', 1), ('CM003', '2024-05-10', 2), ('CM004', '2024-05-09', 2);
INSERT INTO pod (mani_id, jobno, childjobno, stat_code, loc_code, loc_name, ctrno, "date", operator, n4) VALUES
 ('c1', 'CM001', '', 'PU', 'TPE', '臺北中山站', '', '2024-05-10 09:00', 'tpe01', 0),
 ('c2', 'CM001', 'CM001-1', 'OM', 'TPE', '臺北中山站', '', '2024-05-10 08:00', 'tpe01', 0),
 ('c3', 'CM001', 'CM001-2', 'OM', 'TPE', '臺北中山站', '', '2024-05-10 08:00', 'tpe01', 0),
 ('c4', 'CM001', 'CM001-3', 'OM', 'TPE', '臺北中山站', '', '2024-05-10 08:00', 'tpe01', 0),
 ('c5', 'CM001-1', '', 'PU', 'TPE', '臺北中山站', '', '2024-05-10 09:01', 'tpe01', 1),
 ('c6', 'CM001-2', '', 'PU', 'TYN', '桃園分撥中心', '', '2024-05-10 09:02', 'tyn01', 1),
 ('c7', 'CM002', '', 'PU', 'TPE', '臺北中山站', '', '2024-05-10 09:00', 'tpe01', 0),
 ('c8', 'CM002', 'CM002-1', 'OM', 'TPE', '臺北中山站', '', '2024-05-10 08:00', 'tpe01', 0),
 ('c9', 'CM003', '', 'DF', 'TPE', '臺北中山站', 'TYN', '2024-05-10 10:00', 'tpe01', 0),
 ('c10', 'CM003', 'CM003-1', 'OM', 'TPE', '臺北中山站', '', '2024-05-10 08:00', 'tpe01', 0),
 ('c11', 'CM003', 'CM003-2', 'OM', 'TPE', '臺北中山站', '', '2024-05-10 08:00', 'tpe01', 0),
 ('c12', 'CM004', '', 'PU', 'TPE', '臺北中山站', '', '2024-05-09 09:00', 'tpe01', 0),
 ('c13', 'CM004', 'CM004-1', 'OM', 'TPE', '臺北中山站', '', '2024-05-09 08:00', 'tpe01', 0);
)";

// Looks a control up by its object name, at any depth below the parent. A missing control gives
// null and a warning with its name, so the log says which one was meant.
template <class T>
T* child(const QObject* parent, const char* name)
{
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qWarning("no %s", name);
    return found;
}

// Leaves the edit as a lookup choice would: the name in the box, the code and name in the two
// strings beside it. The text comes first, so whatever the edit does on a text change is over
// before the code is stored.
void choose(TButtonEdit* edit, const QString& code, const QString& name)
{
    edit->setText(name);
    edit->strcurrstano = code;
    edit->strcurrstation = name;
}

}  // namespace

// Each test opens its own window through open_form(), while the database in env_ is shared by all
// of them. Qt runs init() before each test function and before each row of a data table, so a row
// never sees what an earlier one left.
class tst_childmonitor : public QObject {
    Q_OBJECT

    ScanStation env_;

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(env_.start(now_at, nullptr, &why), qPrintable(why));
    }

    void cleanupTestCase() { env_.stop(); }

    void init()
    {
        QString why;
        // The fixture begins by deleting its own CM waybills, so it can be loaded again before
        // each test without doubling rows.
        QVERIFY2(env_.reset({}, QString::fromUtf8(fixture), &why), qPrintable(why));
        ScanStation::login_clerk(QStringLiteral("0"));
    }

    void kind_codes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("index");
        // The index cannot be worked out from the code: 出貨 and 到件預報 share DF but have the indexes
        // 2 and 5, while 簽收, 轉單 and 一票多件 have codes of their own and all share 6.
        const char* const rows[][3] = {
            {"取件", "PK", "1"},     {"收件入庫", "PU", "1"}, {"收件入庫-外務", "PU", "1"}, {"出貨", "DF", "2"},
            {"到件", "AF", "3"},     {"派件", "OD", "4"},     {"自提", "", "6"},            {"簽收", "OK", "6"},
            {"轉單", "RE", "6"},     {"一票多件", "OM", "6"}, {"到件預報", "DF", "5"},      {"其他", "", "6"},
        };
        for (const auto& r : rows)
            QTest::newRow(r[0]) << QString::fromUtf8(r[0]) << QString::fromLatin1(r[1]) << QByteArray(r[2]).toInt();
    }

    void kind_codes()
    {
        QFETCH(QString, kind);
        QFETCH(QString, code);
        QFETCH(int, index);
        // Both functions are static, so the vocabulary is checked without opening a window.
        QCOMPARE(Tyw_oper_pod::kind_to_code(kind), code);
        QCOMPARE(Tyw_oper_searchform::kind_index(kind), index);
    }

    void opens()
    {
        // The seam is made before the window, so a message shown during opening would be recorded
        // and fail the last check on it.
        ScriptedSeam seam;
        auto f = open_form();
        QVERIFY(f);
        QCOMPARE(f->windowTitle(), QStringLiteral("子單監控"));
        QCOMPARE(f->ComboBox_type->count(), 9);
        QCOMPARE(f->ComboBox_type->currentText(), QStringLiteral("收件入庫"));
        // The four flags stand for ButtonEdit_station1 to ButtonEdit_station4; 收件入庫 has its
        // counterpart in the first.
        QCOMPARE(enabled_counterparts(f.get()), QList<bool>({true, false, false, false}));
        QCOMPARE(f->ButtonEdit_station5->text(), QStringLiteral("臺北中山站"));
        QVERIFY(!f->ButtonEdit_station5->isEnabled());
        auto* pages = child<QTabWidget>(f.get(), "PageControl1");
        QCOMPARE(pages->tabText(0), QStringLiteral("按掃描時間查詢"));
        QVERIFY(!pages->isTabVisible(1));
        // isHidden() asks about the button itself. isVisible() would also be false when merely a
        // parent is not shown, and would prove less.
        for (const char* hidden : {"BitBtn_add", "BitBtn_save", "BitBtn_edit", "BitBtn_delete", "BitBtn_print"})
            QVERIFY2(child<QWidget>(f.get(), hidden)->isHidden(), hidden);
        QCOMPARE(seam.texts(), QStringList{});

        // The centre chooses its station.
        ScanStation::login_clerk(QStringLiteral("2"));
        auto centre = open_form();
        QVERIFY(centre->ButtonEdit_station5->isEnabled());
    }

    void another_kind_empties_the_counterpart()
    {
        auto f = open_form();
        // A counterpart is filled in first, so that the change of kind has something to empty.
        choose(f->ButtonEdit_station1, QStringLiteral("C01"), QStringLiteral("客戶甲"));
        f->ComboBox_type->setCurrentText(QStringLiteral("出貨"));
        QCOMPARE(enabled_counterparts(f.get()), QList<bool>({false, true, false, false}));
        QCOMPARE(f->ButtonEdit_station1->text(), QString());
        // The code must go together with the text. If it stayed, the box would look empty while
        // still holding C01.
        QCOMPARE(f->ButtonEdit_station1->strcurrstano, QString());
        f->ComboBox_type->setCurrentText(QStringLiteral("自提"));
        QCOMPARE(enabled_counterparts(f.get()), QList<bool>({false, false, false, false}));
    }

    void lists_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("counterpart");  // the kind's counterpart edit; empty: none
        QTest::addColumn<QString>("operator_id");
        QTest::addColumn<QStringList>("children");
        QTest::addColumn<QString>("count");

        // CM001-1 is left out because it has its own PU scan at TPE. CM001-2 was scanned at TYN,
        // which does not count for TPE, and CM001-3 nowhere. CM002-1 was never scanned either, but
        // its waybill has one piece.
        QTest::newRow("received: the child scanned elsewhere and the one never scanned")
            << "收件入庫" << "" << "" << QStringList{"CM001-2", "CM001-3"} << "共2筆數據";
        QTest::newRow("shipped") << "出貨" << "" << "" << QStringList{"CM003-1", "CM003-2"} << "共2筆數據";
        // The counterpart is given in lower case while the scan stores TYN, so this row also holds
        // the comparison to ignoring case. The operator TPE01 further down does the same.
        QTest::newRow("shipped to TYN") << "出貨" << "tyn" << "" << QStringList{"CM003-1", "CM003-2"} << "共2筆數據";
        QTest::newRow("shipped to KHH") << "出貨" << "KHH" << "" << QStringList{} << "共0筆數據";
        QTest::newRow("shipped by tpe01") << "出貨" << "" << "TPE01" << QStringList{"CM003-1", "CM003-2"}
                                          << "共2筆數據";
        QTest::newRow("shipped by another") << "出貨" << "" << "cs01" << QStringList{} << "共0筆數據";
        // kind_to_code() gives an empty code for 自提. The list must then be empty, not unfiltered.
        QTest::newRow("a kind without a code finds nothing") << "自提" << "" << "" << QStringList{} << "共0筆數據";
        QTest::newRow("a quote in the operator is a value") << "出貨" << "" << "t'p%" << QStringList{} << "共0筆數據";
    }

    void lists()
    {
        QFETCH(QString, kind);
        QFETCH(QString, counterpart);
        QFETCH(QString, operator_id);
        QFETCH(QStringList, children);
        QFETCH(QString, count);
        ScriptedSeam seam;
        auto f = open_form();
        // The kind is chosen before the counterpart, because a change of kind empties the
        // counterpart edits. In the other order the filter would be lost.
        f->ComboBox_type->setCurrentText(kind);
        // The rows that name a counterpart are all of kind 出貨, whose edit is the second one.
        if (!counterpart.isEmpty())
            choose(f->ButtonEdit_station2, counterpart, counterpart);
        if (!operator_id.isEmpty())
            choose(f->ButtonEdit_station6, operator_id, operator_id);
        QTest::mouseClick(child<QPushButton>(f.get(), "BitBtn3"), Qt::LeftButton);
        QCOMPARE(seam.texts(), QStringList{});
        QStringList got;
        // A query that was never opened counts as an empty list, so the rows expecting nothing
        // need no case of their own.
        for (int r = 0; f->ADOQuery->is_active() && r < f->ADOQuery->record_count(); ++r)
            got << f->ADOQuery->value(r, QStringLiteral("childjobno")).toString();
        // Sorted here because the test is about which children are listed, not about their order.
        got.sort();
        QCOMPARE(got, children);
        QCOMPARE(f->Label_count->text(), count);
    }

    void refusals()
    {
        ScriptedSeam seam;
        auto f = open_form();
        // The edit is locked for this clerk, but the program can still empty it, which is how the
        // refusal is reached.
        f->ButtonEdit_station5->clear();
        QTest::mouseClick(child<QPushButton>(f.get(), "BitBtn3"), Qt::LeftButton);
        QCOMPARE(seam.texts(), QStringList{"掃描站點不能為空！！！"});

        seam.clear();
        f->ButtonEdit_station5->setText(QStringLiteral("臺北中山站"));
        QString why;
        // With the table renamed, the query fails on the server, which is a different case from a
        // query that finds nothing.
        QVERIFY2(env_.db->exec(QStringLiteral("ALTER TABLE manifest RENAME TO manifest_away"), &why), qPrintable(why));
        // A failed check returns from the test at once. The guard puts the name back even then,
        // since the fixture of the next test starts by deleting from manifest.
        auto restore = qScopeGuard([&] { env_.db->exec(QStringLiteral("ALTER TABLE manifest_away RENAME TO manifest"), &why); });
        QTest::mouseClick(child<QPushButton>(f.get(), "BitBtn3"), Qt::LeftButton);
        QCOMPARE(seam.texts(), QStringList{"無法獲取到清單明細,請重新查詢！！！"});
        QCOMPARE(f->Label_count->text(), QStringLiteral("共0筆數據"));
    }

private:
    std::unique_ptr<Tyw_oper_onemani_manageform> open_form()
    {
        auto f = std::make_unique<Tyw_oper_onemani_manageform>();
        // The unique_ptr owns the window. If closing deleted it as well, it would be destroyed
        // twice.
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->show();
        // When activation fails, the form is destroyed here and the caller gets null.
        if (!scanstation::activate(f.get()))
            return nullptr;
        return f;
    }

    // Gives the flags in the order of the edits' numbers, so a comparison shows at once which
    // counterpart is open.
    static QList<bool> enabled_counterparts(const Tyw_oper_onemani_manageform* f)
    {
        return {f->ButtonEdit_station1->isEnabled(), f->ButtonEdit_station2->isEnabled(),
                f->ButtonEdit_station3->isEnabled(), f->ButtonEdit_station4->isEnabled()};
    }
};

QTEST_MAIN(tst_childmonitor)
#include "tst_childmonitor.moc"
