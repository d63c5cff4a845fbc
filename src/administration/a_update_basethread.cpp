#include "a_update_basethread.h"

#include "d_jb_base_getbase.h"
#include "serverlink.h"

#include <QDeadlineTimer>
#include <QtDebug>

#include <vector>

namespace base_update {

const QList<BaseUpdateKind>& kinds()
{
    // The tables are the login download's, so a file written here is the
    // file the login writes. The pickup areas are one file, "PickUpArea",
    // the name their lookup reads.
    static const QList<BaseUpdateKind> list = {
        {1, QStringLiteral("客戶資料"), QStringLiteral("客戶資料"), QStringLiteral("成功下載客戶資料"), true, 9,
         QStringLiteral("cust")},
        {2, QStringLiteral("外務員資料"), QStringLiteral("外務員資料"), QStringLiteral("成功下載外務員資料"), true, 2,
         QStringLiteral("sector")},
        // Consignees went into a local table the local database does not
        // have: the box stays hidden and nothing fetches them.
        {3, QStringLiteral("收件人資料"), QStringLiteral("收件人資料"), QStringLiteral("成功下載收件人資料"), false, -1,
         QString()},
        {4, QStringLiteral("站點資料"), QStringLiteral("站點資料"), QStringLiteral("成功下載站點資料"), true, 4,
         QStringLiteral("stat")},
        {5, QStringLiteral("收件名稱"), QStringLiteral("收件名稱"), QStringLiteral("成功下載收件名稱資料"), true, 14,
         QStringLiteral("cust_sector")},
        {6, QStringLiteral("幣別資料"), QStringLiteral("幣別資料"), QStringLiteral("成功下載幣別資料"), true, 6,
         QStringLiteral("[currency]")},
        {7, QStringLiteral("產品資料"), QStringLiteral("產品資料"), QStringLiteral("成功下載產品資料"), true, 3,
         QStringLiteral("product")},
        {8, QStringLiteral("用戶資料"), QStringLiteral("用戶資料"), QStringLiteral("成功下載用戶資料"), true, 8,
         QStringLiteral("staff")},
        {9, QStringLiteral("路線資料"), QStringLiteral("路線資料"), QStringLiteral("成功下載路線資料"), true, 10,
         QStringLiteral("hub")},
        {10, QStringLiteral("費用名稱"), QStringLiteral("費用名稱"), QStringLiteral("成功下載費用資料"), true, 12,
         QStringLiteral("feelist")},
        {11, QStringLiteral("銷帳資料"), QStringLiteral("銷帳資料"), QStringLiteral("成功下載鎖帳資料"), true, 13,
         QStringLiteral("arded")},
        {12, QStringLiteral("區域資料"), QStringLiteral("區域資料"), QStringLiteral("成功下載區域資料"), true, 15,
         QStringLiteral("area")},
        {13, QStringLiteral("批價分區"), QStringLiteral("批價分區"), QStringLiteral("成功下載批價分區資料"), true, 17,
         QStringLiteral("area_quote")},
        {14, QStringLiteral("其他資料"), QStringLiteral("其它資料"), QStringLiteral("成功下載其它資料"), true, 16,
         QStringLiteral("valid_str")},
        {15, QStringLiteral("調派資料"), QStringLiteral("調度資料"), QStringLiteral("成功下載調度資料"), true, 28,
         QStringLiteral("PickUpArea")},
    };
    return list;
}

const BaseUpdateKind* kind(int number)
{
    const QList<BaseUpdateKind>& list = kinds();
    if (number < 1 || number > list.size())
        return nullptr;
    return &list.at(number - 1);
}

}  // namespace base_update

tbase_updatethread::tbase_updatethread(QObject* window, ServerLink& link, const QList<int>& kinds,
                                       const BaseUpdateLogin& values, const QString& directory)
    : WorkerThread(window, msg_base_update_status),
      link_(link),
      kinds_(kinds),
      values_(values),
      directory_(directory),
      extra_(std::make_shared<ReportTarget>(window))
{
    setObjectName(QStringLiteral("tbase_updatethread"));
    start();
}

