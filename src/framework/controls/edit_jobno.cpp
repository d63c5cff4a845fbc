/*
 * Normalises and checks the number in one pass, writing the result back to the box. The order
 * matters: the label characters come off before the length is measured.
 */
#include "edit_jobno.h"

#include "big5.h"
#include "numberrules.h"
#include "seam.h"

#include <algorithm>

namespace {

constexpr int default_min = 5;
constexpr int default_max = 20;

bool is_jobno_character(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           c == QLatin1Char('-');
}

}  // namespace

TEdit_jobno::TEdit_jobno(QWidget* parent) : FieldFocus(parent) {}

bool TEdit_jobno::validate_jobno()
{
    // The default is stored, so Min() returns 5 from then on; Max() likewise returns 20.
    if (min_ == 0)
        min_ = default_min;
    if (max_ == 0)
        max_ = default_max;

    QString text = ascii_upper(this->text().trimmed());
    // Codabar labels carry "A" as start and stop character, and some scanners
    // send them along.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('A')) && text.endsWith(QLatin1Char('A')))
        text = text.mid(1, text.size() - 2);
    else if (text == QLatin1String("A"))
        text.clear();
    // By now "a12345a" has become "12345" and "AA" is empty, while "A12345" keeps its single A.
    setText(text);
    if (text.isEmpty())
        return false;

    // Measured in Big5 bytes, so a Chinese character counts as two.
    const int length = big5_length(text);
    if (length < min_ || length > max_) {
        clear();
        if (!isshowmessgee_) {
            const QString message = length < min_ ? QStringLiteral("運單號碼長度不能小於%1！").arg(min_)
                                                  : QStringLiteral("運單號碼長度不能大於%1！").arg(max_);
            seam::show_plain(this, message);
        }
        return false;
    }
    if (!std::all_of(text.cbegin(), text.cend(), is_jobno_character)) {
        clear();
        return false;
    }
    return true;
}
