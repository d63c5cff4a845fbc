/*
 * Turns one fixed-column scanner file into rows of the local pod table and then moves the file
 * into the txt folder. collect_file drives it: numbered_lines splits the raw bytes, read_line cuts
 * and converts a line by its layout's column table, pod_row joins in the names held in Lookups,
 * and one prepared insert stores the row. A line's record id comes from its own values and the
 * insert passes over conflicts, so collecting a file again is harmless. The file is moved only
 * after the commit, so a failed run leaves it to be collected again.
 */
#include "scanfile.h"

#include "apppath.h"
#include "big5.h"
#include "localcache.h"
#include "localpod.h"
#include "recordid.h"
#include "recordset.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace scanfile {

namespace {

// A column left as {} in the tables below keeps start 0, and cut() then gives an empty text, so an
// absent field needs no separate flag.
struct Cut {
    int start = 0;  // 1-based byte column; 0: the layout has no such field
    int width = 0;
};

// The tables fill this by position, so the order of the members here is the order of the braces
// there.
struct Columns {
    Cut jobno, operator_id, counterpart, stat_code, pcs;
    Cut year, month, day, hour, minute, second;
    bool short_year = false;  // two digits, "20" in front
};

const Columns& columns_of(Layout layout)
{
    // The fields adjoin: number 1-24, operator 25-29, counterpart 30-37, pieces 38-40, then six
    // two-digit date and time parts up to byte 52.
    static const Columns a{{1, 24}, {25, 5}, {30, 8}, {}, {38, 3}, {41, 2}, {43, 2}, {45, 2}, {47, 2}, {49, 2},
                           {51, 2}, true};
    // Like A, but the counterpart is 15 bytes wide instead of 8, which moves all that follows by
    // 7: the pieces from 38 to 45, the year from 41 to 48.
    static const Columns bag{{1, 24}, {25, 5}, {30, 15}, {}, {45, 3}, {48, 2}, {50, 2}, {52, 2}, {54, 2}, {56, 2},
                             {58, 2}, true};
    // Here the counterpart (3-16) and the time (17-30) stand before the number (33-48). Nothing
    // reads bytes 1-2 and 31-32.
    static const Columns b{{33, 16}, {49, 9}, {3, 14}, {}, {58, 5}, {17, 4}, {21, 2}, {23, 2}, {25, 2}, {27, 2},
                           {29, 2}, false};
    // The one layout that carries its own status code, at bytes 26-27. It has no pieces column, so
    // ScanLine keeps its default of 1.
    static const Columns pod{{10, 16}, {1, 9}, {28, 2}, {26, 2}, {}, {30, 4}, {34, 2}, {36, 2}, {38, 2}, {40, 2},
                             {42, 2}, false};
    switch (layout) {
    case Layout::A:
        return a;
    case Layout::Bag:
        return bag;
    case Layout::B:
        return b;
    // SignOff leaves the switch for the return below it, so that the function returns a table on
    // every path.
    case Layout::SignOff:
        break;
    }
    return pod;
}

QString cut(const QByteArray& line, const Cut& c)
{
    return c.start > 0 ? cut_field(line, c.start, c.width) : QString();
}

// Stricter than toInt(), which would also take a sign: "+5" and "-1" are refused here, and so are
// an empty text and digits outside ASCII.
bool all_digits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar ch : text)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    return true;
}

// A date or time part: digits only, at most the field's width.
std::optional<int> part(const QString& text, int digits_exactly = 0)
{
    // Only the year asks for an exact length. Without that, a year cut short to "202" would pass
    // as the year 202, while a month of "7" is fine with one digit.
    if (!all_digits(text) || (digits_exactly && text.size() != digits_exactly))
        return std::nullopt;
    return text.toInt();
}

