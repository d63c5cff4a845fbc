// The local data module (opening and compacting datas/kestrova.db, the
// shared lookup queries, log-off), the master-data binder and its routines,
// and the common-parameter lookup, on real SQLite files and cache files.
//
// Other programs holding the database are this test binary started again
// as a helper ("--hold-db <path> <mode>").

#include "apppath.h"
#include "d_jb_base_getcommon.h"
#include "datamodule1.h"
#include "datamodule_m.h"
#include "edithelpers.h"
#include "filter.h"
#include "link_masterdata.h"
#include "localcache.h"
#include "recordset.h"
#include "scriptedseam.h"
#include "testrows.h"
#include "testserver.h"


#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

using Outcome = TDataModule_m::CompactOutcome;

// --- The helper process ---------------------------------------------------

// Opens the database and, by mode, holds it: "idle" has read it once and sits
// in autocommit, "read" sits in a read transaction, "write" in a write
// transaction with an insert in it; each prints "ready" and waits for its
// standard input to close. "write-once" inserts a row without waiting for
// any lock and exits 0 when that worked.
int hold_database(const QString& path, const QString& mode)
{
    // Exit code for an unknown mode or a failed statement; it becomes 0 only after the parent has
    // closed standard input.
    int code = 1;
    {
        // The connection and its query live in this inner block so that both are gone before
        // removeDatabase runs below; Qt warns about a connection still in use when a live
        // QSqlDatabase or query refers to it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        db.setDatabaseName(path);
        // With a time-out of 0 a locked database makes a statement fail at once, so the exit code
        // of "write-once" tells whether the lock was free at that moment and not some seconds
        // later.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        if (!db.open())
            return 2;
        QSqlQuery q(db);
        // Every statement is stepped to its end and finished, so that in autocommit its read lock
        // is released. After a BEGIN the transaction keeps the lock although the statement is
        // done, which is what separates "read" from "idle".
        auto run = [&](const QString& sql) {
            if (!q.exec(sql)) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(q.lastError().text()));
                return false;
            }
            while (q.next()) {
            }
            q.finish();
            return true;
        };
        const QString insert = QStringLiteral("INSERT INTO buffer(a) VALUES('helper')");
        bool ok = false;
        if (mode == QLatin1String("write-once"))
            return run(insert) ? 0 : 1;
        // SQLite opens a file lazily, so without this read an idle holder would not really be
        // connected yet. In WAL mode a connection that has read once keeps a shared lock on the
        // database file until it closes, even between statements.
        if (mode == QLatin1String("idle"))
            ok = run(QStringLiteral("SELECT count(*) FROM buffer"));
        else if (mode == QLatin1String("read"))
            ok = run(QStringLiteral("BEGIN")) && run(QStringLiteral("SELECT count(*) FROM buffer"));
        else if (mode == QLatin1String("write"))
            ok = run(QStringLiteral("BEGIN IMMEDIATE")) && run(insert);
        if (ok) {
            // Standard output is a pipe here and therefore fully buffered; without the flush the
            // word would stay in the buffer while the helper waits for input, and the parent would
            // run into its time limit.
            std::puts("ready");
            std::fflush(stdout);
            while (std::getchar() != EOF) {
            }
            code = 0;
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    return code;
}

// Keeps a helper process alive for as long as the object lives. The constructor only starts it, so
// a test has to see wait_ready() succeed before it relies on the lock, and has to declare the
// holder before the module under test so that the lock outlasts that module.
class Holder {
public:
    Holder(const QString& path, const QString& mode)
    {
        process_.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-db"), path, mode});
    }
    ~Holder()
    {
        // Closing the channel gives the helper end of file, which ends its wait and lets it close
        // the database properly. Only a helper that has not ended after 5 s is killed, so a
        // hanging one cannot block the test run.
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    bool wait_ready()
    {
        // Output is collected over several reads because the word may arrive in pieces. The wait
        // goes in slices of 200 ms, so a helper that died early, for example on a failed open, is
        // noticed long before the 15 s are over.
        QElapsedTimer timer;
        timer.start();
        while (!output_.contains("ready") && timer.elapsed() < 15000) {
            if (process_.state() == QProcess::NotRunning)
                break;
            process_.waitForReadyRead(200);
            output_ += process_.readAllStandardOutput();
        }
        return output_.contains("ready");
    }
    QString errors() { return QString::fromLocal8Bit(process_.readAllStandardError()); }

private:
    QProcess process_;
    QByteArray output_;
};

// Exit code of a helper that tries one insert: 0 when it worked, -1 when it did not finish in
// time. A successful insert is committed, so the table has one row more afterwards.
int write_once(const QString& path)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-db"), path, QStringLiteral("write-once")});
    p.closeWriteChannel();
    if (!p.waitForFinished(15000))
        return -1;
    return p.exitCode();
}

// --- Files ------------------------------------------------------------------

// A workstation folder entered as the application folder; in a temporary
// folder of its own unless one is given.
class Station {
public:
    // The previous application folder is read in the initialiser list, before the body switches to
    // the new one. The destructor puts it back first and the temporary folder is deleted after
    // that, when the members go; stations therefore have to be destroyed in the reverse order of
    // their creation.
    explicit Station(const QString& folder = QString()) : previous_(app_dir())
    {
        folder_ = folder.isEmpty() ? temp_.path() : folder;
        QDir(folder_).mkpath(QStringLiteral("datas"));
        set_app_dir(folder_);
    }
    ~Station() { set_app_dir(previous_); }
    QString path() const { return folder_; }
    QString datas() const { return folder_ + QStringLiteral("/datas"); }
    QString db_path() const { return datas() + QStringLiteral("/kestrova.db"); }

private:
    QTemporaryDir temp_;
    QString folder_;
    QString previous_;
};

