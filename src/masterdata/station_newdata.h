#pragma once

// The station file apart from its windows: the list's statement and columns,
// the values of one station as the editor holds them, and the rules of 保存
// that need no window.

#include "decimal.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Tjb_base_stat;

namespace stations {

// Every station, as the list shows them ("stat" is the subject of its
// failure message).
QString list_sql();
inline const QString list_subject = QStringLiteral("stat");

struct ListColumn {
    QString field;
    QString title;
};
// The grid's columns in order.
const QList<ListColumn>& list_columns();
// The search fields of Radio_1 and Radio_2, and their captions.
const QStringList& search_fields();
const QStringList& search_captions();

// The items of the type box, and the legend under it.
const QStringList& type_items();
inline const QString type_legend =
    QStringLiteral("站點類型：0、直屬站點 1、區域分撥 2、財務中心 3、代理站點 4、網絡中心分撥 5、總公司 6、其他");
// The items of 派送時效 after its empty one.
const QStringList& send_time_items();

// One station in the editor's terms, in the order the list window's save
// takes them.
struct StationValues {
    QString code;
    QString name;
    QString type;
    QString dest;
    bool isnetwork = false;
    QString finance_centre;
    QString area;
    qint32 n1 = 0;  // receiving cost file
    qint32 n2 = 0;  // delivery cost file
    QString director;
    QString director_tel;
    QString clerk;
    QString tel;
    QString fax;
    QString send_time;
    bool iswww = false;
    bool istoday = false;
    bool iscod = false;
    bool iscc = false;
    bool isreturn = false;
    Decimal cc_limit;
    Decimal cod_limit;
    QString remark;
    QString send_area;
    QString send_area_no;
    QString list;
    QString cur;
};

// A long text (派件區域, 不派件區域, 非當天件區域) as it is stored: two blanks
// and the text trimmed, so the delivery-area picker finds every place after
// a blank; an empty text is the two blanks alone.
QString long_text(const QString& typed);
// How many characters a long text box takes for a column of `size`: the
// two blanks in front must still fit.
int long_text_limit(int column_size);

// The number of a cost-file box (six digits, blanks around them); 0 when it
// holds no digits.
qint32 cost_file_number(const QString& text);

// The editor's fields the checks of 保存 name.
enum class Field { code, name, type, area, finance_centre, dest };

struct Refusal {
    Field field;
    QString text;
};

inline const QString text_no_code = QStringLiteral("站點代號不能為空！！！");
inline const QString text_no_name = QStringLiteral("站點名稱不能為空！！！");
inline const QString text_no_type = QStringLiteral("站點類型不能為空！！！");
inline const QString text_no_area = QStringLiteral("區域不能為空！！！");
inline const QString text_no_finance_centre = QStringLiteral("財務中心不能為空！！！");
inline const QString text_no_dest = QStringLiteral("目的地不能為空！！！");

// The checks of 保存 in their order, on values already trimmed: the first
// refusal, or none. A finance centre (type "2") without a finance centre
// settles with itself: `values` then holds its own code.
std::optional<Refusal> check_for_save(StationValues& values);

// The data class's fields from the values, for the user `userid` of the
// network `network`.
void fill(Tjb_base_stat& stat, const StationValues& values, const QString& userid, const QString& network);

// A delete sends the code alone.
StationValues delete_values(const QString& code);

}  // namespace stations
