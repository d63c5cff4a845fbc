#pragma once

// The notes the stations leave each other (table `mark`) as the windows read
// and write them.

#include "dberror.h"
#include "pgcall.h"
#include "rowset.h"

#include <QDateTime>
#include <QString>

#include <optional>

class RecordSet;

// Loads into `notes` every column of the published messages and problem
// shipments dated from `from` to `to` (both included) that are addressed to
// all stations ("所有站點") or whose target list has `station_name` as one
// of its ";"-separated entries (a problem shipment's plain station name
// included), newest first. On failure `notes` is left as it was and `error`
// says why.
bool open_latest_notes(RecordSet* notes, const QString& station_name, const QDateTime& from, const QDateTime& to,
                       DbError* error);

// Marks the note with that key read on the server. False when the server
// refused or has no such note.
bool mark_note_read(qint64 id, DbError* error);

// The notes open_latest_notes would load after the login, asked for in the
// login's own request: the company row of `network` (as the company values
// read it: option n2, n3 days back, 2 by default) decides on the server
// whether any are wanted and how far back, up to the server's clock.
pgcall::Statement login_notes_statement(const QString& network, const QString& station_name);

// The notes that request brought, kept for the latest messages shown once
// the login ends; taken once. A login whose request failed keeps none, and
// the notes are then read by themselves.
void keep_login_notes(RowSet rows);
std::optional<RowSet> take_login_notes();
void forget_login_notes();
