/*
 * Pushes customs item lines to the broker's server or, in the other direction, downloads the
 * broker's goods names to the main server, on a worker thread that tells a window of its progress
 * by numbered reports. The functions in customs_push read the settings, load the lines and build
 * statements with their bound values; the worker runs them. run() chooses one of the two jobs by
 * goods_. Either job first calls linkserver(), which fills settings_ and opens the customs
 * connection, and later opens its own connection to the main server. A failure ends the job, with
 * any error text put in last_error_ before the waiting report.
 */
#include "customs_push.h"

#include "apppath.h"
#include "appclock.h"
#include "chineseconv.h"
#include "inifile.h"
#include "mycommon.h"
#include "pgcall.h"
#include "serverlink.h"

#include <QFileInfo>
#include <QSqlDatabase>

namespace customs_push {

namespace {

// The broker's parameter widths: a longer text is cut to them, as the
// broker's own server did.
QString cut(const QString& text, int width)
{
    // Trimmed first, so leading spaces do not use up the width: "  ABCD" cut to 3 gives "ABC". The
    // width counts QString characters, not bytes.
    return text.trimmed().left(width);
}

}  // namespace

QString ini_path()
{
    return app_path(QStringLiteral("cocustom.ini"));
}

// False only when the file itself cannot be used; the values are not checked here, and a bad
// server name comes to light in connection_spec(). The password stays in the scrambled form of the
// file.
bool read_settings(const QString& path, Settings* out)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile() || !info.isReadable())
        return false;
    IniFile ini(path, IniFile::Access::OwnerOnly);
    Settings s;
    s.servername = ini.read_string(ini_section, QStringLiteral("SERVERNAME")).trimmed();
    s.database = ini.read_string(ini_section, QStringLiteral("DATABASE")).trimmed();
    s.userid = ini.read_string(ini_section, QStringLiteral("USERID")).trimmed();
    s.passwd = ini.read_string(ini_section, QStringLiteral("PASSWD")).trimmed();
    s.box_no = ini.read_string(ini_section, QStringLiteral("BOX_NO")).trimmed();
    s.header_user_id = ini.read_string(ini_section, QStringLiteral("HEADER_USER_ID")).trimmed();
    s.house_user_id = ini.read_string(ini_section, QStringLiteral("HOUSE_USER_ID")).trimmed();
    *out = s;
    return true;
}

// Writes only the connection keys, so BOX_NO and the two user ids keep their values. Without a
// plain_password the stored password stays as it is, whereas an empty one is scrambled and
// written.
bool write_server_settings(const QString& path, const QString& servername, const QString& database,
                           const QString& userid, const std::optional<QString>& plain_password)
{
    IniFile ini(path, IniFile::Access::OwnerOnly);
    bool ok = ini.write_string(ini_section, QStringLiteral("SERVERNAME"), servername.trimmed());
    // The write comes before "&& ok", so the remaining keys are still tried after a failure and
    // the failure is not forgotten.
    ok = ini.write_string(ini_section, QStringLiteral("database"), database.trimmed()) && ok;
    ok = ini.write_string(ini_section, QStringLiteral("userid"), userid.trimmed()) && ok;
    if (plain_password)
        ok = ini.write_string(ini_section, QStringLiteral("passwd"), scramble_ini_password(*plain_password)) && ok;
    return ok;
}

// Splits the server name into host and port and turns the stored password back into plain text for
// the connection. On a bad address `spec` is left untouched.
bool connection_spec(const Settings& settings, ConnectionSpec* spec, QString* problem)
{
    const ServerAddress address = parse_server_name(settings.servername);
    if (!address.valid) {
        if (problem)
            *problem = QStringLiteral("報關服務器地址不正確：%1").arg(settings.servername);
        return false;
    }
    ConnectionSpec s;
    s.host = address.host;
    s.port = address.port;
    s.database = settings.database;
    s.user = settings.userid;
    // An empty setting means no password and is passed on as empty, without going through the
    // unscrambling.
    s.password = settings.passwd.isEmpty() ? QString() : unscramble_ini_password(settings.passwd);
    *spec = s;
    return true;
}

