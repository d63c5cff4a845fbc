/*
 * Builds the contact-log search window and turns its two pages into queries. The constructor
 * assembles the pages, FormShow sets today's period and may lock the handler, and BitBtn3Click
 * makes a statement from the current page and opens it into ADOQuery. The chosen handler lives in
 * handler_id and handler_name; text in the handler box counts only while it equals handler_name.
 * The global pointer follows the window that was shown last or asked last for the handler lookup.
 */
#include "c_mark_searchfrm.h"
#include "mycommon.h"

#include "appclock.h"
#include "bitbtn.h"
#include "combobox_new.h"
#include "contactlog.h"
#include "datagrid.h"
#include "datetimepicker_new.h"
#include "edit_new.h"
#include "focuscolour.h"
#include "linkstate.h"
#include "listonly.h"
#include "loginvalues.h"
#include "lookuplaunch.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "seam.h"
#include "statformparts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>

// QPointer turns null when the window is destroyed, so a stale window is never reached through it.
QPointer<Tc_mark_searchform> c_mark_searchform;

// The page helpers run in two steps that share the pages struct: waybill_pages yields the first
// page and its grid, this form adds its own fields there, and finish_waybill_pages comes after
// that. TabSheet2, Memo and BitBtn3 are read from the struct only after the second step.
Tc_mark_searchform::Tc_mark_searchform(QWidget* parent) : TtablestaticForm(parent)
{
    setObjectName(form_name);
    setWindowTitle(caption);

    // The pages take the place of the period panel; the grid search is not
    // offered here.
    Panel9->hide();
    Panel2->hide();
    for (TBitBtn* b : {BitBtn_add, BitBtn_save, BitBtn_edit, BitBtn_delete, BitBtn_print, BitBtn_refresh})
        b->hide();

    Panel8 = make_control<QFrame>(Panel1, "Panel8");
    header_layout()->addWidget(Panel8);
    statform::WaybillFields pages;
    QGridLayout* by_time = statform::waybill_pages(Panel8, pages);
    PageControl1 = pages.PageControl1;
    TabSheet1 = pages.TabSheet1;
    DateTime_11 = pages.DateTime_11;
    time_11 = pages.time_11;
    DateTime_22 = pages.DateTime_22;
    time_22 = pages.time_22;
    PageControl1->setTabText(0, QStringLiteral("按查件時間查詢"));
    for (tdateTimePicker_new* date : {DateTime_11, DateTime_22})
        date->setDisplayFormat(date_format);
    // Seconds are not shown, so period_start and period_end set them themselves.
    for (tdateTimePicker_new* time : {time_11, time_22})
        time->setDisplayFormat(QStringLiteral("HH:mm"));

    ComboBox_type = make_control<TComboBox_new>(TabSheet1, "ComboBox_type");
    // The blank first entry lets the user leave the status open; the search then passes an empty
    // string.
    ComboBox_type->addItems(QStringList{QString()} + contactlog::status_items());
    Edit_station1 = make_control<TEdit_new>(TabSheet1, "Edit_station1");
    BitBtn_station1 = make_button<TBitBtn>(TabSheet1, "BitBtn_station1", QStringLiteral("..."));
    // A click must not pull the focus out of the edit box, or a half-typed name would meet the
    // exit check before the lookup opens.
    BitBtn_station1->setFocusPolicy(Qt::NoFocus);
    by_time->addWidget(make_control<QLabel>(TabSheet1, "Label_type", QStringLiteral("狀    態")), 0, 3);
    by_time->addWidget(ComboBox_type, 0, 4);
    by_time->addWidget(make_control<QLabel>(TabSheet1, "Label_station1", QStringLiteral("查 件 人")), 1, 3);
    auto* handler_row = new QHBoxLayout;
    handler_row->addWidget(Edit_station1, 1);
    handler_row->addWidget(BitBtn_station1);
    by_time->addLayout(handler_row, 1, 4);
    by_time->setColumnStretch(5, 1);

    statform::finish_waybill_pages(Panel8, pages);
    TabSheet2 = pages.TabSheet2;
    Memo = pages.Memo;
    BitBtn3 = pages.BitBtn3;
    auto* count = new QHBoxLayout;
    count->addWidget(make_control<QLabel>(Panel8, "Label_count1", QStringLiteral("共")));
    Label_num = make_control<QLabel>(Panel8, "Label_num", QStringLiteral("0"));
    Label_num->setMinimumWidth(50);
    Label_num->setAlignment(Qt::AlignCenter);
    count->addWidget(Label_num);
    count->addWidget(make_control<QLabel>(Panel8, "Label_count2", QStringLiteral("筆")));
    // The cast is unchecked: it relies on the page helpers having given Panel8 a QHBoxLayout.
    static_cast<QHBoxLayout*>(Panel8->layout())->addLayout(count);

    DBEh->set_columns({{QStringLiteral("date"), QStringLiteral("查件時間")},
                       {QStringLiteral("jobno"), QStringLiteral("運單號碼")},
                       {QStringLiteral("clno"), QStringLiteral("客戶名稱")},
                       {QStringLiteral("name"), QStringLiteral("查件人")},
                       {QStringLiteral("status"), QStringLiteral("狀態")},
                       {QStringLiteral("dialog"), QStringLiteral("問題內容")},
                       {QStringLiteral("answer"), QStringLiteral("處理說明")},
                       {QStringLiteral("remark"), QStringLiteral("備注")}});

    for (QWidget* field : {static_cast<QWidget*>(DateTime_11), static_cast<QWidget*>(time_11),
                           static_cast<QWidget*>(DateTime_22), static_cast<QWidget*>(time_22),
                           static_cast<QWidget*>(ComboBox_type), static_cast<QWidget*>(Edit_station1)})
        statform::enter_moves_on(field);
    // Tab runs through the period, then status, then handler, whatever order the widgets were
    // created in.
    setTabOrder(DateTime_11, time_11);
    setTabOrder(time_11, DateTime_22);
    setTabOrder(DateTime_22, time_22);
    setTabOrder(time_22, ComboBox_type);
    setTabOrder(ComboBox_type, Edit_station1);

    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(BitBtn_station1, &QPushButton::clicked, this, [this] { BitBtn_station1Click(); });
    connect(Edit_station1, &TEdit_new::exited, this, [this] { Edit_station1Exit(); });
}

