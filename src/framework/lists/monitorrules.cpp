/*
 * Decides who may pick a station other than their own and whether a period is in order; a reversed
 * one is reported by check_period() itself.
 */
#include "monitorrules.h"

#include "loginvalues.h"
#include "seam.h"

namespace monitor {

bool may_choose_station(StationRule rule, const LoginValues& login)
{
    // "Admin01" is cut to "Admin" and passes; "ADM" does not.
    const bool group = login.login_group.left(5).toUpper() == QLatin1String("ADMIN");
    const QString type = login.login_station_type.trimmed();
    switch (rule) {
    case StationRule::Group:
        return group;
    case StationRule::Centre:
        return type == QLatin1String("2");
    case StationRule::Type:
        return group || type == QLatin1String("2") || type == QLatin1String("4");
    }
    return false;
}

Period yesterday_to_now(const QDateTime& now)
{
    return {now.addDays(-1), now};
}

bool check_period(QObject* owner, const QDateTime& from, const QDateTime& to)
{
    // Equal times pass, so a period of no length is accepted.
    if (to >= from)
        return true;
    seam::warning(owner, text_period_reversed);
    return false;
}

}  // namespace monitor
