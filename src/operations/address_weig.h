#pragma once

// Scale receiving without its window: the rules of an entry, the row a
// received parcel becomes in the local list `export`, the list's totals,
// and the upload of the list through st_kestrova_address20051221.
//
// The window (s_address_weigdlg.h) reads its controls into an Entry, asks
// here, and shows the answers.

#include "dberror.h"
#include "decimal.h"

#include <QDateTime>
#include <QString>
#include <QVariantHash>

#include <functional>

class RecordSet;
class ServerLink;

namespace address_weig {

// --- Messages ----------------------------------------------------------------
inline const QString text_title = QStringLiteral("電子稱收件");
inline const QString text_no_party = QStringLiteral("名稱不能為空！！！");
inline const QString text_no_next = QStringLiteral("下一站不能為空！！！");
inline const QString text_weight_odd = QStringLiteral("重量異常");
inline const QString text_no_agent = QStringLiteral("代理不能為空！！！");
inline const QString text_weight_zero = QStringLiteral("重量不能小於0！！！");
inline const QString text_no_station = QStringLiteral("派件站所不能為空！！！");
inline const QString text_no_dest = QStringLiteral("目的地不能為空！！！");
inline const QString text_not_center_area = QStringLiteral("不屬於網絡中心派件區域！！！");
inline const QString text_no_return_no = QStringLiteral("回單號碼不能為空！！！");
inline const QString text_more_pieces = QStringLiteral("此票已收件入庫，是否有多件要入庫？");
inline const QString text_received = QStringLiteral("此票已做收件入庫！！！");
inline const QString text_no_station_price = QStringLiteral("此站點沒有設置價格！！！");
inline const QString text_no_dest_price = QStringLiteral("此目的地沒有設置價格！！！");
inline const QString text_jobno_length = QStringLiteral("運單號碼長度不正確！！！");
inline const QString text_jobno_format = QStringLiteral("運單號碼格式不正確！！！");
inline const QString text_delete_row = QStringLiteral("你真的要刪除這條記錄嗎？");
inline const QString text_print_first = QStringLiteral("數據即將上傳你要列印清單嗎？");
inline const QString text_upload_failed = QStringLiteral("保存數據失敗！！！");
inline const QString text_kept = QStringLiteral("數據可能重復，請檢查！！！");
inline const QString text_uploaded = QStringLiteral("數據上傳成功！！！");
inline const QString text_two_parties = QStringLiteral("交貨方已經有兩個，是否分開列印出報表？");
inline const QString text_save_on_close = QStringLiteral("是否保存數據？");
// Ours: the pricing the prepaid check needs could not be had.
inline const QString text_no_price_prepaid =
    QStringLiteral("無法取得此票件費用，您的餘額無法核對，請連線後再收件！！！");
// Ours: the scale went away while weighing.
inline const QString text_scale_lost = QStringLiteral("電子稱已斷開，請手動輸入重量！！！");
QString center_limit_text(const Decimal& limit);      // "中心代收貨款不能超過<limit>元！！！"
QString prepaid_text(const Decimal& charge);          // "此票件費用為<charge>元,您的餘額…"

// The heaviest weight the entry takes.
Decimal weight_limit();

// --- Number rules ------------------------------------------------------------

enum class ShortEntry { none, pieces, dest_code };
// What a trimmed text of the number field is: 1 to 3 digits the pieces,
// anything else of 1 to 6 characters a destination code, longer a number.
ShortEntry short_entry(const QString& text);

// The check of a waybill number of this form: exactly 10 characters, the
// first nine read as a number modulo 7 giving the tenth. Empty when it
// passes, else text_jobno_length or text_jobno_format.
QString jobno_problem(const QString& jobno);

// --- The entry -----------------------------------------------------------------

// Who and where receives: the login's and company's values at the time.
struct Station {
    QString network;       // login_network
    QString code;          // login_station_code
    QString name;          // login_station_name
    QString type;          // login_station_type
    QString userid;        // login_userid
    int c4_mode = 0;       // company_c4_mode
};

// One parcel as the window hands it over, its texts trimmed.
struct Entry {
    QString jobno;
    QString product;          // "DOX" or "SPX"
    int pcs = 1;
    Decimal weight;
    Decimal cc_charge;
    QString cc_cur;
    Decimal cod_charge;
    QString cod_cur;
    QString remark;
    QString manino;
    bool return_slip = false;
    QString return_no;
    QString party_code;       // handover_code
    QString party_text;       // the 名稱 box
    bool party_agent = false; // isagent of the party
    // Routing columns as the destination mode gives them (route_for()).
    QString dest;
    QString enaddr2;
    QString tran_code;
    QString tran_name;
    bool ship_now = false;
    QString next_code;
    QString next_text;
    Decimal n5;               // freight into the centre (network kx)
    QDateTime now;
};

// The four routing columns of a row by destination mode: 0 destination,
// 1 delivery station (enaddr2 from the destination cache by the station's
// `dest`), 2 destination with the station of its row.
struct Route {
    QString dest, enaddr2, tran_code, tran_name;
};
Route route_for(int mode, const QString& dest_code, const QString& box_text, const QString& station_dest,
                const RecordSet* dest_cache, const QString& row_stano, const QString& row_station);

// The columns of the new row of `entry`, by name, amounts as Decimal.
QVariantHash row_values(const Entry& entry, const Station& station);

// The prepaid rule of an agent station: false when the balance less the
// freight of the list less `charge` falls below the minimum.
bool prepaid_allows(const Decimal& balance, const Decimal& listed_n5, const Decimal& charge, const Decimal& minimum);

// --- The local list --------------------------------------------------------------

// Opens "select * from export" on the local database into `list` (by id),
// amounts and weights as two-decimal amounts, bound to the table by id so
// that removing a row of the list removes it from the table.
bool open_list(RecordSet* list, DbError* error);
// Adds the row just stored under `id` with `values` (insert_row's) to a
// list opened by open_list, as open_list shows it, without reading the list
// or the row again, and makes it current.
bool append_stored_row(RecordSet* list, qint64 id, const QVariantHash& values, DbError* error);
// The list row of `jobno` (without regard to case), or -1.
int find_row(const RecordSet& list, const QString& jobno);
// How many rows of the local waybill table have the number.
bool local_manifest_count(const QString& jobno, int* count, DbError* error);
// Appends the row; its id in `id`. A number the list has already, or a value
// the table refuses, fails with nothing stored.
bool insert_row(const QVariantHash& values, qint64* id, DbError* error);
// Adds pieces and weight to the row of `id`.
bool top_up(qint64 id, int pcs, const Decimal& weight, DbError* error);
// Writes the sub-numbers and the pieces of the row of `id`.
bool set_connote(qint64 id, const QString& connote, int pcs, DbError* error);

struct Totals {
    int rows = 0;
    qint64 pcs = 0;
    Decimal weig{0, 2};
    Decimal n5{0, 2};
    Decimal cc_charge{0, 2};
    Decimal cod_charge{0, 2};
};
Totals totals(const RecordSet& list);
// Distinct hand-over parties (clno, without regard to case) of the list.
int party_count(const RecordSet& list);

// --- The upload --------------------------------------------------------------------

struct UploadResult {
    int stored = 0;   // stored now, or found stored by an earlier try of the row
    int kept = 0;     // answered 1: the number is on the server from another entry
    bool failed = false;  // a call failed; the upload stopped there
    QString error;        // why
    QString local_error;  // the local table could not be written
};

// Sends the rows of the local list in id order through `link`, in batches of
// `batch_rows` (one round trip each, an answer per row), on a worker with
// its own connections; the caller's thread serves its events meanwhile.
// Each row is sent with its own stored mani_id, so a retry after a lost
// answer is recognised by the server ("already there") and never doubles a
// waybill. Rows answered other than 1 leave the table; a failed call stops
// the upload after its batch and leaves it and the rows not sent. The
// caller reloads its list. `answered`, when set, hears (on the worker) the
// count of rows answered so far after each batch, before the rows the
// server took leave the table.
UploadResult upload(ServerLink& link, const QString& local_path, int batch_rows = 200,
                    const std::function<void(int)>& answered = {});

}  // namespace address_weig
