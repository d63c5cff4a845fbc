#include "t_companythread.h"

#include "appclock.h"
#include "apppath.h"
#include "company.h"
#include "d_jb_base_getbase.h"
#include "filter.h"
#include "localcache.h"
#include "loginvalues.h"
#include "recordset.h"
#include "serverlink.h"
#include "d_linkserver.h"
#include "notes.h"
#include "storedproc.h"
#include "version.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <optional>

namespace {

const QString ok_answer = QStringLiteral("1");

struct MasterTable {
    const char* table;
    int kind;
};

const MasterTable before_cust[] = {{"dest", 1}, {"sector", 2}, {"product", 3}, {"stat", 4},
                                   {"prob", 5}, {"[currency]", 6}, {"staff", 8}};
const MasterTable after_cust[] = {{"hub", 10},        {"feelist", 12},   {"arded", 13},     {"cust_sector", 14},
                                  {"area", 15},       {"valid_str", 16}, {"area_quote", 17}, {"common", 18},
                                  {"banks", 19},      {"quote_area", 25}, {"hub_area", 26},  {"PickUpArea", 28}};

}  // namespace

QString tcompanythread::kind_name(qintptr kind)
{
    switch (kind) {
    case 0: return QStringLiteral("公司資料");
    case 1: return QStringLiteral("目的地資料");
    case 2: return QStringLiteral("外務員資料");
    case 3: return QStringLiteral("產品資料");
    case 4: return QStringLiteral("站點資料");
    case 5: return QStringLiteral("問題原因資料");
    case 6: return QStringLiteral("幣別資料");
    case 7: return QStringLiteral("繫統時間");
    case 8: return QStringLiteral("用戶資料");
    case 9: return QStringLiteral("客戶資料");
    case 10: return QStringLiteral("路線資料");
    case 11: return QStringLiteral("基本資料");
    case 12: return QStringLiteral("會計資料");
    case 13: return QStringLiteral("銷帳資料");
    case 14: return QStringLiteral("交貨方資料");
    case 15: return QStringLiteral("區域資料");
    case 16: return QStringLiteral("其他資料");
    case 17: return QStringLiteral("批價分區資料");
    case 18: return QStringLiteral("其他資料");
    // The leading blank is part of the name.
    case 28: return QStringLiteral(" 調度區域資料");
    default: return {};
    }
}

tcompanythread::tcompanythread(QObject* window, ServerLink& link, const QString& network, bool update)
    : WorkerThread(window, msg_login_progress), link_(link), network_(network), update_(update)
{
    setObjectName(QStringLiteral("tcompanythread"));
    start(QThread::HighestPriority);
}

tcompanythread::~tcompanythread()
{
    stop_and_join(-1);
}

QString tcompanythread::datas_dir() const
{
    return app_path(QStringLiteral("\\datas"));
}

void tcompanythread::run()
{
    // Values of an earlier login (another network's) must not survive a
    // login whose company row cannot be read.
    reset_company();
    set_prepaid(PrepaidValues());
    forget_login_notes();

    const bool online = login().login_online;
    // Lives for the whole run: every server call of this thread goes
    // through it.
    std::optional<ThreadConnection> own;
    if (online)
        own.emplace(link_);

    const Outcome outcome = steps(online);
    if (outcome == Outcome::stopped)
        return;
    if (outcome == Outcome::failed && !report_and_wait(download_failed, kind_base))
        return;
    // Sent whatever happened before, so that the dialog always closes.
    report(finished, 1);
}

QList<Tjb_base_getbase::Kind> tcompanythread::master_kinds() const
{
    const bool centre = login().login_station_type == QLatin1String("2");
    QList<Tjb_base_getbase::Kind> kinds;
    for (const MasterTable& t : before_cust) {
        if (!(centre && t.kind == 2))
            kinds.append({t.kind, QLatin1String(t.table)});
    }
    if (!centre)
        kinds.append({9, QStringLiteral("cust")});
    for (const MasterTable& t : after_cust)
        kinds.append({t.kind, QLatin1String(t.table)});
    return kinds;
}

