#pragma once

// The parts every monitor window holds, whatever list base it derives from:
// the period of four pickers, lookup edits that keep a chosen code and name,
// the station choice by rule, and the run of one bound statement with its
// count in the caption. A monitor builds its controls, hands them to these
// parts and then states only its query, columns and buttons:
//
//     period.make(Panel1, {"DateTime1", "time1", "datetime2", "Time2"});
//     station = new monitor::LookupField(this, Edit_stano, BitBtn_stano, 1);
//     station->take_login_station(monitor::StationRule::Group);
//     ...
//     if (!monitor::require_online(this) || !station->require(this) || !period.check(this))
//         return;
//     monitor::run_counted(this, ADOQuery, ADOQuery_link, title, statement);

#include "monitorrules.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <initializer_list>

class DataGrid;
class QTime;
class QWidget;
class RecordSet;
class ServerLink;
class TBitBtn;
class TEdit_new;
class tdateTimePicker_new;
struct DbError;

namespace monitor {

inline const QString text_offline = QStringLiteral("服務器已經中斷，請重新連接！！！");
inline const QString text_no_station = QStringLiteral("當前站點不能為空！！！");
inline const QString text_query_failed = QStringLiteral("查詢失敗！！！");

// The other default periods: yesterday at `at` to today at `at` (08:00 of
// the network flow); today 00:00 to today at `end` (23:59 or 23:59:59);
// `days` days ago at the time now to the time now.
Period yesterday_at(const QDateTime& now, const QTime& at);
Period today_until(const QDateTime& now, const QTime& end);
Period days_to_now(const QDateTime& now, int days);

// The start date and time and the end date and time of a monitor. The date
// pickers show the day (date_format), the time pickers hours and minutes
// ("HH:mm", or with seconds); Enter in any of them moves to the next control.
struct PeriodPickers {
    tdateTimePicker_new* date_from = nullptr;
    tdateTimePicker_new* time_from = nullptr;
    tdateTimePicker_new* date_to = nullptr;
    tdateTimePicker_new* time_to = nullptr;

    struct Names {
        const char* date_from;
        const char* time_from;
        const char* date_to;
        const char* time_to;
    };
    void make(QWidget* parent, const Names& names, bool seconds = false);

    QDateTime from() const;
    QDateTime to() const;
    void set(const Period& period);
    // check_period; on a refusal the focus goes to the start date.
    bool check(QObject* owner) const;
};

// A plain edit and its "..." button holding a station, courier or operator:
// the code and name of the last choice made through the lookup dialog. A
// typed text is never looked up. On leaving the edit the text is trimmed;
// an empty text keeps the chosen code unless empty_clears is set; any other
// text that is not the chosen name puts the focus back, after the warning
// `unknown_text` when one is set.
class LookupField : public QObject {
    Q_OBJECT
public:
    // F4 in the edit runs the "..." button, or moves to the next control.
    enum class F4 { Lookup, NextControl };

    LookupField(QWidget* window, TEdit_new* edit, TBitBtn* button, int list_kind);

    TEdit_new* edit() const { return edit_; }
    TBitBtn* button() const { return button_; }
    int list_kind() const { return kind_; }
    const QString& code() const { return code_; }
    const QString& name() const { return name_; }

    QString unknown_text;
    bool empty_clears = false;
    F4 f4 = F4::Lookup;
    // Where Enter in the edit sends the focus: nowhere (null, the default
    // unless enter_moves_on() was called) or that control.
    void enter_moves_to(QWidget* target);
    void enter_moves_on();

    // A choice: the name into the edit, code and name kept.
    void choose(const QString& code, const QString& name);
    // Empties the edit and forgets the choice.
    void clear();
    // The edit and its button on or off.
    void set_enabled(bool on);
    // The user's own station, and the choice of another by the rule.
    void take_login_station(StationRule rule);

    bool is_blank() const;
    // The chosen code while the edit holds text; empty otherwise (no
    // condition).
    QString code_if_filled() const;
    // False, after "當前站點不能為空！！！" and with the focus in the edit, while
    // the edit is blank (or nothing was ever chosen).
    bool require(QObject* owner) const;

    // The "..." button: the lookup of the edit's list kind, then the focus
    // back into the edit. True when a row was chosen.
    bool pick();
    // Leaving the edit (see above).
    void exit_edit();

signals:
    void chosen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    TEdit_new* edit_;
    TBitBtn* button_;
    int kind_;
    QString code_;
    QString name_;
    QPointer<QWidget> enter_to_;
    bool enter_next_ = false;
};

// One statement with its values, every value bound.
struct Statement {
    QString sql;
    QVariantList values;

    // Appends a fragment and the values of its placeholders.
    Statement& add(const QString& fragment, std::initializer_list<QVariant> bound = {});
};

// False, after "服務器已經中斷，請重新連接！！！", when the program is offline.
bool require_online(QObject* owner);

// Runs the statement into `rows` on the link; false with the error (rows
// closed) when it fails or there is no link.
bool open_statement(RecordSet* rows, ServerLink* link, const Statement& statement, DbError* error);
// After a failed open: the link problems are dealt with by handle_db_error;
// any other error shows `text` (錯誤).
void report_failure(QObject* owner, const DbError& error, const QString& text = text_query_failed);

// "<title>  共查到記錄N筆".
QString count_caption(const QString& title, int rows);
// The common run: open; the window caption becomes count_caption of the
// rows (0 on failure, then report_failure). True when opened.
bool run_counted(QWidget* window, RecordSet* rows, ServerLink* link, const QString& title,
                 const Statement& statement);

// EXCEL: the column-format dialog over the grid keyed by the window's
// caption; nothing while the grid's list is closed or empty.
void export_grid(DataGrid* grid, QWidget* window);

// Hides the base's buttons that a monitor does not use.
void hide_all(std::initializer_list<QWidget*> widgets);

}  // namespace monitor