// Puts the piece number in front of the waybill number: "2" and "AB123" give "2AB123". A blank
// piece or exactly "0" leaves "AB123" alone.
QString house_waybill_no(const QString& pcs_num, const QString& jobno)
{
    const QString piece = pcs_num.trimmed();
    if (piece.isEmpty() || piece == QLatin1String("0"))
        return jobno.trimmed();
    return piece + jobno.trimmed();
}

// Fetches the lines with one query and then puts them in the order of `ids`, since the query
// promises no order. An id without a row is left out silently, and so is a line whose jobno has no
// manifest row, because that join is an inner one. The caller can notice this by comparing the
// counts.
bool read_lines(const QSqlDatabase& db, const QList<int>& ids, QList<Line>* lines, DbError* error)
{
    lines->clear();
    if (ids.isEmpty())
        return true;
    QStringList id_texts;
    for (int id : ids)
        id_texts << QString::number(id);
    pgcall::Reply reply;
    // The columns are read by position below, so a new one must be added at the same place in
    // both. The consignee falls back to consinee when consin is empty, and the last column is true
    // when cocustom_declared has a row for the line.
    const QString sql = QStringLiteral(
        "SELECT c.id, c.jobno, c.pcs_num, c.unit, c.descren, c.cur, c.country, c.cocustom_type, c.manino, "
        "c.inoucode, c.flight_no, coalesce(m.unifyno, ''), "
        "CASE WHEN coalesce(m.consin, '') = '' THEN coalesce(m.consinee, '') ELSE m.consin END, "
        "coalesce(m.cnaddr, ''), c.pcs, c.nw, c.gw, c.price, c.qan, c.amount, d.subo_id IS NOT NULL "
        "FROM cocustom_subo c "
        "JOIN manifest m ON upper(m.jobno) = upper(c.jobno) "
        "LEFT JOIN cocustom_declared d ON d.subo_id = c.id "
        "WHERE c.id = ANY (?::integer[])");
    // The ids travel as a single bound value, an array literal such as {4,9}, so the statement
    // text is the same for any number of ids.
    if (!pgcall::exec(db, sql, {QLatin1Char('{') + id_texts.join(QLatin1Char(',')) + QLatin1Char('}')}, &reply,
                      error))
        return false;
    // Keyed by id, so a line that the joins return more than once is kept only once.
    QHash<int, Line> by_id;
    for (int r = 0; r < reply.row_count(); ++r) {
        Line l;
        int c = 0;
        l.id = reply.value(r, c++).toInt();
        for (QString* text : {&l.jobno, &l.pcs_num, &l.unit, &l.descren, &l.cur, &l.country, &l.cocustom_type,
                              &l.manino, &l.inoucode, &l.flight_no, &l.unifyno, &l.consin, &l.cnaddr})
            *text = reply.value(r, c++).toString().trimmed();
        l.pcs = reply.value(r, c++).toInt();
        // A null or unreadable number becomes 0.00.
        for (Decimal* number : {&l.nw, &l.gw, &l.price, &l.qan, &l.amount})
            *number = Decimal::from_variant(reply.value(r, c++)).value_or(Decimal(0, 2));
        l.declared = reply.value(r, c++).toBool();
        by_id.insert(l.id, l);
    }
    // An id given twice yields its line twice, as the walk follows the request and not the result.
    for (int id : ids) {
        if (by_id.contains(id))
            lines->append(by_id.value(id));
    }
    return true;
}

