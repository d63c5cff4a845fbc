#pragma once

// Scanner-gun files: their eight layouts, the reading of a line into a scan
// record of the local buffer (table pod) and the collection of a whole file.
//
// The guns write Big5 text in fixed columns counted in bytes: a field is cut
// from the raw bytes and only then decoded, so a double-byte name in one
// column moves no other column, and a trail byte 0x5C ("\") is just a byte.

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class QSqlDatabase;

namespace scanfile {

enum class Kind { Fj, Dj, Pj, Out, Inc, Bagin, Bags, Pod };
enum class Layout { A, B, Bag, SignOff };
// Where the counterpart's name comes from.
enum class NameCache { None, Station, Courier };

struct KindInfo {
    Kind kind;
    const char* file_name;  // lower case, as the window looks for it
    const char* stat_code;  // empty for pod.txt: the line gives it
    Layout layout;
    NameCache names;
    int end_code;  // reported with the records written
};

// The eight files in the order they are collected.
const QList<KindInfo>& kinds();
// The kind of a file name, without regard to case.
std::optional<KindInfo> kind_of(const QString& file_name);

// Trimmed and upper-cased; empty below 5 characters; an "A" at both ends is
// taken off (one at each end).
QString clean_scanned_jobno(const QString& raw);
// The file's lines (LF or CR LF) that hold more than blanks, as raw bytes.
QList<QByteArray> drop_blank_lines(const QByteArray& content);
// The same lines, each with its 1-based number in the file (blank lines
// counted), as an editor shows it.
struct FileLine {
    int number = 0;
    QByteArray bytes;
};
QList<FileLine> numbered_lines(const QByteArray& content);
// The field at 1-based byte `start` of `width` bytes, cut short by the line's
// end, blanks trimmed, then decoded from Big5.
QString cut_field(const QByteArray& line, int start, int width);

// One line read.
struct ScanLine {
    QString jobno;        // cleaned
    QString operator_id;
    QString counterpart;  // station, courier or bag number; pod.txt: the two-character code
    QString stat_code;    // the file's, or the line's (pod.txt)
    QDateTime when;
    QString stat_time;    // hour and minute, four digits
    int pcs = 1;
};

enum class LineResult { Ok, Skip, Bad };
// Skip: the waybill number cleans to nothing. Bad: `reason` says in Chinese
// which value does not convert (a date that does not exist, letters in the
// pieces ...).
LineResult read_line(const KindInfo& kind, const QByteArray& line, ScanLine* out, QString* reason);

// A record id made from the line's own values: the waybill number followed by
// letters of a digest of the file's kind, number, operator, counterpart, time
// and pieces, at most record_id_width characters. The same line always gives
// the same id.
QString line_record_id(const KindInfo& kind, const ScanLine& line);

struct Operator {
    QString ns_code;
    QString station1;
    QString group1;
};
// The caches a file needs, looked up once: the first row of each key wins.
struct Lookups {
    QHash<QString, Operator> staff;       // by userid, exact
    QHash<QString, QString> counterpart;  // stano -> station, exact
};
// Loads the staff cache and the file's station or courier cache; false with
// `error` when one does not open.
bool load_lookups(const KindInfo& kind, Lookups* into, QString* error);

// The local pod row of a line, by column name (pod's local forms: dates as
// "yyyy-MM-dd HH:mm:ss" texts).
using PodRow = QHash<QString, QVariant>;
PodRow pod_row(const KindInfo& kind, const ScanLine& line, const Lookups& lookups);

// `<app>\txt\` + the name less its last four characters + yyyyMMddHHmm +
// ".txt"; when that name is taken, "_2", "_3" ... before ".txt".
QString archive_path(const QString& app_folder, const QString& file_name, const QDateTime& now);

// A line left out: its number in the file (blank lines counted) and why, in
// Chinese.
struct BadLine {
    int line = 0;
    QString reason;
};

// What a collection did.
struct CollectOutcome {
    int code = 0;         // the report code that tells it (shouji_code in shoujithread.h)
    int lines = 0;        // non-blank lines read
    int written = 0;      // records written now
    int skipped = 0;      // lines collected before, or without a waybill number
    QList<BadLine> bad;   // lines that do not convert or that the buffer cannot hold
    bool archived = false;
    QString archive;      // where the file went
    QString error;        // codes 4, 7 and 10
};

// The message that names the lines left out (at most `listed` of them) and
// where the file went.
QString bad_lines_text(const CollectOutcome& outcome, int listed = 20);

// What the collection tells its caller while it runs.
struct CollectHooks {
    std::function<void(int lines)> started;     // code 6
    std::function<void(int line)> position;     // a line written (1-based)
    std::function<bool()> stop;                 // asked before each line: true ends the run (code 7)
};

// Collects one file into the buffer on `local` (an open connection to the
// local database): the file `file_name` looked up in `app_folder` without
// regard to case. The records go in one transaction. A line that does not
// convert, or whose values the buffer cannot hold, is left out and listed
// in `bad`; the other lines are collected and the file is archived whole, so
// one bad line never holds the file back. A failure of the database itself
// stops the run (code 7): the records before it are kept and the file stays.
// `now` names the archive.
CollectOutcome collect_file(const QString& file_name, const QString& app_folder, const QSqlDatabase& local,
                            const QDateTime& now, const CollectHooks& hooks = {});

}  // namespace scanfile
