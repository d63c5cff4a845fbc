/*
 * Gives a monitor window its default periods, its period pickers, its lookup edits and the run of
 * its query. PeriodPickers turns four controls into two QDateTime values and back. LookupField
 * keeps the code and name of the last choice beside the edit's text; the button's click, leaving
 * the edit and the keys F4 and Enter all act through it. A query goes from a Statement through
 * open_statement() into the record set, and run_counted() puts the row count into the caption. The
 * checks require_online(), require() and check() warn by themselves, so a caller just returns when
 * one is false.
 */
#include "monitorparts.h"
#include "mycommon.h"

#include "bitbtn.h"
#include "datagrid.h"
#include "datetimepicker_new.h"
#include "dberror.h"
#include "edit_new.h"
#include "focuscolour.h"
#include "linkstate.h"
#include "listonly.h"
#include "listparts.h"
#include "loginvalues.h"
#include "lookuplaunch.h"
#include "recordset.h"
#include "seam.h"
#include "serverlink.h"
#include "statformparts.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTime>

namespace monitor {

namespace {

// Tab sent to the control: the focus goes on as the user's Tab would take it.
void move_on(QWidget* control)
{
    // Sent straight to the control, whether or not it has the focus, and handled before
    // sendEvent() returns; event filters on the control see this Tab too.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(control, &tab);
}

bool plain_key(const QEvent* event, int key)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* k = static_cast<const QKeyEvent*>(event);
    // Enter on the number pad carries KeypadModifier, so that one is masked out; Shift+F4 or
    // Ctrl+Enter still fails the test.
    return k->key() == key && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

Period yesterday_at(const QDateTime& now, const QTime& at)
{
    // Only the date of `now` counts: at 14:30 on 10 May with `at` 08:00 the period is 9 May 08:00
    // to 10 May 08:00, and at 06:00 that day it is the same, ending two hours ahead.
    return {QDateTime(now.date().addDays(-1), at), QDateTime(now.date(), at)};
}

Period today_until(const QDateTime& now, const QTime& end)
{
    return {QDateTime(now.date(), QTime(0, 0)), QDateTime(now.date(), end)};
}

Period days_to_now(const QDateTime& now, int days)
{
    return {now.addDays(-days), now};
}

// --- PeriodPickers ------------------------------------------------------------

void PeriodPickers::make(QWidget* parent, const Names& names, bool seconds)
{
    date_from = statform::date_picker(parent, names.date_from);
    time_from = statform::time_picker(parent, names.time_from);
    date_to = statform::date_picker(parent, names.date_to);
    time_to = statform::time_picker(parent, names.time_to);
    const QString time_format = seconds ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm");
    for (tdateTimePicker_new* date : {date_from, date_to})
        date->setDisplayFormat(date_format);
    for (tdateTimePicker_new* time : {time_from, time_to})
        time->setDisplayFormat(time_format);
    for (tdateTimePicker_new* p : {date_from, time_from, date_to, time_to})
        statform::enter_moves_on(p);
}

QDateTime PeriodPickers::from() const
{
    return statform::period_value(date_from, time_from);
}

QDateTime PeriodPickers::to() const
{
    return statform::period_value(date_to, time_to);
}

void PeriodPickers::set(const Period& period)
{
    statform::set_period_value(date_from, time_from, period.from.date(), period.from.time());
    statform::set_period_value(date_to, time_to, period.to.date(), period.to.time());
}

bool PeriodPickers::check(QObject* owner) const
{
    if (check_period(owner, from(), to()))
        return true;
    focus_field(date_from);
    return false;
}

// --- LookupField --------------------------------------------------------------

LookupField::LookupField(QWidget* window, TEdit_new* edit, TBitBtn* button, int list_kind)
    : QObject(window), window_(window), edit_(edit), button_(button), kind_(list_kind)
{
    // The button takes no focus, so leaving the edit for it is no exit.
    button_->setFocusPolicy(Qt::NoFocus);
    edit_->installEventFilter(this);
    connect(button_, &QPushButton::clicked, this, [this] { pick(); });
    connect(edit_, &TEdit_new::exited, this, [this] { exit_edit(); });
}

void LookupField::enter_moves_to(QWidget* target)
{
    enter_to_ = target;
    // The two Enter settings exclude each other, so the later call of enter_moves_to() and
    // enter_moves_on() wins.
    enter_next_ = false;
}

void LookupField::enter_moves_on()
{
    enter_to_ = nullptr;
    enter_next_ = true;
}

void LookupField::choose(const QString& code, const QString& name)
{
    // Code and name are stored before the text changes, so whatever reacts to the edit finds the
    // new pair. chosen() is not emitted here but by pick().
    code_ = code;
    name_ = name;
    edit_->setText(name);
}

void LookupField::clear()
{
    code_.clear();
    name_.clear();
    edit_->clear();
}

void LookupField::set_enabled(bool on)
{
    edit_->setEnabled(on);
    button_->setEnabled(on);
}

void LookupField::take_login_station(StationRule rule)
{
    const LoginValues& l = login();
    choose(l.login_station_code, l.login_station_name);
    set_enabled(may_choose_station(rule, l));
}

bool LookupField::is_blank() const
{
    return edit_->text().trimmed().isEmpty();
}

QString LookupField::code_if_filled() const
{
    return is_blank() ? QString() : code_;
}

bool LookupField::require(QObject* owner) const
{
    // Text alone is not enough: a typed name leaves code_ empty when nothing was chosen.
    if (!is_blank() && !code_.isEmpty())
        return true;
    seam::warning(owner, text_no_station);
    focus_field(edit_);
    return false;
}

bool LookupField::pick()
{
    // F4 calls this without going through the button, so a disabled button has to be checked here.
    if (!button_->isEnabled())
        return false;
    lookup_return::Choice choice;
    const bool picked = pick_choice(choice, kind_, window_);
    if (picked)
        choose(choice.code, choice.name);
    // The focus returns before chosen() goes out, so a slot that moves it elsewhere has the last
    // word.
    focus_field(edit_);
    if (picked)
        emit chosen();
    return picked;
}

void LookupField::exit_edit()
{
    const QString text = edit_->text().trimmed();
    if (text != edit_->text())
        edit_->setText(text);
    // With empty_clears off, code_ survives an emptied edit; code_if_filled() and require() still
    // treat the field as blank.
    if (text.isEmpty()) {
        if (empty_clears) {
            code_.clear();
            name_.clear();
        }
        return;
    }
    if (text == name_)
        return;
    if (!unknown_text.isEmpty())
        seam::warning(window_, unknown_text);
    take_focus_back(edit_);
}

bool LookupField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != edit_)
        return false;
    if (plain_key(event, Qt::Key_F4)) {
        if (f4 == F4::Lookup)
            pick();
        else
            move_on(edit_);
        return true;
    }
    if (plain_key(event, Qt::Key_Return) || plain_key(event, Qt::Key_Enter)) {
        if (enter_to_) {
            focus_field(enter_to_);
            return true;
        }
        if (enter_next_) {
            // The Tab comes back through this filter, matches neither F4 nor Enter and passes on
            // to the edit.
            move_on(edit_);
            return true;
        }
    }
    return false;
}