// The local database as kestrova-admin leaves it (WAL), with a table of
// `rows` rows of some 500 bytes; `with_gaps` deletes every second row, which
// leaves free pages for a compaction to drop.
bool make_local_db(const QString& path, int rows, bool with_gaps)
{
    const QString name = QStringLiteral("tst.make");
    bool ok = false;
    {
        // As in the helper, the blocks end the query before the connection is closed and the
        // connection before its name is removed. Being the last connection, it copies the WAL into
        // the main file as it closes, so the bytes and the size a test reads afterwards are
        // complete.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ok = db.open();
        {
            QSqlQuery q(db);
            // The journal mode is stored in the database file, so the module's later connection
            // finds WAL without asking for it. It has to be set outside a transaction, hence
            // before db.transaction().
            ok = ok && q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
            q.finish();
            ok = ok && q.exec(QStringLiteral("CREATE TABLE buffer(id INTEGER PRIMARY KEY, a TEXT)"));
            // One transaction for all the inserts; with a commit per row, 2000 rows would mean
            // 2000 separate writes to disk.
            ok = ok && db.transaction();
            ok = ok && q.prepare(QStringLiteral("INSERT INTO buffer(a) VALUES(?)"));
            for (int i = 0; ok && i < rows; ++i) {
                q.addBindValue(QString(500, QLatin1Char('x')) + QString::number(i));
                ok = q.exec();
            }
            ok = ok && db.commit();
            // Ids start at 1, so the even ones go and 2000 rows leave 1000, 400 leave 200.
            // Deleting does not shorten the file; its length changes only when it is rewritten.
            if (with_gaps)
                ok = ok && q.exec(QStringLiteral("DELETE FROM buffer WHERE id % 2 = 0"));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray file_bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The inode tells a file written back in place from one replaced by a new file under the same
// name, which would have another number. A failed stat gives 0.
ino_t inode_of(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// First column of the first row. A failure comes back as text, so that a failed comparison prints
// SQLite's reason; read as a number that text is 0. The query ends with the function and leaves no
// open statement on the module's connection.
QVariant scalar(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return QStringLiteral("error: ") + q.lastError().text();
    return q.value(0);
}

int buffer_rows(const TDataModule_m& module)
{
    return scalar(module.ADOConnection_m(), QStringLiteral("SELECT count(*) FROM buffer")).toInt();
}

// While alive, files are opened as the unprivileged user "nobody" when the
// test runs as root (root writes anywhere; its file-system uid decides that).
class FileAccessAsNobody {
public:
    // On Linux these calls change only the identity used for file access, and only for the calling
    // thread. The effective uid stays 0, which is what allows the destructor to switch back. For
    // an ordinary user nothing is changed, as the mode bits already apply to that user.
    FileAccessAsNobody()
    {
        if (::geteuid() == 0) {
            ::setfsgid(65534);
            ::setfsuid(65534);
            // Set only when the identity was really switched, so the destructor leaves an ordinary
            // user's ids alone.
            active_ = true;
        }
    }
    ~FileAccessAsNobody()
    {
        if (active_) {
            ::setfsuid(0);
            ::setfsgid(0);
        }
    }

private:
    bool active_ = false;
};

// A small tmpfs, unmounted when done.
class SmallDisk {
public:
    // Mounting needs privileges the test run may not have. The reason is kept as text straight
    // after the call, before anything else can change errno, and the test uses it as its skip
    // message.
    SmallDisk()
    {
        mount_point_ = temp_.filePath(QStringLiteral("disk"));
        QDir().mkpath(mount_point_);
        if (::mount("tmpfs", QFile::encodeName(mount_point_).constData(), "tmpfs", 0, "size=8m,mode=0755") == 0)
            mounted_ = true;
        else
            error_ = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~SmallDisk()
    {
        // A detached mount leaves the folder tree at once even if a file on it is still open. This
        // runs before temp_ is destroyed, so the temporary folder that gets deleted holds only an
        // empty mount point.
        if (mounted_)
            ::umount2(QFile::encodeName(mount_point_).constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    const QString& error() const { return error_; }
    const QString& path() const { return mount_point_; }

    // Fills the disk until `leave` bytes are free.
    bool fill(qint64 leave)
    {
        // The free space is asked again before each write, and the last write is cut to what is
        // missing: with 150 KB free and 128 KB to leave, 22 KB are written instead of a whole 64
        // KB chunk. False means the disk could not be brought to that level.
        QFile f(mount_point_ + QStringLiteral("/filler"));
        if (!f.open(QIODevice::WriteOnly))
            return false;
        const QByteArray chunk(64 * 1024, '\0');
        for (;;) {
            struct statvfs st {};
            if (::statvfs(QFile::encodeName(mount_point_).constData(), &st) != 0)
                return false;
            // Both factors are widened before they are multiplied, so the product is formed in 64
            // bits whatever the width of the system types.
            const qint64 free = qint64(st.f_bavail) * qint64(st.f_frsize);
            if (free <= leave)
                return true;
            // The flush is needed because QFile buffers writes; statvfs would otherwise still
            // report the old free space and the loop would write too much.
            if (f.write(chunk.constData(), qMin<qint64>(chunk.size(), free - leave)) <= 0 || !f.flush())
                return false;
        }
    }

private:
    QTemporaryDir temp_;
    QString mount_point_;
    bool mounted_ = false;
    QString error_;
};

// --- Cache files --------------------------------------------------------------

QList<FieldDef> code_name_fields()
{
    // The two columns shared by the master-data caches written here; files that need a further
    // column append it to this list, which is returned by value.
    return {field(QStringLiteral("stano"), FieldKind::Text, 10), field(QStringLiteral("station"), FieldKind::Text, 30)};
}

// cache_file_path gets only a name, so the station in force decides the folder, and one has to
// exist before this is called. On failure the reason is printed here, since the caller's check
// sees only false.
bool write_cache(const QString& name, const QList<FieldDef>& fields, const QList<QVariantList>& rows)
{
    QString error;
    if (write_cache_file(cache_file_path(name), rows_of(fields, rows), &error))
        return true;
    qWarning().noquote() << name << error;
    return false;
}

// Each of these files gets one row with the code X1 and a text made from the file's own name, so
// the text in a bound query shows which file it was read from: "[currency]-1" can only come from
// "[currency]", brackets included.
const QStringList single_row_caches = {
    QStringLiteral("staff"), QStringLiteral("dest"), QStringLiteral("cust_sector"), QStringLiteral("product"),
    QStringLiteral("cc"),    QStringLiteral("[currency]"), QStringLiteral("hub"),   QStringLiteral("arded"),
    QStringLiteral("area"),  QStringLiteral("feelist"), QStringLiteral("stano"),    QStringLiteral("PickUpArea"),
};

// Replaces the whole file. Tests call it again with other rows to find out whether a query was
// reloaded or still shows what it read earlier.
bool write_stat(const QList<QVariantList>& rows)
{
    return write_cache(QStringLiteral("stat"), code_name_fields(), rows);
}

bool write_sector(const QList<QVariantList>& rows)
{
    return write_cache(QStringLiteral("sector"), code_name_fields() << field(QStringLiteral("group"), FieldKind::Text, 10),
                       rows);
}

// Chosen so that each rule has a row: four rows belong to the group that type 3 shows and C02 does
// not, C01 occurs twice to show that the first match wins, and O'1 has a quote inside the code.
const QList<QVariantList> sector_rows = {
    {"C01", "courier-1", "外務"}, {"C02", "sales-1", "業務"},     {"C03", "courier-2", "外務"},
    {"O'1", "quote-1", "外務"},   {"C01", "courier-1b", "外務"},
};

// Writes one file for every type the binder tests use and stops at the first failure. The flags in
// the rows drive the types' filters: of the customers only A01 is an agent.
bool write_all_caches()
{
    bool ok = write_stat({{"S01", "stat-1"}, {"S02", "stat-2"}, {"S'3", "stat-3"}});
    ok = ok && write_sector(sector_rows);
    ok = ok
        && write_cache(QStringLiteral("cust"), code_name_fields() << field(QStringLiteral("isagent"), FieldKind::Boolean),
                       {{"A01", "agent-1", true}, {"N01", "cust-1", false}});
    // Four values for two filters: type 14 takes 0 and 1, type 15 takes 3, and W2 appears in
    // neither list.
    ok = ok
        && write_cache(QStringLiteral("stat_cw"), code_name_fields() << field(QStringLiteral("stattype"), FieldKind::Text, 1),
                       {{"W0", "cw-0", "0"}, {"W1", "cw-1", "1"}, {"W2", "cw-2", "2"}, {"W3", "cw-3", "3"}});
    for (const QString& name : single_row_caches)
        ok = ok && write_cache(name, code_name_fields(), {{"X1", name + QStringLiteral("-1")}});
    return ok;
}

// The "station" texts of the rows in view.
QStringList stations(const RecordSet* set)
{
    // Reads by row number and so does not depend on a current row. A null or closed set gives an
    // empty list, the same as an open set without rows; tests for which the difference matters ask
    // is_active() as well.
    QStringList names;
    if (!set || !set->is_active())
        return names;
    for (int row = 0; row < set->record_count(); ++row)
        names << set->value(row, QStringLiteral("station")).toString();
    return names;
}

QStringList items(const QComboBox& combo)
{
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i)
        texts << combo.itemText(i);
    return texts;
}

// A workstation with its local database open and every cache file written.
struct Masters {
    // The order of the members matters: the station sets the application folder before the module
    // opens its database there, the seam is in place before the module can show a message, and the
    // module is destroyed first, while its files still exist.
    Station station;
    ScriptedSeam seam;
    TDataModule_m module;
    bool ok = false;

    // The database has to exist before DataModuleCreate opens it. A constructor cannot fail a
    // test, so the result goes into ok, which each test checks first.
    Masters() { ok = make_local_db(station.db_path(), 10, false) && module.DataModuleCreate() && write_all_caches(); }

    // Finds a query by its object name, so a test's data rows can name the query they expect as
    // text. An unknown name gives nullptr.
    RecordSet* query(const QString& name)
    {
        for (RecordSet* q : module.cache_queries()) {
            if (q->objectName() == name)
                return q;
        }
        return nullptr;
    }
    // Names of the open queries in the module's own order. Comparing the whole list also catches a
    // query that was opened without need, not only a missing one.
    QStringList open_queries()
    {
        QStringList names;
        for (RecordSet* q : module.cache_queries()) {
            if (q->is_active())
                names << q->objectName();
        }
        return names;
    }
};

}  // namespace

// Each test builds its own station, so the tests do not depend on their order. A failed check
// returns from the slot at once; everything that has to be undone therefore sits in a destructor
// or a scope guard.
class tst_masterdata : public QObject {
    Q_OBJECT

private slots:
    // --- Local database and compaction ----------------------------------------

    void compacts_the_file_in_place()
    {
        Station station;
        const QString path = station.db_path();
        QVERIFY(make_local_db(path, 2000, true));
        // Measured while no connection is open, so no part of the data is still in a WAL file next
        // to it.
        const qint64 size_before = QFileInfo(path).size();
        const ino_t inode = inode_of(path);
        ScriptedSeam seam;
        TDataModule_m module;
        // Opening the database also tries the compaction. Its result is kept apart from the return
        // value, because a compaction that could not be done does not stop start-up.
        QVERIFY(module.DataModuleCreate());
        QCOMPARE(seam.texts(), QStringList());
        QVERIFY2(module.last_compaction().compacted(), qPrintable(module.last_compaction().error));
        // The lock the compaction took is gone before the connection is
        // used: another program writes at once, without waiting.
        QCOMPARE(write_once(path), 0);
        // Half the rows were deleted: the file is written back about half
        // as long, in place.
        QVERIFY2(QFileInfo(path).size() < size_before * 6 / 10,
                 qPrintable(QStringLiteral("%1 -> %2").arg(size_before).arg(QFileInfo(path).size())));
        QCOMPARE(inode_of(path), inode);
        // 1000 rows are left of the 2000, and the helper's write just above added one.
        QCOMPARE(buffer_rows(module), 1001);
        // The connection is handed out with normal locking and waiting.
        QCOMPARE(scalar(module.ADOConnection_m(), QStringLiteral("PRAGMA locking_mode")).toString(),
                 QStringLiteral("normal"));
        QCOMPARE(scalar(module.ADOConnection_m(), QStringLiteral("PRAGMA busy_timeout")).toInt(), 5000);
    }

    void skips_a_file_another_program_holds_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("open, between statements") << "idle";
        QTest::newRow("in a read transaction") << "read";
        QTest::newRow("in a write transaction") << "write";
    }

    void skips_a_file_another_program_holds()
    {
        QFETCH(QString, mode);
        Station station;
        const QString path = station.db_path();
        QVERIFY(make_local_db(path, 2000, true));
        // Declared before the module and so destroyed after it: the other program holds the file
        // during the whole life of the module's connection.
        Holder holder(path, mode);
        QVERIFY2(holder.wait_ready(), qPrintable(holder.errors()));
        // Taken once the helper has its lock. Its open insert cannot show up in these bytes, as in
        // WAL mode changes go to the separate log first.
        const QByteArray before = file_bytes(path);
        ScriptedSeam seam;
        TDataModule_m module;
        QElapsedTimer timer;
        timer.start();
        QVERIFY(module.DataModuleCreate());
        // Start-up did not wait out the busy time-out of 5 s, the only thing
        // that tells waiting from not waiting here: the outcome is Busy
        // either way. The bound is the time-out, not a speed.
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(module.last_compaction().outcome, Outcome::Busy);
        QCOMPARE(seam.texts(), QStringList());
        QCOMPARE(file_bytes(path), before);
        // Reading works next to all three holders, since a WAL reader is not blocked by a writer.
        // The helper's uncommitted row is not counted, so the result is 1000 in each case.
        QCOMPARE(buffer_rows(module), 1000);
        QCOMPARE(scalar(module.ADOConnection_m(), QStringLiteral("PRAGMA busy_timeout")).toInt(), 5000);
    }

    void leaves_a_read_only_folder_alone_data()
    {
        QTest::addColumn<int>("file_mode");
        // The writable file matters because WAL needs more than the file itself: SQLite has to
        // create the -wal and -shm files beside it, which the folder does not allow.
        QTest::newRow("file writable") << 0666;
        QTest::newRow("file read-only too") << 0444;
    }

    // Root writes anywhere, so the folder is read-only for the user the
    // files are opened as (nobody, through the file-system uid).
    void leaves_a_read_only_folder_alone()
    {
        QFETCH(int, file_mode);
        Station station;
        const QString path = station.db_path();
        QVERIFY(make_local_db(path, 400, true));
        // QTemporaryDir creates its folder for the owner alone; the other user needs the search
        // permission on it to reach the database at all.
        QVERIFY(::chmod(QFile::encodeName(station.path()).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(file_mode)) == 0);
        QVERIFY(::chmod(QFile::encodeName(station.datas()).constData(), 0555) == 0);
        // Without write permission on the folder its files could not be deleted. The guard also
        // runs when a check fails, and before the station removes its temporary folder, because it
        // was declared later.
        auto restore = qScopeGuard([&] { ::chmod(QFile::encodeName(station.datas()).constData(), 0755); });
        const QByteArray before = file_bytes(path);
        {
            // Declared before the module, so the module still closes its files as this user; the
            // identity changes back only after that.
            FileAccessAsNobody nobody;
            // Tries whether the permissions really hold before anything is concluded from them. If
            // the file can be created here, the module could write as well and the expected
            // outcome would not apply.
            QFile probe(station.datas() + QStringLiteral("/probe"));
            if (probe.open(QIODevice::WriteOnly)) {
                probe.close();
                probe.remove();
                QSKIP("the folder cannot be made read-only here");
            }
            ScriptedSeam seam;
            TDataModule_m module;
            QVERIFY(module.DataModuleCreate());
            QCOMPARE(seam.texts(), QStringList());
            QCOMPARE(module.last_compaction().outcome, Outcome::ReadOnly);
            QCOMPARE(buffer_rows(module), 200);
            QCOMPARE(file_bytes(path), before);
        }
        // Checked after the connection has closed: it left no side files behind, and the bytes are
        // still those from before the start.
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("-wal")));
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("-shm")));
        QCOMPARE(file_bytes(path), before);
    }

    void leaves_a_full_disk_alone()
    {
        SmallDisk disk;
        if (!disk.mounted())
            QSKIP(qPrintable(QStringLiteral("no tmpfs can be mounted here: ") + disk.error()));
        QByteArray before;
        {
            // The inner block closes the module and leaves the station before the last comparison,
            // and before the disk is unmounted.
            Station station(disk.path());
            const QString path = station.db_path();
            QVERIFY(make_local_db(path, 2000, true));
            // Room for SQLite's shared-memory file, not for the compacted
            // copy of about 500 KB.
            QVERIFY(disk.fill(128 * 1024));
            before = file_bytes(path);
            ScriptedSeam seam;
            TDataModule_m module;
            QVERIFY(module.DataModuleCreate());
            QCOMPARE(seam.texts(), QStringList());
            QCOMPARE(module.last_compaction().outcome, Outcome::DiskFull);
            // In WAL mode the compacted pages go to the log first, so running out of space there
            // leaves the main file untouched and the rows readable.
            QCOMPARE(file_bytes(path), before);
            QCOMPARE(buffer_rows(module), 1000);
            QCOMPARE(scalar(module.ADOConnection_m(), QStringLiteral("PRAGMA busy_timeout")).toInt(), 5000);
        }
        // Closed: the half-written WAL is dropped, the file is as it was.
        QCOMPARE(file_bytes(disk.path() + QStringLiteral("/datas/kestrova.db")), before);
    }

    void reports_an_unexpected_compaction_error()
    {
        Station station;
        const QString path = station.db_path();
        QVERIFY(make_local_db(path, 300, false));
        // A damaged page of the table: the schema still reads, VACUUM does not.
        const QByteArray header = file_bytes(path).left(18);
        // The SQLite header stores the page size at offset 16 as two bytes, high byte first: 0x10
        // 0x00 gives 16 * 256 = 4096. The size 65536 is stored as 1 and would stop at the check
        // below.
        const int page_size = (quint8(header.at(16)) << 8) | quint8(header.at(17));
        QVERIFY(page_size >= 512);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Nine pages in is the tenth page. With 300 rows of some 500 bytes, about eight to a
            // page of 4096 bytes, the table reaches well past it, while the first page with the
            // schema stays intact.
            QVERIFY(f.seek(qint64(page_size) * 9));
            QCOMPARE(f.write(QByteArray(page_size, '\xff')), qint64(page_size));
        }
        const QByteArray before = file_bytes(path);
        ScriptedSeam seam;
        TDataModule_m module;
        // Has to be registered before the call that logs the warning. It also makes the warning
        // compulsory: the test fails if no message fits the pattern.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^compacting .* failed: .*malformed")));
        QVERIFY(module.DataModuleCreate());
        // Unlike the busy, read-only and full-disk cases, this one is shown to the user, yet
        // DataModuleCreate still returns true and leaves the connection open.
        QCOMPARE(seam.texts(), QStringList{QStringLiteral("連接本地數據庫失敗1！")});
        QCOMPARE(module.last_compaction().outcome, Outcome::Failed);
        QVERIFY(module.ADOConnection_m().isOpen());
        QCOMPARE(scalar(module.ADOConnection_m(), QStringLiteral("SELECT count(*) FROM sqlite_master")).toInt(), 1);
        QCOMPARE(file_bytes(path), before);
    }

    void log_off_closes_every_cache_query()
    {
        Masters m;
        QVERIFY(m.ok);
        // The same file goes into every query, whatever the query is normally for; here they only
        // have to be open. The station rows would also give away a query that a later bind took
        // over without reloading it.
        for (RecordSet* q : m.module.cache_queries())
            QVERIFY(open_local_cache(q, QStringLiteral("stat")));
        // A leftover of this filter would show in the next bind, as the new file has no S01 and
        // the list would come out empty.
        QVERIFY(m.module.ADOQuery_stat1.set_filter(Filter::eq(QStringLiteral("stano"), QStringLiteral("S01"))));
        QVERIFY(m.module.ADOQuery_stat1.set_sort(QStringLiteral("stano DESC")));
        m.module.close_cache_queries();
        QCOMPARE(m.open_queries(), QStringList());
        // The next user's bind reads the file as it is now, as its type sets it up.
        QVERIFY(write_stat({{"S09", "stat-9"}, {"S08", "stat-8"}}));
        RecordSet* source = nullptr;
        Tlink_masterdata link;
        QVERIFY(link.bind(source, 1));
        QCOMPARE(stations(source), (QStringList{"stat-9", "stat-8"}));
        // This query was open with the rows of "stat"; the couriers appear only because it was
        // closed and then loaded again from its own file with the filter of type 3.
        QVERIFY(link.bind(source, 3));
        QCOMPARE(stations(source), (QStringList{"courier-1", "courier-2", "quote-1", "courier-1b"}));
    }

    // --- Tlink_masterdata -----------------------------------------------------

    void binds_each_type_data()
    {
        // Each row gives a type, the query it has to open and the texts expected there. The texts
        // carry the name of their file, so the last column checks the file and the filter
        // together.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("rows");
        const QStringList stat = {"stat-1", "stat-2", "stat-3"};
        QTest::newRow("1 stations") << 1 << "ADOQuery_stat1" << stat;
        QTest::newRow("2 users") << 2 << "ADOQuery_operator2" << QStringList{"staff-1"};
        QTest::newRow("3 couriers") << 3 << "ADOQuery_sector3"
                                    << QStringList{"courier-1", "courier-2", "quote-1", "courier-1b"};
        QTest::newRow("4 agents") << 4 << "ADOQuery_agent4" << QStringList{"agent-1"};
        QTest::newRow("5 destinations") << 5 << "ADOQuery_dest5" << QStringList{"dest-1"};
        QTest::newRow("6 stations") << 6 << "ADOQuery_stat_m6" << stat;
        QTest::newRow("7 stations") << 7 << "ADOQuery_stat_m7" << stat;
        QTest::newRow("8 couriers and agents") << 8 << "ADOQuery_ctrno8" << QStringList{"cust_sector-1"};
        QTest::newRow("9 agents") << 9 << "ADOQuery_agent9" << QStringList{"agent-1"};
        QTest::newRow("10 customers") << 10 << "ADOQuery_agent10" << QStringList{"agent-1", "cust-1"};
        QTest::newRow("11 products") << 11 << "ADOQuery_product11" << QStringList{"product-1"};
        QTest::newRow("12 charge terms") << 12 << "ADOQuery_cc12" << QStringList{"cc-1"};
        QTest::newRow("13 currencies") << 13 << "ADOQuery_cur13" << QStringList{"[currency]-1"};
        QTest::newRow("14 stations 0 or 1") << 14 << "ADOQuery_stat14" << QStringList{"cw-0", "cw-1"};
        QTest::newRow("15 stations 3") << 15 << "ADOQuery_stat15" << QStringList{"cw-3"};
        QTest::newRow("16 hubs") << 16 << "ADOQuery_hub16" << QStringList{"hub-1"};
        QTest::newRow("17 subjects") << 17 << "ADOQuery_arded17" << QStringList{"arded-1"};
        QTest::newRow("18 areas") << 18 << "ADOQuery_area18" << QStringList{"area-1"};
        QTest::newRow("21 fee names") << 21 << "ADOQuery_feelist21" << QStringList{"feelist-1"};
        // Type 32 has no query of its own: it reads another file into the one type 14 uses.
        QTest::newRow("32 stano into the query of 14") << 32 << "ADOQuery_stat14" << QStringList{"stano-1"};
        QTest::newRow("45 pickup areas") << 45 << "ADOQuery_PickUpArea45" << QStringList{"PickUpArea-1"};
    }

    void binds_each_type()
    {
        QFETCH(int, type);
        QFETCH(QString, query);
        QFETCH(QStringList, rows);
        Masters m;
        QVERIFY(m.ok);
        RecordSet* source = nullptr;
        Tlink_masterdata link;
        QVERIFY(link.bind(source, type));
        QVERIFY(source);
        QCOMPARE(source, m.query(query));
        QCOMPARE(stations(source), rows);
        // Exactly one query may be open, so a bind that also loaded others would fail here.
        QCOMPARE(m.open_queries(), QStringList{query});
    }

    void bind_uses_an_open_query_as_it_is()
    {
        Masters m;
        QVERIFY(m.ok);
        Tlink_masterdata link;
        RecordSet* first = nullptr;
        QVERIFY(link.bind(first, 3));
        // Another window filters the shared list; the file changes.
        QVERIFY(first->set_filter(Filter::eq(QStringLiteral("group"), QStringLiteral("業務"))));
        QVERIFY(write_sector({{"C07", "courier-7", "外務"}}));
        RecordSet* second = nullptr;
        QVERIFY(link.bind(second, 3));
        QCOMPARE(second, first);
        // This single row proves two things: a reload would have given courier-7, and setting the
        // type's filter again would have given the four couriers.
        QCOMPARE(stations(second), QStringList{"sales-1"});

        // Types 14 and 32 share a query: the first to load it decides.
        RecordSet* shared = nullptr;
        QVERIFY(link.bind(shared, 14));
        QVERIFY(link.bind(shared, 32));
        QCOMPARE(shared, &m.module.ADOQuery_stat14);
        QCOMPARE(stations(shared), (QStringList{"cw-0", "cw-1"}));
        // The cache name follows the type asked for last, even though the rows in the query still
        // come from the file of type 14.
        QCOMPARE(link.cache_name(), QStringLiteral("stano"));
    }

    void unknown_types_change_nothing_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("0") << 0;
        QTest::newRow("19 (a query without a type)") << 19;
        QTest::newRow("22") << 22;
        QTest::newRow("33 (a lookup kind, not a type)") << 33;
        QTest::newRow("negative") << -1;
    }

    void unknown_types_change_nothing()
    {
        QFETCH(int, type);
        Masters m;
        QVERIFY(m.ok);
        Tlink_masterdata link;
        RecordSet* source = nullptr;
        // A valid bind first, so that there is a source and a cache name which the failing calls
        // could wrongly change.
        QVERIFY(link.bind(source, 1));
        RecordSet* const before = source;

        QVERIFY(!link.bind(source, type));
        QCOMPARE(source, before);
        QCOMPARE(link.cache_name(), QStringLiteral("stat"));
        // A marker that no lookup returns: if it were still there afterwards, the routine would
        // have left its result alone instead of emptying it.
        QString result = QStringLiteral("stale");
        link.lookup_name(QStringLiteral("S01"), result, false, QStringLiteral("station"), QStringLiteral("stano"), type,
                         source);
        QCOMPARE(result, QString());
        link.lookup_name(QStringLiteral("S01"), result, true, QStringLiteral("station"), QStringLiteral("stano"), type,
                         source);
        QCOMPARE(result, QString());
        QComboBox combo;
        combo.addItem(QStringLiteral("old"));
        // The combo is emptied although nothing can be loaded, so it offers no entries left over
        // from an earlier list.
        fill_combo(link, &combo, type, QStringLiteral("station"), source);
        QCOMPARE(combo.count(), 0);
        QCOMPARE(source, before);
        QCOMPARE(m.open_queries(), QStringList{QStringLiteral("ADOQuery_stat1")});
    }

    void a_missing_cache_gives_empty_results()
    {
        Masters m;
        QVERIFY(m.ok);
        QVERIFY(QFile::remove(cache_file_path(QStringLiteral("product"))));
        Tlink_masterdata link;
        RecordSet* source = nullptr;
        QVERIFY(!link.bind(source, 11));
        // Here the source does change, unlike with an unknown type: the type is valid, so the
        // caller gets its query, only closed. A caller therefore has to look at the return value
        // or at is_active(), not just at the pointer.
        QCOMPARE(source, &m.module.ADOQuery_product11);
        QVERIFY(!source->is_active());
        QString result = QStringLiteral("stale");
        link.lookup_name(QStringLiteral("X1"), result, false, QStringLiteral("station"), QStringLiteral("stano"), 11,
                         source);
        QCOMPARE(result, QString());
        link.join_field_values(source, result, QStringLiteral("station"));
        QCOMPARE(result, QString());
        QComboBox combo;
        combo.addItem(QStringLiteral("old"));
        fill_combo(link, &combo, 11, QStringLiteral("station"), source);
        QCOMPARE(combo.count(), 0);
        // A missing file is no reason for a message; the caller learns of it only through the
        // results.
        QCOMPARE(m.seam.texts(), QStringList());
    }

    void lookup_name_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("filter");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("result");
        // The couriers' list (type 3) shows 4 of its 5 rows.
        QTest::newRow("walk: code") << "C03" << false << "stano" << "station" << "courier-2";
        QTest::newRow("walk: first of two") << "C01" << false << "stano" << "station" << "courier-1";
        QTest::newRow("walk: blanks trimmed") << "  C03 " << false << "stano" << "station" << "courier-2";
        QTest::newRow("walk: case ignored") << "o'1" << false << "stano" << "station" << "quote-1";
        QTest::newRow("walk: by name") << "COURIER-2" << false << "station" << "stano" << "C03";
        // C02 exists in the file but belongs to the other group. The walk sees only the rows in
        // view and finds nothing, whereas the filter case for the same code further down finds
        // sales-1.
        QTest::newRow("walk: hidden by the type's filter") << "C02" << false << "stano" << "station" << "";
        QTest::newRow("walk: none") << "C99" << false << "stano" << "station" << "";
        QTest::newRow("filter: code") << "C03" << true << "stano" << "station" << "courier-2";
        QTest::newRow("filter: first of two") << "C01" << true << "stano" << "station" << "courier-1";
        QTest::newRow("filter: blanks and case") << " c03  " << true << "stano" << "station" << "courier-2";
        QTest::newRow("filter: quote taken literally") << "O'1" << true << "stano" << "station" << "quote-1";
        QTest::newRow("filter: the type's filter is off") << "C02" << true << "stano" << "station" << "sales-1";
        QTest::newRow("filter: none") << "C99" << true << "stano" << "station" << "";
    }

    void lookup_name()
    {
        QFETCH(QString, value);
        QFETCH(bool, filter);
        QFETCH(QString, key);
        QFETCH(QString, field);
        QFETCH(QString, result);
        Masters m;
        QVERIFY(m.ok);
        Tlink_masterdata link;
        RecordSet* source = nullptr;
        QString found = QStringLiteral("stale");
        // The source goes in as null: the lookup binds the type itself and hands the query back
        // through the reference.
        link.lookup_name(value, found, filter, field, key, 3, source);
        QCOMPARE(found, result);
        QCOMPARE(source, &m.module.ADOQuery_sector3);
        // With the flag the type's own filter is gone; without, it stays.
        QCOMPARE(source->is_filtered(), !filter);
        // The filter way leaves no filter behind, neither the type's nor the one it searched with,
        // so all 5 rows are in view for whoever uses the shared query next.
        QCOMPARE(source->record_count(), filter ? 5 : 4);
    }

    void lists_field_values()
    {
        Masters m;
        QVERIFY(m.ok);
        Tlink_masterdata link;
        RecordSet* source = nullptr;
        QVERIFY(link.bind(source, 10));
        QString joined = QStringLiteral("stale");
        link.join_field_values(source, joined, QStringLiteral("station"));
        // Each value is followed by a carriage return, the last one too, so splitting the text at
        // that character gives an empty piece at the end.
        QCOMPARE(joined, QStringLiteral("agent-1\rcust-1\r"));
        link.join_field_values(source, joined, QStringLiteral("no_such_field"));
        QCOMPARE(joined, QString());
        link.join_field_values(nullptr, joined, QStringLiteral("station"));
        QCOMPARE(joined, QString());

        // The combo lists the rows in view (type 4: agents only).
        QComboBox combo;
        combo.setObjectName(QStringLiteral("ComboBox_agent"));
        combo.addItems({QStringLiteral("old-1"), QStringLiteral("old-2")});
        // Filling binds the type as well, so the source moves from the query of type 10 to that of
        // type 4 and back again with the next call.
        fill_combo(link, &combo, 4, QStringLiteral("stano"), source);
        QCOMPARE(items(combo), QStringList{"A01"});
        fill_combo(link, &combo, 10, QStringLiteral("station"), source);
        QCOMPARE(items(combo), (QStringList{"agent-1", "cust-1"}));
    }

    // --- Routines on cached queries --------------------------------------------

    void code_to_name_from_cache_data()
    {
        QTest::addColumn<QString>("typed");
        // The state of the data set before the call: "closed" makes the routine load the file,
        // "open" and "filtered" have it loaded already, "none" passes no data set, and "missing"
        // removes the file.
        QTest::addColumn<QString>("source_state");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("stored spelling replaces the typed") << " s01 " << "closed" << "S01" << "stat-1";
        QTest::newRow("quote taken literally") << "s'3" << "closed" << "S'3" << "stat-3";
        QTest::newRow("open query") << "S02" << "open" << "S02" << "stat-2";
        QTest::newRow("open query with another filter") << "S02" << "filtered" << "S02" << "stat-2";
        QTest::newRow("unknown code") << "S99" << "closed" << "" << "";
        QTest::newRow("blank code") << "   " << "closed" << "" << "";
        QTest::newRow("no data set") << "S01" << "none" << "" << "";
        QTest::newRow("no cache file") << "S01" << "missing" << "" << "";
    }

    // The slot has the same name as the routine it tests, so the call inside needs the leading ::
    // to reach the free function instead of the slot.
    void code_to_name_from_cache()
    {
        QFETCH(QString, typed);
        QFETCH(QString, source_state);
        QFETCH(QString, code);
        QFETCH(QString, name);
        Masters m;
        QVERIFY(m.ok);
        RecordSet* source = &m.module.ADOQuery_stat1;
        if (source_state == QLatin1String("none"))
            source = nullptr;
        if (source_state == QLatin1String("missing"))
            QVERIFY(QFile::remove(cache_file_path(QStringLiteral("stat"))));
        if (source_state == QLatin1String("open") || source_state == QLatin1String("filtered"))
            QVERIFY(open_local_cache(source, QStringLiteral("stat")));
        // The filter hides the very row that is looked up next, S02, so the routine finds it only
        // if it drops this filter first.
        if (source_state == QLatin1String("filtered"))
            QVERIFY(source->set_filter(Filter::eq(QStringLiteral("stano"), QStringLiteral("S01"))));
        QLineEdit code_edit;
        code_edit.setObjectName(QStringLiteral("Edit_stano"));
        QLineEdit name_edit;
        name_edit.setObjectName(QStringLiteral("Edit_station"));
        code_edit.setText(typed);
        // Old text in the name field shows that an unknown or blank code clears both fields
        // instead of leaving a name that no longer fits.
        name_edit.setText(QStringLiteral("old name"));
        ::code_to_name_from_cache(&code_edit, &name_edit, QStringLiteral("stat"), QStringLiteral("station"),
                                  QStringLiteral("stano"), source);
        QCOMPARE(code_edit.text(), code);
        QCOMPARE(name_edit.text(), name);
        // An open set is left without a filter and with all three rows, even when the caller had
        // one set before; nothing restores it.
        if (source && source->is_active()) {
            QVERIFY(!source->is_filtered());
            QCOMPARE(source->record_count(), 3);
        }
    }

    void activates_a_cached_query()
    {
        Masters m;
        QVERIFY(m.ok);
        // This query belongs to no type of the binder, so it is opened by passing the file name
        // directly.
        RecordSet& query = m.module.ADOQuery_stat19;
        QVERIFY(activate_cached_query(&query, QStringLiteral("stat")));
        QCOMPARE(stations(&query), (QStringList{"stat-1", "stat-2", "stat-3"}));
        // Open: not reloaded, only its filter goes.
        QVERIFY(query.set_filter(Filter::eq(QStringLiteral("stano"), QStringLiteral("S01"))));
        QVERIFY(write_stat({{"S09", "stat-9"}}));
        // The file now holds S09 alone, yet the three old rows stay: an open query keeps what it
        // has read until it is closed.
        QVERIFY(activate_cached_query(&query, QStringLiteral("stat")));
        QVERIFY(!query.is_filtered());
        QCOMPARE(stations(&query), (QStringList{"stat-1", "stat-2", "stat-3"}));
        query.close();
        QVERIFY(QFile::remove(cache_file_path(QStringLiteral("stat"))));
        QVERIFY(!activate_cached_query(&query, QStringLiteral("stat")));
        QVERIFY(!activate_cached_query(nullptr, QStringLiteral("stat")));
    }

    void fills_a_combo_from_a_local_table()
    {
        Masters m;
        QVERIFY(m.ok);
        // A set of the test's own, not one of the module's queries; the routine works with
        // whichever set it is given.
        RecordSet list;
        QComboBox combo;
        combo.setObjectName(QStringLiteral("ComboBox_hub"));
        combo.addItem(QStringLiteral("old"));
        QVERIFY(fill_combo_from_table(&combo, &list, true, QStringLiteral("station"), QStringLiteral("hub")));
        QCOMPARE(items(combo), QStringList{"hub-1"});
        // Open and filtered to nothing: the filter goes, the rows stay.
        QVERIFY(list.set_filter(Filter::eq(QStringLiteral("stano"), QStringLiteral("none"))));
        QVERIFY(QFile::remove(cache_file_path(QStringLiteral("hub"))));
        QVERIFY(fill_combo_from_table(&combo, &list, true, QStringLiteral("station"), QStringLiteral("hub")));
        QCOMPARE(items(combo), QStringList{"hub-1"});
        // Closed and no file: false, the combo as it was.
        RecordSet other;
        // A failed load leaves the combo's old entries in place, unlike fill_combo, which empties
        // it.
        QVERIFY(!fill_combo_from_table(&combo, &other, true, QStringLiteral("station"), QStringLiteral("hub")));
        QCOMPARE(items(combo), QStringList{"hub-1"});
        QCOMPARE(m.seam.texts(), QStringList());
    }

    void fills_a_combo_from_a_server_table_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("reserved word") << "order" << QStringList{"first", "second"};
        QTest::newRow("brackets and case") << "[Order]" << QStringList{"first", "second"};
        QTest::newRow("no such table") << "no_such_table" << QStringList();
        // The whole text has to be taken as one table name. No table is called that, so the case
        // ends like an unknown table.
        QTest::newRow("a name that tries to end the statement")
            << "order\"; DROP TABLE victim; --" << QStringList();
    }

    void fills_a_combo_from_a_server_table()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, names);
        QString why;
        // This is a check and not a skip: without a database server the test fails.
        QVERIFY2(testserver::available(&why), qPrintable(why));
        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        QVERIFY(db.exec(QStringLiteral("CREATE TABLE \"order\" (code varchar(10), name varchar(20))")));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO \"order\" VALUES ('O1', 'first'), ('O2', 'second')")));
        QVERIFY(db.exec(QStringLiteral("CREATE TABLE victim (x int)")));
        // The application folder is put back after the server module is constructed, so the paths
        // used afterwards do not depend on what the constructor does with it.
        const QString previous_dir = app_dir();
        TDataModule1 server;
        set_app_dir(previous_dir);
        // The routine gets no connection as an argument; pointing the module's own connection at
        // the test database is what sends its query there.
        server.ADOConnection.configure(db.spec());
        ScriptedSeam seam;
        RecordSet list;
        QComboBox combo;
        combo.setObjectName(QStringLiteral("ComboBox_order"));
        combo.addItem(QStringLiteral("old"));
        const bool filled = fill_combo_from_table(&combo, &list, false, QStringLiteral("name"), table);
        // An empty list of names in the data stands for a table that cannot be read, so it also
        // decides the expected return value.
        QCOMPARE(filled, !names.isEmpty());
        if (filled) {
            QCOMPARE(items(combo), names);
            QCOMPARE(seam.texts(), QStringList());
        } else {
            QCOMPARE(items(combo), QStringList{"old"});
            // The message repeats the table name exactly as it was passed in.
            QCOMPARE(seam.texts(), QStringList{QStringLiteral("無法獲取%1的資料！！！").arg(table)});
        }
        // The second table has to have survived the call; the count would fail if it had been
        // dropped.
        QSqlQuery q(server.ADOConnection.database());
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM victim")));
    }

    // --- Common parameters -------------------------------------------------------

    void common_param_data()
    {
        QTest::addColumn<QList<QVariantList>>("rows");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("result");
        // The columns are the parameter's name, the kind of restriction, its value and the
        // parameter itself. The blanks around NTD show that the result is trimmed. The kind 1OTHER
        // in the next row applies whatever kind and value are asked for.
        const QVariantList tpe = {"COD_CHARGE_CUR", "STAT_CW", "TPE", " NTD "};
        const QVariantList other = {"COD_CHARGE_CUR", "1OTHER", "", "USD"};
        const QString cod = QStringLiteral("COD_CHARGE_CUR");
        const QString stat_cw = QStringLiteral("STAT_CW");
        QTest::newRow("station row first") << QList<QVariantList>{tpe, other} << cod << stat_cw << "TPE" << "NTD";
        // Rows are tried in file order and the first that applies wins, so a general row placed
        // ahead of the exact one hides it: TPE gets USD here and NTD in the case above.
        QTest::newRow("1OTHER row first wins") << QList<QVariantList>{other, tpe} << cod << stat_cw << "TPE" << "USD";
        QTest::newRow("station without a row") << QList<QVariantList>{tpe, other} << cod << stat_cw << "KHH" << "USD";
        QTest::newRow("nothing applies") << QList<QVariantList>{tpe} << cod << stat_cw << "KHH" << "";
        QTest::newRow("value compared exactly") << QList<QVariantList>{tpe, other} << cod << stat_cw << "tpe" << "USD";
        QTest::newRow("kind compared exactly") << QList<QVariantList>{tpe, other} << cod << "stat_cw" << "TPE" << "USD";
        QTest::newRow("rows of another name")
            << QList<QVariantList>{{"CC_CHARGE_CUR", "1OTHER", "", "HKD"}, tpe} << cod << stat_cw << "KHH" << "";
        // The name matches in spite of lower case and a trailing blank, while kind and value in
        // the cases above have to match to the letter.
        QTest::newRow("name under the filter rules")
            << QList<QVariantList>{{"cod_charge_cur ", "1OTHER", "", "USD"}} << cod << stat_cw << "TPE" << "USD";
        // NULL in the file counts as empty text, so it matches an empty kind and an empty value.
        QTest::newRow("both empty, NULL in the file")
            << QList<QVariantList>{{"QUOTE_CLNO_PP", QVariant(), QVariant(), " Y "}} << "QUOTE_CLNO_PP" << "" << ""
            << "Y";
    }

    void common_param()
    {
        QFETCH(QList<QVariantList>, rows);
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, value);
        QFETCH(QString, result);
        // A station alone is enough; the lookup reads a cache file and needs no local database.
        Station station;
        QVERIFY(write_common(rows));
        QString found = QStringLiteral("stale");
        ::common_param(name, kind, value, found);
        QCOMPARE(found, result);
    }

    void common_file_is_read_at_every_call()
    {
        Station station;
        const QString cod = QStringLiteral("COD_CHARGE_CUR");
        // The marker is set again for each question, so an empty answer means that this very call
        // emptied the result.
        auto ask = [&] {
            QString found = QStringLiteral("stale");
            ::common_param(cod, QStringLiteral("STAT_CW"), QStringLiteral("TPE"), found);
            return found;
        };
        QCOMPARE(ask(), QString());
        QVERIFY(write_common({{cod, "1OTHER", "", "USD"}}));
        QCOMPARE(ask(), QStringLiteral("USD"));
        QVERIFY(write_common({{cod, "1OTHER", "", "EUR"}}));
        QCOMPARE(ask(), QStringLiteral("EUR"));
        {
            // Not a cache file: nothing is read, nothing stale answers.
            QFile f(cache_file_path(QStringLiteral("common")));
            // The inner block closes the file before the next question, so the text has reached
            // the disk by then.
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("not a cache file");
        }
        QCOMPARE(ask(), QString());
        QVERIFY(write_common({{cod, "1OTHER", "", "JPY"}}));
        // On a case-sensitive file system this is another name, and the file is still found: the
        // lookup does not depend on the case of the file name.
        QVERIFY(QFile::rename(cache_file_path(QStringLiteral("common")), station.datas() + QStringLiteral("/COMMON.cache")));
        QCOMPARE(ask(), QStringLiteral("JPY"));
        QVERIFY(QFile::remove(station.datas() + QStringLiteral("/COMMON.cache")));
        QCOMPARE(ask(), QString());
    }

private:
    // Kept out of the slots section, because QtTest would otherwise run it as a test. The order of
    // the columns here is the order of the values in each test row.
    static bool write_common(const QList<QVariantList>& rows)
    {
        return write_cache(QStringLiteral("common"),
                           {field(QStringLiteral("typeno"), FieldKind::Text, 30),
                            field(QStringLiteral("valid_typeno"), FieldKind::Text, 20),
                            field(QStringLiteral("valid_value"), FieldKind::Text, 20),
                            field(QStringLiteral("param"), FieldKind::Text, 50)},
                           rows);
    }
};

int main(int argc, char** argv)
{
    // Has to come before QtTest sees the arguments, as it would reject the unknown option. The
    // helper makes do with a QCoreApplication and so needs no display.
    if (argc == 4 && qstrcmp(argv[1], "--hold-db") == 0) {
        QCoreApplication app(argc, argv);
        return hold_database(QString::fromLocal8Bit(argv[2]), QString::fromLatin1(argv[3]));
    }
    // The tests create combo boxes and line edits, and widgets need a full QApplication to exist
    // first.
    QApplication app(argc, argv);
    tst_masterdata test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_masterdata.moc"