// Builds the three statements of a line without sending anything. After false the value lists may
// hold empty values where a conversion failed, so they must not be sent.
bool build_calls(const Line& line, const QDate& decl_date, const Settings& settings, const QDateTime& now,
                 Calls* calls, QString* error)
{
    // Cleared by out() below; the building still runs to its end, and the caller learns of the
    // failure from the return value.
    bool ok = true;
    // Texts to the broker go out in Traditional characters.
    auto out = [&](const QString& text, int width) -> QVariant {
        QString converted;
        if (!chinese_conv::convert(text.trimmed(), chinese_conv::Direction::to_traditional, &converted, error)) {
            ok = false;
            return {};
        }
        // Cut after the conversion, so that the width is measured on the text that is really sent.
        return cut(converted, width);
    };
    // The header takes its dates as text, 5 March 2024 being "20240305", while the house and item
    // records take decl_at, the same day at midnight.
    const QString day = decl_date.toString(QStringLiteral("yyyyMMdd"));
    const QString today = now.date().toString(QStringLiteral("yyyyMMdd"));
    const QDateTime decl_at(decl_date, QTime(0, 0));
    // Computed once for the house and item records, so both carry the same number.
    const QString hawb = cut(house_waybill_no(line.pcs_num, line.jobno), 16);

    calls->header_sql = QStringLiteral(
        "SELECT return_value FROM st_kestrova_insert_eideclm20060616(data_no => ?, decl_date => ?, "
        "decl_type => ?, box_no => ?, mawb_no => ?, awb_no => ?, flno_vcs => ?, imp_date => ?, curr_code => ?, "
        "user_id => ?, sys_date => ?)");
    // The values follow the question marks of header_sql one by one. data_no is sent as null, and
    // the declaration day serves as both decl_date and imp_date.
    calls->header = {QVariant(), day, out(line.cocustom_type, 2), cut(settings.box_no, 3), out(line.manino, 16),
                     out(line.inoucode, 16), out(line.flight_no, 7), day, out(line.cur, 3),
                     cut(settings.header_user_id, 10), today};

    calls->house_sql = QStringLiteral(
        "SELECT return_value FROM st_kestrova_insert_eideclh20060616(awb_no => ?, decl_date => ?, data_no => ?, "
        "hawb_no => ?, flno_vcs => ?, cntry_cd => ?, act_pkgs => ?, pkg_unit => ?, custom_no => ?, td_code => ?, "
        "td_name => ?, td_addr => ?, spc_rmk => ?, user_id => ?, sys_date => ?, td_codeq => ?, shpp_codeq => ?, "
        "msg_func => ?)");
    // unifyno goes out twice, as custom_no with width 10 and as td_code with width 14. data_no is
    // null here as in the header; only the item record fills it.
    calls->house = {cut(line.inoucode, 16), decl_at, QVariant(), hawb, cut(line.flight_no, 7),
                    QStringLiteral("HK"), line.pcs, out(line.unit, 3), cut(line.unifyno, 10),
                    out(line.unifyno, 14), out(line.consin, 70), out(line.cnaddr, 100), QStringLiteral("N"),
                    cut(settings.house_user_id, 10), today, QStringLiteral("186"), QStringLiteral("186"),
                    QStringLiteral("9")};

    // data_no carries the line's id, by which the broker knows a line sent
    // again. The quantity goes whole, fractions included.
    calls->item_sql = QStringLiteral(
        "SELECT return_value FROM st_kestrova_insert_eidecli20060616(nw => ?, gw => ?, awb_no => ?, "
        "decl_date => ?, flno_vcs => ?, curr_code => ?, data_no => ?, hawb_no => ?, duty_qty => ?, "
        "duty_qtyu => ?, unit_amt => ?, fob_ovs => ?, cus_amt => ?, cus_qty => ?, paym_type => ?, descp1 => ?, "
        "p_ctycode => ?)");
    // The quantity fills both duty_qty and cus_qty, and the amount both fob_ovs and cus_amt, so a
    // change to either figure has to be made in two places of this list.
    calls->item = {line.nw.to_variant(), line.gw.to_variant(), cut(line.inoucode, 16), decl_at,
                   cut(line.flight_no, 7), cut(line.cur, 10), QString::number(line.id), hawb,
                   line.qan.to_variant(), out(line.unit, 3), line.price.to_variant(), line.amount.to_variant(),
                   line.amount.to_variant(), line.qan.to_variant(), QStringLiteral("31"), out(line.descren, 30),
                   out(line.country, 2)};
    return ok;
}

