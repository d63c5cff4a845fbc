#pragma once

// The rules of the general quote files that need no window: how a typed
// amount is read, and whether a weight band fits the bands of its quote.
//
// Weight bands: the rows of one file with the same customer, type, pricing
// area, goods class and route (compared without regard to case) are one
// quote. A band covers the weights above its start up to and including its
// end, so it must end above its start. The bands of one quote neither
// overlap nor leave a gap: sorted by their start, each band starts exactly
// where the one before it ends ("0-5" then "5-30"; "0-5" then "6-30" leaves
// the weights above 5 up to 6 without a price). The first band may start
// anywhere. The server applies the same rule (st_kestrova_by_quote_
// insertquote20061027), also when two workstations write at once; the
// window checks first so that the user learns it before the call.

#include "decimal.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

class RecordSet;

namespace quotefile {

// Column scales of the server tables: weights numeric(9,2), money
// numeric(12,2), the copy factor numeric(9,2).
inline constexpr int weight_digits = 7;  // before the point
inline constexpr int money_digits = 10;
inline constexpr int scale = 2;

// A typed amount: blanks at the ends are dropped and an empty text is 0;
// otherwise only digits with at most one point and at most `scale` decimals,
// at most `digits` digits before the point. Commas, inner blanks, signs (a
// negative value), exponents and anything else: nullopt.
std::optional<Decimal> parse_amount(const QString& text, int digits, int decimals = scale);
// The same with an optional "-" in front, for the checks that tell a
// negative value by its own message.
std::optional<Decimal> parse_signed_amount(const QString& text, int digits, int decimals = scale);
// A quote file number: 1 to 99999999 without decimals; nullopt otherwise.
std::optional<qint32> parse_file_number(const QString& text);

inline const QString text_bad_amount_suffix =
    QStringLiteral("必須是不小於0的數字，最多兩位小數，不能有逗號或空格！！！");
inline const QString text_bad_file_number_suffix = QStringLiteral("必須是1至99999999的整數！！！");

struct BandRow {
    qint32 id = 0;  // 0: not stored yet
    QString clno, type, dest, cls, hub;
    Decimal start, end;
};

// Whether two rows belong to one quote.
bool same_quote(const BandRow& a, const BandRow& b);

enum class BandCheck { ok, empty, overlap, gap, split };

// Whether `row` may be stored among `rows` (the file's rows; the stored row
// of the same id, when it has one, is the one it replaces): empty when it
// does not end above its start, overlap, gap, or split when moving it out of
// its quote leaves a gap behind.
BandCheck check_band(const QList<BandRow>& rows, const BandRow& row);
// Whether the row `id` may be deleted: split when its quote would be left
// with a gap.
BandCheck check_band_delete(const QList<BandRow>& rows, qint32 id);

// The rows of a file's row list (columns id, clno, type, dest, class, hub,
// wt_break1, wt_break2).
QList<BandRow> band_rows(const RecordSet* list);

inline const QString text_band_empty = QStringLiteral("終止重量必須大於起始重量！！！");
inline const QString text_band_overlap = QStringLiteral("重量段與已有報價重疊！！！");
inline const QString text_band_gap =
    QStringLiteral("重量段之間有空缺！！！新的重量段必須從相鄰重量段的終止重量開始。");
inline const QString text_band_split =
    QStringLiteral("只能刪除或移走最低或最高的重量段，否則重量段之間會有空缺！！！");

// The message of a refused band; empty for ok.
QString band_message(BandCheck check);

// The window's reads, every value bound.
struct Query {
    QString sql;
    QVariantList values;
};
// Every column of the quote files the station keeps.
Query files_query(const QString& station);
// Every column of the rows of one file.
Query rows_query(qint32 quoteno);

}  // namespace quotefile
