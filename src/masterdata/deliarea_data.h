#pragma once

// What the delivery-area picker and the delivery-area page work out without
// a window.

#include "rowset.h"

#include <QString>
#include <QUrl>

class RecordSet;

namespace delivery_area {

// The destinations a clerk may choose when the place he typed is in the
// delivery areas of `stations` (the caller's list, in its view order): for
// each station, the destination it stands at (its `dest`) and then every
// destination it serves (`dest.stat`), in code order, each destination once
// (with the first station that brought it). Codes compare without regard
// to case and blanks around them. Fields: ename, cname, chname (from the
// destination), stano, station, send_area (from the station). No rows when
// either list is closed or lacks the fields.
RowSet destinations_of_stations(const RecordSet* stations, const RecordSet* destinations);

// The page of the stations' delivery areas on the company's web site: the
// address `site` (trimmed, without the slashes it ends with), "/" and
// `page`.
QString page_address(const QString& site, const QString& page);

// `text` as a web address: valid, http or https, with a host. An empty
// QUrl for anything else (a local file, a script, a bare path).
QUrl web_address(const QString& text);

}  // namespace delivery_area