// Finds its columns by name, ignoring case, because the query selects every column and their order
// is up to the broker's table. `goods` is replaced only after the last row has been converted, so
// one name that fails refuses the whole table and leaves the caller's list alone.
bool goods_from_reply(const pgcall::Reply& reply, QList<Goods>* goods, QString* error)
{
    auto column = [&](const QString& name) {
        for (int c = 0; c < reply.fields().size(); ++c) {
            if (reply.fields().at(c).name.compare(name, Qt::CaseInsensitive) == 0)
                return c;
        }
        return -1;
    };
    const int code = column(QStringLiteral("goods_code"));
    const int name = column(QStringLiteral("ch_name"));
    const int name_en = column(QStringLiteral("goods_name"));
    // Checked before the rows, so a result of the wrong shape is refused even when it is empty.
    if (code < 0 || name < 0 || name_en < 0) {
        if (error)
            *error = QStringLiteral("goods_code, ch_name or goods_name missing");
        return false;
    }
    QList<Goods> out;
    out.reserve(reply.row_count());
    // Goods names come in Traditional characters; the master keeps Simplified.
    auto in = [&](int row, int c, QString* text) {
        QString converted;
        if (!chinese_conv::convert(reply.value(row, c).toString(), chinese_conv::Direction::to_simplified,
                                   &converted, error))
            return false;
        *text = converted.trimmed();
        return true;
    };
    for (int r = 0; r < reply.row_count(); ++r) {
        Goods g;
        if (!in(r, code, &g.code) || !in(r, name, &g.name) || !in(r, name_en, &g.name_en))
            return false;
        out << g;
    }
    *goods = out;
    return true;
}

// The text is the same for each product, with only the values changing, which lets getdescr() send
// many calls in one batch. Its five marks are filled in order by product_call_values().
QString product_call_sql()
{
    return QStringLiteral(
        "SELECT return_value FROM st_kestrova_insertproduct20060621(addorupdate => 4, no => ?, descr => ?, "
        "inv_en => ?, loc_code => ?, operator => ?)");
}

QVariantList product_call_values(const Goods& goods, const QString& station, const QString& operator_id)
{
    // The code goes whole: cut, two codes would become one product.
    return {goods.code, goods.name.left(50), goods.name_en.left(50), station.trimmed().left(30),
            operator_id.trimmed().left(30)};
}

}  // namespace customs_push

// --- The worker ------------------------------------------------------------

tt_input_cocustomthread::tt_input_cocustomthread(QObject* window, const QDate& decl_date,
                                                 const QList<customs_push::Line>& lines, ServerLink& main_link,
                                                 ServerLink& customs_link, const QString& ini_path,
                                                 const QString& operator_id)
    : WorkerThread(window, customs_push::msg_cocustom_input_status),
      decl_date_(decl_date),
      lines_(lines),
      main_link_(main_link),
      customs_link_(customs_link),
      ini_path_(ini_path),
      operator_(operator_id)
{
    setObjectName(QStringLiteral("tt_input_cocustomthread"));
}

// Sets up the goods download: goods_ sends run() to getdescr(). The date is only a filler, as that
// path never reads it.
tt_input_cocustomthread::tt_input_cocustomthread(QObject* window, ServerLink& main_link, ServerLink& customs_link,
                                                 const QString& ini_path, const QString& operator_id,
                                                 const QString& station_code)
    : WorkerThread(window, customs_push::msg_cocustom_input_status),
      goods_(true),
      decl_date_(1900, 1, 1),
      main_link_(main_link),
      customs_link_(customs_link),
      ini_path_(ini_path),
      operator_(operator_id),
      station_(station_code)
{
    setObjectName(QStringLiteral("tt_input_cocustomthread"));
}

// The thread has to end here, while the members of this class still exist: run() uses them, and by
// the time the base class destructor runs they are gone.
tt_input_cocustomthread::~tt_input_cocustomthread()
{
    stop_and_join(-1);
}

