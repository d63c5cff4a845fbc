/*
 * Turns a typed list of codes and ranges into an SQL condition with bound values. FieldSQL() and
 * FieldValues() each run build() on the current text and keep one half, so the text must not
 * change between the two calls, or markers and values no longer match. build() does not test the
 * characters; that happens in check(), when the user leaves the edit.
 */
#include "edit_multi.h"

#include "big5.h"
#include "focuscolour.h"
#include "listonly.h"
#include "seam.h"

#include <QFocusEvent>
#include <QStringList>

TEdit_Multi::TEdit_Multi(QWidget* parent) : QLineEdit(parent) {}

void TEdit_Multi::setFieldRemark(const QString& remark)
{
    field_remark_ = remark;
    setToolTip(QStringLiteral("請鍵入") + remark + QStringLiteral("或用逗號分隔的") + remark
               + QStringLiteral("範圍(例如：A01,A02,A05-A20)"));
}

// With field F, "A01, A05-A20" gives "((F = ?) or (F between ? and ?))" and the values A01, A05
// and A20.
QString TEdit_Multi::build(QVariantList* values) const
{
    const QString source = text().trimmed();
    if (source.isEmpty())
        return {};
    QStringList terms;
    const QStringList items = source.split(QLatin1Char(','));
    for (const QString& raw : items) {
        const QString item = raw.trimmed();
        // Only the first dash splits: "A-1-B" runs from "A" to "1-B".
        const qsizetype dash = item.indexOf(QLatin1Char('-'));
        if (dash < 0) {
            terms << QStringLiteral("(%1 = ?)").arg(field_name_);
            values->append(item);
            continue;
        }
        const QString low = item.left(dash).trimmed();
        const QString high = item.mid(dash + 1).trimmed();
        if (high.isEmpty()) {
            terms << QStringLiteral("(%1 = ?)").arg(field_name_);
            values->append(low);
        } else {
            terms << QStringLiteral("(%1 between ? and ?)").arg(field_name_);
            values->append(low);
            values->append(high);
        }
    }
    return QLatin1Char('(') + terms.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

QString TEdit_Multi::FieldSQL() const
{
    QVariantList values;
    return build(&values);
}

QVariantList TEdit_Multi::FieldValues() const
{
    QVariantList values;
    build(&values);
    return values;
}

// A typed "?" is already refused by the loop, and no second byte of a Big5 character is "?", so
// one found after the conversion marks a character that Big5 lacks.
bool TEdit_Multi::is_acceptable(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            const bool ok = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == ','
                || u == '-';
            if (!ok)
                return false;
        }
    }
    // Every other character must be one Big5 has: one it lacks would reach
    // the server's code page as "?".
    return !to_big5(text).contains('?');
}

void TEdit_Multi::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (is_field_entry(this, event))
        select_on_entry(this, event);
}

void TEdit_Multi::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    leave_field(this, event, [this] { check(); });
}

void TEdit_Multi::check()
{
    const QString trimmed = text().trimmed();
    if (trimmed != text())
        setText(trimmed);
    if (!trimmed.isEmpty() && !is_acceptable(trimmed)) {
        seam::warning(window(), field_remark_ + QStringLiteral("非法，請重新輸入！！！"));
        take_focus_back(this);
    }
    // Emitted after a refusal too, so the handler can meet a text that is_acceptable() turns down.
    emit exited();
}
