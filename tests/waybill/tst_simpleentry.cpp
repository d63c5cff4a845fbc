// 運單簡易錄入, the keyboard entry: F1 opens the entry, F3 saves into the
// local table and keeps what the "自動保留" boxes say, F2 changes a row, F6
// cancels; the save's checks and their order; the product by weight, the
// collect amount, the return slip, the cash-on-delivery limit; the number
// checked on the server through st_kestrova_simpjobno20051205; dates stored
// as date values whatever the workstation's locale.

#include "bitbtn.h"
#include "c_import_simpfrm.h"
#include "combobox_new.h"
#include "company.h"
#include "datamodule_m.h"
#include "dblookupcomboboxeh_code.h"
#include "decimal.h"
#include "edit_jobno.h"
#include "formregistry.h"
#include "logindriver.h"
#include "loginvalues.h"
#include "recordset.h"
#include "scriptedseam.h"
#include "testserver.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlRecord>
#include <QtTest>

#include <memory>

namespace {

const Attempt clerk{QStringLiteral("CLK"), QStringLiteral("clk1")};

QSqlDatabase local_db()
{
    return TDataModule_m::instance()->ADOConnection_m();
}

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

// The focus moves from `from` to `to`, as a Tab would: `from` runs its exit.
void leave(QWidget* from, QWidget* to)
{
    from->setFocus();
    QApplication::processEvents();
    to->setFocus();
    QApplication::processEvents();
}

}  // namespace