void tt_input_cocustomthread::run()
{
    report(1, 1);
    QString why;
    const auto direction = goods_ ? chinese_conv::Direction::to_simplified : chinese_conv::Direction::to_traditional;
    // Asked before any connection is opened, for the one direction this job needs. Without the
    // converter the push would fail at its first line and the download at its first name.
    if (!chinese_conv::available(direction, &why)) {
        last_error_ = why;
        report_and_wait(6);
        return;
    }
    if (goods_) {
        // The handle goes before its connection is removed.
        std::unique_ptr<ThreadConnection> customs_conn;
        QSqlDatabase customs;
        if (linkserver(&customs, &customs_conn))
            getdescr(customs);
    } else {
        input_cocustom();
    }
    // Sent after a job that failed or was stopped as well as after a good one, so it marks the end
    // and not success. Only the missing converter returns before it.
    report(27);
}

// On success `db` is a handle to the connection owned by `conn`, so the caller must keep `conn` as
// long as it uses `db`. Report 3 stands for unusable settings, 5 for a bad address or a failed
// connection, 4 for success. settings_ stays filled for build_calls().
bool tt_input_cocustomthread::linkserver(QSqlDatabase* db, std::unique_ptr<ThreadConnection>* conn)
{
    report(2);
    if (!customs_push::read_settings(ini_path_, &settings_)) {
        report_and_wait(3);
        return false;
    }
    ConnectionSpec spec;
    if (!customs_push::connection_spec(settings_, &spec, &last_error_)) {
        report_and_wait(5);
        return false;
    }
    // The customs link's own connection; the program's server link is not
    // touched. The settings travel as separate options, never as one text.
    *conn = std::make_unique<ThreadConnection>(customs_link_, spec);
    DbError error;
    if (!(*conn)->open(&error)) {
        last_error_ = error.text;
        // The connection object is dropped on failure, so the caller is not left holding one that
        // never opened.
        conn->reset();
        report_and_wait(5);
        return false;
    }
    *db = (*conn)->database();
    report(4);
    return true;
}

// Sorts the outcome into three: 2 when the call failed or did not return exactly one row, 1 when
// the broker answered 1 or 2, and 0 for any other answer. The two scales differ: a broker's answer
// of 2 is returned as 1.
int tt_input_cocustomthread::call(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    pgcall::Reply reply;
    DbError error;
    if (!pgcall::exec(db, sql, values, &reply, &error) || reply.row_count() != 1) {
        last_error_ = error.text;
        return 2;
    }
    const int answer = reply.value(0, 0).toInt();
    return answer == 1 || answer == 2 ? 1 : 0;
}

// Takes the lines one at a time: header, house and item go to the broker, then the line is marked
// on the main server. The first failure ends the push, and the lines marked before it stay marked,
// so a later push built from freshly read lines skips them.
void tt_input_cocustomthread::input_cocustom()
{
    // The handle goes before its connection is removed.
    std::unique_ptr<ThreadConnection> customs_conn;
    QSqlDatabase customs;
    if (!linkserver(&customs, &customs_conn))
        return;
    // Opened before the first line is sent, so an unreachable main server stops the push while the
    // broker has received nothing that could not be marked.
    ThreadConnection main(main_link_);
    DbError error;
    if (!main.open(&error)) {
        last_error_ = error.text;
        report_and_wait(13);
        return;
    }
    const QSqlDatabase server = main.database();
    const QDateTime decl_at(decl_date_, QTime(0, 0));

    report(7, lines_.size());
    // Counts skipped lines along with pushed ones, so the progress can reach the total reported
    // above.
    int done = 0;
    for (const customs_push::Line& line : lines_) {
        // Looked at only between lines, so a stop does not separate a line sent to the broker from
        // its mark.
        if (stop_requested())
            return;
        if (line.declared) {
            ++skipped_;
            report(11, ++done);
            continue;
        }
        customs_push::Calls calls;
        // The values of all three calls are ready before the first is sent; a text that cannot be
        // converted therefore leaves no half-sent line.
        if (!customs_push::build_calls(line, decl_date_, settings_, app_now(), &calls, &last_error_)) {
            report_and_wait(13);
            return;
        }
        // A header the broker answers otherwise does not stop the push: the
        // house and item records carry the line.
        if (call(customs, calls.header_sql, calls.header) == 2) {
            report_and_wait(8);
            return;
        }
        // Stricter than for the header: an answer the broker gives but that counts as 0 stops the
        // push too, not only a failed call.
        if (call(customs, calls.house_sql, calls.house) != 1) {
            report_and_wait(9);
            return;
        }
        if (call(customs, calls.item_sql, calls.item) != 1) {
            report_and_wait(10);
            return;
        }
        pgcall::Reply mark;
        // Marked last, once the broker has taken the item. Marked earlier, a line whose push then
        // failed would be skipped as declared the next time.
        if (!pgcall::exec(server,
                          QStringLiteral("SELECT return_value FROM kestrova_cocustom_mark_declared(?, ?::timestamp, ?)"),
                          {line.id, decl_at, operator_}, &mark, &error)) {
            // The broker has the line; the next push finds it there.
            last_error_ = error.text;
            report_and_wait(13);
            return;
        }
        ++pushed_;
        report(11, ++done);
    }
    report(12, pushed_);
}

