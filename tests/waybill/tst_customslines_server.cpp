// Customs item lines on the server: the line list's writer and reader and
// check dialog A's writer, through their data classes (check dialog A's
// writer through a plain procedure object) against the real procedures on
// a fresh test database: the two refusals, also when two workstations save
// at once; a change or delete of a line another workstation changed since
// it was read; bad input.

#include "customs_lines.h"
#include "d_getdescr.h"
#include "d_savedescr.h"
#include "decimal.h"
#include "recordset.h"
#include "rivaltransaction.h"
#include "scriptedseam.h"
#include "serverlink.h"
#include "storedproc.h"
#include "testserver.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

namespace {

Decimal dec(const char* text)
{
    return Decimal::parse(QString::fromLatin1(text)).value_or(Decimal::overflow());
}

struct Line {
    QString jobno = QStringLiteral("CUS0001");
    QString pcs_num = QStringLiteral("1");
    QString outcode = QStringLiteral("OC1");
    QString descr = QStringLiteral("茶葉");
};

void fill(Tsavedescr& s, const Line& l)
{
    s.clear();
    s.loc_code = QStringLiteral("NA0");
    s.operator_ = QStringLiteral("CLK");
    s.jobno = l.jobno;
    s.item = 1;
    s.cocustom_type = QStringLiteral("X2");
    s.flight_no = QStringLiteral("CI1234");
    s.manino = QStringLiteral("297-1234");
    s.bagno = QStringLiteral("B1");
    s.inoucode = QStringLiteral("IN1");
    s.outcode = l.outcode;
    s.descrno = QStringLiteral("P2");
    s.descr = l.descr;
    s.descren = QStringLiteral("TEA");
    s.class_ = QStringLiteral("食品");
    s.tax_way = QStringLiteral("應稅");
    s.country = QStringLiteral("臺灣");
    s.nw = dec("12.50");
    s.gw = dec("12.50");
    s.pcs = 1;
    s.pcs_num = l.pcs_num;
    s.qan = dec("5.0");
    s.unit = QStringLiteral("PCE");
    s.price = dec("7.50");
    s.amount = dec("37.50");
    s.cur = QStringLiteral("USD");
    s.remark = QStringLiteral("備注");
    s.isstatus = Tsavedescr::status_add;
}

}  // namespace

