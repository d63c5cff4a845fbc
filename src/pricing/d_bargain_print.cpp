/*
 * Builds a printable price table for one route of a quote contract and shows it in a preview.
 * Filling reads the route first, because its method decides between the zone layout and the
 * destination layout, then loads the price rows and the matching template, sets the headings and
 * binds the rows to the report. The rows, their source and the report are kept as members, since
 * the preview uses them after filling has ended. Each failure becomes an outcome, which the print
 * call turns into a message.
 */
#include "d_bargain_print.h"

#include "linkstate.h"
#include "report.h"
#include "reportprint.h"
#include "reportview.h"
#include "seam.h"
#include "serverlink.h"

#include <QRect>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString prices_dataset = QStringLiteral("ADOQuery3");

// The title of zone column n in the price grid ("03區").
QString zone_title(int n)
{
    return QStringLiteral("%1區").arg(n, 2, 10, QLatin1Char('0'));
}

}  // namespace

const QString Tbargain_print::zone_template = QStringLiteral("o_bargain_report1.frf");
const QString Tbargain_print::destination_template = QStringLiteral("o_bargain_report2.frf");

Tbargain_print::Tbargain_print() = default;
Tbargain_print::~Tbargain_print() = default;

report::Report* Tbargain_print::report() const
{
    return report_.get();
}

// Keeps the whole error beside its text, because print() looks at db_error_ to tell a database
// failure from a template that would not load.
Tbargain_print::Outcome Tbargain_print::fail(const DbError& error)
{
    db_error_ = error;
    error_ = error.text;
    return Outcome::failed;
}

Tbargain_print::Outcome Tbargain_print::fill(ServerLink& link, const QString& bargain_no,
                                             const QString& bargain_childno)
{
    // Everything from an earlier fill is dropped before the first query. An early return therefore
    // leaves report() null instead of showing the previous route's table.
    source_.reset();
    report_.reset();
    prices_.close();
    method_.clear();
    route_name.clear();
    zone_titles_.clear();
    zone_numbers_.clear();
    error_.clear();
    db_error_ = DbError();

    DbError error;
    const QSqlDatabase db = link.database(&error);
    if (error.is_error())
        return fail(error);

    QSqlQuery route(db);
    route.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!route.prepare(QStringLiteral(
            "SELECT c.bargain_childname, c.hub_area, c.bargain_type, c.bargain_cur, c.remark "
            "FROM bargain_child c WHERE upper(c.bargain_no) = upper(btrim(?)) "
            "AND upper(c.bargain_childno) = upper(btrim(?))"))) {
        return fail(DbError::from_sql(route.lastError(), db));
    }
    route.addBindValue(bargain_no);
    route.addBindValue(bargain_childno);
    if (!route.exec())
        return fail(DbError::from_sql(route.lastError(), db));
    if (!route.next())
        return Outcome::no_route;
    const QString name = route.value(0).toString();
    const QString scheme = route.value(1).toString();
    // Trimmed and put in capitals because the comparisons below are exact: a stored "a " counts as
    // method "A".
    method_ = route.value(2).toString().trimmed().toUpper();
    const QString currency = route.value(3).toString();
    const QString remark = route.value(4).toString();
    // Ends the query once its five values have been copied out; after this they can no longer be
    // read from it.
    route.finish();

    const bool zones = method_ == QLatin1String("A");
    // Methods other than "A" and "B" have no template here. This returns before route_name is set,
    // so the name stays empty for them.
    if (!zones && method_ != QLatin1String("B"))
        return Outcome::not_printed;
    route_name = name;

    if (zones) {
        // The zone columns are those of the scheme whose code is a column
        // title, in column order, as the price grid shows them.
        QSqlQuery areas(db);
        if (!areas.prepare(QStringLiteral("SELECT h.area FROM hub_area h WHERE upper(h.hub) = upper(btrim(?))")))
            return fail(DbError::from_sql(areas.lastError(), db));
        areas.addBindValue(scheme);
        if (!areas.exec())
            return fail(DbError::from_sql(areas.lastError(), db));
        QStringList codes;
        while (areas.next())
            codes << areas.value(0).toString().trimmed();
        // Going by column number fixes the order whatever order the query returns. Codes 03區 and
        // 01區 give the numbers 1, 3 and the titles 01區, 03區. A repeated code counts once, and a
        // code that is no column title is passed over.
        for (int n = 1; n <= max_zones; ++n) {
            if (codes.contains(zone_title(n), Qt::CaseInsensitive)) {
                zone_numbers_ << n;
                zone_titles_ << zone_title(n);
            }
        }
    }

    if (!prices_.open_query(db,
                            QStringLiteral("SELECT d.* FROM bargain_detail d "
                                           "WHERE upper(d.bargain_no) = upper(btrim(?)) "
                                           "AND upper(d.bargain_childno) = upper(btrim(?)) ORDER BY d.id"),
                            {bargain_no, bargain_childno}, &error)) {
        return fail(error);
    }

    const Outcome loaded = load_template(zones ? zone_template : destination_template);
    if (loaded != Outcome::filled)
        return loaded;
    if (zones)
        print_zone_table(currency, remark);
    else
        print_destination_table(currency, remark);
    // The report is given a bare pointer, so the source is held in a member and must live as long
    // as the report is used.
    source_ = record_set_source(prices_);
    report_->bind(prices_dataset, source_.get());
    return Outcome::filled;
}

