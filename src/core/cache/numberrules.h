#pragma once

// Checks of the numbers that clerks type or scan: the check digit of the
// waybill numbers of the networks that use one (the jobno_* company values),
// and the format rules of other numbers (flight, master waybill, child
// waybill, customs bag) from the local copy of the server table valid_str.

#include <QString>

class QObject;

// Letters a-z become A-Z; every other character stays as it is (so no
// character turns into two, as a full upper-casing could).
QString ascii_upper(const QString& text);

// --- Waybill check digit --------------------------------------------------------
//
// With the company values of a network that uses the rule: a number of
// jobno_length characters whose last jobno_length - jobno_serial_length
// characters (the check) equal its serial mod jobno_modulus. The serial is
// the last jobno_serial_digits of the first jobno_serial_length characters.
// Serials and checks are digits 0-9 only.

// True when the trimmed number passes, or when the user answers Yes to
// "非標準提單,是否繼續！！！" (title "提示", Yes/No, default No), which is asked
// for every number that does not pass, whatever the reason.
bool check_jobno_digit(QObject* window, const QString& number);

// How many numbers the range holds: serial(last) - serial(first) + 1, whatever
// the check digits; 0 or less when the last comes before the first. 0 when
// either serial is not a number.
qint64 jobno_range_size(const QString& first, const QString& last);

// --- Format rules -----------------------------------------------------------------
//
// The rules are the rows of the data module's ADOQuery_valid_str, loaded
// from datas/valid_str.cache the first time it is needed while the query is
// closed (a later download counts once the query has been closed, as at
// log-off). Columns: type, isvalid, fix_start, length, fix_str, first_add.
// A value passes when one row of its type lets it pass:
//   - a row whose isvalid is false (or NULL) lets every value pass;
//   - a row applies when the value holds fix_str at the 1-based position
//     fix_start (a row with fix_start below 1 never applies);
//   - it lets the value pass when the value's length is length, or length
//     plus that of first_add with the value beginning with first_add.
// Positions and lengths are bytes in the program's code page. The value is
// upper-cased (a-z only) and trimmed first; fix_str and first_add are
// compared as stored.

// True when the value passes: an empty value and a type without rows pass.
// False when no row lets it pass, and on any error: no data module, a
// missing or damaged file, or a file without one of the columns.
bool check_format_rule(const QString& type, const QString& value);

// The value as check_format_rule reads it: trimmed, a-z upper-cased. An
// edit shows it before it is checked (check_edit_format_rule, edithelpers.h).
QString format_rule_text(const QString& value);