// Reads and converts the whole goods table first and only then opens the main server, so a table
// that cannot be used changes nothing there. The names are then stored batch by batch.
void tt_input_cocustomthread::getdescr(const QSqlDatabase& customs)
{
    report(14);
    pgcall::Reply table;
    DbError error;
    QList<customs_push::Goods> goods;
    if (!pgcall::exec(customs, QStringLiteral("SELECT * FROM plmgtcc ORDER BY goods_code"), {}, &table, &error)) {
        last_error_ = error.text;
        report_and_wait(15);
        return;
    }
    if (!customs_push::goods_from_reply(table, &goods, &last_error_)) {
        report_and_wait(15);
        return;
    }
    report(16, goods.size());

    ThreadConnection main(main_link_);
    if (!main.open(&error)) {
        last_error_ = error.text;
        report_and_wait(17);
        return;
    }
    const QSqlDatabase server = main.database();
    const QString sql = customs_push::product_call_sql();
    int done = 0;
    // Many goods names a round trip, as one transaction: a batch that fails
    // is stored again up to the failing name, so every name before it is
    // kept and the count says how far the download came.
    while (done < goods.size()) {
        // A stop takes effect between batches; what earlier batches stored is kept, and the
        // closing count of report 19 is not sent.
        if (stop_requested())
            return;
        // The last batch takes what is left: with a batch size of 100, 250 goods would go as 100,
        // 100 and 50.
        const int count = qMin(tt_input_cocustomthread::goods_batch, int(goods.size()) - done);
        QList<pgcall::Statement> batch;
        batch.reserve(count);
        for (int i = done; i < done + count; ++i)
            batch.append({sql, customs_push::product_call_values(goods.at(i), station_, operator_)});
        std::vector<pgcall::Reply> replies;
        int failed_at = -1;
        bool ok = pgcall::exec_pipeline(server, batch, &replies, &error, &failed_at);
        if (!ok) {
            // Set before the repeat below, which has its own error object, so the window is told
            // of the failure that stopped the download.
            last_error_ = error.text;
            // failed_at is the position within the batch. At 7 the statements 0 to 6 are sent
            // again without the failing one; at 0 or -1 there is nothing before it to save.
            if (failed_at > 0) {
                batch = batch.mid(0, failed_at);
                replies.clear();
                DbError again;
                if (!pgcall::exec_pipeline(server, batch, &replies, &again))
                    replies.clear();
            } else {
                replies.clear();
            }
        }
        for (const pgcall::Reply& reply : replies) {
            // A reply without exactly one row counts as -1 and so as refused. A refused name does
            // not stop the download.
            const int answer = reply.row_count() == 1 ? reply.value(0, 0).toInt() : -1;
            if (answer >= 0 && answer <= 2)
                ++downloaded_;
            else
                ++refused_;
        }
        if (!replies.empty()) {
            // Moves on by the replies, refused ones included, so report 18 tells how far the
            // download came while report 19 gives only the names accepted.
            done += int(replies.size());
            report(18, done);
        }
        // Comes after the counting, so the window hears of the names saved by the repeat before it
        // is told of the failure.
        if (!ok) {
            report_and_wait(17);
            return;
        }
    }
    report(19, downloaded_);
}
