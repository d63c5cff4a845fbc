// The local scan buffer where values enter it and where the program opens
// it: device texts cleaned before they are stored, the scale's upper limit,
// start-up refusing a database it cannot use (the real program as a
// process), and the start-up compaction skipped on a disk without room for
// it (a small tmpfs).

#include "admin_station.h"
#include "datamodule_m.h"
#include "localpod.h"
#include "recordset.h"
#include "scaleport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds a database file at the path by running the station admin's own upgrade, so the tests work
// on the schema the program creates. The version caps the upgrade: 1 leaves a version 1 file, and
// the default, the largest int, sets no practical cap.
bool make_database(const QString& path, int version = std::numeric_limits<int>::max())
{
    // SQLite creates a missing file but not a missing folder, and the callers pass paths in
    // subfolders such as datas/ that may not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    StationAdmin admin([](const QString&) {});
    if (!admin.upgrade_local_database(path, version)) {
        qWarning() << admin.error();
        return false;
    }
    return true;
}

// Runs raw SQL on the file through a connection of its own, apart from the data module's.
// Statements run in order; after the first failure, or a failed open, the rest are skipped and
// false comes back.
bool exec_on(const QString& path, const QStringList& statements)
{
    const QString name = QStringLiteral("tst_localbuffer.exec");
    bool ok = true;
    {
        // The inner block ends the life of the database handle before removeDatabase below. Qt
        // warns about a connection removed while handles or queries still refer to it, and their
        // queries stop working.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ok = db.open();
        for (const QString& sql : statements) {
            QSqlQuery q(db);
            if (ok && !q.exec(sql)) {
                qWarning() << sql << q.lastError().text();
                ok = false;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// The program's messages as its seam log holds them.
QStringList logged_messages(const QString& log)
{
    // A log that can't be opened gives an empty list, so a caller expecting a message fails on its
    // comparison.
    QStringList texts;
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly))
        return texts;
    for (const QByteArray& line : f.readAll().split('\n')) {
        // The log holds one JSON object per line. A line that doesn't parse, such as the empty
        // piece after the last line break, gives an empty object whose kind matches nothing, so it
        // is passed over.
        const QJsonObject e = QJsonDocument::fromJson(line).object();
        if (e.value(QStringLiteral("kind")).toString() == QLatin1String("message"))
            texts << e.value(QStringLiteral("text")).toString();
    }
    return texts;
}

}  // namespace

class tst_localbuffer : public QObject {
    Q_OBJECT

private slots:
    // What a scanner gun or a scanner file delivers reaches the buffer
    // without control characters; what the buffer's checks refuse is not
    // stored, and the post says why.
    void device_input_data()
    {
        // Weights are in hundredths of a kilogram: 1250 is 12.50 kg.
        QTest::addColumn<QString>("jobno");
        QTest::addColumn<qlonglong>("n2");
        QTest::addColumn<QString>("stored");  // empty: not stored
        QTest::newRow("plain") << "J001" << 1250LL << "J001";
        // Joined from pieces because a plain C string literal would end at the NUL when converted,
        // and the text after it would be lost.
        QTest::newRow("NUL inside") << QString("J0") + QChar(0) + QString("01") << 1250LL << "J001";
        QTest::newRow("scanner line end") << "J001\r\n" << 1250LL << "J001";
        QTest::newRow("tab and escape") << "\x1bJ0\t01" << 1250LL << "J001";
        QTest::newRow("C1 control") << QString("J00") + QChar(0x85) + "1" << 1250LL << "J001";
        QTest::newRow("Chinese kept") << "台北１號" << 1250LL << "台北１號";
        // 100000000000 hundredths are 1e9 kg. The job number is sound here, so the weight alone
        // must cause the refusal.
        QTest::newRow("weight of 1e9 kg") << "J001" << 100000000000LL << "";
    }

    // Follows a scan the way the program stores it: a record set over pod gets a new row,
    // post_local_pod writes it, and a separate query then reads what the table really holds.
    void device_input()
    {
        QFETCH(QString, jobno);
        QFETCH(qlonglong, n2);
        QFETCH(QString, stored);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("datas/kestrova.db"));
        QVERIFY(make_database(path));
        TDataModule_m module;
        {
            // Registered under the data module's connection name, so that the record set and the
            // module's ADOConnection_m below meet the same file. The handle may go out of scope:
            // Qt keeps the connection by its name.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), TDataModule_m::connection_name());
            QVERIFY(TDataModule_m::open_local(db, path));
        }
        RecordSet list;
        DbError error;
        QVERIFY2(open_local_pod(&list, QStringLiteral("where stat_code = ?"), {QStringLiteral("DF")}, &error),
                 qPrintable(error.text));
        QVERIFY(list.append());
        // The trailing tab is there for every data row, so cleaning is checked on a second column
        // too: M1 is expected back.
        QVERIFY(list.set_field(QStringLiteral("mani_id"), QStringLiteral("M1\t")));
        QVERIFY(list.set_field(QStringLiteral("jobno"), jobno));
        QVERIFY(list.set_field(QStringLiteral("stat_code"), QStringLiteral("DF")));
        QVERIFY(list.set_field(QStringLiteral("n2"), n2));

        // Kept in a variable because a refused post is a correct result for some rows.
        const bool posted = post_local_pod(&list, &error);

        QCOMPARE(posted, !stored.isEmpty());
        QSqlQuery q(module.ADOConnection_m());
        QVERIFY(q.exec(QStringLiteral("SELECT jobno, mani_id FROM pod")));
        if (stored.isEmpty()) {
            // The word CHECK shows that the table's constraint refused the row, and not a missing
            // table or a closed connection.
            QVERIFY2(error.text.contains(QLatin1String("CHECK")), qPrintable(error.text));
            QVERIFY(!q.next());
            return;
        }
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), stored);
        QCOMPARE(q.value(1).toString(), QString("M1"));
        // The record set must hold the cleaned text as well, or it would differ from the stored
        // row after the post.
        QCOMPARE(list.field(QStringLiteral("jobno")).toString(), stored);
    }

    // What a writer checks before storing a row and what the buffer itself
    // refuses agree, column by column: a text of exactly the column's width
    // goes in, one character more or a control character inside does not,
    // and the writer's reason names the column.
    void writer_and_buffer_agree_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("reason");  // empty: stored
        // Width is the longest text in characters, and caption is the name that the writer's
        // reason begins with. A change of a column's width or caption has to be repeated here.
        const struct {
            const char* name;
            int width;
            const char* caption;
        } columns[] = {
            {"mani_id", 25, "記錄號"},   {"jobno", 20, "運單號碼"},    {"refno", 20, "轉單號"},
            {"bagno", 30, "袋號"},       {"stat_code", 5, "掃描類型"}, {"stat_name", 60, "狀態"},
            {"stat_time", 4, "掃描時間"}, {"loc_code", 10, "站點代號"}, {"loc_name", 30, "站點名稱"},
            {"ctrno", 10, "來源/去向代號"}, {"ctrname", 30, "來源/去向"}, {"c1", 30, "航班號"},
            {"c2", 30, "起飛時間"},      {"dest", 30, "到付款"},       {"operator", 10, "操作員"},
            {"manino", 20, "網絡代號"},   {"isserver", 1, "同時到件"},  {"remark", 30, "備注"},
        };
        for (const auto& c : columns) {
            const QString caption = QString::fromUtf8(c.caption);
            // Double-byte text counts by characters, as the buffer counts.
            const QString full = QString(c.width - 1, QLatin1Char('x')) + QStringLiteral("台");
            QTest::addRow("%s exactly %d", c.name, c.width) << c.name << full << QString();
            // The expected reason quotes the whole refused value after the width, so for jobno it
            // reads caption, 超過20個字元： and then all 21 characters.
            QTest::addRow("%s one over", c.name)
                << c.name << full + QLatin1Char('9') << caption + QStringLiteral("超過%1個字元：").arg(c.width) + full
                       + QLatin1Char('9');
            // The value must fit the width, or the reason would be about length instead. A column
            // of width 1 therefore gets the bare line break; the next narrowest, of width 4, still
            // holds the three characters uncut.
            QTest::addRow("%s line break", c.name)
                << c.name << QString(c.width > 1 ? QStringLiteral("a\nb") : QStringLiteral("\n")).left(c.width)
                << caption + QStringLiteral("含有控制字元");
        }
        // The literal is split because a hex escape takes every hex digit that follows, so an
        // unsplit 1 would become part of the escape.
        QTest::newRow("DEL") << "jobno" << "J00\x7f" "1" << "運單號碼含有控制字元";
        // The four bytes are one character that QString holds as two UTF-16 units. In a column of
        // width 1, a writer that went by QString::size() would refuse what the buffer accepts.
        QTest::newRow("non-BMP character counts once")
            << "isserver" << QString::fromUtf8("\xF0\x9F\x98\x80") << QString();
    }

    void writer_and_buffer_agree()
    {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(QString, reason);
        // The writer's check is asked first and without a database. An empty answer means it has
        // no objection; the extra pcs field shows that a number beside the text doesn't disturb
        // it.
        QCOMPARE(local_pod_problem({{column, value}, {QStringLiteral("pcs"), 1}}), reason);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("datas/kestrova.db"));
        QVERIFY(make_database(path));
        const QString name = QStringLiteral("tst_localbuffer.agree");
        bool stored = false;
        QString error;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            // A direct INSERT goes round the writer's check, so the table's own constraints give
            // the verdict. The column name is put into the text because SQL can bind values but
            // not names.
            QVERIFY(q.prepare(QStringLiteral("INSERT INTO pod (\"%1\") VALUES (?)").arg(column)));
            q.addBindValue(value);
            stored = q.exec();
            // Read before the connection closes, so a failed comparison below can show what the
            // database said.
            error = q.lastError().text();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        // Tested both ways: a value the writer passes must be stored, and one it objects to must
        // be refused by the table too.
        QVERIFY2(stored == reason.isEmpty(), qPrintable(error));
    }

    // A frame reading more than a scan record can hold is noise: it reads as
    // no weight, however the scale type writes it.
    void scale_upper_limit_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("frames");
        QTest::addColumn<QString>("weight");
        // The limit is 999999999 hundredths of a kilogram. This frame reads exactly that,
        // 9999999.99 kg, and the next row is one hundredth more.
        QTest::newRow("heaviest, two decimals") << "霽川捷1" << QByteArray("999999999\r") << "9999999.99";
        QTest::newRow("above it, two decimals") << "霽川捷1" << QByteArray("1000000000\r") << "0.00";
        QTest::newRow("1e9 kg") << "霽川捷1" << QByteArray("100000000000\r") << "0.00";
        // Forty digits don't fit a 64-bit integer, so a failed conversion must also read as no
        // weight.
        QTest::newRow("too long for a number") << "霽川捷1" << QByteArray(40, '9') + "\r" << "0.00";
        // This type sends whole kilograms: 99999999 kg would be 9999999900 hundredths, above the
        // limit, while the 9999999 kg of the next row are 999999900 and pass.
        QTest::newRow("kg frame above it") << "QVR1" << QByteArray("\x02 99999999kg") << "0.00";
        QTest::newRow("kg frame within it") << "QVR1" << QByteArray("\x02 9999999kg") << "9999999";
        // The latest frame decides. Noise must clear the 12.50 read before it, or an old weight
        // could be taken for the parcel now on the scale.
        QTest::newRow("a sound frame, then noise") << "霽川捷1" << QByteArray("1250\r123456789012\r") << "0.00";
        QTest::newRow("noise, then a sound frame") << "霽川捷1" << QByteArray("123456789012\r1250\r") << "12.50";
    }

    // Bytes go straight into receive(), so no serial device is needed. The settings come first
    // because the scale type decides how a frame is read.
    void scale_upper_limit()
    {
        QFETCH(QString, type);
        QFETCH(QByteArray, frames);
        QFETCH(QString, weight);
        ScalePort port;
        ScaleSettings settings;
        settings.scale_type = type;
        port.set_settings(settings);
        port.receive(frames);
        QCOMPARE(port.latest_weight_text(), weight);
    }

    // Start-up refuses a database it cannot use, with a clear message, and
    // writes nothing into it; a sound one lets it go on (to the login, which
    // here finds no kestrova.ini).
    void startup_checks_the_schema_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("refusal");  // empty: starts
        // SQLite takes a file of 0 bytes for a valid empty database, so opening it succeeds and
        // only the version check can refuse it. Its user_version reads 0, as it does for the next
        // row's file, which has a table but no version set.
        QTest::newRow("0 bytes") << "empty" << "沒有版本";
        QTest::newRow("no schema version") << "schemaless" << "沒有版本";
        const QString current = QString::number(TDataModule_m::schema_version);
        QTest::newRow("older version") << "v1" << QStringLiteral("比本程序的（%1）舊").arg(current);
        QTest::newRow("newer version") << "v99" << QStringLiteral("比本程序的（%1）新").arg(current);
        QTest::newRow("current version") << "current" << "";
    }

    // Prepares a file of the given kind, starts the real program in its folder, and judges it by
    // the messages in the seam log, the exit code and the bytes of the file.
    void startup_checks_the_schema()
    {
        QFETCH(QString, kind);
        QFETCH(QString, refusal);
        QTemporaryDir dir;
        QTemporaryDir runtime;
        const QString path = dir.filePath(QStringLiteral("datas/kestrova.db"));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("datas"))));
        if (kind == QLatin1String("empty")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (kind == QLatin1String("schemaless")) {
            QVERIFY(exec_on(path, {QStringLiteral("CREATE TABLE pod (id INTEGER PRIMARY KEY)")}));
        } else if (kind == QLatin1String("v1")) {
            QVERIFY(make_database(path, 1));
        } else if (kind == QLatin1String("v99")) {
            QVERIFY(make_database(path));
            // Only the version number is changed; the tables stay those of the current schema, so
            // the refusal must come from the number.
            QVERIFY(exec_on(path, {QStringLiteral("PRAGMA user_version = 99")}));
        } else {
            QVERIFY(make_database(path));
        }
        QFile before(path);
        QVERIFY(before.open(QIODevice::ReadOnly));
        // The whole file is kept in memory to be compared byte by byte once the program has ended.
        const QByteArray bytes = before.readAll();
        before.close();

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the program run without a display. The runtime folder and
        // the log lie in a second temporary folder, apart from the database.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("KESTROVA_SEAM_LOG"), runtime.filePath(QStringLiteral("seam.log")));
        program.setProcessEnvironment(env);
        // Neither the arguments nor the variables set above name the database folder; the working
        // directory is what leads the program to datas/kestrova.db.
        program.setWorkingDirectory(dir.path());
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(qEnvironmentVariable("KESTROVA_BINARY_DIR") + QStringLiteral("/src/app/kestrova"), {});
        // False after 30 seconds, and also when the program could not be started, for instance
        // with a wrong KESTROVA_BINARY_DIR.
        QVERIFY(program.waitForFinished(30000));

        const QStringList messages = logged_messages(runtime.filePath(QStringLiteral("seam.log")));
        if (refusal.isEmpty()) {
            // The login's complaint, and nothing before it, proves that the schema check let the
            // start go on.
            QCOMPARE(messages, QStringList{"找不到登陸路徑!!!"});
            return;
        }
        QCOMPARE(program.exitCode(), 1);
        // Exactly one message: a refused start must stop there and not reach the login, which
        // would add its own.
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().contains(refusal), qPrintable(messages.first()));
        QVERIFY(messages.first().contains(QLatin1String("kestrova.db")));
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), bytes);
    }

    // A statement the data module keeps prepared serves row after row, a row
    // the table refuses fails alone, and once the connection was closed and
    // opened again (here on another file) the statement is prepared afresh
    // on the new connection instead of failing or writing to the old file.
    void kept_statement_follows_the_connection()
    {
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("one/kestrova.db"));
        const QString second = dir.filePath(QStringLiteral("two/kestrova.db"));
        QVERIFY(make_database(first));
        QVERIFY(make_database(second));
        TDataModule_m module;
        const QString insert = QStringLiteral("INSERT INTO export (jobno, mani_id, pcs, weig) VALUES (?, ?, 1, 100)");
        // Counts through a fresh query on the module's current connection, apart from the kept
        // statements. A failed query gives -1, which can't be mistaken for a count.
        const auto count_in = [] {
            QSqlQuery q(TDataModule_m::instance()->ADOConnection_m());
            return q.exec(QStringLiteral("SELECT count(*) FROM export")) && q.next() ? q.value(0).toInt() : -1;
        };
        // Both passes use the same SQL text, so the second one meets statements that were prepared
        // while the first file was open.
        for (const QString& path : {first, second}) {
            {
                // The connection is created once and then reused under its name. The false keeps
                // Qt from opening it on the old file while it is being fetched.
                QSqlDatabase db = QSqlDatabase::contains(TDataModule_m::connection_name())
                    ? QSqlDatabase::database(TDataModule_m::connection_name(), false)
                    : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), TDataModule_m::connection_name());
                db.close();
                QVERIFY(TDataModule_m::open_local(db, path));
            }
            QSqlError error;
            QVERIFY2(module.run_kept(insert, {QStringLiteral("J1"), QStringLiteral("M1")}, &error),
                     qPrintable(error.text()));
            // The same number again: the unique number refuses it.
            QVERIFY(!module.run_kept(insert, {QStringLiteral("j1"), QStringLiteral("M2")}, &error));
            QVERIFY2(error.text().contains(QLatin1String("UNIQUE")), qPrintable(error.text()));
            // The same kept statement must work again straight after its failure, with nothing
            // left over from the refused row.
            QVERIFY2(module.run_kept(insert, {QStringLiteral("J2"), QStringLiteral("M3")}, &error),
                     qPrintable(error.text()));
            // The returned query belongs to the module, and null means failure. It stays alive
            // after this pass, so finish() below ends the reading while the statement stays
            // prepared.
            QSqlQuery* read = module.run_kept(QStringLiteral("SELECT jobno FROM export ORDER BY jobno"), {}, &error);
            QVERIFY2(read, qPrintable(error.text()));
            QStringList numbers;
            while (read->next())
                numbers << read->value(0).toString();
            read->finish();
            QCOMPARE(numbers, QStringList({QStringLiteral("J1"), QStringLiteral("J2")}));
            // Two rows in each file. Had the second pass still written to the first file, its J1
            // would already have met the unique number there.
            QCOMPARE(count_in(), 2);
        }
    }

    // On a disk without room for the compaction's copy and WAL, start-up
    // does not try it (VACUUM would fill the disk before failing); with
    // room it compacts.
    void compaction_needs_room()
    {
        QTemporaryDir mount_point;
        QProcess mount;
        mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                              QStringLiteral("size=64m"), QStringLiteral("tmpfs"), mount_point.path()});
        if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0)
            QSKIP("no small file system can be mounted here (needs root)");
        // Set up only after a successful mount, and declared after mount_point so that it runs
        // first: the file system must be unmounted before the temporary folder is removed.
        auto unmount = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {mount_point.path()}); });

        // 23 MB of rows, half of them deleted: compaction would halve it.
        const QString big = mount_point.filePath(QStringLiteral("big/kestrova.db"));
        const QString small = mount_point.filePath(QStringLiteral("small/kestrova.db"));
        for (const auto& [path, rows] : {std::pair{big, 120000}, std::pair{small, 1000}}) {
            QVERIFY(make_database(path));
            // The recursive query counts from 1 to the number of rows, and printf with a precision
            // on %c repeats the character, filling the text columns to their full widths. Deleting
            // every second row leaves gaps within the pages, so the file keeps its size until it
            // is compacted.
            QVERIFY(exec_on(path, {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                                  "WHERE i < %1) INSERT INTO pod (mani_id, stat_name, loc_name, "
                                                  "ctrname, remark) SELECT printf('M%d', i), printf('%.60c', 'x'), "
                                                  "printf('%.30c', 'y'), printf('%.30c', 'z'), printf('%.30c', 'w') "
                                                  "FROM n")
                                       .arg(rows),
                                   QStringLiteral("DELETE FROM pod WHERE id % 2 = 0")}));
        }
        const qint64 big_size = QFileInfo(big).size();
        const QStorageInfo disk(mount_point.path());
        // These two checks guard the set-up. With about 23 MB of the 64 MB taken by the big file,
        // the rest must be too little for the required room, yet more than the compacted copy
        // needs. If sizes change, the test fails here instead of testing nothing.
        QVERIFY(disk.bytesAvailable() < TDataModule_m::compaction_room(big_size));
        QVERIFY(disk.bytesAvailable() > big_size / 2);  // what a VACUUM would have used up

        const QString name = QStringLiteral("tst_localbuffer.compact");
        // Both files share one disk, so the different outcomes come from the room each needs for
        // its size.
        for (const QString& path : {big, small}) {
            const qint64 size = QFileInfo(path).size();
            TDataModule_m::CompactResult result;
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                QVERIFY(TDataModule_m::open_local(db, path));
                result = TDataModule_m::compact_local_db(db);
                // Closed before the sizes are compared: in WAL mode changed pages may reach the
                // main file only at a checkpoint, which SQLite makes when the last connection
                // closes.
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
            if (path == big) {
                QCOMPARE(result.outcome, TDataModule_m::CompactOutcome::DiskFull);
                // A skipped compaction counts as quiet although its error text is filled, so the
                // reason is still there to be read.
                QVERIFY(result.quiet());
                QVERIFY2(result.error.contains(QLatin1String("not compacted")), qPrintable(result.error));
                QCOMPARE(QFileInfo(path).size(), size);
            } else {
                QCOMPARE(result.outcome, TDataModule_m::CompactOutcome::Compacted);
                QVERIFY(QFileInfo(path).size() < size);
            }
        }
    }
};

// Runs the private slots in the order they are declared, calling a test once for each row of the
// slot with the same name plus _data. The moc file is included below because the Q_OBJECT class is
// defined in this source and not in a header.
QTEST_MAIN(tst_localbuffer)
#include "tst_localbuffer.moc"
