/*
 * Holds the text rules behind the pickup dialogs as plain functions: they take strings or lines
 * and touch no window, and add_codes reaches the saving only through the callable it is given.
 */
#include "pickuparea_binding.h"

#include "mycommon.h"

#include <QKeyEvent>

namespace pickup_binding {

QString ready_time_left(const QString& text)
{
    QString rest = text;
    rest.remove(QLatin1Char(' ')).remove(QLatin1Char(':')).remove(QLatin1Char(','));
    if (rest.isEmpty())
        return no_time + QLatin1Char(',') + no_time;
    // Works on the fixed layout of eleven characters: five for the first time, a comma, five for
    // the second. With a first time that is refused, "99:99,08:30" keeps its last six characters
    // and becomes "00:00,08:30".
    QString time = text;
    if (!is_hour_minute(time.left(5)))
        time = no_time + time.right(6);
    if (!is_hour_minute(time.right(5)))
        time = time.left(6) + no_time;
    return time;
}

QString pickup_days(const QString& text)
{
    // One digit anywhere is enough, and the text then goes back unchanged, separators and blanks
    // included.
    for (const QChar ch : text) {
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
            return text;
    }
    return {};
}

QStringList memo_lines(const QString& text)
{
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString memo_text(const QStringList& lines)
{
    return lines.join(QLatin1Char('\n'));
}

bool is_line_break(const QKeyEvent* key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::AltModifier);
}

bool is_listed(const QStringList& lines, const QString& code)
{
    for (const QString& line : lines) {
        if (line.trimmed() == code)
            return true;
    }
    return false;
}

Walk add_codes(QStringList& lines, const SaveCode& save)
{
    Walk walk;
    // Going from the last index down, a removal shifts only lines already handled, so no line is
    // skipped.
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QString code = lines.at(i).trimmed();
        if (code.isEmpty()) {
            lines.removeAt(i);
            continue;
        }
        const QString result = save(code);
        if (result == QLatin1String("1")) {
            lines.removeAt(i);
            ++walk.added;
        } else if (result != QLatin1String("2")) {
            walk.finished = false;
            return walk;
        }
    }
    return walk;
}

}  // namespace pickup_binding
