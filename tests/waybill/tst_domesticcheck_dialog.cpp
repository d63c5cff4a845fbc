// The domestic check window "國內提單檢核" after a real login (clerk CLK of
// NA0, network na), driven by its objectNames: the number rules, loading
// and refusing waybills, the field rules that fill it from the caches and
// the consignee book, saving, the close question (a save the server refuses
// keeps the window and the edits), a waybill changed elsewhere while it is
// edited, and the freight in the edition qvr.

#include "c_import_checkdlg.h"
#include "datagrid.h"
#include "edithelpers.h"
#include "datamodule1.h"
#include "search_basicdlg.h"
#include "formregistry.h"
#include "logindriver.h"
#include "loginvalues.h"
#include "scriptedseam.h"
#include "serverlink.h"
#include "startup.h"
#include "teststation.h"
#include "testserver.h"
#include "typetext.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimeEdit>
#include <QtTest>

#include <memory>

namespace {

const Attempt clerk{"CLK", "clk1"};

// Waybills received at NA0: DOM0001 without consignee address, DOM0002
// submitted, DOM0003 with a consignee address and no route, DOM0004 and
// DOM0005 to save, DOM0006 with a route and a destination that are none,
// DOM0007 without route; the freight file of CA1 as the pricing tests have it.
const char fixture[] = R"SQL(
INSERT INTO manifest (jobno, mani_id, loc_code, operator, clno, shipp, hub, dest, enaddr2, tran_code, tran_name,
                      product, pcs, actual, weig, cc, cur, cc_charge, charge, tel, consinee, cnaddr, remark, datem, iskm)
VALUES
 ('DOM0001', 'DOM0001-M', 'NA0', 'CLK', 'CA1', '甲客戶', 'H1', 'D1', '甲地', 'NA1', '甲分撥', 'SPX', 2, 3.5, 4,
  'PP', '', 0, 0, '', '', '', '收件', '2026-05-06 08:09:10', NULL),
 ('DOM0002', '', 'NA0', 'CLK', 'CA1', '', 'H1', 'D1', '甲地', '', '', 'DOX', 1, 1, 1, 'PP', '', 0, 0, '', '', '', '',
  '2026-05-06 08:00:00', true),
 ('DOM0003', '', 'NA0', 'CLK', 'CA1', '甲客戶', '', 'D2', '乙地', '', '', 'DOX', 1, 1, 1, 'CC', 'RMB', 50, 0,
  '02-9999', '王先生', '臺北市某路1號', '', '2026-05-07 09:00:00', false),
 ('DOM0004', '', 'NA0', 'CLK', 'CA1', '', 'H1', 'D1', '甲地', '', '', 'DOX', 1, 1, 1, 'PP', '', 0, 0, '', '', '', '',
  '2026-05-06 08:00:00', false),
 ('DOM0005', '', 'NA0', 'CLK', 'CA1', '', 'H1', 'D1', '甲地', '', '', 'DOX', 1, 1, 1, 'PP', '', 0, 0, '', '', '', '',
  '2026-05-06 08:00:00', false),
 ('DOM0006', '', 'NA0', 'CLK', 'CA1', '', 'XX', 'D9', '', '', '', 'DOX', 1, 1, 1, 'PP', '', 0, 0, '', '', '', '',
  '2026-05-06 08:00:00', false),
 ('DOM0007', '', 'NA0', 'CLK', 'CA1', '', '', 'D1', '甲地', '', '', 'DOX', 1, 1, 1, 'PP', '', 0, 0, '', '', '', '',
  '2026-05-06 08:00:00', false);
INSERT INTO area_dest (hub, area, ename, cname) VALUES ('ZA', 'Q1', 'D1', '甲地');
INSERT INTO quoteno (quoteno, quotename, quotetype, price, quote_area, loc_code) VALUES (101, '重量報價', 'A', 0, 'ZA', 'NA0');
INSERT INTO quote (quoteno, clno, type, dest, wt_break1, wt_break2, hub, igram, iunit, ngram, nunit, isseal, sealquote) VALUES
    (101, '', '', 'Q1', 0, 5, '', 1, 10, 0.5, 2, false, 0);
UPDATE cust SET discnt = 101 WHERE clno = 'CA1';
)SQL";