Tc_mark_searchform::~Tc_mark_searchform() = default;

void Tc_mark_searchform::FormShow()
{
    TtablestaticForm::FormShow();
    // The handler lookup writes into the window opened last until another
    // one asks.
    c_mark_searchform = this;
    // The clock is read once for both ends, so opening the window around midnight cannot give them
    // different days.
    const QDate today = app_now().date();
    statform::set_period_value(DateTime_11, time_11, today, QTime(0, 0));
    statform::set_period_value(DateTime_22, time_22, today, QTime(23, 59));
    PageControl1->setCurrentIndex(0);
    const LoginValues& who = login();
    // The prefix test ignores case: "admin2" passes, "sysadmin" does not.
    if (who.login_group.left(5).toUpper() != QLatin1String("ADMIN")) {
        // Others see only the notes they took.
        choose_handler(who.login_userid, who.login_username);
        // Disabling the button also turns off F4, because FormShortCut and BitBtn_station1Click
        // both test it.
        Edit_station1->setEnabled(false);
        BitBtn_station1->setEnabled(false);
    }
    DateTime_11->setFocus(Qt::OtherFocusReason);
}

// The base form gets the key first; true means the key is used up.
bool Tc_mark_searchform::FormShortCut(const QKeyEvent& key)
{
    if (TtablestaticForm::FormShortCut(key))
        return true;
    // Modifiers are excluded so that combinations such as Alt+F4 keep their own meaning.
    if (key.key() == Qt::Key_F4 && key.modifiers() == Qt::NoModifier && Edit_station1->hasFocus()
        && BitBtn_station1->isEnabled()) {
        BitBtn_station1Click();
        return true;
    }
    return false;
}

