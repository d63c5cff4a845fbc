#pragma once

// The station messages of the notes table as the board, the message list and
// the detail read and write them. Reads are bound selects; every write goes
// through a server procedure that checks the acting user and stamps the
// author's user id, so a draft belongs to the id that wrote it (user names
// are not unique).

#include "dataclass.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>

class QObject;
class RecordSet;

namespace messageboard {

// The target text of a message to every station.
inline const QString all_stations = QStringLiteral("所有站點");
// The most stations one message may name.
constexpr int max_stations = 30;
// Byte limits of subject and text, in Big5 (a character outside Big5 counts
// two bytes).
constexpr int subject_bytes = 30;
constexpr int dialog_bytes = 800;

// The message list's choice of what to show.
enum class Visibility { own_station, own_network, all };

// The author's unpublished messages (every column of the notes table, the
// key included): rows of kind "9" written by `userid`, oldest first.
QString drafts_sql();
QVariantList drafts_values(const QString& userid);

// The published messages dated from `from` to `to` (both midnight, both
// included), limited by `visibility` for a user of that station and network,
// oldest first.
struct ListQuery {
    QString sql;
    QVariantList values;
};
ListQuery published_query(const QDateTime& from, const QDateTime& to, Visibility visibility,
                          const QString& station_code, const QString& station_name, const QString& network);

// Whether a target text ("A;B;" or "所有站點", or a problem shipment's plain
// station name) names the station as one of its entries. The server's
// kestrova_message_for_station decides the same for the lists.
bool addressed_to(const QString& ctrname, const QString& station_name);

// The checks of the board's save, in their order: the warning to show, or
// empty when the message may be saved. `to_all`: "所有" chosen.
enum class Field { none, subject, dialog };
struct Refusal {
    QString text;
    Field focus = Field::none;
};
Refusal check_message(const QString& subject, const QString& dialog, bool to_all, const QString& targets);

}  // namespace messageboard

// Adds (id 0) or changes one unpublished message of the acting user.
class Tmessage_save : public DataClass {
public:
    explicit Tmessage_save(ServerLink* link = nullptr);
    enum Result { saved = 0, gone = 1 };

    QString operator_;  // login_userid
    qint32 id = 0;      // in: 0 adds; out: the message's key
    QString subject;
    QString dialog;
    QString ctrname;
    QString ctrno;
    QString name;
    QString loc_code;
    QString loc_name;

    // The server's answer, or -1 when the call failed (`error` says why).
    int run(DbError* error);
};

// Deletes one unpublished message of the acting user.
class Tmessage_delete : public DataClass {
public:
    explicit Tmessage_delete(ServerLink* link = nullptr);
    enum Result { deleted = 0, gone = 1 };
    QString operator_;
    qint32 id = 0;
    int run(DbError* error);
};

// Publishes every unpublished message of the acting user; the answer is how
// many.
class Tmessage_publish : public DataClass {
public:
    explicit Tmessage_publish(ServerLink* link = nullptr);
    QString operator_;
    int run(DbError* error);
};

// Deletes one published message; only users of the group "ADMIN".
class Tmessage_delete_published : public DataClass {
public:
    explicit Tmessage_delete_published(ServerLink* link = nullptr);
    enum Result { deleted = 0, gone = 1 };
    QString operator_;
    qint32 id = 0;
    int run(DbError* error);
};