Tbargain_print::Outcome Tbargain_print::load_template(const QString& file)
{
    const QString path = report_template_path(file);
    if (path.isEmpty()) {
        error_ = file + QStringLiteral("文件不存在！！！");
        return Outcome::missing_template;
    }
    // Loaded into a local object and moved to the member only on success, so a template that fails
    // to load never becomes the current report.
    auto r = std::make_unique<report::Report>();
    if (!r->load(path)) {
        error_ = r->error();
        return Outcome::failed;
    }
    report_ = std::move(r);
    return Outcome::filled;
}

void Tbargain_print::print_destination_table(const QString& currency, const QString& remark)
{
    // Replaces the order by id in which the rows were read.
    prices_.set_sort(QStringLiteral("dest ASC,type ASC,wt_break1 ASC"));
    // The template groups by goods type and holds each column's value under
    // the heading that names it.
    report_->set_memo_text(QStringLiteral("memo_cur"), QStringLiteral("幣別: ") + currency);
    report_->set_memo_text(QStringLiteral("memo_remark"), remark);
    report_->set_memo_text(QStringLiteral("memo_companyname"), company_name);
    report_->set_memo_text(QStringLiteral("memo_hubname"), route_name);
}

void Tbargain_print::print_zone_table(const QString& currency, const QString& remark)
{
    prices_.set_sort(QStringLiteral("type ASC,class DESC,direct_weig ASC"));
    report_->set_memo_text(QStringLiteral("memo_companyname"), company_name);
    report_->set_memo_text(QStringLiteral("memo_hubname"), route_name);
    report_->set_memo_text(QStringLiteral("memo_cur"), QStringLiteral("幣別: ") + currency);
    report_->set_memo_text(QStringLiteral("memo_remark"), remark);

    // The template lays out all twenty columns; the scheme's zones take the
    // zone width between them and the others are not printed. With no zone
    // only the weights print.
    const int count = int(zone_numbers_.size());
    // Integer division, guarded against a scheme without zones. If the table were 1000 wide, three
    // zones would get 333 each and 1 would stay unused at the right edge.
    const int w = count > 0 ? zone_table_width / count : 0;
    // line_name0 is the fixed left anchor; the loop starts at 1 and never moves it.
    const int x0 = report_->memo_geometry(QStringLiteral("line_name0")).x();
    for (int n = 1; n <= max_zones; ++n) {
        const QString line = QStringLiteral("line_name%1").arg(n);
        const QString heading = QStringLiteral("memo_name%1").arg(n);
        const QString value = QStringLiteral("memo_data%1").arg(n);
        // The place of zone n among the printed ones. With zones 1 and 3, n = 3 gives k = 1 and
        // sits right beside zone 1, while n = 2 gives -1 and its line, heading and value are
        // cleared.
        const int k = int(zone_numbers_.indexOf(n));
        if (k < 0) {
            report_->clear_memo(line);
            report_->clear_memo(heading);
            report_->clear_memo(value);
            continue;
        }
        // Only the horizontal position is computed; top and height stay as the template has them.
        // With w = 333, the second printed zone starts 333 to the right of the first.
        const int left = x0 + k * w + zone_table_offset;
        QRect g = report_->memo_geometry(line);
        report_->set_memo_geometry(line, QRect(left, g.y(), g.width(), g.height()));
        g = report_->memo_geometry(heading);
        // One unit is left free on each side, so heading and value keep clear of the lines between
        // the columns.
        report_->set_memo_geometry(heading, QRect(left + 1, g.y(), w - 2, g.height()));
        report_->set_memo_text(heading, zone_titles_.at(k));
        g = report_->memo_geometry(value);
        report_->set_memo_geometry(value, QRect(left + 1, g.y(), w - 2, g.height()));
    }
}

// Fills the report and shows either the preview or a message. A route whose method has no layout
// gives no message, so the caller must look at the returned outcome.
Tbargain_print::Outcome Tbargain_print::print(QObject* owner, ServerLink& link, const QString& bargain_no,
                                              const QString& bargain_childno)
{
    const Outcome outcome = fill(link, bargain_no, bargain_childno);
    switch (outcome) {
    case Outcome::filled:
        // The preview can fail although filling succeeded; the text then comes from the report, as
        // error_ is empty in that case.
        if (!report::preview(owner, *report_))
            seam::error(owner, report_->error());
        break;
    case Outcome::not_printed:
        break;
    case Outcome::no_route:
        seam::warning(owner, QStringLiteral("無法獲取報價明細！！！"));
        break;
    case Outcome::missing_template:
        seam::information(owner, error_);
        break;
    case Outcome::failed:
        // Without a database error the failure came from loading the template, and its own text is
        // shown. Otherwise handle_db_error goes first, and the general warning follows only when
        // it returns true.
        if (!db_error_.is_error())
            seam::error(owner, error_);
        else if (handle_db_error(owner, error_))
            seam::warning(owner, QStringLiteral("無法獲取報價明細！！！"));
        break;
    }
    return outcome;
}