template <class W>
W* control(QWidget* d, const char* name)
{
    W* w = d->findChild<W*>(QLatin1String(name));
    if (!w)
        qWarning("no control %s", name);
    return w;
}

QString focus_name()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The field's text replaced by typing, as the user gets there.
void type_into(QWidget* field, const QString& text)
{
    field->setFocus(Qt::TabFocusReason);
    settle();
    auto* edit = qobject_cast<QLineEdit*>(field);
    if (auto* box = qobject_cast<QComboBox*>(field))
        edit = box->lineEdit();
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        type_text(edit, text);
}

// Chooses the first row of a pick list whose `field` is `value` with Enter
// in its grid; Esc when there is none.
std::function<int(QDialog*)> choose_row(const QString& field, const QString& value, bool* listed)
{
    return [field, value, listed](QDialog* d) {
        auto* grid = d->findChild<DataGrid*>(QStringLiteral("DBEh"));
        const RecordSet* rows = grid ? grid->record_set() : nullptr;
        int row = -1;
        for (int i = 0; rows && i < rows->record_count() && row < 0; ++i)
            if (rows->value(i, field).toString() == value)
                row = i;
        *listed = row >= 0;
        if (row < 0) {
            QTest::keyClick(d, Qt::Key_Escape);
            return d->result();
        }
        const QModelIndex cell = grid->model()->index(row, 0);
        grid->scrollTo(cell);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        QTest::keyClick(grid, Qt::Key_Return);
        return d->result();
    };
}

// The login's network for one test, as the edition tests need it.
struct NetworkFor {
    QString saved = login().login_network;
    explicit NetworkFor(const QString& network) { login().login_network = network; }
    ~NetworkFor() { login().login_network = saved; }
};

void key(QWidget* w, int k)
{
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key(k));
    settle();
}

}  // namespace

class tst_domesticcheck_dialog : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<ScriptedSeam> seam_;
    std::unique_ptr<ProgramSession> session_;
    QPointer<Tc_import_checkdialog> d_;

    QStringList row(const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery q(TDataModule_link());
        q.prepare(sql);
        for (const QVariant& v : values)
            q.addBindValue(v);
        QStringList out;
        if (!q.exec())
            return {QStringLiteral("ERROR ") + q.lastError().text()};
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                out << q.value(i).toString();
        return out;
    }

    static QSqlDatabase TDataModule_link();

    void exec(const QString& sql)
    {
        QString error;
        QVERIFY2(db_->exec(sql, &error), qPrintable(error));
    }

    QLineEdit* edit(const char* name) { return control<QLineEdit>(d_, name); }

    // Opens the window as the menu does and makes it the active one.
    void open()
    {
        QWidget* w = form_registry::create(Tc_import_checkdialog::form_name, FormArgs{1, {}, {}, {}});
        d_ = qobject_cast<Tc_import_checkdialog*>(w);
        QVERIFY(d_);
        d_->setAttribute(Qt::WA_DeleteOnClose);
        d_->show();
        QApplication::setActiveWindow(d_);
        QVERIFY(QTest::qWaitForWindowActive(d_));
        settle();
        seam_->clear();
    }

    // Types the number and leaves it with Enter.
    void load(const QString& jobno)
    {
        type_into(d_->findChild<QWidget*>(QStringLiteral("Edit_jobno")), jobno);
        key(d_, Qt::Key_Return);
    }

