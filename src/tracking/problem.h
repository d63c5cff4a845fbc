#pragma once

// Problem shipments (notes of kind "1" in mark): the rules of who may
// handle a row, the list statements and the three server calls: entering a
// problem (st_kestrova_manage20050925, which also stores the row), a batch
// of numbers in one call (kestrova_problem_batch) and the handling save
// (kestrova_problem_handle). The window holds no SQL.

#include "dataclass.h"
#include "dberror.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

class RecordSet;

namespace problem {

inline const QString status_open = QStringLiteral("未處理");
inline const QString status_in_hand = QStringLiteral("處理中");
inline const QString status_finished = QStringLiteral("處理完畢");
inline const QString all = QStringLiteral("ALL");
QStringList status_texts();

// What the user's station may do with one row: handle it at all, change
// its number, its description, its answer and status.
struct Rights {
    bool may = false;
    bool number = false;
    bool description = false;
    bool result = false;
};
// The rules in their order, a later match overriding: the entering station
// (loc_code), the responsible station (ctrname contains its name), a
// centre station (type "2"). The server applies the same rules.
Rights handling_rights(const QString& row_loc_code, const QString& row_ctrname, const QString& row_status,
                       const QString& own_code, const QString& own_name, const QString& own_type);

// Users who see every station: group beginning with "ADMIN", or the
// company's centre station.
bool unrestricted(const QString& group, const QString& station_code, const QString& center_stano);

struct Statement {
    QString sql;
    QVariantList values;
};
// The rows a list shows: a condition on mark and its order.
struct List {
    QString where;
    QVariantList values;
    QString order;
};
// Problem rows entered from `from` up to the day after `to`; an empty
// station code and name add no condition (else loc_code = the code or
// ctrname containing the name); an empty status adds none.
List period(const QDate& from, const QDate& to, const QString& station_code, const QString& station_name,
            const QString& status);
// Problem rows of one waybill.
List of_waybill(const QString& jobno);
// Every notes row of one waybill, any kind.
List all_of_waybill(const QString& jobno);
// The list's statement; the rows of `entered` (ids of rows this window
// added) are listed too, whatever the list's condition.
Statement statement(const List& list, const QList<int>& entered = {});
// The newest problem row of the waybill entered by the session's user: its
// id, in column "id" (NULL when there is none).
Statement newest_entry(const QString& jobno);
// id and reason of every problem category, as code and name.
Statement categories();

bool open(RecordSet* rows, const QSqlDatabase& db, const Statement& statement, DbError* error = nullptr);

// The list's columns: field, title, shown.
struct Column {
    QString field;
    QString title;
    bool visible;
};
QList<Column> list_columns();

// A batch line as the batch entry takes it: trimmed and upper-cased; empty
// lines are dropped by the caller; lines outside 5..20 characters fail
// without a call.
QString batch_number(const QString& line);
bool batch_number_sendable(const QString& number);

}  // namespace problem

// st_kestrova_manage20050925: the problem event and, with issave, the row.
class Tproblem_manage : public DataClass {
public:
    enum Answer { failed = -1, recorded = 0, no_waybill = 1 };

    explicit Tproblem_manage(ServerLink* link = nullptr);

    QString mani_id;
    QString jobno;
    QDateTime stat_date;
    QString stat_time;
    QString stat_code;
    QString stat_name;
    QString loc_code;
    QString loc_name;
    QString operator_;
    QDateTime date;
    QString loc;   // out: the responsible station's code
    QString name;  // out: its name
    QString dialog;
    QString answer;
    QString status;
    QString subject;
    bool issave = true;

    int enter(DbError* error);
};

// kestrova_problem_batch: many numbers in one call, an answer for each.
class Tproblem_batch : public DataClass {
public:
    enum Answer { stored = 0, no_waybill = 1, not_stored = 2 };

    explicit Tproblem_batch(ServerLink* link = nullptr);

    QDateTime stat_date;
    QString stat_time;
    QString stat_code;
    QString stat_name;
    QString loc_code;
    QString loc_name;
    QString operator_;
    QDateTime date;
    QString dialog;
    QString answer;
    QString status;

    // One answer per number in order; empty with `error` set when the call
    // failed.
    QList<int> enter(const QStringList& jobnos, DbError* error);

private:
    QString jobnos_;
};

// kestrova_problem_handle: the handling save of one row.
class Tproblem_handle : public DataClass {
public:
    enum Answer {
        failed = -1,
        saved = 0,
        not_allowed = 1,
        locked_field = 2,
        changed_meanwhile = 3,
        gone = 4,
        invalid = 5,
    };

    explicit Tproblem_handle(ServerLink* link = nullptr);

    qint32 id = 0;
    qint32 version = 0;  // in: as read; out: the new one
    QString operator_;
    QString jobno;
    QString dialog;
    QString answer;
    QString status;

    int save_handling(DbError* error);
};
