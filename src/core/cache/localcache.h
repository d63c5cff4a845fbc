#pragma once

// Local copies of the master tables: one SQLite file per table in datas/,
// "<table>.cache" ("[currency].cache" keeps its brackets), holding the rows
// and the kinds and sizes of their columns. A file is written to a
// temporary name and renamed into place, so a failed download never leaves
// a table missing or half-written; a file that is not a cache file of this
// program (or is damaged) is refused as a whole, never half-read.
//
// Values are stored the local way: texts as text, whole numbers as
// integers, decimals as integers in units of their scale, flags as 1/0,
// date-times as "yyyy-MM-dd HH:mm:ss".
//
// The file's tables:
//   kestrova_cache (format, version, table_name, written, row_count): one
//     row; format "kestrova-master-cache", version 1.
//   cache_columns (position, name, kind, size, scale): one row per column,
//     positions 0..n-1; kind is "text", "integer", "boolean", "datetime",
//     "date", "time", "decimal", "float", "bytes" or "other"; -1 for no size
//     or no fixed scale.
//   cache_rows (c0 .. cn-1): the rows in order, column i holding field i
//     (field names may repeat, so the table does not use them). A decimal
//     column without a fixed scale keeps its values as text, at the scale
//     each value has; date columns "yyyy-MM-dd", time columns "HH:mm:ss".
//   cache_stamp (watermark, source, key_field): at most one row, in a file
//     the server can later send only the changes for: its watermark, the
//     arguments the rows were downloaded with, and the column that keys
//     them. Without it the next download is a whole one.
// The file's text encoding is UTF-16, as QString holds text, and its pages
// are 16 KiB.

#include "rowset.h"

#include <QString>

#include <functional>

class QSqlDatabase;
class RecordSet;

// The file of a cache name below the application folder, found without
// regard to case ("PickUpArea" and "Pickuparea" are one file). Empty for a
// name with a path separator in it.
QString cache_file_path(const QString& name);
// The same in another folder (a download's); backslashes in `directory` are
// separators, and an existing file's spelling is reused.
QString cache_file_in(const QString& directory, const QString& name);

// Writes the rows to `path` (the table name recorded in the file is the file
// name without ".cache"): a temporary file in the same folder, synced and
// renamed over the old one. On failure the old file is untouched, no
// temporary file is left, and `error` says why.
bool write_cache_file(const QString& path, const RowSet& rows, QString* error = nullptr);

// What a download of only the changes needs to know of a file.
struct CacheStamp {
    QString watermark;  // the server's, as it handed it over
    QString source;     // the download's arguments (station, type, network)
    QString key_field;  // the column the server's deleted keys name
};
// The same, recording the stamp (nullptr: none).
bool write_cache_file(const QString& path, const RowSet& rows, const CacheStamp* stamp, QString* error);
// The stamp of a cache file of this program: false when the file is missing,
// not ours, of another version or has none.
bool read_cache_stamp(const QString& path, CacheStamp* stamp);
// Merges changes into the file: removes the rows whose key (the stamp's
// key_field) is in `deleted` or in `changed`, adds the rows of `changed`,
// keeps the rows in byte order of their keys' UTF-8 (the order of the whole
// download) and records the new stamp. A few changes are written into the
// file itself, in one transaction whose journal undoes it when cut off
// (the next reader plays the journal back, so a file is never read half
// updated); many, or a file without room between its rows, rewrite the file
// the safe way write_cache_file does. False, the file untouched, when it is
// missing, damaged, has other columns than `changed` or no such key column.
bool merge_cache_file(const QString& path, const RowSet& changed, const QStringList& deleted, const CacheStamp& stamp,
                      QString* error = nullptr);
// For the tests that cut an update in place off: called in the update's
// transaction just before it commits (empty: none).
void set_cache_update_interrupt(std::function<void(const QSqlDatabase&)> hook);
// Code-point order of two texts: the byte order of their UTF-8.
bool code_point_less(const QString& a, const QString& b);
// Loads a cache file into the record set (its rows and fields replaced);
// false with the reason when the file is missing, damaged or of another
// format; the record set is then left as it was.
bool read_cache_file(const QString& path, RecordSet* into, QString* error = nullptr);

// Closes the data set, loads the named cache into it and sets the filter
// text (one of the program's fixed filter strings) when not empty; an empty
// text leaves the data set's filter as it was, as a reload does. False when
// the file is missing or cannot be read (the reason in `error`, for a log);
// the data set stays closed.
bool open_local_cache(RecordSet* data_set, const QString& name, const QString& filter_text = {},
                      QString* error = nullptr);
