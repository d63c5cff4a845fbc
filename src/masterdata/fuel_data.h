#pragma once

// The fuel-surcharge table (fuel): the percentage that applies from date1
// to date2 for a customer and a route. What its list shows and the rules
// its editor applies before a row goes to the server, testable without a
// window. The server keeps the same limits as constraints and refuses two
// periods of one customer and route that share a day.

#include "codetables.h"
#include "decimal.h"

#include <QDate>
#include <QString>

#include <optional>

struct DbError;

namespace fuel {

inline constexpr int percent_decimals = 2;
inline constexpr qint64 percent_max = 100;

// The list: its table, key, caption, columns and search choice.
const codetable::Description& list_description();

// What a typed percentage is: its value, or why it cannot be stored.
struct PercentInput {
    std::optional<Decimal> value;
    QString refusal;
};
// Blanks around the text are dropped; anything but plain digits with at
// most one point (no comma, no blank inside, no exponent), more than two
// decimals, a negative value or one above 100 is refused with its message.
PercentInput read_percent(const QString& text);

// The refusal of a period whose end comes before its start; empty when the
// period is sound.
QString period_refusal(const QDate& start, const QDate& end);

// A post the server refused for a reason of this table (the overlap of two
// periods, a constraint the editor's own checks should have caught) as the
// user's message; empty for any other failure.
QString post_refusal(const DbError& error);

}  // namespace fuel
