#pragma once

// The link to the customs broker's server (cocustom.ini, section COCUSTOM)
// and the worker that pushes customs lines to it as declarations or
// downloads its goods names into the product master.
//
// The broker answers each record with 1 (stored) or 2 (it has that record
// already), so a push repeated after a break adds nothing there; a line the
// broker took is marked on our server and a later push skips it.

#include "dberror.h"
#include "decimal.h"
#include "serversettings.h"
#include "workerthread.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

class QSqlDatabase;
class ServerLink;
namespace pgcall {
class Reply;
}

namespace customs_push {

// Window message of the push worker (WM_USER+1901).
inline constexpr int msg_cocustom_input_status = 2925;

inline const QString ini_section = QStringLiteral("COCUSTOM");
// <app>/cocustom.ini
QString ini_path();

struct Settings {
    QString servername;
    QString database;
    QString userid;
    QString passwd;  // scrambled, as the file keeps it
    // Declaration settings (same section): the box number, and the customs
    // user ids of headers and of house records.
    QString box_no;
    QString header_user_id;
    QString house_user_id;
};

// False when the file is missing or cannot be read.
bool read_settings(const QString& path, Settings* out);

// Writes the server, database and user trimmed, and the password scrambled
// when one is given (nullopt keeps the stored one). The file stays readable
// by its owner alone: it holds the password.
bool write_server_settings(const QString& path, const QString& servername, const QString& database,
                           const QString& userid, const std::optional<QString>& plain_password);

// The broker's connection as separate options; false with the reason when
// the server name is not usable.
bool connection_spec(const Settings& settings, ConnectionSpec* spec, QString* problem = nullptr);

// One customs line as the push reads it: the line's own columns and those
// the detail list joins from its waybill.
struct Line {
    int id = 0;
    QString jobno, pcs_num, unit, descren, cur, country, cocustom_type, manino, inoucode, flight_no;
    QString unifyno, consin, cnaddr;
    int pcs = 0;
    Decimal nw, gw, price, qan, amount;
    bool declared = false;  // sent to the broker before
};

// The house waybill number of a line: pcs_num followed by the waybill number
// unless pcs_num is "0" (or empty).
QString house_waybill_no(const QString& pcs_num, const QString& jobno);

// The lines with these ids, in the order given, each with its waybill's
// columns and whether it was declared before. Ids not found are left out,
// and so are lines whose waybill is gone (deleted since the list was read):
// the broker gets no declaration without its consignee.
bool read_lines(const QSqlDatabase& db, const QList<int>& ids, QList<Line>* lines, DbError* error);

// The three calls of a line: named values of the header, house and item
// procedures. False with the reason when a text could not be converted.
struct Calls {
    QString header_sql, house_sql, item_sql;
    QVariantList header, house, item;
};
bool build_calls(const Line& line, const QDate& decl_date, const Settings& settings, const QDateTime& now,
                 Calls* calls, QString* error);

// One goods name of the broker as it goes into the product master: code,
// Chinese and English name, in Simplified characters and trimmed.
struct Goods {
    QString code, name, name_en;
};

// The broker's goods-name rows (columns goods_code, ch_name, goods_name,
// found by name) converted; false with the reason when a column is missing
// or a text could not be converted.
bool goods_from_reply(const pgcall::Reply& reply, QList<Goods>* goods, QString* error);

// The product procedure's call (add or update by code) for one goods name.
QString product_call_sql();
QVariantList product_call_values(const Goods& goods, const QString& station, const QString& operator_id);

}  // namespace customs_push

// The push and goods-name worker. Codes of message 2925 (wparam) with their
// count (lparam); it waits for the window after 3, 5, 6, 8, 9, 10, 13, 15
// and 17.
class tt_input_cocustomthread : public WorkerThread {
    Q_OBJECT
public:
    // `main_link` is the program's server (for the marks), `customs_link`
    // the customs data module's link; `lines` a copy of the listed lines.
    tt_input_cocustomthread(QObject* window, const QDate& decl_date, const QList<customs_push::Line>& lines,
                            ServerLink& main_link, ServerLink& customs_link, const QString& ini_path,
                            const QString& operator_id);
    // The goods-name download: the broker's goods names become products,
    // stamped with the login station and the acting user.
    tt_input_cocustomthread(QObject* window, ServerLink& main_link, ServerLink& customs_link, const QString& ini_path,
                            const QString& operator_id, const QString& station_code);
    ~tt_input_cocustomthread() override;

    // Goods names sent to the product master in one round trip.
    static constexpr int goods_batch = 200;

    bool goods_mode() const { return goods_; }
    // Read by the window once the worker has ended.
    int pushed() const { return pushed_; }
    // Goods names the product master took (added, changed or already so),
    // and those it refused (no code, a code too long).
    int downloaded() const { return downloaded_; }
    int refused() const { return refused_; }
    int skipped() const { return skipped_; }
    const QString& last_error() const { return last_error_; }

protected:
    void run() override;

private:
    bool linkserver(QSqlDatabase* db, std::unique_ptr<class ThreadConnection>* conn);
    void input_cocustom();
    void getdescr(const QSqlDatabase& customs);
    // 1 the broker took it (stored or had it), 0 it answered otherwise, 2 the
    // call raised an error.
    int call(const QSqlDatabase& db, const QString& sql, const QVariantList& values);

    const bool goods_ = false;
    const QDate decl_date_;
    const QList<customs_push::Line> lines_;
    ServerLink& main_link_;
    ServerLink& customs_link_;
    const QString ini_path_;
    const QString operator_;
    const QString station_;
    customs_push::Settings settings_;
    int pushed_ = 0;
    int downloaded_ = 0;
    int refused_ = 0;
    int skipped_ = 0;
    QString last_error_;
};