// This text goes into the record id's digest as well as the date columns. Another format would
// change the ids, and a line stored earlier would no longer be recognised by its id.
QString local_time_text(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Case folded, as the buffer's old database compared texts.
QString seen_key(const QString& jobno, const QString& stat_code, const QString& loc_code, const QString& other)
{
    // The 0x1f between the parts keeps them apart: without it "AB" + "C" and "A" + "BC" would give
    // the same key.
    return (jobno + QChar(0x1f) + stat_code + QChar(0x1f) + loc_code + QChar(0x1f) + other).toUpper();
}

// Decides whether the counterpart is kept in bagno or in ctrno. pod_row() writes by this test and
// collect_file() reads the stored rows back by it, so both must go on using the same one.
bool is_bag(const QString& stat_code)
{
    return stat_code.compare(QLatin1String("BI"), Qt::CaseInsensitive) == 0;
}

// A value quoted in a message: control characters shown as "?".
QString printable(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('?');
    return out;
}

// The buffer's own checks refused the row (SQLITE_CONSTRAINT, plain or
// extended), as opposed to the database failing.
bool refused_by_checks(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    // An extended SQLite code keeps the plain one in its low byte: 2067 (unique) and 275 (check)
    // both give 19. An error code that is not a number counts as a database failure.
    return ok && (code & 0xff) == 19;
}

}  // namespace

// The layout picks the column table and the name cache picks the second lookup. Both bag files
// have no cache, because their counterpart is a bag number with no name to look up.
const QList<KindInfo>& kinds()
{
    static const QList<KindInfo> list{
        {Kind::Fj, "fj.txt", "DF", Layout::B, NameCache::Station, 8},
        {Kind::Dj, "dj.txt", "AF", Layout::B, NameCache::Station, 28},
        {Kind::Pj, "pj.txt", "OD", Layout::B, NameCache::Courier, 29},
        {Kind::Out, "out.txt", "DF", Layout::A, NameCache::Station, 8},
        {Kind::Inc, "inc.txt", "AF", Layout::A, NameCache::Station, 28},
        {Kind::Bagin, "bagin.txt", "BI", Layout::B, NameCache::None, 8},
        {Kind::Bags, "bags.txt", "BI", Layout::Bag, NameCache::None, 8},
        {Kind::Pod, "pod.txt", "", Layout::SignOff, NameCache::None, 31},
    };
    return list;
}

// The copy returned stays usable for the whole run, since its text pointers refer to string
// literals.
std::optional<KindInfo> kind_of(const QString& file_name)
{
    for (const KindInfo& k : kinds())
        if (file_name.compare(QLatin1String(k.file_name), Qt::CaseInsensitive) == 0)
            return k;
    return std::nullopt;
}

QString clean_scanned_jobno(const QString& raw)
{
    QString s = raw.trimmed().toUpper();
    // The length is tested before the "A"s come off, so "A123A" passes and gives "123", while
    // "A12A" gives nothing.
    if (s.size() < 5)
        return QString();
    // Upper-casing came first, so a lower-case "a" at both ends is taken off too. Only one pair
    // goes: "AAAAA" becomes "AAA".
    if (s.startsWith(QLatin1Char('A')) && s.endsWith(QLatin1Char('A')))
        s = s.mid(1, s.size() - 2);
    return s;
}

QList<FileLine> numbered_lines(const QByteArray& content)
{
    QList<FileLine> lines;
    qsizetype from = 0;
    int number = 0;
    while (from < content.size()) {
        ++number;
        qsizetype end = content.indexOf('\n', from);
        // The last line may lack its line feed; it then runs to the end of the content.
        if (end < 0)
            end = content.size();
        QByteArray line = content.mid(from, end - from);
        if (line.endsWith('\r'))
            line.chop(1);
        // The trimmed copy serves only for the test. The line is kept with its leading blanks,
        // because the columns are counted from its first byte.
        if (!line.trimmed().isEmpty())
            lines.append({number, line});
        from = end + 1;
    }
    return lines;
}

QList<QByteArray> drop_blank_lines(const QByteArray& content)
{
    QList<QByteArray> lines;
    // The temporary list belongs to this loop alone, so the bytes can be moved out of it instead
    // of copied.
    for (FileLine& l : numbered_lines(content))
        lines.append(std::move(l.bytes));
    return lines;
}