tbase_updatethread::~tbase_updatethread()
{
    extra_->detach();
    terminate_worker();
    {
        QMutexLocker lock(&pause_mutex_);
        pause_wake_.wakeAll();
    }
    stop_and_join(-1);
}

void tbase_updatethread::pause()
{
    QMutexLocker lock(&pause_mutex_);
    paused_ = true;
}

void tbase_updatethread::go_on()
{
    QMutexLocker lock(&pause_mutex_);
    paused_ = false;
    pause_wake_.wakeAll();
}

bool tbase_updatethread::paused() const
{
    QMutexLocker lock(&pause_mutex_);
    return paused_;
}

void tbase_updatethread::detach_reports()
{
    extra_->detach();
}

bool tbase_updatethread::pause_point()
{
    QMutexLocker lock(&pause_mutex_);
    // The stop flag has no wake of its own here: look at it now and then.
    while (paused_ && !stop_requested())
        pause_wake_.wait(&pause_mutex_, QDeadlineTimer(100));
    return !stop_requested();
}

void tbase_updatethread::post(int message, int wparam, qintptr lparam)
{
    extra_->post(message, wparam, lparam);
}

void tbase_updatethread::run()
{
    // Declared first: the download's prepared calls live on this connection
    // and go before it.
    ThreadConnection own(link_);
    Tjb_base_getbase getbase;
    const QString connected = getbase.connect(link_);
    if (connected != QLatin1String("1")) {
        qWarning().noquote() << "base-data update:" << connected;
        report(run_failed, 0);
        return;
    }
    getbase.isnetwork_stano = values_.isnetwork;
    getbase.stattype = values_.station_type;
    getbase.comnetwork = values_.network;
    getbase.loc_code = values_.station_code;
    getbase.operator_ = values_.userid;

    for (const int number : kinds_) {
        if (!pause_point())
            return;
        const BaseUpdateKind* k = base_update::kind(number);
        if (!k || k->download_kind < 0)
            continue;
        report(fetching, number);
        std::vector<Tjb_base_getbase::Fetched> fetched;
        DbError error;
        // Only the customers can come as changes since the file was written;
        // merged into it, the file is as new as a whole download.
        const bool got = getbase.fetch_all(directory_, {{k->download_kind, k->table}}, &fetched, &error)
                      && fetched.size() == 1 && fetched.front().mode != Tjb_base_getbase::Fetched::Mode::none
                      && fetched.front().rows.column_count() > 0;
        if (!got) {
            qWarning().noquote() << "base-data update:" << k->table << error.text;
            // The server lacks a function of the download (undefined_function):
            // no other table would come either.
            if (error.sqlstate == QLatin1String("42883")) {
                report(run_failed, 0);
                return;
            }
            if (!report_and_wait(fetch_failed, number))
                return;
            continue;
        }
        // The old file goes only when the new one is renamed over it, so
        // nothing is lost should the write fail.
        report(clearing, number);
        const int rows = fetched.front().rows.row_count();
        post(msg_base_update_position, position_maximum, rows);
        if (!pause_point())
            return;
        report(writing, number);
        const QString written = getbase.store(directory_, k->table, fetched.front());
        fetched.clear();
        if (written != QLatin1String("1")) {
            qWarning().noquote() << "base-data update:" << k->table << written;
            if (!report_and_wait(write_failed, number))
                return;
            continue;
        }
        post(msg_base_update_done, rows, number);
    }
    report(run_done, 0);
}

void BaseUpdateReleaser::operator()(tbase_updatethread* worker) const
{
    if (!worker)
        return;
    worker->detach_reports();
    worker->terminate_worker();
    // A paused thread notices the stop at once.
    worker->go_on();
    WorkerThread::release(worker);
}
