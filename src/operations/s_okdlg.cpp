/*
 * Takes the sign-off of one waybill at a time. Enter leads through number, date, time and signer,
 * and Enter in the signer box calls sign_off(), which checks the entry and passes it to send().
 * send() copies the fields into the shared Tsignoff object and returns its answer: a recorded
 * entry goes to the log, a refusal to answer_refusal(), which may lead to a second call through
 * sign_off_again() or the return slip dialog. Each call reads the fields afresh, so they must keep
 * their contents until an entry is recorded.
 */
#include "s_okdlg.h"

#include "appclock.h"
#include "d_signoff.h"
#include "datagrid.h"
#include "datetimepicker_new.h"
#include "dblookupcomboboxeh_code.h"
#include "edit_jobno.h"
#include "imereset.h"
#include "linkstate.h"
#include "localcache.h"
#include "loginvalues.h"
#include "mycommon.h"
#include "namedcontrol.h"
#include "recordid.h"
#include "recordset.h"
#include "s_returndlg.h"
#include "seam.h"
#include "statformparts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTableWidget>

namespace {

const QString text_save_failed = QStringLiteral("保存數據失敗！！！");

// The event type is tested first because the cast is valid only for a key event. The keypad flag
// is masked out, so keypad Enter counts as plain, while Shift, Ctrl or Alt held with the key makes
// the result false.
bool is_key(QEvent* event, int key_code)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    return key->key() == key_code && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Qt reports the main key as Key_Return and the one on the keypad as Key_Enter, so both have to be
// tested.
bool is_enter(QEvent* event)
{
    return is_key(event, Qt::Key_Return) || is_key(event, Qt::Key_Enter);
}

}  // namespace

Ts_okdialog::Ts_okdialog(QWidget* parent) : Ts_dialog(parent)
{
    setObjectName(QStringLiteral("s_okdialog"));
    setWindowTitle(QStringLiteral("簽收"));

    auto* grid = new QGridLayout(Panel2);
    grid->addWidget(new QLabel(QStringLiteral("運單號碼："), Panel2), 0, 0);
    Edit_jobno = make_control<TEdit_jobno>(Panel2, "Edit_jobno");
    grid->addWidget(Edit_jobno, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("日期："), Panel2), 1, 0);
    DateTime = statform::date_picker(Panel2, "DateTime");
    grid->addWidget(DateTime, 1, 1);
    Time1 = statform::time_picker(Panel2, "Time1");
    Time1->setDisplayFormat(QStringLiteral("HH:mm"));
    grid->addWidget(Time1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("簽收人："), Panel2), 2, 0);
    ComboBox_sign = make_control<QComboBox>(Panel2, "ComboBox_sign");
    ComboBox_sign->setEditable(true);
    ComboBox_sign->setInsertPolicy(QComboBox::NoInsert);
    grid->addWidget(ComboBox_sign, 2, 1, 1, 2);
    CheckBox_send = make_control<QCheckBox>(Panel2, "CheckBox_send", QStringLiteral("是否同時做派件"));
    grid->addWidget(CheckBox_send, 0, 3);
    Panel_send = make_control<QWidget>(Panel2, "Panel_send");
    auto* send_row = new QHBoxLayout(Panel_send);
    send_row->setContentsMargins(0, 0, 0, 0);
    send_row->addWidget(new QLabel(QStringLiteral("外務員："), Panel_send));
    dblookup_stano = make_control<tdblookupcomboboxeh_code>(Panel_send, "dblookup_stano");
    dblookup_stano->not_found_label = QStringLiteral("外務員");
    send_row->addWidget(dblookup_stano);
    grid->addWidget(Panel_send, 1, 3, 1, 2);
    grid->setColumnStretch(5, 1);

    // The log takes the place of the record grid, which this window does
    // not use.
    DBEh->setVisible(false);
    StatusBar2->setVisible(false);
    StringGrid = make_control<QTableWidget>(Panel3, "StringGrid");
    StringGrid->setColumnCount(5);
    // The log starts with one blank row, which add_log_line() fills before it adds further ones.
    StringGrid->setRowCount(1);
    StringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid->verticalHeader()->setVisible(false);
    // Without focus the log stays out of the tab order, and a click on it does not pull the user
    // out of the entry fields.
    StringGrid->setFocusPolicy(Qt::NoFocus);
    Panel3->layout()->addWidget(StringGrid);

    setTabOrder(Edit_jobno, DateTime);
    setTabOrder(DateTime, Time1);
    setTabOrder(Time1, ComboBox_sign);
    // The signer box is watched together with its inner line edit, since a key press can arrive at
    // either object. eventFilter() treats the two as one field.
    for (QWidget* w : {static_cast<QWidget*>(Edit_jobno), static_cast<QWidget*>(DateTime),
                       static_cast<QWidget*>(Time1), static_cast<QWidget*>(ComboBox_sign),
                       static_cast<QWidget*>(ComboBox_sign->lineEdit()), static_cast<QWidget*>(dblookup_stano)})
        w->installEventFilter(this);
    connect(Edit_jobno, &TEdit_jobno::exited, this, [this] { jobno_exited(); });
    connect(CheckBox_send, &QCheckBox::toggled, this, [this](bool on) { send_toggled(on); });
    connect(dblookup_stano, &tdblookupcomboboxeh_code::exited, this, [this] { courier_exited(); });

    // One Tsignoff serves the whole life of the window: send() overwrites its fields on each call,
    // and the destructor deletes it.
    proc_ = new Tsignoff(ADOQuery_link);
}

