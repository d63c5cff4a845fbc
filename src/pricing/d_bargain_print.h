#pragma once

// The printed price table of one contract route: o_bargain_report1.frf for a
// route priced by weight rows and zone columns (method "A"),
// o_bargain_report2.frf for first and next weight per zone code (method
// "B"). Routes priced per waybill or per piece ("C", "D") are not printed.
//
// The object reads the route, its zones and every price row itself (both
// payers, both goods types, both classes), so it needs no window: the
// contract form sets the company name and calls print(); a caller that
// wants a PDF calls fill() and takes report().

#include "dberror.h"
#include "recordset.h"

#include <QString>
#include <QStringList>

#include <memory>

class QObject;
class ServerLink;

namespace report {
class Report;
class DataSource;
}  // namespace report

class Tbargain_print {
public:
    enum class Outcome {
        filled,            // report() holds the filled report
        not_printed,       // the route's method is neither "A" nor "B"
        no_route,          // the contract has no such route (deleted meanwhile)
        missing_template,  // error() is the template name + "文件不存在！！！"
        failed,            // a read or the template failed: error(), db_error()
    };

    static const QString zone_template;         // o_bargain_report1.frf
    static const QString destination_template;  // o_bargain_report2.frf
    // Report units (0.1 mm) of the zone table: the zone columns share
    // zone_table_width and start zone_table_offset right of line_name0.
    static constexpr int zone_table_width = 2500;
    static constexpr int zone_table_offset = 260;
    static constexpr int max_zones = 20;

    Tbargain_print();
    ~Tbargain_print();
    Tbargain_print(const Tbargain_print&) = delete;
    Tbargain_print& operator=(const Tbargain_print&) = delete;

    // Printed in the heading; the caller sets it (company_cname).
    QString company_name;
    // Printed under it: the route's name, set by fill().
    QString route_name;

    // Reads route `bargain_childno` of contract `bargain_no` and fills the
    // template of its method from the report_kestrova folder of the
    // application folder. The report and its rows live until the next fill.
    Outcome fill(ServerLink& link, const QString& bargain_no, const QString& bargain_childno);

    // The print button: fill() and the preview on `owner`. A missing template
    // is reported ("提示"), a failed read goes through handle_db_error first;
    // a route of method "C" or "D" prints nothing and shows nothing.
    Outcome print(QObject* owner, ServerLink& link, const QString& bargain_no, const QString& bargain_childno);

    report::Report* report() const;
    // The route's method as read ("A" to "D"); empty before a fill.
    QString method() const { return method_; }
    // The zone columns printed by the last zone table, in column order
    // ("01區" …); their numbers in zone_numbers().
    QStringList zone_titles() const { return zone_titles_; }
    QList<int> zone_numbers() const { return zone_numbers_; }
    QString error() const { return error_; }
    const DbError& db_error() const { return db_error_; }

private:
    Outcome fail(const DbError& error);
    Outcome load_template(const QString& file);
    void print_zone_table(const QString& currency, const QString& remark);
    void print_destination_table(const QString& currency, const QString& remark);

    std::unique_ptr<report::Report> report_;
    RecordSet prices_;  // ADOQuery3 of the templates
    std::unique_ptr<report::DataSource> source_;
    QString method_;
    QStringList zone_titles_;
    QList<int> zone_numbers_;
    QString error_;
    DbError db_error_;
};