QString cut_field(const QByteArray& line, int start, int width)
{
    // A line that ends before the field gives an empty text. One that ends inside it gives what is
    // there: start 38 and width 5 on a 40-byte line yield three bytes.
    if (start < 1 || width < 1 || start > line.size())
        return QString();
    const QByteArray raw = line.mid(start - 1, width);
    // Blanks and control bytes: no Big5 byte of a double-byte character is
    // below 0x40, so trimming them never takes half a character.
    const auto blank = [&raw](qsizetype i) { return quint8(raw.at(i)) <= 0x20; };
    qsizetype b = 0;
    qsizetype e = raw.size();
    while (b < e && blank(b))
        ++b;
    while (e > b && blank(e - 1))
        --e;
    return from_big5(raw.mid(b, e - b));
}

// `out` is written only on Ok and `reason` only on Bad. The number is tested first, so a line
// without one is skipped silently, whatever its date or pieces hold.
LineResult read_line(const KindInfo& kind, const QByteArray& line, ScanLine* out, QString* reason)
{
    const Columns& c = columns_of(kind.layout);
    ScanLine s;
    s.jobno = clean_scanned_jobno(cut(line, c.jobno));
    if (s.jobno.isEmpty())
        return LineResult::Skip;
    s.operator_id = cut(line, c.operator_id);
    s.counterpart = cut(line, c.counterpart);
    s.stat_code = kind.layout == Layout::SignOff ? cut(line, c.stat_code) : QString::fromLatin1(kind.stat_code);

    const QString year_text = cut(line, c.year);
    const QString month_text = cut(line, c.month);
    const QString day_text = cut(line, c.day);
    const QString hour_text = cut(line, c.hour);
    const QString minute_text = cut(line, c.minute);
    const QString second_text = cut(line, c.second);
    // The year must fill its column: two digits, with "24" becoming 2024 below, or four digits
    // taken as they are.
    const auto year = part(year_text, c.short_year ? 2 : 4);
    const auto month = part(month_text);
    const auto day = part(day_text);
    const auto hour = part(hour_text);
    const auto minute = part(minute_text);
    const auto second = part(second_text);
    // A missing or non-numeric part gives a null date, and values such as 2024, 2, 30 give an
    // invalid one. The single isValid() test below catches both.
    const QDate date = year && month && day ? QDate((c.short_year ? 2000 : 0) + *year, *month, *day) : QDate();
    const QTime time = hour && minute && second ? QTime(*hour, *minute, *second) : QTime();
    if (!date.isValid()) {
        *reason = (year_text + month_text + day_text).isEmpty()
                      ? QStringLiteral("沒有日期")
                      : QStringLiteral("日期無效：")
                            + printable(year_text + QLatin1Char('/') + month_text + QLatin1Char('/') + day_text);
        return LineResult::Bad;
    }
    if (!time.isValid()) {
        *reason = (hour_text + minute_text + second_text).isEmpty()
                      ? QStringLiteral("沒有時間")
                      : QStringLiteral("時間無效：")
                            + printable(hour_text + QLatin1Char(':') + minute_text + QLatin1Char(':') + second_text);
        return LineResult::Bad;
    }
    s.when = QDateTime(date, time);
    // Formatted from the checked time, not from the raw columns, so an hour "9" and a minute "5"
    // still give the four digits "0905".
    s.stat_time = time.toString(QStringLiteral("HHmm"));

    if (c.pcs.start > 0) {
        const QString pcs = cut(line, c.pcs);
        // Blank pieces are no error: the count stays at 1.
        if (!pcs.isEmpty()) {
            bool ok = all_digits(pcs);
            const int n = ok ? pcs.toInt(&ok) : 0;
            if (!ok) {
                *reason = QStringLiteral("件數不是整數：") + printable(pcs);
                return LineResult::Bad;
            }
            s.pcs = n;
        }
    }
    *out = s;
    return LineResult::Ok;
}

