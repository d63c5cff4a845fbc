// The workstation's local database as kestrova-admin makes it: the checks of
// the scan buffer, the upgrade that rebuilds it, and salvage-station on a
// damaged file. Real SQLite files in a temporary folder.

#include "admin_station.h"
#include "datamodule_m.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString connection = QStringLiteral("tst_localschema");

QString admin_binary()
{
    return qEnvironmentVariable("KESTROVA_BINARY_DIR") + QStringLiteral("/src/tools/kestrova-admin");
}

bool make_database(const QString& path, int version = std::numeric_limits<int>::max())
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    StationAdmin admin([](const QString&) {});
    if (!admin.upgrade_local_database(path, version)) {
        qWarning() << admin.error();
        return false;
    }
    return true;
}

// One connection to a database file for the lifetime of the object.
class Db {
public:
    explicit Db(const QString& path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        db.open();
    }
    ~Db()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(connection, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(connection, false); }

    bool exec(const QString& sql, const QVariantList& values = {}, QString* error = nullptr) const
    {
        QSqlQuery q(db());
        if (!q.prepare(sql)) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (q.exec())
            return true;
        if (error)
            *error = q.lastError().text();
        return false;
    }
    QVariant value(const QString& sql) const
    {
        QSqlQuery q(db());
        return q.exec(sql) && q.next() ? q.value(0) : QVariant();
    }
    QStringList column(const QString& sql) const
    {
        QStringList out;
        QSqlQuery q(db());
        if (q.exec(sql)) {
            while (q.next())
                out << q.value(0).toString();
        }
        return out;
    }
};

// A scan row with one column set to a value of the case, the others sound.
const QString insert_row = QStringLiteral(
    "INSERT INTO pod (mani_id, jobno, stat_code, stat_name, stat_date, stat_time, \"date\", pcs, n1, n2, "
    "scale_weig, remark) VALUES (?, ?, 'DF', '離開台北站', ?, '0930', ?, ?, 0, ?, ?, '')");

struct Row {
    QString mani_id{};
    QString jobno{};
    QVariant stat_date = QStringLiteral("2024-03-05 00:00:00");
    QVariant date = QStringLiteral("2024-03-05 09:30:15");
    QVariant pcs = 1;
    QVariant n2 = 1250;
    QVariant scale_weig = 0;
};

QVariantList values_of(const Row& r)
{
    return {r.mani_id, r.jobno, r.stat_date, r.date, r.pcs, r.n2, r.scale_weig};
}

}  // namespace

Q_DECLARE_METATYPE(Row)

class tst_localschema : public QObject {
    Q_OBJECT

private slots:
    // The program refuses what kestrova-admin does not make, so both must
    // know the same latest version.
    void program_knows_the_latest_schema()
    {
        QCOMPARE(TDataModule_m::schema_version, StationAdmin::local_schema_version());
    }

    // What the buffer takes and refuses: the server's column ranges, real
    // times, texts without control characters.
    void checks_at_entry_data()
    {
        QTest::addColumn<Row>("row");
        QTest::addColumn<bool>("taken");
        QTest::newRow("sound") << Row{} << true;
        QTest::newRow("empty values") << Row{.stat_date = QVariant(), .date = QVariant(), .pcs = QVariant(),
                                             .n2 = QVariant(), .scale_weig = QVariant()}
                                  << true;
        QTest::newRow("heaviest weight") << Row{.n2 = 999999999, .scale_weig = -999999999} << true;
        QTest::newRow("weight 1e7 kg") << Row{.n2 = qlonglong(1000000000)} << false;
        QTest::newRow("scale weight 1e9 kg") << Row{.scale_weig = qlonglong(100000000000)} << false;
        QTest::newRow("weight as a fraction") << Row{.n2 = 12.5} << false;
        QTest::newRow("weight as text") << Row{.n2 = QStringLiteral("12kg")} << false;
        QTest::newRow("most pieces") << Row{.pcs = qlonglong(2147483647)} << true;
        QTest::newRow("pieces 3e9") << Row{.pcs = qlonglong(3000000000)} << false;
        QTest::newRow("pieces -3e9") << Row{.pcs = qlonglong(-3000000000)} << false;
        QTest::newRow("29 February of a leap year") << Row{.stat_date = QStringLiteral("2024-02-29 00:00:00")} << true;
        QTest::newRow("30 February") << Row{.stat_date = QStringLiteral("2024-02-30 00:00:00")} << false;
        QTest::newRow("29 February of 2023") << Row{.date = QStringLiteral("2023-02-29 10:00:00")} << false;
        QTest::newRow("month 13") << Row{.stat_date = QStringLiteral("2024-13-01 00:00:00")} << false;
        QTest::newRow("hour 24") << Row{.date = QStringLiteral("2024-03-05 24:00:00")} << false;
        QTest::newRow("date without time") << Row{.stat_date = QStringLiteral("2024-03-05")} << false;
        QTest::newRow("date as a number") << Row{.stat_date = 45356} << false;
        QTest::newRow("empty date text") << Row{.date = QStringLiteral("")} << false;
        QTest::newRow("NUL in a text") << Row{.jobno = QStringLiteral("J0") + QChar(0) + QStringLiteral("1")} << false;
        QTest::newRow("tab in a text") << Row{.jobno = QStringLiteral("J0\t1")} << false;
        QTest::newRow("escape in a text") << Row{.mani_id = QStringLiteral("\x1b[2J")} << false;
        QTest::newRow("DEL in a text") << Row{.jobno = QStringLiteral("J\x7f")} << false;
        QTest::newRow("Chinese and punctuation") << Row{.jobno = QStringLiteral("台北-01 '\"")} << true;
    }

