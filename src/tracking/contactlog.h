#pragma once

// The contact log's reads (table mark, kind "3"): the notes of one waybill
// for the contact-log window, and the three searches of the contact-log
// search window. Every value is bound; periods as date-time values.

#include "dberror.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>

class RecordSet;
class ServerLink;

namespace contactlog {

// The status texts, in the order they are offered.
inline const QString status_open = QStringLiteral("未處理");
inline const QString status_in_hand = QStringLiteral("處理中");
inline const QString status_finished = QStringLiteral("處理完畢");
QStringList status_items();

struct Statement {
    QString sql;
    QVariantList values;
};

// The notes of the waybill, oldest first, under the names the print and the
// export use: 提單號碼, 時間, 受理人, 狀態, 咨詢內容, 處理說明, 備注.
Statement notes_of_waybill(const QString& jobno);
// Those column names, in that order.
QStringList note_columns();

// The non-empty trimmed lines of the memo, in order.
QStringList waybill_numbers(const QString& memo_text);

// Every note of any kind of those waybills, by waybill, then time.
Statement notes_of_waybills(const QStringList& numbers);

// The search by time: the notes taken from `from` to `to` (both included),
// of the handler `handler` when it is not empty.
//  - status "未處理" or "處理中": the notes with that status, leaving out
//    every waybill whose contact log has a note "處理完畢" (an inquiry once
//    finished stays finished), by waybill, then time;
//  - status "處理完畢": the notes with that status, by time;
//  - status empty: every note, by time.
Statement notes_by_time(const QDateTime& from, const QDateTime& to, const QString& status, const QString& handler);

// The columns of the search list.
QStringList search_columns();

// Opens the statement into `rows` on the link's connection of the calling
// thread; on failure `rows` is closed and `error` says why.
bool open(ServerLink* link, RecordSet* rows, const Statement& statement, DbError* error);

}  // namespace contactlog