// The name and the box text must change together, since the exit check and the search compare
// them. The search filters by the name; the id is only kept beside it.
void Tc_mark_searchform::choose_handler(const QString& userid, const QString& name)
{
    handler_id = userid;
    handler_name = name;
    Edit_station1->setText(name);
}

void Tc_mark_searchform::BitBtn_station1Click()
{
    // The method is public and also reached by F4, so it checks the lock itself.
    if (!BitBtn_station1->isEnabled())
        return;
    // With two windows open, the choice goes to the one that asked.
    c_mark_searchform = this;
    open_lookup(handler_list_kind, handler_caller_code, this);
    focus_field(Edit_station1);
}

// Leaves the box only when it is empty or holds the chosen name. With "Lee" chosen, " Lee " is
// trimmed and accepted, "Le" brings the focus back, and an empty box drops the handler.
void Tc_mark_searchform::Edit_station1Exit()
{
    const QString text = Edit_station1->text().trimmed();
    if (text != Edit_station1->text())
        Edit_station1->setText(text);
    if (text.isEmpty()) {
        handler_id.clear();
        handler_name.clear();
        return;
    }
    // The stored handler stays as it was until the box is emptied or another one is chosen.
    if (text != handler_name)
        take_focus_back(Edit_station1);
}

QDateTime Tc_mark_searchform::period_start() const
{
    const QDateTime start = statform::period_value(DateTime_11, time_11);
    // Drops hidden seconds: 08:30:45 becomes 08:30:00.
    return QDateTime(start.date(), QTime(start.time().hour(), start.time().minute(), 0));
}

QDateTime Tc_mark_searchform::period_end() const
{
    // The end box shows hours and minutes: a note saved during its last
    // minute belongs to the period.
    const QDateTime end = statform::period_value(DateTime_22, time_22);
    // 23:59 becomes 23:59:59.999.
    return QDateTime(end.date(), QTime(end.time().hour(), end.time().minute(), 59, 999));
}

void Tc_mark_searchform::show_count(int count)
{
    Label_num->setText(QString::number(count));
}

void Tc_mark_searchform::BitBtn3Click()
{
    // The link state is tested after the offer to reconnect, so a link regained here lets the
    // search go on.
    ask_reconnect(this);
    if (!login().login_online)
        return;

    contactlog::Statement statement;
    if (PageControl1->currentWidget() == TabSheet2) {
        const QStringList numbers = contactlog::waybill_numbers(Memo->toPlainText());
        // With no number to look for, the grid and the count keep the previous result.
        if (numbers.isEmpty()) {
            focus_field(Memo);
            return;
        }
        statement = contactlog::notes_of_waybills(numbers);
    } else {
        // The exit check is repeated here because the search can start while the focus is still in
        // the box.
        const QString typed = Edit_station1->text().trimmed();
        if (!typed.isEmpty() && typed != handler_name) {
            // A name typed and never chosen names nobody.
            focus_field(Edit_station1);
            return;
        }
        // The period is kept in the members as well as passed on; a waybill search leaves them
        // unchanged.
        date1 = period_start();
        date2 = period_end();
        statement = contactlog::notes_by_time(date1, date2, ComboBox_type->currentText().trimmed(),
                                              typed.isEmpty() ? QString() : handler_name);
    }

    DbError error;
    if (contactlog::open(ADOQuery_link, ADOQuery, statement, &error)) {
        show_count(ADOQuery->record_count());
        ADOQuery->first();
        return;
    }
    show_count(0);
    // The form adds its own message only when handle_db_error returns true.
    if (handle_db_error(this, error.text))
        seam::warning(this, text_load_failed);
}
