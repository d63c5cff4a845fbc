// The base-data update window after a real login against the test network:
// opened from its menu item, the chosen tables written into their cache
// files with progress per table, pause and the refused close, and failures
// part-way (a table the server cannot give, a file the disk cannot take)
// that leave every cache file whole: the old one or the new one.

#include "a_update_basedlg.h"
#include "datamodule_m.h"
#include "formregistry.h"
#include "heldtable.h"
#include "link_masterdata.h"
#include "linkstate.h"
#include "localcache.h"
#include "logindriver.h"
#include "loginvalues.h"
#include "mainfrm.h"
#include "mainmenu.h"
#include "recordset.h"
#include "teststation.h"
#include "testserver.h"
#include "trywait.h"
#include "workerthread.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include <csignal>
#include <memory>

#include <sys/resource.h>

namespace {

const Attempt clerk{"CLK", "clk1"};
const Attempt admin{"ADM", "adm1"};
const QList<int> default_kinds{1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
using RowCounts = QMap<QString, int>;
const QString done_text = QStringLiteral("成功更新基本資料！！！");

// A logged-in program without a main window, or with one.
// The test's own database, dropped after the program that used it.
struct OwnDatabase {
    TestDatabase db;
};

struct Session : OwnDatabase, ProgramSession {
    // The login downloads nothing but the company row: the caches are the
    // update's to write.
    bool start(ScriptedSeam& seam, const Attempt& who, bool with_window = false)
    {
        Options options;
        options.update = false;
        options.with_window = with_window;
        return ProgramSession::start(db, seam, who, options);
    }

    QString datas() const { return station->file(QStringLiteral("datas")); }
    QString cache(const QString& name) const { return datas() + QLatin1Char('/') + name + QStringLiteral(".cache"); }
};

std::unique_ptr<Ta_update_basedialog> open_window()
{
    auto* w = qobject_cast<Ta_update_basedialog*>(form_registry::create(QStringLiteral("a_update_basedialog")));
    if (w)
        w->show();
    return std::unique_ptr<Ta_update_basedialog>(w);
}

QCheckBox* box(QWidget* w, int kind)
{
    return w->findChild<QCheckBox*>(QStringLiteral("CheckBox%1").arg(kind));
}

QString result_line(QWidget* w, int kind)
{
    return w->findChild<QLabel*>(QStringLiteral("Label%1").arg(kind))->text();
}

QPushButton* button(QWidget* w, const char* name)
{
    return w->findChild<QPushButton*>(QLatin1String(name));
}

QString step_caption(QWidget* w)
{
    return w->findChild<QGroupBox*>(QStringLiteral("GroupBox1"))->title();
}

// Ticks exactly `kinds`, clicking the boxes as a user does.
void choose(QWidget* w, const QList<int>& kinds)
{
    for (int k = 1; k <= 15; ++k) {
        QCheckBox* b = box(w, k);
        if (b->isHidden())
            continue;
        if (b->isChecked() != kinds.contains(k))
            QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }
}

bool run_update(Ta_update_basedialog* w, int timeout_ms = 60000)
{
    QTest::mouseClick(button(w, "BitBtn_start"), Qt::LeftButton);
    if (!w->downloading())
        return false;
    QDeadlineTimer deadline(timeout_ms);
    while (w->downloading() && !deadline.hasExpired())
        QTest::qWait(20);
    return !w->downloading();
}

// The worker's messages as the window receives them ("message:wparam:lparam"),
// and the progress bar as each one arrives (value/maximum).
class Recorder : public QObject {
public:
    explicit Recorder(QWidget* w) : bar_(w->findChild<QProgressBar*>(QStringLiteral("ProgressBar1")))
    {
        w->installEventFilter(this);
    }
    QStringList messages;
    QStringList bars;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == ThreadMessageEvent::event_type()) {
            const auto* m = static_cast<ThreadMessageEvent*>(event);
            messages << QStringLiteral("%1:%2:%3").arg(m->message()).arg(m->wparam()).arg(m->lparam());
            bars << QStringLiteral("%1/%2").arg(bar_->value()).arg(bar_->maximum());
        }
        return false;
    }

private:
    QProgressBar* bar_;
};

