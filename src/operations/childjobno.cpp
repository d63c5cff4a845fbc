/*
 * Converts a waybill's sub-number list to and from its stored text and decides whether one more
 * number may join it. Every limit rests on pieces - 1, as the first piece bears the waybill number
 * itself.
 */
#include "childjobno.h"

#include "mycommon.h"
#include "numberrules.h"

namespace childjobno {

QStringList split_connote(const QString& connote)
{
    QStringList numbers;
    QString rest = connote;
    while (!rest.isEmpty()) {
        // cut_token must shorten rest on each pass, or the loop would not end.
        const QString number = cut_token(rest, QStringLiteral(";"));
        if (!number.isEmpty())
            numbers << number;
    }
    return numbers;
}

QString join_connote(const QStringList& numbers)
{
    QString text = QStringLiteral(";");
    for (const QString& number : numbers)
        text += number + QLatin1Char(';');
    return text;
}

int piece_count(const QString& text)
{
    bool ok = false;
    const int pieces = text.trimmed().toInt(&ok);
    return ok && pieces > 0 ? pieces : 1;
}

Entry enter(QStringList& numbers, const QString& typed, int pieces)
{
    const QString number = typed.trimmed();
    if (number.isEmpty())
        return Entry::Empty;
    if (number.contains(QLatin1Char(';')) || !check_format_rule(rule_type, number))
        return Entry::NotTheRule;
    if (numbers.contains(number, Qt::CaseInsensitive))
        return Entry::Duplicate;
    const qsizetype listed = numbers.size();
    // Tested before the append: with 4 pieces and 2 listed, 2 + 2 == 4, so this is the third and
    // last. With 1 piece neither test holds and even a first number gives TooMany.
    if (listed + 2 == pieces) {
        numbers << number;
        return Entry::AddedLast;
    }
    if (listed + 1 < pieces) {
        numbers << number;
        return Entry::Added;
    }
    return Entry::TooMany;
}

Count check_count(qsizetype listed, int pieces)
{
    if (listed > pieces - 1)
        return Count::TooMany;
    if (listed < pieces - 1)
        return Count::TooFew;
    return Count::Right;
}

}  // namespace childjobno