    void checks_at_entry()
    {
        QFETCH(Row, row);
        QFETCH(bool, taken);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("datas/kestrova.db"));
        QVERIFY(make_database(path));
        Db db(path);
        QString error;
        QCOMPARE(db.exec(insert_row, values_of(row), &error), taken);
        if (!taken)
            QVERIFY2(error.contains(QLatin1String("CHECK constraint failed")), qPrintable(error));
        QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM pod")).toInt(), taken ? 1 : 0);
        // A row that passes the checks has no problem to set it aside for.
        if (taken)
            QVERIFY(db.value(QStringLiteral("SELECT problem FROM pod_problems")).isNull());
    }

    // A buffer of the first schema may hold what the checks refuse now: the
    // upgrade keeps every row, the sound ones in the buffer under their ids,
    // the others among the refused rows with the reason.
    void upgrade_sets_old_bad_rows_aside()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("datas/kestrova.db"));
        QVERIFY(make_database(path, 1));
        {
            Db db(path);
            QCOMPARE(db.value(QStringLiteral("PRAGMA user_version")).toInt(), 1);
            const QList<Row> rows = {
                {.mani_id = "m1", .jobno = "J001"},
                {.mani_id = "m2", .jobno = QStringLiteral("J0") + QChar(0) + QStringLiteral("2")},
                {.mani_id = "m3", .jobno = "J003", .n2 = qlonglong(100000000000)},
                {.mani_id = "m4", .jobno = "J004", .pcs = qlonglong(3000000000)},
                {.mani_id = "m5", .jobno = "J005", .stat_date = QStringLiteral("2024-02-30 00:00:00")},
                {.mani_id = "m6", .jobno = "J006", .date = QVariant()},
            };
            for (const Row& r : rows)
                QVERIFY(db.exec(insert_row, values_of(r)));
        }
        QVERIFY(make_database(path));

        Db db(path);
        QCOMPARE(db.value(QStringLiteral("PRAGMA user_version")).toInt(), TDataModule_m::schema_version);
        QCOMPARE(db.column(QStringLiteral("SELECT id || ':' || mani_id FROM pod ORDER BY id")),
                 (QStringList{"1:m1", "6:m6"}));
        QCOMPARE(db.column(QStringLiteral("SELECT mani_id || ':' || reason FROM pod_refused ORDER BY id")),
                 (QStringList{"m2:文字含有控制字元", "m3:重量超出範圍", "m4:件數超出範圍", "m5:日期無效"}));
        // The refused row keeps its values as they were.
        QCOMPARE(db.value(QStringLiteral("SELECT n2 FROM pod_refused WHERE mani_id = 'm3'")).toLongLong(),
                 100000000000LL);
        QCOMPARE(db.value(QStringLiteral("SELECT hex(jobno) FROM pod_refused WHERE mani_id = 'm2'")).toString(),
                 QString("4A300032"));
        // The checks hold from now on, and the index is back.
        QVERIFY(!db.exec(insert_row, values_of({.mani_id = "m7", .pcs = qlonglong(3000000000)})));
        QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'pod_stat_code'")).toInt(), 1);
        QCOMPARE(db.value(QStringLiteral("PRAGMA integrity_check")).toString(), QString("ok"));
    }

    // Rows set aside before their reasons were put in Chinese: the server's
    // words move to detail and the clerk reads a Chinese reason; reasons
    // already Chinese stay as they were.
    void upgrade_puts_old_reasons_in_chinese()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("datas/kestrova.db"));
        QVERIFY(make_database(path, 6));
        const QList<QPair<QString, QString>> reasons{
            {QStringLiteral("new row for relation \"pod\" violates check constraint \"x\""), QStringLiteral("服務器拒收此記錄")},
            {QStringLiteral("重復鍵：duplicate key value violates unique constraint \"pod_mani\""), QStringLiteral("記錄重複")},
            {QStringLiteral("參數@n2的值無效：abc"), QStringLiteral("資料格式無效")},
            {QStringLiteral("  J003 is not wanted"), QStringLiteral("服務器拒收此記錄")},
            {QStringLiteral("掃描員「ADM」不是本網絡的用戶"), QStringLiteral("掃描員「ADM」不是本網絡的用戶")},
            {QStringLiteral("重量超出範圍"), QStringLiteral("重量超出範圍")},
        };
        {
            Db db(path);
            for (const auto& [old_reason, _] : reasons)
                QVERIFY(db.exec(QStringLiteral("INSERT INTO pod_refused (mani_id, reason, refused_at) "
                                               "VALUES ('m', ?, '2024-03-05 09:30:15')"),
                                {old_reason}));
        }
        QVERIFY(make_database(path));

        Db db(path);
        QStringList expected_reasons;
        QStringList expected_details;
        for (const auto& [old_reason, reason] : reasons) {
            expected_reasons << reason;
            expected_details << (reason == old_reason ? QString() : old_reason);
        }
        QCOMPARE(db.column(QStringLiteral("SELECT reason FROM pod_refused ORDER BY id")), expected_reasons);
        QCOMPARE(db.column(QStringLiteral("SELECT coalesce(detail, '') FROM pod_refused ORDER BY id")), expected_details);
    }

    // A page of the buffer's table overwritten with garbage: salvage-station
    // keeps the damaged file beside a new database holding every row outside
    // that page, and counts the rows of the page as lost.
    void salvage_skips_a_damaged_page()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("datas/kestrova.db"));
        QVERIFY(make_database(path));
        constexpr int rows = 3000;
        {
            Db db(path);
            QVERIFY(db.db().transaction());
            for (int i = 1; i <= rows; ++i) {
                QVERIFY(db.exec(insert_row, values_of({.mani_id = QString("M%1").arg(i, 6, 10, QLatin1Char('0')),
                                                       .jobno = QString("J%1").arg(i), .pcs = i, .n2 = i * 7})));
            }
            QVERIFY(db.db().commit());
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        const int page_size = (quint8(bytes.at(16)) << 8) | quint8(bytes.at(17));
        const int pages = int(bytes.size() / page_size);
        // The table leaf nearest the middle of the file: the rows came after
        // the schema, so it holds scan rows.
        int damaged = -1;
        int cells = 0;
        for (int offset = 0; offset < pages / 2 && damaged < 0; ++offset) {
            const int page = pages / 2 + offset;  // 0-based
            const char* header = bytes.constData() + qsizetype(page) * page_size;
            cells = (quint8(header[3]) << 8) | quint8(header[4]);
            if (header[0] == 0x0d && cells > 0)
                damaged = page;
        }
        QVERIFY(damaged > 0);
        QVERIFY(file.seek(qint64(damaged) * page_size));
        QVERIFY(file.write(QByteArray(page_size, char(0xa5))) == page_size);
        file.close();
        QFile damaged_file(path);
        QVERIFY(damaged_file.open(QIODevice::ReadOnly));
        const QByteArray damaged_bytes = damaged_file.readAll();
        damaged_file.close();

        QProcess admin;
        admin.start(admin_binary(), {QStringLiteral("salvage-station"), dir.path()});
        QVERIFY(admin.waitForFinished(60000));
        const QString out = QString::fromUtf8(admin.readAllStandardOutput());
        QVERIFY2(admin.exitCode() == 0, qPrintable(out + QString::fromUtf8(admin.readAllStandardError())));
        QVERIFY2(out.contains(QString("saved %1 rows, lost %2;").arg(rows - cells).arg(cells)),
                 qPrintable(QString("%1 rows on the damaged page\n").arg(cells) + out));

        // The damaged file is kept as it was, beside the new one.
        const QStringList kept = QDir(dir.filePath("datas")).entryList({"kestrova.db.damaged-*"}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QFile kept_file(dir.filePath("datas/" + kept.first()));
        QVERIFY(kept_file.open(QIODevice::ReadOnly));
        QCOMPARE(kept_file.readAll(), damaged_bytes);

        Db db(path);
        QCOMPARE(db.value(QStringLiteral("PRAGMA user_version")).toInt(), TDataModule_m::schema_version);
        QCOMPARE(db.value(QStringLiteral("PRAGMA integrity_check")).toString(), QString("ok"));
        QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM pod")).toInt(), rows - cells);
        // Every saved row as it was, under its id; the lost ones are the run
        // of ids of one page.
        QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM pod WHERE mani_id = printf('M%06d', id) "
                                         "AND jobno = 'J' || id AND pcs = id AND n2 = id * 7 "
                                         "AND stat_date = '2024-03-05 00:00:00'"))
                     .toInt(),
                 rows - cells);
        const int first_lost = db.value(QStringLiteral("SELECT min(id) + 1 FROM pod p WHERE NOT EXISTS "
                                                       "(SELECT 1 FROM pod q WHERE q.id = p.id + 1)"))
                                   .toInt();
        QCOMPARE(db.value(QStringLiteral("SELECT min(id) FROM pod WHERE id > %1").arg(first_lost)).toInt(),
                 first_lost + cells);
    }

    // An old file's rows go through the upgrade after them: what today's
    // checks refuse is set aside, not lost.
    void salvage_upgrades_an_old_file()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("datas/kestrova.db"));
        QVERIFY(make_database(path, 1));
        {
            Db db(path);
            QVERIFY(db.exec(insert_row, values_of({.mani_id = "m1", .jobno = "J001"})));
            QVERIFY(db.exec(insert_row, values_of({.mani_id = "m2", .jobno = "J002", .pcs = qlonglong(3000000000)})));
        }
        StationAdmin admin([](const QString&) {});
        StationAdmin::SalvageReport report;
        QVERIFY2(admin.salvage_station(dir.path(), &report), qPrintable(admin.error()));
        QCOMPARE(report.saved, 2);
        QCOMPARE(report.lost, 0);
        QVERIFY(QFileInfo(report.kept_as).isFile());

        Db db(path);
        QCOMPARE(db.value(QStringLiteral("PRAGMA user_version")).toInt(), TDataModule_m::schema_version);
        QCOMPARE(db.column(QStringLiteral("SELECT mani_id FROM pod")), QStringList{"m1"});
        QCOMPARE(db.column(QStringLiteral("SELECT mani_id || ':' || reason FROM pod_refused")),
                 QStringList{"m2:件數超出範圍"});
    }

    // A file that holds nothing readable (0 bytes, no schema) gives a new
    // empty database; a newer program's file is left where it is.
    void salvage_of_empty_and_newer_files_data()
    {
        QTest::addColumn<QByteArray>("content");  // empty: a file of the schema below
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("done");
        QTest::newRow("0 bytes") << QByteArray("") << 0 << true;
        QTest::newRow("no schema") << QByteArray() << 0 << true;
        QTest::newRow("newer schema") << QByteArray() << 99 << false;
    }

    void salvage_of_empty_and_newer_files()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, version);
        QFETCH(bool, done);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("datas/kestrova.db"));
        QVERIFY(QDir().mkpath(dir.filePath("datas")));
        if (content.isNull()) {
            Db db(path);
            QVERIFY(db.exec(QStringLiteral("CREATE TABLE other (a TEXT)")));
            QVERIFY(db.exec(QStringLiteral("PRAGMA user_version = %1").arg(version)));
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        StationAdmin admin([](const QString&) {});
        StationAdmin::SalvageReport report;
        QCOMPARE(admin.salvage_station(dir.path(), &report), done);

        Db db(path);
        if (!done) {
            QVERIFY(admin.error().contains(QLatin1String("newer")));
            QCOMPARE(db.value(QStringLiteral("PRAGMA user_version")).toInt(), version);
            QCOMPARE(QDir(dir.filePath("datas")).entryList({"*.damaged-*"}, QDir::Files), QStringList());
            return;
        }
        QCOMPARE(report.saved, 0);
        QCOMPARE(report.lost, 0);
        QVERIFY(QFileInfo(report.kept_as).isFile());
        QCOMPARE(db.value(QStringLiteral("PRAGMA user_version")).toInt(), TDataModule_m::schema_version);
        QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM pod")).toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_localschema)
#include "tst_localschema.moc"