Ts_okdialog::~Ts_okdialog()
{
    delete proc_;
}

void Ts_okdialog::FormShow()
{
    Ts_dialog::FormShow();
    StringGrid->setHorizontalHeaderLabels({QString(), QStringLiteral("掃描時間"), QStringLiteral("提單號碼"),
                                           QStringLiteral("簽收人"), QStringLiteral("操作站點")});
    // A section cannot be narrower than the header's minimum, so the minimum is lowered before
    // column 0, which holds the row number, is set to 25 pixels.
    StringGrid->horizontalHeader()->setMinimumSectionSize(1);
    StringGrid->setColumnWidth(0, 25);
    for (int c = 1; c < 5; ++c)
        StringGrid->setColumnWidth(c, 155);
    // Hidden explicitly because unticking a box that is already clear emits no toggled signal, so
    // send_toggled() would not run on a first show.
    Panel_send->setVisible(false);
    CheckBox_send->setChecked(false);
    ComboBox_sign->setProperty(ime_name_property_name, login().ime_name);
    reset_date_time();
    Edit_jobno->setFocus(Qt::OtherFocusReason);
    // On a screen at most 800 pixels wide the window fills the whole screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen && screen->size().width() <= 800)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void Ts_okdialog::reset_date_time()
{
    // The clock is read once, so date and time belong to the same moment even when midnight passes
    // between the two assignments.
    const QDateTime now = app_now();
    DateTime->setDate(now.date());
    // Shown to the minute, so kept to the minute.
    Time1->setTime(QTime(now.time().hour(), now.time().minute()));
}

// Shows or hides the courier part and switches the window between 520 and 450 pixels in height,
// keeping its width. Ticking leads to the courier box, unticking back to the waybill number.
void Ts_okdialog::send_toggled(bool on)
{
    Panel_send->setVisible(on);
    if (on) {
        resize(width(), height_with_courier);
        // The courier list is opened at the first tick and kept for later ones; it is opened again
        // only if the record set has been closed since.
        if (!courier_loaded_ || !ADOQuery1->is_active()) {
            open_local_cache(ADOQuery1, QStringLiteral("sector"));
            dblookup_stano->set_key_field(QStringLiteral("code"));
            dblookup_stano->set_list_field(QStringLiteral("name"));
            dblookup_stano->set_list_source(ADOQuery1);
            courier_loaded_ = true;
        }
        dblookup_stano->setFocus(Qt::OtherFocusReason);
    } else {
        resize(width(), height_without_courier);
        Edit_jobno->setFocus(Qt::OtherFocusReason);
    }
}

// The text is normalised before it is checked, so " ab12 " becomes "AB12" and later steps see that
// form. An empty field may be left without a complaint; a number that fails the check gives a
// sound and gets the focus back.
void Ts_okdialog::jobno_exited()
{
    Edit_jobno->setText(Edit_jobno->text().trimmed().toUpper());
    if (Edit_jobno->text().isEmpty())
        return;
    if (!Edit_jobno->validate_jobno()) {
        play_wav(this, QStringLiteral("wav_error.wav"), 2);
        Edit_jobno->setFocus(Qt::OtherFocusReason);
    }
}

// Takes over the match the lookup box found when it is left. Without a code, the name and the
// visible text are cleared too, so the box never goes on showing a courier that has no code behind
// it.
void Ts_okdialog::courier_exited()
{
    courier_code_ = dblookup_stano->matched_code;
    courier_name_ = dblookup_stano->matched_name;
    if (courier_code_.isEmpty()) {
        courier_name_.clear();
        dblookup_stano->setEditText(QString());
    }
}

// Reverse of the Enter order. The last return serves the signer box, the one other field for which
// eventFilter() calls this.
QWidget* Ts_okdialog::previous_field(QWidget* from) const
{
    if (from == DateTime)
        return Edit_jobno;
    if (from == Time1)
        return DateTime;
    return Time1;
}

// Sends the focus from number to date to time to signer. While the number is empty, Enter in any
// of these leads back to it, so the signer cannot be reached this way without a number. The result
// is true on every path, which keeps the key from the control.
bool Ts_okdialog::move_on_enter(QWidget* from)
{
    if (Edit_jobno->text().trimmed().isEmpty()) {
        Edit_jobno->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (from == Edit_jobno)
        DateTime->setFocus(Qt::TabFocusReason);
    else if (from == DateTime)
        Time1->setFocus(Qt::TabFocusReason);
    else
        ComboBox_sign->setFocus(Qt::TabFocusReason);
    return true;
}

bool Ts_okdialog::eventFilter(QObject* watched, QEvent* event)
{
    const bool in_sign = watched == ComboBox_sign || watched == ComboBox_sign->lineEdit();
    if (is_enter(event)) {
        if (watched == Edit_jobno || watched == DateTime || watched == Time1)
            return move_on_enter(static_cast<QWidget*>(watched));
        // Enter after choosing a courier leads back to the waybill number, where the entry proper
        // begins.
        if (watched == dblookup_stano) {
            Edit_jobno->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (in_sign) {
            // The fields are cleared only after a directly recorded entry. sign_off() also returns
            // false when a re-sign or a return slip settled the matter; those paths clear the
            // number themselves.
            if (sign_off()) {
                Edit_jobno->clear();
                ComboBox_sign->setEditText(QString());
                Edit_jobno->setFocus(Qt::OtherFocusReason);
            }
            return true;
        }
    }
    // Up goes back one field instead of reaching the control. The number field is first in the
    // order and is left out.
    if (is_key(event, Qt::Key_Up) && (watched == DateTime || watched == Time1 || in_sign)) {
        previous_field(in_sign ? ComboBox_sign : static_cast<QWidget*>(watched))->setFocus(Qt::BacktabFocusReason);
        return true;
    }
    return Ts_dialog::eventFilter(watched, event);
}

// Carries out every call to the server. The arguments mark its kind: a first sign-off is (true,
// true, no number), a re-sign passes isok false, and a return slip passes isvalidreturn false with
// its number.
int Ts_okdialog::send(bool isok, bool isvalidreturn, const QString& return_number)
{
    const QString jobno = Edit_jobno->text().trimmed();
    const QDate day = DateTime->date();
    const QTime at = Time1->time();
    proc_->jobno = jobno;
    proc_->mani_id = new_record_id(jobno);
    proc_->loc_code = login().login_station_code;
    proc_->loc_name = login().login_station_name;
    proc_->operator_ = login().login_userid;
    // The day is passed on its own at midnight, and `date` holds day and time together: for 5
    // March 14:30, stat_date is 5 March 00:00 and date is 5 March 14:30.
    proc_->stat_date = QDateTime(day, QTime(0, 0));
    proc_->stat_time = hour_minute_plus_hours(0, at);
    proc_->date = QDateTime(day, at);
    proc_->stat_name = ComboBox_sign->currentText();
    proc_->manino = login().login_network;
    proc_->isvalidreturn = isvalidreturn;
    proc_->returnjobno = return_number;
    proc_->issend = true;
    proc_->isok = isok;
    proc_->issending = CheckBox_send->isChecked();
    // A courier chosen earlier stays stored after the box is unticked, so code and name are passed
    // only while it is ticked.
    proc_->ctrno = proc_->issending ? courier_code_ : QString();
    proc_->ctrname = proc_->issending ? courier_name_ : QString();
    DbError error;
    const int answer = proc_->sign(&error);
    // A failed call is reported here, which is why the callers return false on it without a
    // message of their own.
    if (answer == Tsignoff::failed) {
        seam::warning(this, text_save_failed);
        handle_db_error(this, error.text);
    }
    return answer;
}

bool Ts_okdialog::sign_off()
{
    if (!Edit_jobno->validate_jobno()) {
        Edit_jobno->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // courier_code_ changes only when the lookup box is left, so the visible text is tested as
    // well: an emptied box counts as no courier even if a code is still stored.
    if (CheckBox_send->isChecked() && (courier_code_.isEmpty() || dblookup_stano->currentText().trimmed().isEmpty())) {
        seam::warning(this, QStringLiteral("外務員不能為空！！！"));
        dblookup_stano->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (ComboBox_sign->currentText().trimmed().isEmpty()) {
        seam::warning(this, QStringLiteral("簽收人不能為空！！！"));
        ComboBox_sign->setFocus(Qt::OtherFocusReason);
        return false;
    }
    const int answer = send(true, true, QString());
    if (answer == Tsignoff::failed)
        return false;
    if (answer != Tsignoff::recorded) {
        answer_refusal(answer, true);
        return false;
    }
    // The log line takes number, date, time and signer from the fields, so it must be written
    // before the date and time are reset and before eventFilter() clears the rest.
    add_log_line();
    reset_date_time();
    return true;
}

// Tells the user why nothing was recorded and, for two of the answers, offers a way on.
// sign_off_again() can call back into this with isok false, so the two functions may nest.
void Ts_okdialog::answer_refusal(int answer, bool isok)
{
    switch (answer) {
    case Tsignoff::no_details:
        seam::warning(this, QStringLiteral("此單沒有明細！！！"));
        break;
    case Tsignoff::no_delivery:
        seam::warning(this, QStringLiteral("此單沒有做派件！！！"));
        break;
    case Tsignoff::return_slip_required: {
        // Must be set before the dialog runs, because save_return_slip() reads it to repeat the
        // call with the same isok: true after a first sign-off, false after a re-sign.
        slip_isok_ = isok;
        auto* slip = new Ts_returndialog(this, this);
        seam::run_dialog(slip);
        slip->deleteLater();
        break;
    }
    case Tsignoff::already_signed:
        // A re-sign that is again answered "already signed" ends here without a question, so the
        // two functions cannot call each other endlessly.
        if (!isok)
            break;
        if (seam::ask(this, QStringLiteral("此單已做簽收,是否再做簽收？"), seam::Yes | seam::No, seam::No) == seam::Yes)
            sign_off_again();
        break;
    default:
        break;
    }
    Edit_jobno->setFocus(Qt::OtherFocusReason);
}

// Sends the unchanged entry with isok false. It clears the number itself, because the sign_off()
// that led here returns false and so its caller clears nothing.
bool Ts_okdialog::sign_off_again()
{
    const int answer = send(false, true, QString());
    if (answer == Tsignoff::failed)
        return false;
    if (answer != Tsignoff::recorded) {
        // Another workstation may have changed the waybill since the first
        // answer; the re-sign is then answered like a first sign-off, and a
        // return slip it asks for keeps the re-sign.
        answer_refusal(answer, false);
        return false;
    }
    add_log_line();
    Edit_jobno->clear();
    Edit_jobno->setFocus(Qt::OtherFocusReason);
    return true;
}

// Repeats the call with the slip number. Refusals are answered with a message here rather than
// through answer_refusal(), so no second slip dialog is opened; a false result leaves the number
// in place.
bool Ts_okdialog::save_return_slip(const QString& number)
{
    const int answer = send(slip_isok_, false, number);
    if (answer == Tsignoff::failed)
        return false;
    if (answer != Tsignoff::recorded) {
        switch (answer) {
        case Tsignoff::no_details:
            seam::warning(this, QStringLiteral("此單沒有明細！！！"));
            break;
        case Tsignoff::no_delivery:
            seam::warning(this, QStringLiteral("此單沒有做派件！！！"));
            break;
        default:
            // Signed off meanwhile by another workstation: nothing was
            // recorded, and the entry can be started again.
            seam::warning(this, text_save_failed);
            break;
        }
        return false;
    }
    add_log_line();
    Edit_jobno->clear();
    Edit_jobno->setFocus(Qt::OtherFocusReason);
    return true;
}

void Ts_okdialog::add_log_line()
{
    int last = StringGrid->rowCount() - 1;
    // Column 1 tells whether the last row is in use. At first row 0 is blank and becomes entry 1;
    // the next call finds text there, grows the table to two rows and writes entry 2 into row 1.
    if (last < 0 || (StringGrid->item(last, 1) && !StringGrid->item(last, 1)->text().isEmpty())) {
        StringGrid->setRowCount(StringGrid->rowCount() + 1);
        last = StringGrid->rowCount() - 1;
    }
    const QStringList cells{QString::number(last + 1), date_time_text(QDateTime(DateTime->date(), Time1->time())),
                            Edit_jobno->text().trimmed(), ComboBox_sign->currentText(),
                            login().login_station_name};
    for (int c = 0; c < cells.size(); ++c)
        StringGrid->setItem(last, c, new QTableWidgetItem(cells.at(c)));
    StringGrid->setCurrentCell(last, 0);
    StringGrid->selectRow(last);
}