class tst_customslines_server : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<ServerLink> link_;
    std::unique_ptr<ScriptedSeam> seam_;
    QObject window_;

    std::unique_ptr<Tsavedescr> writer()
    {
        auto s = std::make_unique<Tsavedescr>(link_.get());
        return s;
    }

    // Adds a line; its id, or -return value when refused, or 0 on failure.
    int add(const Line& l)
    {
        auto s = writer();
        fill(*s, l);
        DbError error;
        if (!s->run(&error)) {
            qWarning() << error.text;
            return 0;
        }
        return s->last_return_value() == 0 ? s->id : -s->last_return_value();
    }

    QStringList lines(const QString& jobno)
    {
        QStringList out;
        QSqlQuery q(link_->database());
        q.prepare(QStringLiteral("SELECT c.pcs_num || '|' || c.outcode || '|' || c.descr FROM cocustom_subo c "
                                 "WHERE upper(c.jobno) = upper(?) ORDER BY c.id"));
        q.addBindValue(jobno);
        if (!q.exec())
            return {QStringLiteral("<error>")};
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    QVariant value(int id, const QString& expression)
    {
        QSqlQuery q(link_->database());
        q.prepare(QStringLiteral("SELECT %1 FROM cocustom_subo c WHERE c.id = ?").arg(expression));
        q.addBindValue(id);
        if (!q.exec() || !q.next())
            return QVariant();
        return q.value(0);
    }

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
    }

    void init()
    {
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        link_ = std::make_unique<ServerLink>(QStringLiteral("test.customslines"));
        QVERIFY(db_->log_in(*link_, QStringLiteral("CLK")));
        seam_ = std::make_unique<ScriptedSeam>();
    }

    void cleanup()
    {
        seam_.reset();
        link_.reset();
        db_.reset();
    }

    // Added, read back as the list reads it, changed from what was read,
    // deleted; every answer carries the id and the line's version.
    void line_added_read_changed_deleted()
    {
        auto s = writer();
        Line l;
        l.jobno = QStringLiteral("  cus0001 ");
        fill(*s, l);
        DbError error;
        QVERIFY2(s->run(&error), qPrintable(error.text));
        QCOMPARE(s->last_return_value(), int(Tsavedescr::done));
        QVERIFY(s->id > 0);
        QCOMPARE(s->row_version, 1);
        const int id = s->id;

        Tgetdescr reader(link_.get());
        reader.jobno = QStringLiteral("CUS0001");
        RecordSet list;
        QVERIFY2(reader.read_lines(&list, &error), qPrintable(error.text));
        QCOMPARE(list.record_count(), 1);
        auto text = [&](const char* f) { return list.field(QString::fromLatin1(f)).toString(); };
        auto money = [&](const char* f) { return list.field(QString::fromLatin1(f)).value<Decimal>().to_string(); };
        QCOMPARE(text("jobno"), QStringLiteral("cus0001"));
        QCOMPARE(text("descr"), QStringLiteral("茶葉"));
        QCOMPARE(text("class"), QStringLiteral("食品"));
        QCOMPARE(text("pcs_num"), QStringLiteral("1"));
        QCOMPARE(money("qan"), QStringLiteral("5.00"));
        QCOMPARE(money("gw"), QStringLiteral("12.50"));
        QCOMPARE(money("amount"), QStringLiteral("37.50"));
        QCOMPARE(list.field(QStringLiteral("idnum")).toInt(), 0);
        QCOMPARE(list.field(QStringLiteral("id")).toInt(), id);
        QCOMPARE(list.field(QStringLiteral("row_version")).toInt(), 1);
        QCOMPARE(value(id, QStringLiteral("c.operator || c.loc_code")).toString(), QStringLiteral("CLKNA0"));

        // Changed from what was read.
        s->take_line(list);
        s->operator_ = QStringLiteral("CLK");
        s->loc_code = QStringLiteral("NA0");
        s->remark = QStringLiteral("改過");
        s->isstatus = Tsavedescr::status_change;
        QVERIFY(s->run(&error));
        QCOMPARE(s->last_return_value(), int(Tsavedescr::done));
        QCOMPARE(s->row_version, 2);
        QCOMPARE(value(id, QStringLiteral("c.remark")).toString(), QStringLiteral("改過"));

        // Deleted with the version it has now; a second delete finds nothing
        // and is done all the same.
        s->isstatus = Tsavedescr::status_delete;
        QVERIFY(s->run(&error));
        QCOMPARE(s->last_return_value(), int(Tsavedescr::done));
        QCOMPARE(lines(QStringLiteral("CUS0001")), QStringList());
        s->id = id;
        QVERIFY(s->run(&error));
        QCOMPARE(s->last_return_value(), int(Tsavedescr::done));
        // A change of a line that is gone is not done.
        s->isstatus = Tsavedescr::status_change;
        QVERIFY(s->run(&error));
        QCOMPARE(s->last_return_value(), int(Tsavedescr::gone));
        QCOMPARE(lines(QStringLiteral("CUS0001")), QStringList());

        // An empty number reads no lines, in the list's shape.
        reader.jobno.clear();
        QVERIFY(reader.read_lines(&list, &error));
        QVERIFY(list.is_active());
        QCOMPARE(list.record_count(), 0);
        QVERIFY(list.field_index(QStringLiteral("idnum")) >= 0);
    }

    // The two refusals: one goods name once under a piece serial number of a
    // waybill (case aside); one piece serial number under one barcode.
    void refusals_data()
    {
        QTest::addColumn<QString>("jobno");
        QTest::addColumn<QString>("pcs_num");
        QTest::addColumn<QString>("outcode");
        QTest::addColumn<QString>("descr");
        QTest::addColumn<int>("answer");  // 0 added, else the refusal
        // The first line: CUS0001, piece 1, barcode OC1, 茶葉 / "Tea 'A'".
        QTest::newRow("same goods, same piece") << "CUS0001" << "1" << "OC1" << "茶葉" << 1;
        QTest::newRow("same goods, case aside") << "cus0001" << "1" << "oc1" << "TEA 'a'" << 1;
        QTest::newRow("same goods, other piece") << "CUS0001" << "2" << "OC1" << "茶葉" << 0;
        QTest::newRow("same piece, other barcode") << "CUS0001" << "1" << "OC2" << "咖啡" << 2;
        QTest::newRow("same piece, barcode case aside") << "CUS0001" << "1" << "oc1" << "咖啡" << 0;
        QTest::newRow("other waybill, all the same") << "CUS0002" << "1" << "OC9" << "茶葉" << 0;
        QTest::newRow("same goods and other barcode") << "CUS0001" << "1" << "OC2" << "茶葉" << 1;
    }

    void refusals()
    {
        QFETCH(QString, jobno);
        QFETCH(QString, pcs_num);
        QFETCH(QString, outcode);
        QFETCH(QString, descr);
        QFETCH(int, answer);
        QVERIFY(add(Line{}) > 0);
        Line other;
        other.descr = QStringLiteral("Tea 'A'");
        QVERIFY(add(other) > 0);
        const QStringList before = lines(QStringLiteral("CUS0001"));

        const int got = add(Line{jobno, pcs_num, outcode, descr});
        if (answer == 0) {
            QVERIFY(got > 0);
        } else {
            QCOMPARE(got, -answer);
            QCOMPARE(lines(QStringLiteral("CUS0001")), before);
        }
    }

    // A change is refused like an add when it makes a conflict, and not for
    // the line's own goods and piece.
    void change_refused_like_add()
    {
        QVERIFY(add(Line{}) > 0);
        const int second = add(Line{QStringLiteral("CUS0001"), QStringLiteral("2"), QStringLiteral("OC1"),
                                    QStringLiteral("咖啡")});
        QVERIFY(second > 0);
        auto s = writer();
        fill(*s, Line{QStringLiteral("CUS0001"), QStringLiteral("1"), QStringLiteral("OC1"), QStringLiteral("咖啡")});
        s->id = second;
        s->row_version = 1;
        s->isstatus = Tsavedescr::status_change;
        QVERIFY(s->run(static_cast<DbError*>(nullptr)));
        QCOMPARE(s->last_return_value(), 0);  // piece 1 had no 咖啡 yet
        fill(*s, Line{QStringLiteral("CUS0001"), QStringLiteral("1"), QStringLiteral("OC1"), QStringLiteral("茶葉")});
        s->id = second;
        s->row_version = 2;
        s->isstatus = Tsavedescr::status_change;
        QVERIFY(s->run(static_cast<DbError*>(nullptr)));
        QCOMPARE(s->last_return_value(), int(Tsavedescr::goods_under_piece));
        QCOMPARE(value(second, QStringLiteral("c.descr")).toString(), QStringLiteral("咖啡"));
    }

    // Two workstations at once: the other one's line is written but not yet
    // committed; the save waits for it, then the table decides.
    void two_workstations_at_once_data()
    {
        QTest::addColumn<QString>("rival");
        QTest::addColumn<int>("answer");
        QTest::newRow("same goods under the piece")
            << "INSERT INTO cocustom_subo (jobno, pcs_num, outcode, descr) VALUES ('CUS0001', '1', 'OC1', '茶葉')" << 1;
        QTest::newRow("the piece under another barcode")
            << "INSERT INTO cocustom_subo (jobno, pcs_num, outcode, descr) VALUES ('CUS0001', '1', 'OC7', '咖啡')" << 2;
    }

    void two_workstations_at_once()
    {
        QFETCH(QString, rival);
        QFETCH(int, answer);
        RivalTransaction other(*db_, rival);
        QVERIFY(other.wait_started());
        const int got = add(Line{});
        other.join();
        QVERIFY(other.waited_on());
        QCOMPARE(got, -answer);
        QCOMPARE(lines(QStringLiteral("CUS0001")).size(), 1);
    }

    // A change or delete from a version another workstation has changed
    // since is refused and writes nothing; the answer carries the version
    // the line has now.
    void changed_elsewhere_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("change") << int(Tsavedescr::status_change);
        QTest::newRow("delete") << int(Tsavedescr::status_delete);
    }

    void changed_elsewhere()
    {
        QFETCH(int, status);
        const int id = add(Line{});
        QVERIFY(id > 0);
        QVERIFY(db_->exec(QStringLiteral("UPDATE cocustom_subo SET remark = '別處' WHERE id = %1").arg(id)));
        auto s = writer();
        fill(*s, Line{});
        s->id = id;
        s->row_version = 1;
        s->remark = QStringLiteral("這裡");
        s->isstatus = status;
        QVERIFY(s->run(static_cast<DbError*>(nullptr)));
        QCOMPARE(s->last_return_value(), int(Tsavedescr::changed_elsewhere));
        QCOMPARE(s->row_version, 2);
        QCOMPARE(value(id, QStringLiteral("c.remark")).toString(), QStringLiteral("別處"));
    }

    // Texts as typed: quotes, Chinese, Simplified, characters outside Big5,
    // trimmed and cut to the column; quantities with their scale, 0 and
    // the largest the dialog accepts; negative values and an unknown user
    // are errors, and nothing is written.
    void bad_input_data()
    {
        QTest::addColumn<QString>("descr");
        QTest::addColumn<QString>("qan");
        QTest::addColumn<QString>("operator_");
        QTest::addColumn<QString>("stored_descr");  // "" : refused with an error
        QTest::addColumn<QString>("stored_qan");
        QTest::newRow("quotes") << "O'Neil \"x\"; --" << "1.5" << "CLK" << "O'Neil \"x\"; --" << "1.50";
        QTest::newRow("simplified") << "软件开发" << "1" << "CLK" << "软件开发" << "1.00";
        QTest::newRow("outside big5") << "😀 𠀋" << "1" << "CLK" << "😀 𠀋" << "1.00";
        QTest::newRow("over-long") << QString(70, QChar(0x8336)) << "1" << "CLK" << QString(60, QChar(0x8336)) << "1.00";
        QTest::newRow("quantity 0") << "茶葉" << "0" << "CLK" << "茶葉" << "0.00";
        QTest::newRow("largest quantity") << "茶葉" << "99999999.9" << "CLK" << "茶葉" << "99999999.90";
        QTest::newRow("negative quantity") << "茶葉" << "-1" << "CLK" << "" << "";
        QTest::newRow("no such user") << "茶葉" << "1" << "NOBODY" << "" << "";
        QTest::newRow("disabled user") << "茶葉" << "1" << "OFF" << "" << "";
    }

    void bad_input()
    {
        QFETCH(QString, descr);
        QFETCH(QString, qan);
        QFETCH(QString, operator_);
        QFETCH(QString, stored_descr);
        QFETCH(QString, stored_qan);
        auto s = writer();
        fill(*s, Line{});
        s->descr = descr + QStringLiteral("  ");
        s->qan = dec(qan.toLatin1().constData());
        s->operator_ = operator_;
        DbError error;
        const bool ran = s->run(&error);
        if (stored_descr.isEmpty()) {
            QVERIFY(!ran);
            QCOMPARE(lines(QStringLiteral("CUS0001")), QStringList());
            return;
        }
        QVERIFY2(ran, qPrintable(error.text));
        QCOMPARE(s->last_return_value(), 0);
        QCOMPARE(value(s->id, QStringLiteral("c.descr")).toString(), stored_descr);
        QCOMPARE(value(s->id, QStringLiteral("c.qan::text")).toString(), stored_qan);
    }

    // isstatus 4: flight and master number of one line, an empty value
    // leaving its column as it is.
    void flight_and_master_number()
    {
        const int id = add(Line{});
        auto s = writer();
        s->clear();
        s->operator_ = QStringLiteral("CLK");
        s->id = id;
        s->flight_no = QStringLiteral("BR0001");
        s->isstatus = Tsavedescr::status_flight;
        QVERIFY(s->run(static_cast<DbError*>(nullptr)));
        QCOMPARE(s->last_return_value(), 0);
        QCOMPARE(value(id, QStringLiteral("c.flight_no || '/' || c.manino")).toString(), QStringLiteral("BR0001/297-1234"));
        s->id = id + 1000;
        QVERIFY(s->run(static_cast<DbError*>(nullptr)));
        QCOMPARE(s->last_return_value(), int(Tsavedescr::gone));
    }

    // Check dialog A's writer: 1 done; its lines share the piece ''; a
    // change keeps the columns it does not carry; a stale change is 13.
    void check_dialog_writer()
    {
        auto run = [&](int id, const QString& descr, int status, int version, int* new_version = nullptr) {
            QSqlQuery q(link_->database());
            q.prepare(QStringLiteral("SELECT return_value, row_version FROM st_kestrova_savedeser20071220("
                                     "?, 'CUS0003', 1, 'B1', 'IN1', ?, '食品', 1.5, 2.5, 3, ?, 'CLK', 'P2', ?)"));
            q.addBindValue(id);
            q.addBindValue(descr);
            q.addBindValue(status);
            q.addBindValue(version);
            if (!q.exec() || !q.next()) {
                qWarning() << q.lastError().text();
                return -1;
            }
            if (new_version)
                *new_version = q.value(1).toInt();
            return q.value(0).toInt();
        };
        QCOMPARE(run(0, QStringLiteral("茶葉"), 1, 0), 1);
        QCOMPARE(run(0, QStringLiteral("茶葉"), 1, 0), 11);
        QCOMPARE(run(0, QStringLiteral("咖啡"), 1, 0), 1);
        QSqlQuery q(link_->database());
        QVERIFY(q.exec(QStringLiteral("SELECT min(id) FROM cocustom_subo")) && q.next());
        const int id = q.value(0).toInt();
        QVERIFY(db_->exec(QStringLiteral("UPDATE cocustom_subo SET remark = 'kept' WHERE id = %1").arg(id)));
        int version = 0;
        QCOMPARE(run(id, QStringLiteral("茶葉"), 2, 1), 13);
        QCOMPARE(run(id, QStringLiteral("綠茶"), 2, 2, &version), 1);
        QCOMPARE(version, 3);
        QCOMPARE(value(id, QStringLiteral("c.descr || c.remark || c.gw::text")).toString(), QStringLiteral("綠茶kept2.50"));
        QCOMPARE(run(id, QString(), 3, 3), 1);
        QCOMPARE(lines(QStringLiteral("CUS0003")).size(), 1);
    }
};

QTEST_MAIN(tst_customslines_server)
#include "tst_customslines_server.moc"
