#pragma once

// Common routines of the program.

#include "decimal.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

#include <optional>

class IniFile;
class QObject;

// The password scramblers share one table of 18 key words, one per character
// position; positions past the 18th take the table again from its start. The
// table is a setting ("scramble_key" in section KESTROVA of kestrova.ini:
// 18 whole numbers from 0 to 65535, separated by commas) because every
// workstation and the server's user table must agree on it; without the
// setting the program's own values serve.
QList<quint16> default_scramble_key();
QList<quint16> scramble_key();
void set_scramble_key(const QList<quint16>& key);
// Parses the setting; nothing when it is not exactly 18 valid words.
std::optional<QList<quint16>> parse_scramble_key(const QString& text);
// Takes the key from a settings file, falling back to the defaults.
void load_scramble_key(const IniFile& ini);

// Reversible form of the database password kept in settings files: two
// letters per byte of the text in the program's code page (Big5).
QString scramble_ini_password(const QString& plain);
QString unscramble_ini_password(const QString& scrambled);
// One-way form of a user's password, as upper-case hexadecimal digits; this is
// what the login sends and what the server hashes and stores.
QString scramble_login_password(const QString& plain);

// ------------------------------------------------------------ text and numbers
//
// "Characters" below are Unicode characters: a Chinese character counts one,
// and a character outside the basic plane (a surrogate pair) is never split.

// Cut to the first n characters, or padded with "0" up to n characters (on
// the left when pad_left is set, else on the right). n below 0 counts as 0.
QString fix_length(const QString& text, int n, bool pad_left);
// Blanks in front up to n characters; a longer text is returned unchanged.
QString pad_left_blanks(const QString& text, int n);
// Exactly n decimals, worked on the text: a "." is appended when there is
// none, longer decimals are cut (no rounding), missing ones filled with "0".
// With n = 0 the text keeps its point ("12" gives "12.").
QString fix_decimals(const QString& number, int n);

// The text of a mask edit `width` characters wide (0: no width): the value
// rounded half to even to `decimals` decimals (0-6), with blanks on the left
// up to the width. set_mask_number (edithelpers.h) puts it into an edit.
QString mask_number_text(const Decimal& value, int decimals, int width);
// The text of a right-aligned mask edit that was typed from the left: every
// blank moved to the front, and the decimals filled with "0" so that the
// point keeps its column (" 12.5 " gives " 12.50", "12     .  " gives
// "     12.00").
QString align_mask_number(const QString& text);
// The text without any blank, padded with blanks on the right up to the
// width. pad_mask_edit_text (edithelpers.h) applies it to an edit.
QString padded_mask_text(const QString& text, int width);

// Takes the first item off a list: returns the trimmed text before the first
// separator and removes that text and one character of the separator from
// the list. Without a separator (or with an empty one) the whole list,
// trimmed, is returned and the list emptied.
QString cut_token(QString& list, const QString& separator);

// The amount, rounded half to even to two decimals, in Chinese capital
// numerals for receipts: 1005.50 gives "壹仟零伍元伍角". An amount from 0 up
// to (not including) 0.01 gives an empty text, as does an overflowed one. A
// negative amount is spelt as its magnitude behind "負", so a credit never
// reads as a charge.
QString amount_to_chinese(const Decimal& amount);

// -------------------------------------------------------------- typed text

// Only the digits 0-9 and at most one "."; an empty text is true.
bool is_decimal_text(const QString& text);
// Only the digits 0-9; an empty text is true.
bool is_digits(const QString& text);
// True when the trimmed text is empty, or when every character of the text
// (blanks included, so " 3" is false) is a digit 0-9 and its value is n or
// less. Any number of digits is compared exactly.
bool is_int_at_most(const QString& text, qint64 n);
// Exactly 5 characters, the first two an hour below 24 and the last two a
// minute below 61; the middle character is not checked. Each part must be two
// digits 0-9 (a blank or a sign makes it no number, so false).
bool is_hour_minute(const QString& text);

// ---------------------------------------------------------- dates and times
//
// The program's own forms, never the system locale's. A "time text" is four
// digits: the hour, then the minutes, two digits each.

// The one form of every date and date-time the user sees (lists, edits,
// pickers), Taiwan's year-first order; a window whose own form is given
// keeps it.
inline const QString date_format = QStringLiteral("yyyy/MM/dd");
inline const QString date_time_format = QStringLiteral("yyyy/MM/dd HH:mm:ss");

// date_format; empty for an invalid date.
QString short_date_text(const QDate& date);
// "HH:mm:ss" on the 24-hour clock; empty for an invalid time.
QString long_time_text(const QTime& time);
// short_date_text and long_time_text joined by a blank.
QString date_time_text(const QDateTime& when);

// The year as its plain decimal text, then month and day with two digits:
// "20240305", and "9991231" for 999-12-31. Empty for an invalid date.
QString date_yyyymmdd(const QDate& date);
// The program clock's time plus n minutes (n may be negative) as a time
// text; the minutes carry into the hour and the hour wraps at 24.
QString now_hour_minute(int n);
// Same as now_hour_minute: 23:30 plus 70 minutes is "0040".
QString now_plus_minutes_hour_minute(int n);
// The time's hour plus n hours (n may be negative), wrapped at 24, and its
// minutes, as a time text; empty for an invalid time.
QString hour_minute_plus_hours(int n, const QTime& time);
// The program clock's date and time in the program's short form
// (date_time_text).
QString now_text();

// -------------------------------------------------------------------- other

// "SPX" when the weight is above the limit, else "DOX". The company's own
// limit is applied by dox_or_spx(weight) of company.h.
QString dox_or_spx(const Decimal& weight, const Decimal& limit);

// The isserver value a local base-data row gets when it is edited: "2" for
// "2" and "3", "1" for anything else.
QString edited_isserver_state(const QString& isserver);

// Plays "\wav\<name>" of the application folder (found without regard to
// case) `count` times in a row without waiting (nothing for a count below 1)
// and returns true; a missing file gives one warning "<name>文件不存在！！！"
// (title "警告") and false, whatever the count.
bool play_wav(QObject* owner, const QString& name, int count);

// The folder of the system's shared libraries: the multiarch folder below
// /usr/lib when it exists, else /usr/lib.
QString system_directory();
// Appends the program's four-part version to `text` when `file` is the
// program's own executable (compared as canonical paths); other files carry
// no version information here, so nothing is appended for them.
void file_version_text(const QString& file, QString& text);
// The program's own four-part version.
QString file_version_text();

// A fresh name "~SM<hex>.tmp" in the system's temporary folder whose file
// does not exist: the file is created exclusively (so two callers never get
// the same name at once) and removed again. Empty when none could be made.
QString temp_file_name();
