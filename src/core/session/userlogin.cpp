#include "userlogin.h"

#include "d_getuser.h"
#include "datamodule1.h"
#include "filter.h"
#include "localcache.h"
#include "loginvalues.h"
#include "mycommon.h"
#include "recordset.h"

#include <QMutex>

#include <functional>

namespace {

using FieldReader = std::function<QVariant(const QString&)>;

// The login values a user row gives; "stat_cw" only where the row has it
// (the cached user table does not).
void set_login_values(const FieldReader& field, bool with_stat_cw)
{
    LoginValues& v = login();
    v.login_userid = field(QStringLiteral("userid")).toString();
    v.login_username = field(QStringLiteral("name")).toString();
    v.login_station_code = field(QStringLiteral("ns_code")).toString().trimmed();
    v.login_station_name = field(QStringLiteral("station1")).toString();
    if (v.login_station_name.isEmpty())
        v.login_station_name = QStringLiteral("noexists");
    v.login_group = field(QStringLiteral("group")).toString();
    v.login_station_type = field(QStringLiteral("stattype")).toString().trimmed();
    v.login_network = field(QStringLiteral("BALANCE")).toString();
    v.login_area = field(QStringLiteral("area")).toString();
    if (with_stat_cw)
        v.login_stat_cw = field(QStringLiteral("stat_cw")).toString();
    v.login_isnetwork = field(QStringLiteral("isnetwork")).toBool();
}

UserLogin::Result uncounted(UserLogin::Outcome outcome)
{
    UserLogin::Result r;
    r.outcome = outcome;
    return r;
}

// What the server's answer to an online login says, in the order the login
// dialog tells the cases apart: no row, no settlement station, no rights,
// no session.
UserLogin::Outcome online_outcome(const RowSet& rows)
{
    using Outcome = UserLogin::Outcome;
    if (rows.is_empty())
        return Outcome::WrongUserOrPassword;
    if (rows.value(0, QStringLiteral("BALANCE")).toString().isEmpty())
        return Outcome::NoSettlementCentre;
    if (!rows.value(0, QStringLiteral("level")).toBool())
        return Outcome::NoRights;
    if (rows.value(0, QStringLiteral("session_key")).toString().isEmpty())
        return Outcome::UserInfoUnavailable;
    return Outcome::Accepted;
}

UserLogin::Outcome failed_call_outcome(const DbError& error)
{
    return error.sqlstate == QLatin1String("KV001") ? UserLogin::Outcome::Locked
                                                    : UserLogin::Outcome::UserInfoUnavailable;
}

// The offline login's password: read by the GUI thread only, but kept
// behind a lock so that nothing else can catch it half written.
QMutex kept_mutex;
std::optional<UserLogin::KeptLogin> kept_login;

// Overwrites the characters of this copy before letting it go, so that the
// memory the allocator hands out again does not hold the password.
void wipe(QString& text)
{
    text.detach();
    text.fill(QChar(0));
    text.clear();
}

void keep_offline_login(const QString& userid, const QString& scrambled)
{
    QMutexLocker lock(&kept_mutex);
    kept_login = UserLogin::KeptLogin{userid, scrambled};
}

}  // namespace

std::optional<UserLogin::KeptLogin> UserLogin::kept_offline_login()
{
    QMutexLocker lock(&kept_mutex);
    return kept_login;
}

void UserLogin::forget_offline_login()
{
    QMutexLocker lock(&kept_mutex);
    if (!kept_login)
        return;
    wipe(kept_login->scrambled);
    kept_login.reset();
}

UserLogin::Result UserLogin::check(const QString& userid, const QString& password)
{
    // Whatever this attempt gives, a password kept from an earlier offline
    // login belongs to a login that is over.
    forget_offline_login();
    const QString id = userid.trimmed();
    QString scrambled = scramble_login_password(password);
    const bool online = login().login_online;
    const Result result = online ? check_online(id, scrambled) : check_offline(id, scrambled);
    if (!online && result.outcome == Outcome::Accepted)
        keep_offline_login(login().login_userid, scrambled);
    wipe(scrambled);
    return result;
}

UserLogin::SessionAnswer UserLogin::open_session(ServerLink& link, const QString& userid, const QString& scrambled)
{
    SessionAnswer answer;
    Tgetuser proc(&link);
    proc.userid = userid;
    proc.passwd = scrambled;
    const std::optional<RowSet> rows = proc.fetch(&answer.error);
    wipe(proc.passwd);
    if (!rows) {
        answer.outcome = failed_call_outcome(answer.error);
        return answer;
    }
    answer.outcome = online_outcome(*rows);
    if (answer.outcome == Outcome::Accepted)
        answer.session_key = rows->value(0, QStringLiteral("session_key")).toString();
    return answer;
}

UserLogin::Result UserLogin::check_online(const QString& userid, const QString& scrambled)
{
    TDataModule1* module = TDataModule1::instance();
    if (!module)
        return uncounted(Outcome::UserInfoUnavailable);
    Tgetuser& proc = module->ADOStored_getuser;
    proc.userid = userid;
    proc.passwd = scrambled;
    DbError error;
    const std::optional<RowSet> answer = proc.fetch(&error);
    if (!answer)
        return uncounted(failed_call_outcome(error));
    const RowSet& rows = *answer;
    const Outcome outcome = online_outcome(rows);
    if (outcome == Outcome::WrongUserOrPassword)
        return refused(outcome);
    set_login_values([&rows](const QString& field) { return rows.value(0, field); }, true);
    switch (outcome) {
    case Outcome::NoSettlementCentre:
        login().login_ok = false;
        return uncounted(outcome);
    case Outcome::NoRights:
        return refused(outcome);
    case Outcome::Accepted:
        module->ADOConnection.bind_session(rows.value(0, QStringLiteral("session_key")).toString(),
                                           ServerLink::LoginRanHere::Yes);
        return uncounted(outcome);
    default:
        return uncounted(outcome);
    }
}

UserLogin::Result UserLogin::check_offline(const QString& userid, const QString& scrambled)
{
    RecordSet staff;
    if (!open_local_cache(&staff, QStringLiteral("staff")))
        return uncounted(Outcome::UserInfoUnavailable);
    // Built in code, so the typed id is matched as a value, quotes and all.
    staff.set_filter(Filter::eq(QStringLiteral("userid"), userid));
    if (staff.is_empty() || !login_hash_matches(scrambled, staff.field(QStringLiteral("passwd")).toString()))
        return refused(Outcome::LocalCheckFailed);
    set_login_values([&staff](const QString& field) { return staff.field(field); }, false);
    return uncounted(Outcome::Accepted);
}

UserLogin::Result UserLogin::refused(Outcome outcome)
{
    Result r;
    r.outcome = outcome;
    r.counted = true;
    if (++failures_ >= 3) {
        failures_ = 0;
        login().login_ok = false;
        r.ends_login = true;
    }
    return r;
}