// --- Running the query -----------------------------------------------------------

Statement& Statement::add(const QString& fragment, std::initializer_list<QVariant> bound)
{
    sql += fragment;
    // The values keep the order in which the fragments were added, so a fragment with placeholders
    // must bring its values in the same call.
    for (const QVariant& v : bound)
        values << v;
    return *this;
}

bool require_online(QObject* owner)
{
    if (login().login_online)
        return true;
    seam::warning(owner, text_offline);
    return false;
}

bool open_statement(RecordSet* rows, ServerLink* link, const Statement& statement, DbError* error)
{
    DbError local;
    DbError& e = error ? *error : local;
    bool opened = false;
    if (!link) {
        e = DbError::other(QStringLiteral("no server link"));
    } else {
        const QSqlDatabase db = link->database(&e);
        opened = !e.is_error() && rows->open_query(db, statement.sql, statement.values, &e);
    }
    // A failed run leaves no rows of the previous query in the grid.
    if (!opened)
        rows->close();
    return opened;
}

void report_failure(QObject* owner, const DbError& error, const QString& text)
{
    if (handle_db_error(owner, error.text))
        seam::error(owner, text);
}

QString count_caption(const QString& title, int rows)
{
    return title + QStringLiteral("  共查到記錄") + QString::number(rows) + QStringLiteral("筆");
}

bool run_counted(QWidget* window, RecordSet* rows, ServerLink* link, const QString& title,
                 const Statement& statement)
{
    DbError error;
    if (!open_statement(rows, link, statement, &error)) {
        // The caption is set before the failure is reported, so it already says 0 when a message
        // comes up.
        window->setWindowTitle(count_caption(title, 0));
        report_failure(window, error);
        return false;
    }
    // Built from `title`, not from the present caption, so repeated runs do not pile up counts: 12
    // rows give the title followed by 共查到記錄12筆.
    window->setWindowTitle(count_caption(title, rows->record_count()));
    rows->first();
    return true;
}

void export_grid(DataGrid* grid, QWidget* window)
{
    const RecordSet* rows = grid ? grid->record_set() : nullptr;
    if (!rows || !rows->is_active() || rows->is_empty())
        return;
    run_excel_format_dialog(grid, window->windowTitle(), window);
}

void hide_all(std::initializer_list<QWidget*> widgets)
{
    for (QWidget* w : widgets)
        if (w)
            w->hide();
}

}  // namespace monitor
