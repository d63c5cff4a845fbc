#include "recordid.h"

#include "appclock.h"
#include "big5.h"
#include "mycommon.h"

#include <QRandomGenerator>

#include <algorithm>
#include <atomic>

namespace {

constexpr int tick_letters_max = 7;

// The last tick handed out. A clock that stands still or steps back (the
// server offset arriving at login) never gives a tick twice: the count goes
// on from the last one until the clock passes it.
std::atomic<qint64> last_tick{0};

qint64 next_tick()
{
    const qint64 now = app_now_msecs();
    qint64 last = last_tick.load();
    qint64 next = 0;
    do {
        next = std::max(now, last + 1);
    } while (!last_tick.compare_exchange_weak(last, next));
    return next;
}

// The lowest `letters` base-26 digits of the value, most significant first.
QString letters_of(quint64 value, int letters)
{
    QString text(letters, QLatin1Char('a'));
    for (int i = letters - 1; i >= 0; --i) {
        text[i] = QLatin1Char(char('a' + value % 26));
        value /= 26;
    }
    return text;
}

quint64 power_of_26(int n)
{
    quint64 p = 1;
    while (n-- > 0)
        p *= 26;
    return p;
}

}  // namespace

QString record_id_code(int letters)
{
    letters = std::clamp(letters, 1, record_id_code_length);
    const int tick_part = std::min(letters, tick_letters_max);
    const int random_part = letters - tick_part;
    const quint64 tick = quint64(next_tick());
    QString code;
    if (random_part > 0)
        code = letters_of(QRandomGenerator::global()->bounded(quint32(power_of_26(random_part))), random_part);
    return code + letters_of(tick, tick_part);
}

QString new_record_id(const QString& prefix, int width)
{
    width = std::max(width, record_id_min_code);
    const int letters = std::clamp(width - big5_length(prefix), record_id_min_code, record_id_code_length);
    return big5_left(prefix, width - letters) + record_id_code(letters);
}

QString random_doc_id(bool flag, const QString& first, const QString& second)
{
    QString digits;
    for (int i = 1; digits.size() < 7; ++i)
        digits += QString::number(QRandomGenerator::global()->bounded(i % 2 == 1 ? 59 : 9));
    const QString id = (flag ? QStringLiteral("1") : QStringLiteral("0")) + first + second +
                       date_yyyymmdd(app_now().date()) + digits;
    return big5_left(id, 25);
}