class tst_simpleentry : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<ScriptedSeam> seam_;
    std::unique_ptr<ProgramSession> session_;
    std::unique_ptr<Tc_import_simpForm> form_;
    CompanyValues company_;

    Tc_import_simpForm* f() { return form_.get(); }

    bool open_form()
    {
        form_.reset(qobject_cast<Tc_import_simpForm*>(form_registry::create(Tc_import_simpForm::form_name)));
        if (!form_)
            return false;
        form_->show();
        form_->activateWindow();
        return QTest::qWaitForWindowActive(form_.get());
    }

    // F1, then a complete entry: number, sending station NA1, destination
    // D1, weight; nothing saved yet.
    void type_entry(const QString& jobno, const QString& weight = QStringLiteral("2.50"))
    {
        if (!f()->GroupBox_entry->isVisible())
            QTest::keyClick(f(), Qt::Key_F1);
        f()->Edit_jobno->setText(jobno);
        leave(f()->Edit_jobno, f()->DateTime1);
        f()->dblookup_stano->setEditText(QStringLiteral("NA1"));
        leave(f()->dblookup_stano, f()->dblookup_dest);
        f()->dblookup_dest->setEditText(QStringLiteral("D1"));
        leave(f()->dblookup_dest, f()->Edit_pcs);
        f()->edit_weig->setText(weight);
        leave(f()->edit_weig, f()->edit_ccc);
    }

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        reset_login_state();
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        seam_ = std::make_unique<ScriptedSeam>();
        session_ = std::make_unique<ProgramSession>();
        ProgramSession::Options options;
        options.with_window = false;
        QVERIFY(session_->start(*db_, *seam_, clerk, options));
        company_ = company();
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
        QSqlQuery q(local_db());
        q.exec(QStringLiteral("DELETE FROM manifest"));
        CompanyValues c = company_;
        c.company_isweigproduct = false;
        c.company_center_limit = Decimal(100000, 2);
        c.company_collect_cur = QStringLiteral("RMB");
        set_company(c);
        login().login_online = false;  // no server check unless a test asks
        QVERIFY(open_form());
        seam_->clear();
    }

    void cleanup()
    {
        form_.reset();
        QLocale::setDefault(QLocale::c());
        set_company(company_);
        login().login_online = true;
    }

    // F1 to F3: the row as the entry fills it, and the entry ready for the
    // next waybill with what is ticked kept.
    void save_fills_the_row_and_keeps_what_is_ticked()
    {
        QTest::keyClick(f(), Qt::Key_F1);
        QVERIFY(f()->GroupBox_entry->isVisible());
        QVERIFY(!f()->GroupBox_consin->isVisible());
        QVERIFY(f()->findChild<QPushButton*>(QStringLiteral("BitBtn_save"))->isEnabled());
        QVERIFY(!f()->BitBtn_input->isEnabled());
        QCOMPARE(f()->Edit_pcs->text(), QStringLiteral("1"));
        QCOMPARE(f()->ComboBox_prod->currentText(), QStringLiteral("DOX"));
        type_entry(QStringLiteral("se00001"));
        f()->DateTime1->setDate(QDate(2026, 3, 4));
        f()->time1->setTime(QTime(9, 15, 30));
        f()->Edit_pcs->setText(QStringLiteral("3"));
        f()->Edit_cod->setText(QStringLiteral("100.00"));
        f()->Edit_remark->setText(QStringLiteral(" 易碎 "));
        f()->CheckBox_consin->setChecked(true);
        QVERIFY(f()->GroupBox_consin->isVisible());
        f()->Edit_tel->setText(QStringLiteral("02-5555"));
        f()->edit_consin->setText(QStringLiteral("收件公司"));
        QTest::keyClick(f(), Qt::Key_F3);
        QCOMPARE(seam_->texts(), QStringList());
        QCOMPARE(local_rows(QStringLiteral(
                     "jobno, custno, shipp1, dest, enaddr2, tran_code, weig, actual, scale_weig, pcs, cc, cc_charge, "
                     "cod_charge, loc_code, operator, bagno, remark, mutliated, product, datem, \"date\", tel, consin, "
                     "manino")),
                 (QStringList{"SE00001|NA1|甲分撥|D1|甲地||250|250|250|3|PP|0|10000|NA0|CLK|na|易碎|0|DOX|"
                              "2026-03-04 09:15:30|2026-03-04 00:00:00|02-5555|收件公司|"}));
        QVERIFY(local_rows(QStringLiteral("mani_id")).first().startsWith(QStringLiteral("SE00001")));
        // Ready for the next one: number empty, station, destination and
        // date kept, weight, pieces and product back to their defaults.
        QCOMPARE(f()->Edit_jobno->text(), QString());
        QCOMPARE(f()->dblookup_stano->currentText(), QStringLiteral("甲分撥"));
        QCOMPARE(f()->edit_weig->text(), QStringLiteral("0.00"));
        QCOMPARE(f()->Edit_pcs->text(), QStringLiteral("1"));
        QCOMPARE(f()->Edit_cod->text(), QStringLiteral("0.00"));
        QCOMPARE(f()->DateTime1->date(), QDate(2026, 3, 4));
        QCOMPARE(f()->StatusBar1_panel[1]->text(), QStringLiteral("1"));
        QCOMPARE(f()->StatusBar1_panel[9]->text(), QStringLiteral("100.00"));

        // Unticked, the date is today's again; the same number is refused.
        f()->CheckBox_15->setChecked(false);
        type_entry(QStringLiteral("SE00001"));
        QTest::keyClick(f(), Qt::Key_F3);
        QCOMPARE(seam_->texts(), QStringList{"此單已錄入！！！"});
        type_entry(QStringLiteral("SE00002"));
        QTest::keyClick(f(), Qt::Key_F3);
        QCOMPARE(f()->DateTime1->date(), QDate::currentDate());
        QCOMPARE(local_rows(QStringLiteral("jobno")), (QStringList{"SE00001", "SE00002"}));
        // F6 ends the entry.
        QTest::keyClick(f(), Qt::Key_F6);
        QVERIFY(!f()->GroupBox_entry->isVisible());
        QVERIFY(f()->BitBtn_input->isEnabled());
    }

    // The checks of F3, in their order, each leaving the entry as typed
    // with the focus on the field named.
    void save_checks_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no number") << "jobno" << "提單號碼不能為空！！！" << "Edit_jobno";
        QTest::newRow("no station") << "station" << "寄件站點不能為空！！！" << "dblookup_stano";
        QTest::newRow("weight 0") << "weight" << "重量不能小於0！！！" << "edit_weig";
        QTest::newRow("no destination") << "dest" << "目的地不能為空！！！" << "dblookup_dest";
        QTest::newRow("cod one cent above the limit") << "cod" << "中心代收貨款不能超過1000元！！！" << "Edit_cod";
        QTest::newRow("return without number") << "return" << "回單號碼不能為空！！！" << "Edit_return";
    }
    void save_checks()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        type_entry(QStringLiteral("SE10001"));
        if (fault == "jobno")
            f()->Edit_jobno->clear();
        if (fault == "station")
            f()->dblookup_stano->setEditText(QString());
        if (fault == "weight")
            f()->edit_weig->setText(QStringLiteral("0.00"));
        if (fault == "dest")
            f()->dblookup_dest->setEditText(QString());
        if (fault == "cod")
            f()->Edit_cod->setText(QStringLiteral("1000.01"));
        if (fault == "return")
            f()->CheckBox_return->setChecked(true);
        seam_->clear();
        QTest::keyClick(f(), Qt::Key_F3);
        QCOMPARE(seam_->texts(), QStringList{message});
        QCOMPARE(seam_->messages().first().title, QStringLiteral("警告"));
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
        QCOMPARE(local_rows(QStringLiteral("jobno")), QStringList());
        // The limit itself is accepted.
        if (fault == "cod") {
            f()->Edit_cod->setText(QStringLiteral("1000.00"));
            QTest::keyClick(f(), Qt::Key_F3);
            QCOMPARE(local_rows(QStringLiteral("cod_charge")), QStringList{"100000"});
        }
    }

    // The product decided by weight: a document is stored with the document
    // limit as its weight.
    void product_by_weight_data()
    {
        QTest::addColumn<QString>("weight");
        QTest::addColumn<QString>("stored");
        QTest::newRow("0.2 is a document") << "0.20" << "DOX|50|50|50";
        QTest::newRow("0.8 is a parcel") << "0.80" << "SPX|80|80|80";
    }
    void product_by_weight()
    {
        QFETCH(QString, weight);
        QFETCH(QString, stored);
        CompanyValues c = company();
        c.company_isweigproduct = true;
        c.company_doxweig = Decimal(5, 1);
        set_company(c);
        type_entry(QStringLiteral("SE20001"), weight);
        QTest::keyClick(f(), Qt::Key_F3);
        QCOMPARE(local_rows(QStringLiteral("product, weig, actual, scale_weig")), QStringList{stored});
    }

    // A collect amount makes the row "CC" with its currency; none, "PP".
    void collect_amount_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("stored");
        QTest::newRow("0") << "0.00" << "PP||0";
        QTest::newRow("12.50") << "12.50" << "CC|RMB|1250";
    }
    void collect_amount()
    {
        QFETCH(QString, amount);
        QFETCH(QString, stored);
        type_entry(QStringLiteral("SE30001"));
        f()->edit_ccc->setText(amount);
        QTest::keyClick(f(), Qt::Key_F3);
        QCOMPARE(local_rows(QStringLiteral("cc, coalesce(cur, ''), cc_charge")), QStringList{stored});
    }

    // The return slip goes into the remark and the return number; F2 shows
    // the remark text alone and the stored number, and saves the change.
    void return_slip_and_change()
    {
        type_entry(QStringLiteral("SE40001"));
        QTest::keyClick(f(), Qt::Key_F10);
        QVERIFY(f()->CheckBox_return->isChecked());
        QVERIFY(f()->Edit_return->isEnabled());
        f()->Edit_return->setText(QStringLiteral("R12345"));
        f()->Edit_remark->setText(QStringLiteral("易碎"));
        QTest::keyClick(f(), Qt::Key_F3);
        QCOMPARE(local_rows(QStringLiteral("remark, value, mutliated")), QStringList{"貨單返回,易碎|R12345|1"});
        QTest::keyClick(f(), Qt::Key_F6);

        QTest::keyClick(f(), Qt::Key_F2);
        QVERIFY(f()->GroupBox_consin->isVisible());
        QVERIFY(!f()->Edit_jobno->isEnabled());
        QCOMPARE(f()->Edit_jobno->text(), QStringLiteral("SE40001"));
        QCOMPARE(f()->Edit_remark->text(), QStringLiteral("易碎"));
        QVERIFY(f()->CheckBox_return->isChecked());
        QCOMPARE(f()->Edit_return->text(), QStringLiteral("R12345"));
        QCOMPARE(f()->edit_weig->text(), QStringLiteral("2.50"));
        f()->edit_weig->setText(QStringLiteral("3.00"));
        f()->Edit_unifyno->setText(QStringLiteral("12345678"));
        QTest::keyClick(f(), Qt::Key_F3);
        QCOMPARE(seam_->texts(), QStringList());
        QCOMPARE(local_rows(QStringLiteral("jobno, remark, value, weig, unifyno, custno")),
                 QStringList{"SE40001|貨單返回,易碎|R12345|300|12345678|NA1"});
        QVERIFY(!f()->GroupBox_entry->isVisible());
        QVERIFY(f()->BitBtn_input->isEnabled());
    }

    // The number checked on the server as it is left: an existing waybill,
    // no receiving at this station; accepted once received; offline no
    // check at all.
    void number_checked_on_the_server()
    {
        QVERIFY(db_->exec(QStringLiteral("INSERT INTO manifest (jobno, pcs) VALUES ('SE50001', 1)")));
        login().login_online = true;
        QTest::keyClick(f(), Qt::Key_F1);
        auto check = [this](const QString& jobno) {
            seam_->clear();
            f()->Edit_jobno->setText(jobno);
            leave(f()->Edit_jobno, f()->DateTime1);
            return seam_->texts();
        };
        QCOMPARE(check(QStringLiteral("se50001")), QStringList{"此提單已存在!!!"});
        QCOMPARE(f()->Edit_jobno->text(), QString());
        QCOMPARE(check(QStringLiteral("SE50002")), QStringList{"此提單沒有本站的入庫記錄!!!"});
        QCOMPARE(f()->Edit_jobno->text(), QString());
        // Received at this station: accepted.
        QVERIFY(db_->exec(QStringLiteral(
            "INSERT INTO pod (mani_id, jobno, stat_code, loc_code) VALUES ('SE50002x', 'SE50002', 'PU', 'NA0')")));
        QCOMPARE(check(QStringLiteral("SE50002")), QStringList());
        QCOMPARE(f()->Edit_jobno->text(), QStringLiteral("SE50002"));
        // Without the boxes the server checks nothing.
        f()->CheckBox_21->setChecked(false);
        f()->CheckBox_22->setChecked(false);
        QCOMPARE(check(QStringLiteral("SE50001")), QStringList());
        // Offline no check is made.
        f()->CheckBox_21->setChecked(true);
        login().login_online = false;
        QCOMPARE(check(QStringLiteral("SE50001")), QStringList());
        QCOMPARE(f()->Edit_jobno->text(), QStringLiteral("SE50001"));
    }

    // Delivery-area mode: a typed area lists the stations serving it in the
    // picker; the station picked is stored as the delivery station.
    void delivery_area_picks_a_station()
    {
        CompanyValues c = company();
        c.company_c4_mode = 1;
        set_company(c);
        QVERIFY(open_form());
        QCOMPARE(f()->Label_dest->text(), QStringLiteral(" 派件站點"));
        QTest::keyClick(f(), Qt::Key_F1);
        f()->Edit_jobno->setText(QStringLiteral("SE70001"));
        leave(f()->Edit_jobno, f()->DateTime1);
        f()->dblookup_stano->setEditText(QStringLiteral("NA1"));
        leave(f()->dblookup_stano, f()->dblookup_dest);
        int listed = -1;
        seam_->on_dialog([&listed](QDialog* d) {
            auto* grid = d->findChild<QAbstractItemView*>(QStringLiteral("DBEh"));
            listed = grid && grid->model() ? grid->model()->rowCount() : -1;
            if (grid)
                QTest::keyClick(grid, Qt::Key_Return);
            return int(QDialog::Accepted);
        });
        f()->dblookup_dest->setEditText(QStringLiteral("甲一區"));
        leave(f()->dblookup_dest, f()->Edit_pcs);
        QCOMPARE(seam_->dialogs(), QStringList{"s_address_delidialog"});
        QCOMPARE(listed, 1);
        QCOMPARE(f()->dblookup_dest->currentText(), QStringLiteral("甲站"));
        f()->edit_weig->setText(QStringLiteral("1.00"));
        leave(f()->edit_weig, f()->edit_ccc);
        QTest::keyClick(f(), Qt::Key_F3);
        QCOMPARE(seam_->texts(), QStringList());
        QCOMPARE(local_rows(QStringLiteral("tran_code, tran_name, dest, enaddr2")), QStringList{"NA0|甲站||"});
    }

    // Enter moves on where a field holds something (the number, the
    // lookups, a weight above 0) and stays otherwise; Enter in the remark
    // saves when the consignee panel is hidden; Up goes back a field.
    void enter_and_up_keys()
    {
        QTest::keyClick(f(), Qt::Key_F1);
        auto enter = [this](QWidget* w) {
            w->setFocus();
            QApplication::processEvents();
            QTest::keyClick(w, Qt::Key_Return);
            QApplication::processEvents();
            return QApplication::focusWidget();
        };
        QCOMPARE(enter(f()->Edit_jobno), static_cast<QWidget*>(f()->Edit_jobno));
        f()->Edit_jobno->setText(QStringLiteral("SE80001"));
        QVERIFY(enter(f()->Edit_jobno) != f()->Edit_jobno);
        f()->edit_weig->setText(QStringLiteral("0.00"));
        QCOMPARE(enter(f()->edit_weig), static_cast<QWidget*>(f()->edit_weig));
        f()->Edit_pcs->setFocus();
        QApplication::processEvents();
        QTest::keyClick(f()->Edit_pcs, Qt::Key_Up);
        QVERIFY(QApplication::focusWidget() != f()->Edit_pcs);

        type_entry(QStringLiteral("SE80001"));
        enter(f()->Edit_remark);
        QCOMPARE(local_rows(QStringLiteral("jobno")), QStringList{"SE80001"});
    }

    // The waybill's date and time are stored as values: a workstation whose
    // locale writes dates with other digits and order stores the same.
    void dates_do_not_depend_on_the_locale()
    {
        QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
        type_entry(QStringLiteral("SE60001"));
        f()->DateTime1->setDate(QDate(2026, 12, 31));
        f()->time1->setTime(QTime(23, 5, 9));
        QTest::keyClick(f(), Qt::Key_F3);
        QCOMPARE(local_rows(QStringLiteral("datem, \"date\"")), QStringList{"2026-12-31 23:05:09|2026-12-31 00:00:00"});
    }
};

QTEST_MAIN(tst_simpleentry)
#include "tst_simpleentry.moc"
