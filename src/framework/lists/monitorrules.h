#pragma once

// What the monitor and scan-query windows share: who may choose another
// station than the own one, the period they open with, and the refusal of a
// period that ends before it starts.

#include <QDateTime>
#include <QString>

class QObject;
struct LoginValues;

namespace monitor {

// Group: groups whose first five letters, upper-cased, are "ADMIN".
// Centre: the centre station (type "2"). Type: type "2" or "4", or the
// group rule.
enum class StationRule { Group, Centre, Type };

bool may_choose_station(StationRule rule, const LoginValues& login);

// Yesterday at the time now to the time now.
struct Period {
    QDateTime from;
    QDateTime to;
};
Period yesterday_to_now(const QDateTime& now);

inline const QString text_period_reversed = QStringLiteral("終止時間不能早於起始時間！！！");

// False, after the warning above on `owner`, when `to` lies before `from`.
bool check_period(QObject* owner, const QDateTime& from, const QDateTime& to);

}  // namespace monitor