QString line_record_id(const KindInfo& kind, const ScanLine& line)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The order of these parts, the separator and the file name all shape the id. Changing one
    // gives every line a new id. As the file name is among them, equal lines in fj.txt and out.txt
    // get different ids.
    const QStringList parts{QString::fromLatin1(kind.file_name), line.jobno,        line.operator_id,
                            line.counterpart,                    line.stat_code,    local_time_text(line.when),
                            QString::number(line.pcs)};
    hash.addData(parts.join(QChar(0x1f)).toUtf8());
    const QByteArray digest = hash.result();
    // As many letters as the width leaves room for (never fewer than five),
    // as new_record_id() places its code.
    const int room = record_id_width - big5_length(line.jobno);
    // A short number gets the full record_id_code_length letters. A longer one leaves fewer, but
    // never below record_id_min_code, and then the number itself is cut below.
    const int letters = qBound(record_id_min_code, room, record_id_code_length);
    QString code;
    // Each letter uses one digest byte modulo 26, so 27 gives "b". SHA-256 has 32 bytes, which is
    // the upper limit for record_id_code_length.
    for (int i = 0; i < letters; ++i)
        code += QChar(QLatin1Char('a').unicode() + quint8(digest.at(i)) % 26);
    return big5_left(line.jobno, record_id_width - letters) + code;
}

// Builds the tables in `result` and hands them over only at the end, so `into` is unchanged after
// a failure.
bool load_lookups(const KindInfo& kind, Lookups* into, QString* error)
{
    Lookups result;
    RecordSet staff;
    if (!open_local_cache(&staff, QStringLiteral("staff"), {}, error)) {
        *error = QStringLiteral("staff: ") + *error;
        return false;
    }
    const int userid = staff.field_index(QStringLiteral("userid"));
    const int ns_code = staff.field_index(QStringLiteral("ns_code"));
    const int station1 = staff.field_index(QStringLiteral("station1"));
    const int group1 = staff.field_index(QStringLiteral("group1"));
    if (userid < 0) {
        *error = QStringLiteral("staff: no userid");
        return false;
    }
    for (int r = 0; r < staff.record_count(); ++r) {
        const QString id = staff.value(r, userid).toString();
        // insert() would replace an earlier entry, so this test is what makes the first row of a
        // repeated userid win.
        if (!result.staff.contains(id))
            result.staff.insert(id, Operator{staff.value(r, ns_code).toString(), staff.value(r, station1).toString(),
                                             staff.value(r, group1).toString()});
    }
    // Files whose counterpart has no name need only the staff cache, so a missing stat or sector
    // cache does not stop them.
    if (kind.names != NameCache::None) {
        const QString name = kind.names == NameCache::Station ? QStringLiteral("stat") : QStringLiteral("sector");
        RecordSet names;
        if (!open_local_cache(&names, name, {}, error)) {
            *error = name + QStringLiteral(": ") + *error;
            return false;
        }
        const int stano = names.field_index(QStringLiteral("stano"));
        const int station = names.field_index(QStringLiteral("station"));
        if (stano < 0 || station < 0) {
            *error = name + QStringLiteral(": no stano/station");
            return false;
        }
        for (int r = 0; r < names.record_count(); ++r) {
            const QString code = names.value(r, stano).toString();
            if (!result.counterpart.contains(code))
                result.counterpart.insert(code, names.value(r, station).toString());
        }
    }
    *into = std::move(result);
    return true;
}

