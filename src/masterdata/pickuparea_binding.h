#pragma once

// The rules of the pickup-area customer and courier dialogs that need no
// window (jb_base_pickuparea_insertcustdlg*.h,
// jb_base_pickuparea_insertemployeenewdlg.h): the repair of a ready time
// when its field is left, the memo of codes as lines, and the walk that
// binds the codes of such a memo one by one.

#include <QString>
#include <QStringList>

#include <functional>

class QKeyEvent;

namespace pickup_binding {

// The masks of a customer's pickup: seven positions separated by "-", and
// two times "HH:MM" separated by ",". A position not typed shows a blank.
inline const QString dayofweek_mask = QStringLiteral("9-9-9-9-9-9-9; ");
inline const QString redytime_mask = QStringLiteral("99:99,99:99; ");
inline const QString no_time = QStringLiteral("00:00");

// 可取件時間 as it is left (the field's text with the mask's blanks): blank
// (nothing but the separators) becomes "00:00,00:00"; a first time that is
// no hour and minute becomes "00:00" and the rest stays; then a second time
// that is none becomes "00:00" after the first six characters.
QString ready_time_left(const QString& text);

// 周叫件日 as it is sent: the text of the seven positions, or empty when no
// position holds a digit.
QString pickup_days(const QString& text);

// A memo's lines as the user sees them: a final line break ends the last
// line, it opens no empty one. An empty text has no line.
QStringList memo_lines(const QString& text);
QString memo_text(const QStringList& lines);

// Enter without Alt: the base dialog consumes it in a memo, where these
// dialogs want a line break (one code per line).
bool is_line_break(const QKeyEvent* key);

// Whether a line, trimmed, is `code` (compared exactly).
bool is_listed(const QStringList& lines, const QString& code);

// The walk of an add dialog over its memo, from the last line to the first:
// a line that is empty after trimming is removed; any other line is saved
// with its trimmed text. "1" (bound) removes the line and counts it, "2"
// (no such code) keeps it, any other result ends the walk at once. `lines`
// is left as the memo is to show it: the lines kept and those not reached.
struct Walk {
    int added = 0;
    // False when a save failed: the lines above the failed one were not
    // reached.
    bool finished = true;
};
using SaveCode = std::function<QString(const QString& code)>;
Walk add_codes(QStringList& lines, const SaveCode& save);

}  // namespace pickup_binding