bool tcompanythread::one_request()
{
    // Every table in one request: a station far from the server waits one
    // round trip, not one per table, and a table whose cache file allows it
    // (the customers) moves only what changed since. The company row comes
    // first, and ahead of it the server's clock and the latest notes.
    QList<Tjb_base_getbase::Kind> kinds{{kind_company, QStringLiteral("company")}};
    if (update_)
        kinds += master_kinds();
    Tlinkserver getdate(&link_);
    getdate.currdate = QDateTime::currentDateTime();
    SentAhead ahead;
    ahead.statements.resize(2);
    DbError error;
    if (!getdate.check_statement(&ahead.statements[0], &error))
        return false;
    ahead.statements[1] = login_notes_statement(network_, login().login_station_name);
    const QDateTime sent = QDateTime::currentDateTime();
    std::vector<Tjb_base_getbase::Fetched> rows;
    if (!jb_base_getbase->fetch_all(datas_dir(), kinds, &rows, &error, &ahead) || ahead.replies.size() != 2
        || !getdate.read_check(ahead.replies[0], &error) || !getdate.currdate.isValid())
        return false;
    // The server read its clock as the request arrived: half-way to its
    // answer, which came first.
    set_app_clock_offset_ms(sent.addMSecs(ahead.replies[0].arrived_after_ms() / 2).msecsTo(getdate.currdate));
    keep_login_notes(ahead.replies[1].to_row_set());
    // The cache is read below whatever this answers: an old file serves.
    jb_base_getbase->store(datas_dir(), QStringLiteral("company"), rows.front());
    fetched_.clear();
    for (qsizetype i = 1; i < kinds.size(); ++i)
        fetched_.emplace(kinds.at(i).kind, std::move(rows[size_t(i)]));
    return true;
}

tcompanythread::Outcome tcompanythread::steps(bool online)
{
    bool fetched_ahead = false;
    if (online) {
        report(downloading, kind_clock);
        if (!jb_base_getbase) {
            jb_base_getbase = std::make_unique<Tjb_base_getbase>();
            if (jb_base_getbase->connect(link_) != ok_answer) {
                jb_base_getbase.reset();
                return Outcome::failed;
            }
        }
        const LoginValues& values = login();
        jb_base_getbase->isnetwork_stano = values.login_isnetwork;
        jb_base_getbase->stattype = values.login_station_type;
        jb_base_getbase->comnetwork = network_;
        jb_base_getbase->loc_code = values.login_station_code;
        jb_base_getbase->operator_ = values.login_userid;
        fetched_ahead = one_request();
        if (!fetched_ahead) {
            // Step by step, each step reporting its own failure: the clock,
            // then the company row.
            if (!setsysdatetime())
                return Outcome::stopped;
            // The cache is read below whatever this answers: an old file
            // serves; a server without the download cannot log in.
            if (is_missing_procedure(jb_base_getbase->download(datas_dir(), kind_company, QStringLiteral("company"))))
                return Outcome::failed;
        }
        if (stop_requested())
            return Outcome::stopped;
    }

    RecordSet adomaster;
    const QString company_file = cache_file_path(QStringLiteral("company"));
    if (!company_file.isEmpty() && QFileInfo(company_file).isFile()) {
        if (!read_cache_file(company_file, &adomaster))
            return Outcome::failed;
        if (adomaster.record_count() > 0) {
            const Outcome outcome = getcompanyinfo(adomaster);
            if (outcome != Outcome::go_on)
                return outcome;
        } else if (!report_and_wait(no_company, 0)) {
            return Outcome::stopped;
        }
    } else if (!report_and_wait(no_company, 0)) {
        return Outcome::stopped;
    }

    if (!online || !update_)
        return Outcome::go_on;

    const bool centre = login().login_station_type == QLatin1String("2");
    const bool agent = login().login_station_type == QLatin1String("3");
    if (!fetched_ahead) {
        const QList<Tjb_base_getbase::Kind> kinds = master_kinds();
        fetched_.clear();
        std::vector<Tjb_base_getbase::Fetched> rows;
        DbError fetch_error;
        if (jb_base_getbase->fetch_all(datas_dir(), kinds, &rows, &fetch_error)) {
            for (qsizetype i = 0; i < kinds.size(); ++i)
                fetched_.emplace(kinds.at(i).kind, std::move(rows[size_t(i)]));
        }
        if (stop_requested())
            return Outcome::stopped;
    }
    // Written one by one, as the dialog reports them.

    for (const MasterTable& t : before_cust) {
        if (centre && t.kind == 2)
            continue;
        const Outcome outcome = info(QLatin1String(t.table), t.kind);
        if (outcome != Outcome::go_on)
            return outcome;
    }
    if (!centre) {
        Outcome outcome = info(QStringLiteral("cust"), 9);
        if (outcome != Outcome::go_on)
            return outcome;
        if (agent) {
            outcome = check_prepaid(adomaster);
            if (outcome != Outcome::go_on)
                return outcome;
        }
    }
    for (const MasterTable& t : after_cust) {
        const Outcome outcome = info(QLatin1String(t.table), t.kind);
        if (outcome != Outcome::go_on)
            return outcome;
    }
    return Outcome::go_on;
}