// A column without a value is left out of the row, and collect_file() binds it as NULL. For an
// unknown operator these are the location columns, manino and stat_name; the line is still turned
// into a row.
PodRow pod_row(const KindInfo& kind, const ScanLine& line, const Lookups& lookups)
{
    PodRow row;
    row.insert(QStringLiteral("mani_id"), line_record_id(kind, line));
    row.insert(QStringLiteral("jobno"), line.jobno);
    row.insert(QStringLiteral("date"), local_time_text(line.when));
    row.insert(QStringLiteral("stat_code"), line.stat_code);
    row.insert(QStringLiteral("remark"), QStringLiteral("A"));
    row.insert(QStringLiteral("operator"), line.operator_id);
    const auto op = lookups.staff.constFind(line.operator_id);
    const bool known = op != lookups.staff.constEnd();
    if (known) {
        row.insert(QStringLiteral("loc_code"), op->ns_code);
        row.insert(QStringLiteral("loc_name"), op->station1);
        row.insert(QStringLiteral("manino"), op->group1);
    }
    // A sign-off row ends here: it gets no stat_date, stat_time or stat_name, and its pieces are
    // fixed at 1.
    if (kind.layout == Layout::SignOff) {
        row.insert(QStringLiteral("ctrno"), line.counterpart);
        row.insert(QStringLiteral("pcs"), 1);
        return row;
    }
    // Day and time are stored apart: a scan of 2024-03-05 14:07:09 gives "2024-03-05 00:00:00"
    // here and "1407" in stat_time, while the date column holds the full moment.
    row.insert(QStringLiteral("stat_date"), local_time_text(QDateTime(line.when.date(), QTime(0, 0))));
    row.insert(QStringLiteral("stat_time"), line.stat_time);
    row.insert(QStringLiteral("pcs"), line.pcs);
    const QString code = line.stat_code;
    if (is_bag(code)) {
        row.insert(QStringLiteral("bagno"), line.counterpart);
        if (known)
            row.insert(QStringLiteral("stat_name"), op->station1 + QStringLiteral("打包裝袋，袋號為") + line.counterpart);
        return row;
    }
    row.insert(QStringLiteral("ctrno"), line.counterpart);
    // A code missing from the cache is still stored in ctrno; only ctrname is left out.
    const auto name = lookups.counterpart.constFind(line.counterpart);
    if (name != lookups.counterpart.constEnd())
        row.insert(QStringLiteral("ctrname"), *name);
    if (known) {
        if (code == QLatin1String("DF"))
            row.insert(QStringLiteral("stat_name"), QStringLiteral("離開") + op->station1);
        else if (code == QLatin1String("AF"))
            row.insert(QStringLiteral("stat_name"), QStringLiteral("到達") + op->station1);
        else if (code == QLatin1String("OD"))
            row.insert(QStringLiteral("stat_name"), QStringLiteral("派件中"));
    }
    return row;
}

// With 25 bad lines and `listed` 20, twenty are named and the last text line counts the other 5.
// Each reason is appended after arg() has run, so a "%1" in scanned text is not taken for a
// placeholder.
QString bad_lines_text(const CollectOutcome& outcome, int listed)
{
    const qsizetype count = outcome.bad.size();
    QString text = QStringLiteral("有%1行數據沒有收集：").arg(count);
    for (qsizetype i = 0; i < count && i < listed; ++i)
        text += QStringLiteral("\n第%1行：").arg(outcome.bad.at(i).line) + outcome.bad.at(i).reason;
    if (count > listed)
        text += QStringLiteral("\n……其餘%1行從略").arg(count - listed);
    if (outcome.archived)
        text += QStringLiteral("\n原文件已移到") + QDir::toNativeSeparators(outcome.archive)
                + QStringLiteral("，請核對這些行，必要時重新掃描！");
    return text;
}

QString archive_path(const QString& app_folder, const QString& file_name, const QDateTime& now)
{
    const QString dir = resolve_path_nocase(app_folder, QStringLiteral("txt"));
    // Drops the four characters of ".txt": fj.txt at 14:07 on 2024-03-05 becomes fj202403051407.
    // The stamp ends at the minute, so a second file within that minute needs the suffix below.
    const QString stem = file_name.left(file_name.size() - 4) + now.toString(QStringLiteral("yyyyMMddHHmm"));
    QString path = dir + QLatin1Char('/') + stem + QStringLiteral(".txt");
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir + QLatin1Char('/') + stem + QLatin1Char('_') + QString::number(n) + QStringLiteral(".txt");
    return path;
}

namespace {

// Moves the file into txt\ under a name no other archive has; false with
// `error` when the folder or the move fails (the file then stays).
bool archive(const QString& source, const QString& app_folder, const QString& file_name, const QDateTime& now,
             QString* where, QString* error)
{
    const QString dir = resolve_path_nocase(app_folder, QStringLiteral("txt"));
    if (dir.isEmpty() || !QDir().mkpath(dir)) {
        *error = QStringLiteral("無法建立目錄 ") + QDir::toNativeSeparators(dir);
        return false;
    }
    // QFile::rename never replaces a file; a name taken meanwhile is tried
    // with the next suffix.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Worked out anew on each attempt, so a name taken since the last one is passed over.
        const QString target = archive_path(app_folder, file_name, now);
        QFile file(source);
        if (file.rename(target)) {
            *where = target;
            return true;
        }
        // No file at the target means the name was not the obstacle, so another suffix would not
        // help and the rename's own error is reported.
        if (!QFileInfo::exists(target)) {
            *error = file.errorString();
            return false;
        }
    }
    *error = QStringLiteral("no free archive name");
    return false;
}

