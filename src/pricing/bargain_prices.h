#pragma once

// The rules of a contract route's price table, apart from its grid: which
// columns a pricing method shows, which zone column a zone of the route's
// scheme fills, the filter of the three radio groups, a new row's values
// and the checks a changed row must pass before it is saved.

#include "filter.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>

class RecordSet;

namespace bargain_prices {

inline const QString text_no_zone = QStringLiteral("批價區域不能為空！！！");
inline const QString text_first_weight = QStringLiteral("起重不能小於0！！！");
inline const QString text_next_weight = QStringLiteral("續重不能小於0！！！");
inline const QString text_first_price = QStringLiteral("起價不能小於0！！！");
inline const QString text_next_price = QStringLiteral("續價不能小於0！！！");

constexpr int zone_count = 20;

// The columns of method "B" (first and next weight per zone code and band);
// methods "A", "C" and "D" show direct_weig and the zone columns instead.
const QStringList& band_fields();
// "direct_area<n>" and its title: n in two digits followed by 區.
QString zone_field(int n);
QString zone_title(int n);
// The zone column whose title equals the zone code, ignoring case; empty
// when the code is no column's title.
QString zone_field_of(const QString& area);

// The rows the radios show: payer "PP" or "CC", goods "DOX" or "SPX" and,
// while the class group is shown, "MIN" or "MAX".
Filter shown_rows(bool prepaid, bool documents, bool class_shown, bool small_goods);

struct RowKey {
    QString bargain_no;
    QString bargain_childno;
    QString bargain_type;  // the route's method
    QString pptype;
    QString type;
    QString class_;
    QString loc_code;
    QString operator_;
};
// A new row's values, change mark "0".
QList<std::pair<QString, QVariant>> new_row(const RowKey& key);

// The message that refuses the current row of `rows`, or empty when it may
// be saved. Only method "B" rows are checked.
QString refusal(const RecordSet& rows);

}  // namespace bargain_prices
