#include "userlogin.h"

#include "datamodule1.h"
#include "filter.h"
#include "localcache.h"
#include "loginvalues.h"
#include "mycommon.h"
#include "recordset.h"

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

}  // namespace

UserLogin::Result UserLogin::check(const QString& userid, const QString& password)
{
    const QString id = userid.trimmed();
    const QString scrambled = scramble_login_password(password);
    return login().login_online ? check_online(id, scrambled) : check_offline(id, scrambled);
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
        return uncounted(error.sqlstate == QLatin1String("KV001") ? Outcome::Locked : Outcome::UserInfoUnavailable);
    const RowSet& rows = *answer;
    if (rows.is_empty())
        return refused(Outcome::WrongUserOrPassword);
    set_login_values([&rows](const QString& field) { return rows.value(0, field); }, true);
    if (login().login_network.isEmpty()) {
        login().login_ok = false;
        return uncounted(Outcome::NoSettlementCentre);
    }
    if (!rows.value(0, QStringLiteral("level")).toBool())
        return refused(Outcome::NoRights);
    const QString key = rows.value(0, QStringLiteral("session_key")).toString();
    if (key.isEmpty())
        return uncounted(Outcome::UserInfoUnavailable);
    module->ADOConnection.bind_session(key, ServerLink::LoginRanHere::Yes);
    return uncounted(Outcome::Accepted);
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