QString not_archived_text(const QString& source, const QString& why)
{
    return QStringLiteral("數據已收集，但文件") + QDir::toNativeSeparators(source)
           + QStringLiteral("無法移到txt目錄（") + why
           + QStringLiteral("），文件仍在原處，再次收集不會重複記錄。請檢查程序目錄的寫入權限！");
}

// The order here is the order of the placeholders, and values are bound by position. A column that
// pod_row() fills but this list lacks would never be stored.
const QStringList& insert_columns()
{
    static const QStringList names{
        QStringLiteral("mani_id"), QStringLiteral("jobno"),    QStringLiteral("bagno"),     QStringLiteral("stat_code"),
        QStringLiteral("stat_name"), QStringLiteral("stat_date"), QStringLiteral("stat_time"), QStringLiteral("date"),
        QStringLiteral("loc_code"), QStringLiteral("loc_name"), QStringLiteral("ctrno"),     QStringLiteral("ctrname"),
        QStringLiteral("pcs"),     QStringLiteral("operator"), QStringLiteral("manino"),    QStringLiteral("remark"),
    };
    return names;
}

}  // namespace

// The code tells how it ended: 1 no such file or kind, 2 no lines, 4 a lookup cache failed, 7
// reading, database or stop, otherwise the kind's end_code. When only the move to txt fails, the
// code stays the same and `error` carries the text.
CollectOutcome collect_file(const QString& file_name, const QString& app_folder, const QSqlDatabase& local,
                            const QDateTime& now, const CollectHooks& hooks)
{
    CollectOutcome out;
    const std::optional<KindInfo> kind = kind_of(file_name);
    const QString source = resolve_path_nocase(app_folder, file_name);
    if (!kind || source.isEmpty() || !QFileInfo(source).isFile()) {
        out.code = 1;
        return out;
    }
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        out.code = 7;
        out.error = QDir::toNativeSeparators(source) + QStringLiteral("：") + file.errorString();
        return out;
    }
    const QList<FileLine> lines = numbered_lines(file.readAll());
    // Closed before archive() renames it, since Windows does not rename a file that is held open
    // this way.
    file.close();
    out.lines = int(lines.size());

    QString why;
    if (lines.isEmpty()) {
        out.code = 2;
        // A file without lines is moved away too, so it is not found again at the next collection.
        out.archived = archive(source, app_folder, file_name, now, &out.archive, &why);
        if (!out.archived)
            out.error = not_archived_text(source, why);
        return out;
    }

    Lookups lookups;
    if (!load_lookups(*kind, &lookups, &why)) {
        out.code = 4;
        out.error = why;
        return out;
    }
    if (hooks.started)
        hooks.started(out.lines);

    // Returns a copy of `out` as it stands, so counts and bad lines gathered before the failure
    // reach the caller. keep_written() must therefore run before it, as it may reset `written`.
    const auto fail = [&out](const QString& error) {
        out.code = 7;
        out.error = error;
        return out;
    };

    // The station's own test: a waybill that the buffer holds already with
    // this status at the operator's station and the same counterpart or bag.
    QSet<QString> seen;
    {
        QSqlQuery q(local);
        q.setForwardOnly(true);
        // The sign-off file carries a status on each line, so no single code can narrow the query
        // and the whole buffer is read.
        const bool all_codes = kind->layout == Layout::SignOff;
        q.prepare(all_codes ? QStringLiteral("SELECT jobno, stat_code, loc_code, ctrno, bagno FROM pod")
                            : QStringLiteral("SELECT jobno, stat_code, loc_code, ctrno, bagno FROM pod "
                                             "WHERE stat_code = ?"));
        if (!all_codes)
            q.addBindValue(QString::fromLatin1(kind->stat_code));
        // A failing count treats every line as new; the record id still keeps
        // a line from being stored twice.
        if (q.exec()) {
            while (q.next()) {
                const QString code = q.value(1).toString();
                seen.insert(seen_key(q.value(0).toString(), code, q.value(2).toString(),
                                     is_bag(code) ? q.value(4).toString() : q.value(3).toString()));
            }
        }
    }

    // A copy of the handle shares the same connection; it is needed because transaction() cannot
    // be called on the const `local`.
    QSqlDatabase db = local;
    if (!db.transaction())
        return fail(QStringLiteral("本地數據庫：") + db.lastError().text());
    QSqlQuery insert(db);
    const QStringList& cols = insert_columns();
    QStringList quoted;
    for (const QString& c : cols)
        quoted << QLatin1Char('"') + c + QLatin1Char('"');
    // The conflict clause covers uniqueness only. A value that breaks a check or a NOT NULL rule
    // still raises an error, which is handled in the loop.
    const QString sql = QStringLiteral("INSERT INTO pod (") + quoted.join(QLatin1Char(','))
                        + QStringLiteral(") VALUES (") + QStringList(cols.size(), QStringLiteral("?")).join(QLatin1Char(','))
                        + QStringLiteral(") ON CONFLICT DO NOTHING");
    if (!insert.prepare(sql)) {
        // The text is taken before the rollback, which could replace the last error.
        const QString e = insert.lastError().text();
        db.rollback();
        return fail(QStringLiteral("本地數據庫：") + e);
    }

    // Whatever stops the run, the records written before it stay.
    const auto keep_written = [&db, &out]() {
        // If even this commit fails nothing was stored, so the count goes back to 0.
        if (!db.commit()) {
            db.rollback();
            out.written = 0;
        }
    };

    for (int i = 0; i < lines.size(); ++i) {
        if (hooks.stop && hooks.stop()) {
            keep_written();
            return fail(QStringLiteral("收集已中止"));
        }
        ScanLine line;
        QString reason;
        const int number = lines.at(i).number;
        const LineResult r = read_line(*kind, lines.at(i).bytes, &line, &reason);
        if (r == LineResult::Skip) {
            ++out.skipped;
            continue;
        }
        if (r == LineResult::Bad) {
            out.bad.append({number, reason});
            continue;
        }
        const PodRow row = pod_row(*kind, line, lookups);
        // Told in Chinese before the buffer's checks would refuse it.
        reason = local_pod_problem(row);
        if (!reason.isEmpty()) {
            out.bad.append({number, reason});
            continue;
        }
        const auto op = lookups.staff.constFind(line.operator_id);
        QString key;
        // Without a known operator there is no station to compare, so the key stays empty and only
        // the record id guards against a repeat.
        if (op != lookups.staff.constEnd()) {
            key = seen_key(line.jobno, line.stat_code, op->ns_code, line.counterpart);
            if (seen.contains(key)) {
                ++out.skipped;
                continue;
            }
        }
        // The same statement serves every line, so each placeholder is bound again, with NULL
        // where the row has no value. Otherwise a bag or name from the line before would be stored
        // with this one.
        for (int c = 0; c < cols.size(); ++c) {
            const auto v = row.constFind(cols.at(c));
            insert.bindValue(c, v == row.constEnd() ? QVariant() : *v);
        }
        if (!insert.exec()) {
            const QSqlError e = insert.lastError();
            // SQLite undoes only the refused insert and leaves the transaction open, so the next
            // line can go on.
            if (refused_by_checks(e)) {
                out.bad.append({number, QStringLiteral("本地數據庫不接受此行的數據")});
                continue;
            }
            keep_written();
            return fail(QStringLiteral("第%1行：").arg(number) + e.text());
        }
        if (insert.numRowsAffected() == 0) {
            ++out.skipped;  // the same line, collected before
            continue;
        }
        // Later lines of this file are tested against it too: the same number, status, station and
        // counterpart at another time counts as skipped.
        if (!key.isEmpty())
            seen.insert(key);
        ++out.written;
        if (hooks.position)
            hooks.position(i + 1);
    }
    if (!db.commit()) {
        const QString e = db.lastError().text();
        db.rollback();
        out.written = 0;
        return fail(QStringLiteral("本地數據庫：") + e);
    }
    out.code = kind->end_code;
    // Moved only now that the rows are committed; moving it earlier could lose the scans if the
    // commit failed.
    out.archived = archive(source, app_folder, file_name, now, &out.archive, &why);
    if (!out.archived)
        out.error = not_archived_text(source, why);
    return out;
}

}  // namespace scanfile