// The cache files and whatever else the folder holds but the local database.
QMap<QString, QByteArray> folder_bytes(const QString& datas)
{
    QMap<QString, QByteArray> files;
    const QDir dir(datas);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name.startsWith(QLatin1String("kestrova.db")))
            continue;
        QFile f(dir.filePath(name));
        files.insert(name, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>"));
    }
    return files;
}

// The rows of a cache file; -1 when it cannot be read whole.
int rows_in(const QString& path, RecordSet* into = nullptr)
{
    RecordSet local;
    RecordSet* set = into ? into : &local;
    return read_cache_file(path, set) ? set->record_count() : -1;
}

QStringList values_in(const QString& path, const QString& field)
{
    RecordSet set;
    QStringList out;
    if (!read_cache_file(path, &set))
        return {QStringLiteral("<unreadable>")};
    for (int i = 0; i < set.record_count(); ++i)
        out << set.value(i, field).toString();
    return out;
}

// The process may write no file larger than `bytes` while it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        // The write fails with EFBIG instead of ending the process.
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ok_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }
    bool ok() const { return ok_; }

private:
    rlimit old_{};
    void (*old_handler_)(int) = nullptr;
    bool ok_ = false;
};

}  // namespace

class tst_basedata : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
    }

    void init() { reset_login_state(); }

    // The menu item is on for an administrator and opens the window as a
    // child of the main window, its boxes as they start.
    void the_menu_item_opens_the_window()
    {
        ScriptedSeam seam;
        Session s;
        QVERIFY(s.start(seam, admin, true));
        Tmainform* w = s.window.get();
        QVERIFY(w->menu->item_visible(QStringLiteral("N98")));
        QVERIFY(w->menu->item_enabled(QStringLiteral("N98")));
        QAction* item = w->menu->item(QStringLiteral("N98"));
        QVERIFY(item && item->isEnabled());
        item->trigger();
        QCOMPARE(w->MdiArea->subWindowList().size(), 1);
        QWidget* d = w->MdiArea->subWindowList().first()->widget();
        QCOMPARE(d->objectName(), QStringLiteral("a_update_basedialog"));
        QCOMPARE(d->windowTitle(), QStringLiteral("基本資料更新"));
        QStringList boxes;
        for (int k = 1; k <= 15; ++k) {
            QCheckBox* b = box(d, k);
            if (!b->isHidden())
                boxes << b->text() + (b->isChecked() ? QStringLiteral("+") : QStringLiteral("-"));
        }
        QCOMPARE(boxes, (QStringList{"客戶資料+", "外務員資料+", "站點資料+", "收件名稱+", "幣別資料+", "產品資料+",
                                     "用戶資料+", "路線資料+", "費用名稱+", "銷帳資料+", "區域資料+", "批價分區+",
                                     "其他資料+", "調派資料+"}));
        QVERIFY(!box(d, 3)->isChecked());
        QCOMPARE(step_caption(d), QStringLiteral("下載進度"));
        QVERIFY(button(d, "BitBtn_start")->isEnabled());
        QVERIFY(!button(d, "BitBtn_pause")->isEnabled());
        // A second click brings the open one forward.
        item->trigger();
        QCOMPARE(w->MdiArea->subWindowList().size(), 1);
        QVERIFY(seam.texts().isEmpty());
    }

    // Each chosen table is written into its cache file, in the order of the
    // boxes, through its steps (fetching, clearing, writing); every table
    // gets its own progress (the bar's maximum is its row count, full when
    // it is written) and its result line.
    void chosen_tables_are_written_with_progress_data()
    {
        QTest::addColumn<Attempt>("who");
        QTest::addColumn<QList<int>>("kinds");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<RowCounts>("known_rows");
        const QStringList all{"PickUpArea.cache", "[currency].cache", "arded.cache",  "area.cache",
                              "area_quote.cache", "company.cache",    "cust.cache",   "cust_sector.cache",
                              "feelist.cache",    "hub.cache",        "product.cache", "sector.cache",
                              "staff.cache",      "stat.cache",       "stat_cw.cache", "valid_str.cache"};
        QTest::newRow("stations alone") << clerk << QList<int>{4}
                                        << QStringList{"company.cache", "stat.cache", "stat_cw.cache"}
                                        << RowCounts{{"stat", 7}, {"stat_cw", 0}};
        QTest::newRow("every box as it starts")
            << clerk << default_kinds << all
            << RowCounts{{"product", 2}, {"[currency]", 2}, {"PickUpArea", 2}, {"area", 2}, {"arded", 3}};
        // The centre's user gets the customers and couriers of every station.
        QTest::newRow("customers and couriers at the centre")
            << admin << QList<int>{1, 2} << QStringList{"company.cache", "cust.cache", "sector.cache"}
            << RowCounts{{"sector", 5}};
    }

    void chosen_tables_are_written_with_progress()
    {
        QFETCH(Attempt, who);
        QFETCH(QList<int>, kinds);
        QFETCH(QStringList, files);
        QFETCH(RowCounts, known_rows);
        ScriptedSeam seam;
        Session s;
        QVERIFY(s.start(seam, who));
        auto d = open_window();
        QVERIFY(d);
        choose(d.get(), kinds);
        Recorder recorder(d.get());
        QVERIFY(run_update(d.get()));

        QCOMPARE(cache_files(s.station->path()), files);
        QStringList expected;
        QStringList bars_after;
        for (int k : kinds) {
            const BaseUpdateKind* kind = base_update::kind(k);
            const int rows = rows_in(s.cache(kind->table));
            QVERIFY2(rows >= 0, qPrintable(kind->table));
            if (known_rows.contains(kind->table))
                QCOMPARE(rows, known_rows.value(kind->table));
            expected << QStringLiteral("2025:4:%1").arg(k) << QStringLiteral("2025:5:%1").arg(k)
                     << QStringLiteral("2026:1:%1").arg(rows)
                     << QStringLiteral("2025:7:%1").arg(k) << QStringLiteral("2027:%1:%2").arg(rows).arg(k);
            // Seen as the next message arrives: the table's bar full.
            bars_after << QStringLiteral("%1/%1").arg(qMax(rows, 1));
            QCOMPARE(result_line(d.get(), k), kind->result + QString::number(rows) + QStringLiteral("筆"));
        }
        expected << QStringLiteral("2025:10:0");
        QCOMPARE(recorder.messages, expected);
        for (int i = 0; i < kinds.size(); ++i)
            QCOMPARE(recorder.bars.at(5 * i + 5), bars_after.at(i));
        for (int k = 1; k <= 15; ++k) {
            if (!kinds.contains(k))
                QCOMPARE(result_line(d.get(), k), QString());
        }
        if (known_rows.contains(QStringLiteral("stat_cw")))
            QCOMPARE(rows_in(s.cache(QStringLiteral("stat_cw"))), known_rows.value(QStringLiteral("stat_cw")));
        if (who.userid == admin.userid && kinds.contains(1)) {
            QVERIFY(values_in(s.cache(QStringLiteral("cust")), QStringLiteral("clno")).contains(QStringLiteral("CB1")));
            QVERIFY(values_in(s.cache(QStringLiteral("sector")), QStringLiteral("member")).contains(QStringLiteral("SB1")));
        }
        QCOMPARE(seam.texts(), QStringList{done_text});
        QCOMPARE(seam.messages().first().title, QStringLiteral("提示"));
        QVERIFY(button(d.get(), "BitBtn_start")->isEnabled());
        QVERIFY(!button(d.get(), "BitBtn_pause")->isEnabled());
        QCOMPARE(step_caption(d.get()), QStringLiteral("下載進度"));
        QCOMPARE(d->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"))->value(), 0);
    }

    // A second update replaces what the first wrote: the server's changes
    // arrive, tables not chosen keep their bytes, and the pickup areas stay
    // one file under the name their lookup reads.
    void an_update_rewrites_the_chosen_files()
    {
        ScriptedSeam seam;
        Session s;
        QVERIFY(s.start(seam, clerk));
        auto d = open_window();
        QVERIFY(run_update(d.get()));
        const QMap<QString, QByteArray> before = folder_bytes(s.datas());

        QString error;
        QVERIFY2(s.db.exec(QStringLiteral("INSERT INTO product (no, descr) VALUES ('P3', '新品');"
                                          "INSERT INTO pickuparea (pickupareano, pickupareaname, loc_code) "
                                          "VALUES ('PA2', '甲二區', 'NA0');"
                                          "UPDATE stat SET station = '甲站新' WHERE stano = 'NA0';"
                                          "INSERT INTO area (areano, areaname) VALUES ('AR3', '丙區域')"),
                           &error),
                 qPrintable(error));
        choose(d.get(), {4, 7, 15});
        seam.clear();
        QVERIFY(run_update(d.get()));
        QCOMPARE(seam.texts(), QStringList{done_text});

        const QMap<QString, QByteArray> after = folder_bytes(s.datas());
        QCOMPARE(after.keys(), before.keys());
        const QStringList rewritten{"PickUpArea.cache", "product.cache", "stat.cache", "stat_cw.cache"};
        for (const QString& name : after.keys()) {
            if (!rewritten.contains(name))
                QVERIFY2(after.value(name) == before.value(name), qPrintable(name));
        }
        QCOMPARE(values_in(s.cache(QStringLiteral("product")), QStringLiteral("no")), (QStringList{"P1", "P2", "P3"}));
        QVERIFY(values_in(s.cache(QStringLiteral("stat")), QStringLiteral("station")).contains(QStringLiteral("甲站新")));
        QVERIFY(!values_in(s.cache(QStringLiteral("area")), QStringLiteral("areano")).contains(QStringLiteral("AR3")));
        QCOMPARE(result_line(d.get(), 15), QStringLiteral("成功下載調度資料3筆"));
        // The area lines of the first run are cleared by the second.
        QCOMPARE(result_line(d.get(), 12), QString());

        // The lookup of the pickup areas (type 45) reads the new file.
        RecordSet* source = nullptr;
        Tlink_masterdata link;
        QVERIFY(link.bind(source, 45));
        QString name;
        link.lookup_name(QStringLiteral("PA2"), name, false, QStringLiteral("station"), QStringLiteral("stano"), 45,
                         source);
        QCOMPARE(name, QStringLiteral("甲二區"));
    }

    // Customers and couriers close their shared lookups so that the next use
    // reads the new file; the other lookups keep what they loaded.
    void customers_and_couriers_reload_their_lookups()
    {
        ScriptedSeam seam;
        Session s;
        QVERIFY(s.start(seam, clerk));
        auto d = open_window();
        choose(d.get(), {1, 2, 4});
        QVERIFY(run_update(d.get()));
        TDataModule_m* m = TDataModule_m::instance();
        QVERIFY(m);
        QList<RecordSet*> closed{&m->ADOQuery_agent4, &m->ADOQuery_agent9, &m->ADOQuery_agent10, &m->ADOQuery_sector3,
                                 &m->ADOQuery_sector33};
        const QStringList names{"cust", "cust", "cust", "sector", "sector"};
        for (int i = 0; i < closed.size(); ++i)
            QVERIFY(open_local_cache(closed.at(i), names.at(i)));
        QVERIFY(open_local_cache(&m->ADOQuery_stat1, QStringLiteral("stat")));
        QVERIFY(run_update(d.get()));
        for (RecordSet* q : closed)
            QVERIFY(!q->is_active());
        QVERIFY(m->ADOQuery_stat1.is_active());
    }

    // What keeps the update from starting.
    void refusals_data()
    {
        QTest::addColumn<QString>("case_");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("title");
        QTest::newRow("nothing ticked") << "none" << QStringList{"請選擇要下載的基本資料！！！"} << "提示";
        QTest::newRow("offline, no reconnect")
            << "offline" << QStringList{"服務器已中斷連接，是否重新連接？"} << "提示";
        // The download cannot even be prepared: the run ends at once.
        QTest::newRow("no download procedure") << "no_proc" << QStringList{"更新時出現異常錯誤！！！"} << "警告";
    }

    void refusals()
    {
        QFETCH(QString, case_);
        QFETCH(QStringList, texts);
        QFETCH(QString, title);
        ScriptedSeam seam;
        Session s;
        QVERIFY(s.start(seam, clerk));
        auto d = open_window();
        if (case_ == QLatin1String("none"))
            choose(d.get(), {});
        if (case_ == QLatin1String("offline")) {
            LinkState::instance().set_online(false);
            seam.answer(seam::No);
        }
        if (case_ == QLatin1String("no_proc"))
            QVERIFY(s.db.exec(QStringLiteral("DROP FUNCTION st_kestrova_getbase20060606")));
        QTest::mouseClick(button(d.get(), "BitBtn_start"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!d->downloading(), 30000);
        QCOMPARE(seam.texts(), texts);
        QCOMPARE(seam.messages().first().title, title);
        QCOMPARE(cache_files(s.station->path()), QStringList{"company.cache"});
        QVERIFY(button(d.get(), "BitBtn_start")->isEnabled());
        QCOMPARE(step_caption(d.get()), QStringLiteral("下載進度"));
        LinkState::instance().set_online(true);
    }

    // While it downloads the window stays open (its sub-window too); paused,
    // it finishes the table in hand and goes no further until it goes on.
    void pause_and_the_refused_close()
    {
        ScriptedSeam seam;
        Session s;
        QVERIFY(s.start(seam, admin, true));
        Tmainform* w = s.window.get();
        w->menu->item(QStringLiteral("N98"))->trigger();
        QMdiSubWindow* sub = w->MdiArea->subWindowList().value(0);
        QVERIFY(sub);
        auto* d = qobject_cast<Ta_update_basedialog*>(sub->widget());
        QVERIFY(d);

        auto held = std::make_unique<HeldTable>(s.db, QStringLiteral("product"));
        QVERIFY(held->ok());
        QTest::mouseClick(button(d, "BitBtn_start"), Qt::LeftButton);
        QVERIFY(!button(d, "BitBtn_start")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(held->waiting() > 0, 30000);
        QTRY_COMPARE(step_caption(d), QStringLiteral("正在獲取服務器產品資料"));
        QVERIFY(!result_line(d, 6).isEmpty());

        sub->close();
        QTest::mouseClick(button(d, "BitBtn_close"), Qt::LeftButton);
        QCOMPARE(seam.texts(), (QStringList{"正在下載基本資料,不能退出！！！", "正在下載基本資料,不能退出！！！"}));
        QCOMPARE(seam.messages().first().title, QStringLiteral("警告"));
        QCOMPARE(w->MdiArea->subWindowList().size(), 1);
        QVERIFY(d->isVisible());

        QTest::mouseClick(button(d, "BitBtn_pause"), Qt::LeftButton);
        QCOMPARE(button(d, "BitBtn_pause")->text(), QStringLiteral("繼續下載"));
        QVERIFY(held->release(QStringLiteral("INSERT INTO product (no, descr) VALUES ('P9', '暫停時')")));
        held.reset();
        // Fetched, and held before its local copy is replaced.
        QTRY_COMPARE(step_caption(d), QStringLiteral("正在清除本地產品資料"));
        QTest::qWait(500);
        QCOMPARE(result_line(d, 7), QString());
        QVERIFY(!QFile::exists(s.cache(QStringLiteral("product"))));
        QVERIFY(d->downloading());

        QTest::mouseClick(button(d, "BitBtn_pause"), Qt::LeftButton);
        QCOMPARE(button(d, "BitBtn_pause")->text(), QStringLiteral("暫停下載"));
        QTRY_VERIFY_WITH_TIMEOUT(!d->downloading(), 60000);
        QCOMPARE(result_line(d, 7), QStringLiteral("成功下載產品資料3筆"));
        QVERIFY(!result_line(d, 15).isEmpty());
        QCOMPARE(seam.texts().last(), done_text);
        sub->close();
        QTRY_COMPARE(w->MdiArea->subWindowList().size(), 0);
    }

    // Whatever fails part-way, the other tables are still written, and every
    // cache file is the old one byte for byte or a new complete one; nothing
    // half-written or temporary is left in the folder.
    void failures_part_way_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("disk_limit");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("a table the server cannot give")
            << "DROP TABLE area CASCADE" << false << QStringList{"獲取服務器區域資料失敗！！！"}
            << QStringList{"area.cache"};
        QTest::newRow("a file larger than the disk takes") << "" << true << QStringList{"更新本地客戶資料失敗！！！"}
                                                            << QStringList{"cust.cache"};
        QTest::newRow("both in one run")
            << "DROP TABLE area CASCADE" << true
            << QStringList{"更新本地客戶資料失敗！！！", "獲取服務器區域資料失敗！！！"}
            << QStringList{"area.cache", "cust.cache"};
    }

    void failures_part_way()
    {
        QFETCH(QString, sql);
        QFETCH(bool, disk_limit);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, kept);
        ScriptedSeam seam;
        Session s;
        QVERIFY(s.start(seam, clerk));
        auto d = open_window();
        QVERIFY(run_update(d.get()));
        const QMap<QString, QByteArray> before = folder_bytes(s.datas());
        // Every file of the first run fits well under the limit below.
        constexpr qsizetype limit = 2 << 20;
        for (const QByteArray& bytes : before)
            QVERIFY(bytes.size() < limit / 4);

        QString error;
        // Changes every new file must show.
        QVERIFY2(s.db.exec(QStringLiteral("INSERT INTO product (no, descr) VALUES ('P3', '新品')"), &error),
                 qPrintable(error));
        // Customers enough for a file far beyond the limit below.
        QVERIFY2(s.db.exec(QStringLiteral("INSERT INTO cust (clno, cname, chname, caddr, loc_code, bill_cycle, payterm, "
                                          "quotype, balance, balance1, isagent, isinvoice, susp_date, agree_date) "
                                          "SELECT 'Z' || lpad(i::text, 6, '0'), '大量客戶' || i, repeat('名', 30), "
                                          "repeat('址', 60), 'NA0', 'CA', 0, false, 0, 0, false, false, "
                                          "'2100-01-01', '2024-01-01' FROM generate_series(1, 30000) i"),
                           &error),
                 qPrintable(error));
        if (!sql.isEmpty())
            QVERIFY2(s.db.exec(sql, &error), qPrintable(error));

        seam.clear();
        {
            std::unique_ptr<FileSizeLimit> cap;
            if (disk_limit) {
                cap = std::make_unique<FileSizeLimit>(rlim_t(limit));
                QVERIFY(cap->ok());
            }
            QVERIFY(run_update(d.get(), 120000));
        }
        QCOMPARE(seam.texts(), texts + QStringList{done_text});
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(seam.messages().at(i).title, QStringLiteral("警告"));

        const QMap<QString, QByteArray> after = folder_bytes(s.datas());
        QCOMPARE(after.keys(), before.keys());
        for (const QString& name : after.keys()) {
            if (kept.contains(name))
                QVERIFY2(after.value(name) == before.value(name), qPrintable(name));
            QVERIFY2(rows_in(s.datas() + QLatin1Char('/') + name) >= 0, qPrintable(name));
        }
        QCOMPARE(values_in(s.cache(QStringLiteral("product")), QStringLiteral("no")), (QStringList{"P1", "P2", "P3"}));
        if (!kept.contains(QStringLiteral("cust.cache")))
            QCOMPARE(rows_in(s.cache(QStringLiteral("cust"))), 30001);
        // Every other table went on and was written.
        for (int k : default_kinds) {
            const bool failed = kept.contains(base_update::kind(k)->table + QStringLiteral(".cache"));
            QVERIFY2(result_line(d.get(), k).isEmpty() == failed, qPrintable(QString::number(k)));
        }
        QCOMPARE(result_line(d.get(), 7), QStringLiteral("成功下載產品資料3筆"));
    }
};

QTEST_MAIN(tst_basedata)
#include "tst_basedata.moc"