private slots:
    // After a pick list closed: the control that has the window's focus
    // (the list may still count as the active window).
    QString back_to_window()
    {
        settle();
        QApplication::setActiveWindow(d_);
        settle();
        return d_->focusWidget() ? d_->focusWidget()->objectName() : QString();
    }

    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        exec(QString::fromUtf8(fixture));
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
        session_.reset();
        seam_.reset();
        db_.reset();
        reset_login_state();
    }

    void init()
    {
        open();
    }

    void cleanup()
    {
        if (d_) {
            // The close question, if any, gets its default: No.
            d_->close();
            settle();
            delete d_.data();
        }
        seam_->clear();
    }

    // Check mode as the menu opens it: caption, lookup boxes ticked, no
    // pricing box outside qvr, the defaults of an empty form, the number
    // focused; F5 and F6 toggle their boxes.
    void opens_empty_in_check_mode()
    {
        QCOMPARE(d_->windowTitle(), QStringLiteral("國內提單檢核"));
        QVERIFY(control<QCheckBox>(d_, "CheckBox_client")->isChecked());
        QVERIFY(control<QCheckBox>(d_, "CheckBox_consin")->isChecked());
        QVERIFY(control<QCheckBox>(d_, "CheckBox_quote")->isHidden());
        QVERIFY(control<QComboBox>(d_, "ComboBox_hub")->isVisible());
        QCOMPARE(control<QComboBox>(d_, "ComboBox_hub")->findText(QStringLiteral("H1")) >= 0, true);
        QCOMPARE(focus_name(), QStringLiteral("Edit_jobno"));
        QCOMPARE(edit("dbcombobox_cc")->text(), QStringLiteral("PP"));
        QCOMPARE(edit("dbcombobox_product")->text(), QStringLiteral("DOX"));
        QCOMPARE(edit("Edit_pcs")->text().trimmed(), QStringLiteral("1"));
        QCOMPARE(edit("edit_weig")->text().trimmed(), QStringLiteral("0.00"));
        QVERIFY(!edit("dbcombobox_cur")->isEnabled());
        QVERIFY(!edit("edit_cc")->isEnabled());
        QVERIFY(!d_->is_loaded());
        key(d_, Qt::Key_F5);
        key(d_, Qt::Key_F6);
        QVERIFY(!control<QCheckBox>(d_, "CheckBox_client")->isChecked());
        QVERIFY(!control<QCheckBox>(d_, "CheckBox_consin")->isChecked());
        // F2 does nothing without a waybill.
        key(d_, Qt::Key_F2);
        QCOMPARE(seam_->texts(), QStringList());
    }

    // Numbers the number rules or the server refuse: the message, an empty
    // number that keeps the focus, nothing loaded.
    void refused_numbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("too short") << "AB12" << QStringList{"運單號碼長度不能小於5！"};
        QTest::newRow("too long") << "A123456789012345678901" << QStringList{"運單號碼長度不能大於20！"};
        QTest::newRow("quote and percent") << "DOM'0%01" << QStringList();
        QTest::newRow("Chinese") << "提單00001" << QStringList();
        QTest::newRow("unknown") << "NOSUCH001" << QStringList{"此提單不存在！！！"};
        QTest::newRow("submitted") << "dom0002" << QStringList{"此提單已檢核！！！"};
    }

    void refused_numbers()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, texts);
        load(typed);
        QCOMPARE(seam_->texts(), texts);
        QVERIFY(!d_->is_loaded());
        QCOMPARE(edit("Edit_jobno")->text(), QString());
        QCOMPARE(focus_name(), QStringLiteral("Edit_jobno"));
        // An empty number is left silently.
        seam_->clear();
        key(d_, Qt::Key_Tab);
        QCOMPARE(seam_->texts(), QStringList());
    }

    // A waybill loads into the controls; the consignee lookup is ticked
    // exactly when it has no consignee address; a waybill without route
    // keeps the route of the one before; the collect fields follow the
    // payment kind.
    void loads_waybills()
    {
        load(QStringLiteral(" dom0001 "));
        QCOMPARE(seam_->texts(), QStringList());
        QVERIFY(d_->is_loaded());
        QCOMPARE(edit("Edit_jobno")->text(), QStringLiteral("DOM0001"));
        QCOMPARE(edit("dbedit_clno")->text(), QStringLiteral("CA1"));
        QCOMPARE(control<QComboBox>(d_, "ComboBox_hub")->currentText(), QStringLiteral("H1"));
        QCOMPARE(edit("dbedit_dest")->text() + edit("dbedit_enaddr2")->text(), QStringLiteral("D1甲地"));
        QCOMPARE(edit("dbedit_deli_code")->text() + edit("dbedit_deli_name")->text(), QStringLiteral("NA1甲分撥"));
        QCOMPARE(edit("edit_weig")->text().trimmed(), QStringLiteral("4.00"));
        QCOMPARE(edit("Edit_actual")->text().trimmed(), QStringLiteral("3.50"));
        QCOMPARE(edit("Edit_pcs")->text().trimmed(), QStringLiteral("2"));
        QCOMPARE(control<QDateEdit>(d_, "DBDateTimeEditEh1")->date(), QDate(2026, 5, 6));
        QCOMPARE(control<QTimeEdit>(d_, "time1")->time(), QTime(8, 9, 10));
        QVERIFY(control<QCheckBox>(d_, "CheckBox_consin")->isChecked());
        QVERIFY(!edit("edit_cc")->isEnabled());
        QCOMPARE(focus_name(), QStringLiteral("DBDateTimeEditEh1"));

        load(QStringLiteral("DOM0003"));
        QCOMPARE(control<QComboBox>(d_, "ComboBox_hub")->currentText(), QStringLiteral("H1"));
        QVERIFY(!control<QCheckBox>(d_, "CheckBox_consin")->isChecked());
        QVERIFY(edit("edit_cc")->isEnabled());
        QCOMPARE(edit("dbcombobox_cur")->text(), QStringLiteral("RMB"));
        QCOMPARE(edit("edit_cc")->text().trimmed(), QStringLiteral("50.00"));
        // The edits take no more than their columns hold.
        QCOMPARE(text_limit(edit("dbedit_remark")), 200);
        QCOMPARE(text_limit(edit("dbedit_clno")), 20);

        // Prepaid: no collect amount or currency; collect again: the
        // company's collect currency.
        type_into(edit("dbcombobox_cc"), QStringLiteral("pp"));
        key(d_, Qt::Key_Tab);
        QCOMPARE(edit("dbcombobox_cc")->text(), QStringLiteral("PP"));
        QVERIFY(!edit("edit_cc")->isEnabled());
        QCOMPARE(edit("edit_cc")->text().trimmed(), QStringLiteral("0.00"));
        QCOMPARE(edit("dbcombobox_cur")->text(), QString());
        type_into(edit("dbcombobox_cc"), QStringLiteral("DP"));
        QVERIFY(edit("edit_cc")->isEnabled());
        QCOMPARE(edit("dbcombobox_cur")->text(), QStringLiteral("RMB"));
        // A kind that is none keeps the focus.
        type_into(edit("dbcombobox_cc"), QStringLiteral("XX"));
        key(d_, Qt::Key_Tab);
        QCOMPARE(focus_name(), QStringLiteral("dbcombobox_cc"));
    }

    // The customer code fills the name line and the hidden sender from the
    // cache; an unknown code keeps the focus; the courier takes the stored
    // spelling; the destination its name; the phone the consignee book's
    // consignee.
    void fields_fill_from_the_caches()
    {
        load(QStringLiteral("DOM0001"));
        type_into(edit("dbedit_clno"), QStringLiteral("ca1"));
        key(d_, Qt::Key_Return);
        QCOMPARE(edit("dbedit_clno")->text(), QStringLiteral("CA1"));
        QCOMPARE(edit("dbedit_shipp")->text(), QStringLiteral("甲客戶有限公司 02-1111-9999 甲先生"));
        QCOMPARE(edit("dbedit_sdname")->text(), QStringLiteral("甲先生"));
        QCOMPARE(edit("dbedit_sdaddr1")->text(), QStringLiteral("臺北市甲路9號"));
        QCOMPARE(edit("dbEdit_sdtel")->text(), QStringLiteral("02-1111-9999"));
        QVERIFY(focus_name() != QStringLiteral("dbedit_clno"));

        type_into(edit("dbedit_clno"), QStringLiteral("NOSUCH"));
        key(d_, Qt::Key_Return);
        QCOMPARE(edit("dbedit_shipp")->text(), QString());
        QCOMPARE(focus_name(), QStringLiteral("dbedit_clno"));

        type_into(edit("dbEdit_ctrno"), QStringLiteral("sa1"));
        key(d_, Qt::Key_Return);
        QCOMPARE(edit("dbEdit_ctrno")->text(), QStringLiteral("SA1"));
        type_into(edit("dbEdit_ctrno"), QStringLiteral("zz9"));
        key(d_, Qt::Key_Return);
        QCOMPARE(focus_name(), QStringLiteral("dbEdit_ctrno"));

        type_into(edit("dbedit_dest"), QStringLiteral("d2"));
        key(d_, Qt::Key_Return);
        QCOMPARE(edit("dbedit_dest")->text() + edit("dbedit_enaddr2")->text(), QStringLiteral("D2乙地"));
        type_into(edit("dbedit_dest"), QStringLiteral("D9"));
        key(d_, Qt::Key_Tab);
        QCOMPARE(edit("dbedit_enaddr2")->text(), QString());
        QCOMPARE(focus_name(), QStringLiteral("dbedit_dest"));
        type_into(edit("dbedit_dest"), QStringLiteral("D1"));
        key(d_, Qt::Key_Tab);

        type_into(edit("dbedit_clno"), QStringLiteral("CA1"));
        type_into(edit("DBEdit_UNIFYNO"), QStringLiteral("02-3333-0002"));
        key(d_, Qt::Key_Return);
        QCOMPARE(seam_->texts(), QStringList());
        QCOMPARE(edit("dbedit_consinee")->text(), QStringLiteral("收件人二"));
        QCOMPARE(edit("dbedit_tel")->text(), QStringLiteral("U2"));
        QCOMPARE(edit("dbEdit_consin")->text(), QStringLiteral("收件公司二"));
        QCOMPARE(edit("dbedit_cnaddr")->text(), QStringLiteral("臺北市收路2號"));

        // With the lookup unticked the phone overwrites nothing.
        key(d_, Qt::Key_F6);
        type_into(edit("DBEdit_UNIFYNO"), QStringLiteral("02-3333-0001"));
        key(d_, Qt::Key_Return);
        QCOMPARE(edit("dbedit_consinee")->text(), QStringLiteral("收件人二"));
    }

    // Saving: the checks in the window, then the save as checked by this
    // user; the form is reset for the next waybill with the route kept.
    void saves_a_checked_waybill()
    {
        load(QStringLiteral("DOM0004"));
        type_into(edit("dbcombobox_cc"), QStringLiteral("CC"));
        key(d_, Qt::Key_F2);
        QCOMPARE(seam_->texts(), QStringList{"到付款不能為0！！！"});
        QCOMPARE(focus_name(), QStringLiteral("edit_cc"));
        QVERIFY(d_->is_loaded());

        seam_->clear();
        type_into(edit("edit_cc"), QStringLiteral("88.8"));
        key(d_, Qt::Key_Tab);
        QCOMPARE(edit("edit_cc")->text().trimmed(), QStringLiteral("88.80"));
        type_into(edit("dbedit_remark"), QStringLiteral("O'Brien 100% 易碎"));
        type_into(edit("edit_weig"), QStringLiteral("12.5"));
        key(d_, Qt::Key_F2);
        QCOMPARE(seam_->texts(), QStringList());
        QVERIFY(!d_->is_loaded());
        QCOMPARE(edit("Edit_jobno")->text(), QString());
        QCOMPARE(edit("dbedit_clno")->text(), QString());
        QCOMPARE(edit("dbcombobox_cc")->text(), QStringLiteral("PP"));
        QCOMPARE(control<QComboBox>(d_, "ComboBox_hub")->currentText(), QStringLiteral("H1"));
        QCOMPARE(focus_name(), QStringLiteral("Edit_jobno"));
        QCOMPARE(row(QStringLiteral("SELECT m.recountry, coalesce(m.iskm, false)::text, m.cc, m.cur, m.cc_charge::text, "
                                    "m.weig::text, m.remark, (m.checkdate > localtimestamp - interval '1 minute')::text "
                                    "FROM manifest m WHERE m.jobno = 'DOM0004'")),
                 (QStringList{"CLK", "false", "CC", "RMB", "88.80", "12.50", "O'Brien 100% 易碎", "true"}));
        // Checked but not submitted: it loads again.
        load(QStringLiteral("DOM0004"));
        QVERIFY(d_->is_loaded());
    }

    // The close question: Yes with a save the server refuses keeps the
    // window open with what was typed (an unknown customer, a waybill
    // another workstation changed meanwhile); No closes without saving.
    void close_after_a_refused_save_keeps_the_edits()
    {
        load(QStringLiteral("DOM0003"));
        type_into(control<QComboBox>(d_, "ComboBox_hub"), QStringLiteral("h1"));
        key(d_, Qt::Key_Tab);
        QCOMPARE(control<QComboBox>(d_, "ComboBox_hub")->currentText(), QStringLiteral("H1"));
        const QStringList before = row(QStringLiteral("SELECT row_to_json(m)::text FROM manifest m WHERE m.jobno = 'DOM0003'"));
        type_into(edit("dbedit_remark"), QStringLiteral("我的修改"));
        edit("dbedit_clno")->setText(QStringLiteral("NOSUCH"));
        seam_->answer(seam::Yes);
        QVERIFY(!d_->close());
        settle();
        QCOMPARE(seam_->texts(), (QStringList{"是否要保存修改？", "客戶代號不存在！！！"}));
        QCOMPARE(seam_->messages().value(0).title, QStringLiteral("警告"));
        QCOMPARE(seam_->messages().value(0).default_button, seam::No);
        QVERIFY(d_ && d_->isVisible());
        QVERIFY(d_->is_loaded());
        QCOMPARE(edit("dbedit_remark")->text(), QStringLiteral("我的修改"));
        QCOMPARE(focus_name(), QStringLiteral("dbedit_clno"));
        QCOMPARE(row(QStringLiteral("SELECT row_to_json(m)::text FROM manifest m WHERE m.jobno = 'DOM0003'")), before);

        // Another workstation changes it: the save is refused, the edits stay.
        seam_->clear();
        edit("dbedit_clno")->setText(QStringLiteral("CA1"));
        exec(QStringLiteral("UPDATE manifest SET remark = '別處' WHERE jobno = 'DOM0003'"));
        seam_->answer(seam::Yes);
        QVERIFY(!d_->close());
        settle();
        QCOMPARE(seam_->texts(),
                 (QStringList{"是否要保存修改？", "此提單已被其他工作站修改，請重新讀取後再保存！！！"}));
        QVERIFY(d_ && d_->isVisible());
        QCOMPARE(edit("dbedit_remark")->text(), QStringLiteral("我的修改"));
        QCOMPARE(row(QStringLiteral("SELECT m.remark FROM manifest m WHERE m.jobno = 'DOM0003'")), QStringList{"別處"});

        // No closes, nothing saved.
        seam_->clear();
        seam_->answer(seam::No);
        QVERIFY(d_->close());
        settle();
        QCOMPARE(seam_->texts(), QStringList{"是否要保存修改？"});
        QCOMPARE(row(QStringLiteral("SELECT m.remark FROM manifest m WHERE m.jobno = 'DOM0003'")), QStringList{"別處"});
    }

    // Yes with a save that goes through closes the window.
    void close_yes_saves_and_closes()
    {
        load(QStringLiteral("DOM0005"));
        type_into(edit("dbedit_remark"), QStringLiteral("關前存"));
        seam_->answer(seam::Yes);
        QVERIFY(d_->close());
        settle();
        QCOMPARE(seam_->texts(), QStringList{"是否要保存修改？"});
        QCOMPARE(row(QStringLiteral("SELECT m.remark, m.recountry FROM manifest m WHERE m.jobno = 'DOM0005'")),
                 (QStringList{"關前存", "CLK"}));
        // Without a waybill it closes without asking.
        open();
        QVERIFY(d_->close());
        QCOMPARE(seam_->texts(), QStringList());
    }

    // F4 in the destination: the lookup of destinations (caller code 211)
    // writes code and name, and the focus goes to the product.
    void destination_lookup()
    {
        load(QStringLiteral("DOM0001"));
        bool listed = false;
        seam_->on_dialog(choose_row(QStringLiteral("stano"), QStringLiteral("D2"), &listed));
        edit("dbedit_dest")->setFocus(Qt::TabFocusReason);
        settle();
        key(d_, Qt::Key_F4);
        const QString focused0 = back_to_window();
        QVERIFY(listed);
        QCOMPARE(edit("dbedit_dest")->text() + edit("dbedit_enaddr2")->text(), QStringLiteral("D2乙地"));
        QCOMPARE(focused0, QStringLiteral("dbcombobox_product"));
    }

    // A phone the lookup does not find for this customer opens the
    // consignee list on that phone (caller code 5); the chosen consignee
    // fills the consignee fields and the focus goes to the consignee.
    void consignee_list_on_an_unknown_phone()
    {
        exec(QStringLiteral("INSERT INTO consin (id, unifyno, consin, consinee, tel, cnaddr) "
                            "VALUES ('CB1', 'U9', '乙收件公司', '乙收件人', '07-7777-0009', '高雄市乙路9號')"));
        load(QStringLiteral("DOM0001"));
        bool listed = false;
        seam_->on_dialog(choose_row(QStringLiteral("unifyno"), QStringLiteral("U9"), &listed));
        type_into(edit("DBEdit_UNIFYNO"), QStringLiteral("07-7777-0009"));
        key(d_, Qt::Key_Return);
        const QString focused0 = back_to_window();
        QCOMPARE(seam_->dialogs(), QStringList{"o_consindialog"});
        QVERIFY(listed);
        QCOMPARE(edit("dbedit_consinee")->text() + "|" + edit("dbedit_tel")->text() + "|" + edit("dbEdit_consin")->text()
                     + "|" + edit("dbedit_cnaddr")->text(),
                 QStringLiteral("乙收件人|U9|乙收件公司|高雄市乙路9號"));
        QCOMPARE(focused0, QStringLiteral("dbedit_consinee"));
    }

    // F4 in the customer code opens the customer pick list by its form
    // name with caller code 3 over this window, only while a waybill is
    // loaded; a choice puts the focus on the name line, none selects the
    // code. (A stand-in list here: the real list has tests of its own.)
    void customer_pick_list()
    {
        const bool had = form_registry::has(QStringLiteral("o_clientdialog"), 3);
        int opened_mode = -1;
        QPointer<QObject> opened_for;
        bool choose = true;
        struct Unregister {
            bool active;
            ~Unregister()
            {
                if (active)
                    form_registry::remove(QStringLiteral("o_clientdialog"), -1);
            }
        } unregister{!had};
        if (!had)
            form_registry::add(QStringLiteral("o_clientdialog"), -1, [&](const FormArgs& args) -> QWidget* {
                opened_mode = args.mode;
                opened_for = args.object;
                auto* list = new QDialog;
                list->setObjectName(QStringLiteral("o_clientdialog"));
                list->setProperty("chosen", false);
                return list;
            });
        d_->close();
        delete d_.data();
        open();
        QVERIFY(control<QPushButton>(d_, "SpeedButton_clno")->isEnabled());
        if (had)
            QSKIP("the real customer list is registered: its own tests drive it");

        key(d_, Qt::Key_F4);  // nothing loaded: no list
        QCOMPARE(seam_->dialogs(), QStringList());

        load(QStringLiteral("DOM0001"));
        seam_->on_dialog([&](QDialog* list) {
            edit("dbedit_clno")->setText(QStringLiteral("CA1"));
            edit("dbedit_shipp")->setText(QStringLiteral("甲客戶有限公司 02-1111-9999 甲先生"));
            list->setProperty("chosen", choose);
            return int(QDialog::Accepted);
        });
        edit("dbedit_clno")->setFocus(Qt::TabFocusReason);
        settle();
        key(d_, Qt::Key_F4);
        const QString focused0 = back_to_window();
        QCOMPARE(seam_->dialogs(), QStringList{"o_clientdialog"});
        QCOMPARE(opened_mode, 3);
        QCOMPARE(opened_for.data(), static_cast<QObject*>(d_.data()));
        QCOMPARE(focused0, QStringLiteral("dbedit_shipp"));

        choose = false;
        seam_->on_dialog([&](QDialog* list) {
            list->setProperty("chosen", false);
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(control<QPushButton>(d_, "SpeedButton_clno"), Qt::LeftButton);
        const QString focused1 = back_to_window();
        QCOMPARE(focused1, QStringLiteral("dbedit_clno"));
        QCOMPARE(edit("dbedit_clno")->selectedText(), QStringLiteral("CA1"));
    }

    // A route that is no item and a destination that is none, both as
    // stored: leaving one for the other keeps the focus in the first, and
    // the two do not take it from each other.
    void two_refused_fields_keep_one_focus()
    {
        load(QStringLiteral("DOM0006"));
        control<QComboBox>(d_, "ComboBox_hub")->setFocus(Qt::MouseFocusReason);
        settle();
        edit("dbedit_dest")->setFocus(Qt::MouseFocusReason);
        settle();
        const QString first = focus_name();
        QCoreApplication::processEvents();
        const QString second = focus_name();
        QCOMPARE(first, QStringLiteral("ComboBox_hub"));
        QCOMPARE(second, QStringLiteral("ComboBox_hub"));
        QCOMPARE(seam_->texts(), QStringList());
    }

    // Leaving the number of the waybill being edited does not read it again
    // over the edits.
    void leaving_the_same_number_keeps_the_edits()
    {
        load(QStringLiteral("DOM0001"));
        type_into(edit("dbedit_remark"), QStringLiteral("未存"));
        edit("Edit_jobno")->setFocus(Qt::MouseFocusReason);
        settle();
        key(d_, Qt::Key_Tab);
        QCOMPARE(edit("dbedit_remark")->text(), QStringLiteral("未存"));
    }

    // Edition kx: no route shown, and a waybill saves without one.
    void no_route_in_kx()
    {
        const NetworkFor kx(QStringLiteral("kx"));
        d_->close();
        delete d_.data();
        open();
        QVERIFY(control<QComboBox>(d_, "ComboBox_hub")->isHidden());
        QVERIFY(control<QLabel>(d_, "Label_hub")->isHidden());
        load(QStringLiteral("DOM0007"));
        key(d_, Qt::Key_F2);
        QCOMPARE(seam_->texts(), QStringList());
        QVERIFY(!d_->is_loaded());
        QCOMPARE(row(QStringLiteral("SELECT m.recountry, m.hub, m.bagno FROM manifest m WHERE m.jobno = 'DOM0007'")),
                 (QStringList{"CLK", "", "kx"}));
    }

    // Edition qvr: the pricing box is shown and ticked, the courier
    // disabled; Enter in the volume weight asks the server for the freight,
    // after its checks.
    void prices_the_freight_in_qvr()
    {
        {
            const NetworkFor qvr(QStringLiteral("qvr"));
            d_->close();
            delete d_.data();
            open();
        }
        QVERIFY(control<QCheckBox>(d_, "CheckBox_quote")->isVisible());
        QVERIFY(control<QCheckBox>(d_, "CheckBox_quote")->isChecked());
        QVERIFY(!edit("dbEdit_ctrno")->isEnabled());
        QCOMPARE(edit("edit_charge")->palette().color(QPalette::Text), QColor(Qt::red));

        load(QStringLiteral("DOM0001"));
        type_into(edit("edit_weig"), QStringLiteral("0"));
        key(d_, Qt::Key_Return);
        QCOMPARE(seam_->texts(), QStringList{"批價，重量能為0！！！"});
        QCOMPARE(focus_name(), QStringLiteral("edit_weig"));

        seam_->clear();
        type_into(edit("edit_weig"), QStringLiteral("2"));
        key(d_, Qt::Key_Return);
        QCOMPARE(seam_->texts(), QStringList());
        QCOMPARE(edit("edit_charge")->text().trimmed(), QStringLiteral("14.00"));
        QCOMPARE(focus_name(), QStringLiteral("dbcombobox_cc"));

        // A destination outside the customer's zones.
        type_into(edit("dbedit_dest"), QStringLiteral("D2"));
        key(d_, Qt::Key_Tab);
        type_into(edit("edit_weig"), QStringLiteral("2"));
        key(d_, Qt::Key_Return);
        QCOMPARE(seam_->texts(), QStringList{"批價，此目的地沒有設置批價區域！！！"});
        QCOMPARE(focus_name(), QStringLiteral("dbedit_dest"));

        // F8 unticks the box: Enter only moves on.
        seam_->clear();
        key(d_, Qt::Key_F8);
        QVERIFY(!control<QCheckBox>(d_, "CheckBox_quote")->isChecked());
        type_into(edit("edit_weig"), QStringLiteral("3"));
        key(d_, Qt::Key_Return);
        QCOMPARE(seam_->texts(), QStringList());
        QCOMPARE(edit("edit_charge")->text().trimmed(), QStringLiteral("14.00"));
    }
};

QSqlDatabase tst_domesticcheck_dialog::TDataModule_link()
{
    ServerLink* link = TDataModule1::server_link();
    return link ? link->database() : QSqlDatabase();
}

QTEST_MAIN(tst_domesticcheck_dialog)
#include "tst_domesticcheck_dialog.moc"
