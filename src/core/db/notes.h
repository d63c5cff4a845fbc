#pragma once

// The notes the stations leave each other (table `mark`) as the windows read
// and write them.

#include "dberror.h"

#include <QDateTime>
#include <QString>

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