bool tcompanythread::setsysdatetime()
{
    // The workstation's clock is not the program's to set: the program clock
    // keeps the difference to the server's instead.
    Tlinkserver getdate(&link_);
    const QDateTime sent = QDateTime::currentDateTime();
    getdate.currdate = sent;
    QElapsedTimer call;
    call.start();
    const bool ok = getdate.check(nullptr);
    const QDateTime server = ok ? getdate.currdate : QDateTime();
    if (!ok || !server.isValid())
        return report_and_wait(download_failed, kind_clock);
    // The server read its clock about half-way through the call.
    const QDateTime local = sent.addMSecs(call.elapsed() / 2);
    set_app_clock_offset_ms(local.msecsTo(server));
    return true;
}

tcompanythread::Outcome tcompanythread::getcompanyinfo(RecordSet& adomaster)
{
    QString network;
    const CompanyValues values =
        company_values_from_row(company(), adomaster, 0, login().login_online.load(), &network);
    set_company(values);
    login().login_network = network;

    const QVariant upgrade = adomaster.value(0, QStringLiteral("isupgrape"));
    if (upgrade.toBool()) {
        const QString wanted = adomaster.value(0, QStringLiteral("currversion")).toString();
        if (version_is_newer(wanted, program_version()) && !report_and_wait(newer_version, 1))
            return Outcome::stopped;
    }
    return Outcome::go_on;
}

tcompanythread::Outcome tcompanythread::info(const QString& table, int kind)
{
    if (stop_requested())
        return Outcome::stopped;
    report(downloading, kind);
    QString answer;
    const auto fetched = fetched_.find(kind);
    if (fetched != fetched_.end()) {
        answer = jb_base_getbase->store(datas_dir(), table, fetched->second);
        // Written: a large table is not kept twice.
        fetched_.erase(fetched);
    } else {
        answer = jb_base_getbase->download(datas_dir(), kind, table);
    }
    if (answer != ok_answer && !report_and_wait(download_failed, kind))
        return Outcome::stopped;
    return stop_requested() ? Outcome::stopped : Outcome::go_on;
}

tcompanythread::Outcome tcompanythread::check_prepaid(RecordSet& adomaster)
{
    PrepaidValues values = prepaid();
    values.prepaid_balance = Decimal();
    set_prepaid(values);
    if (!open_local_cache(&adomaster, QStringLiteral("cust")))
        return Outcome::failed;
    adomaster.set_filter(Filter::eq(QStringLiteral("clno"), login().login_station_code));
    if (adomaster.record_count() == 0)
        return Outcome::go_on;
    values.prepaid_flag = adomaster.value(0, QStringLiteral("QUOTYPE")).toBool();
    if (!values.prepaid_flag) {
        set_prepaid(values);
        return Outcome::go_on;
    }
    const auto number = [&](const QString& field) {
        return Decimal::from_variant(adomaster.value(0, field)).value_or(Decimal());
    };
    const Decimal paid = number(QStringLiteral("balance1"));
    const Decimal minimum = number(QStringLiteral("balance"));
    values.prepaid_balance = paid;
    values.prepaid_minimum = minimum;
    // Written before the codes that make the dialog show them.
    set_prepaid(values);
    // Neither code waits: receiving is blocked, or the user reminded, and
    // the downloads go on.
    if (paid < minimum)
        report(prepaid_blocked, 0);
    else if (minimum * Decimal(11, 1) >= paid)
        report(prepaid_low, 0);
    return Outcome::go_on;
}
