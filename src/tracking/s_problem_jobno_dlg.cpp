/*
 * Takes a memo full of waybill numbers, sends the acceptable ones in a single call and leaves in
 * the memo just those that were not stored. The shared values of the records are read from the
 * owner form at the moment of saving, so that form must still show the entry. The server's answers
 * come back as a list matched to the numbers by position.
 */
#include "s_problem_jobno_dlg.h"

#include "appclock.h"
#include "focuscolour.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "mycommon.h"
#include "namedcontrol.h"
#include "problem.h"
#include "s_problem_managefrm.h"
#include "seam.h"

#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Owner and link are kept as plain pointers and not owned, so both must outlive the dialog.
Ts_problem_jobno_dialog::Ts_problem_jobno_dialog(Ts_problem_manageForm* owner, ServerLink* link)
    : TdialogForm(owner), owner_(owner), link_(link)
{
    setObjectName(QStringLiteral("s_problem_jobno_dialog"));
    setWindowTitle(caption);
    Memo_jobno = make_control<QPlainTextEdit>(Panel1, "Memo_jobno");
    Memo_jobno->setMinimumSize(260, 320);
    (new QVBoxLayout(Panel1))->addWidget(Memo_jobno);
    BitBtn_save = make_button(Panel6, "BitBtn_save", QStringLiteral("保存"));
    BitBtn_cancel = make_button(Panel6, "BitBtn_cancel", QStringLiteral("取消"));
    add_button_row({BitBtn_save, BitBtn_cancel}, true);
    connect(BitBtn_save, &QPushButton::clicked, this, [this] { BitBtn_saveClick(); });
    connect(BitBtn_cancel, &QPushButton::clicked, this, [this] { reject(); });
}

Ts_problem_jobno_dialog::~Ts_problem_jobno_dialog() = default;

void Ts_problem_jobno_dialog::FormShow()
{
    TdialogForm::FormShow();
    focus_field(Memo_jobno);
}

void Ts_problem_jobno_dialog::BitBtn_saveClick()
{
    if (seam::ask(this, text_ask) != seam::Yes)
        return;
    // Each line keeps its place: the failed ones go back in their order.
    QStringList lines;
    // Lines for which batch_number returns nothing, such as blank ones, are dropped and never
    // count as failed.
    for (const QString& line : Memo_jobno->toPlainText().split(QLatin1Char('\n'))) {
        const QString number = problem::batch_number(line);
        if (!number.isEmpty())
            lines << number;
    }
    QStringList sendable;
    for (const QString& n : lines)
        if (problem::batch_number_sendable(n))
            sendable << n;

    // Stays empty when nothing is sendable; no call is made then.
    QList<int> answers;
    if (!sendable.isEmpty()) {
        const LoginValues& l = login();
        const QDateTime now = app_now();
        Tproblem_batch call(link_);
        call.stat_date = QDateTime(now.date(), QTime(0, 0));
        call.stat_time = now_plus_minutes_hour_minute(1);
        call.stat_code = owner_->category_code();
        call.stat_name = owner_->category_name();
        call.loc_code = l.login_station_code;
        call.loc_name = l.login_station_name;
        call.operator_ = l.login_userid;
        call.date = now;
        call.dialog = owner_->description();
        call.answer = owner_->answer();
        call.status = owner_->status();
        DbError error;
        answers = call.enter(sendable, &error);
        // A lost call stores nothing: every number stays failed.
        if (answers.isEmpty())
            handle_db_error(this, error.text);
    }

    QStringList failed;
    int stored = 0;
    int sent = 0;
    // This walk repeats the sendable test in the same order, and sent moves only for numbers that
    // went out, which keeps answers aligned. For lines A, X, B with X not sendable and answers
    // stored, not_stored, A is counted and X and B go back to the memo.
    for (const QString& n : lines) {
        if (!problem::batch_number_sendable(n)) {
            failed << n;
            continue;
        }
        // A number beyond the end of the answers counts as not stored.
        const int answer = sent < answers.size() ? answers.at(sent) : Tproblem_batch::not_stored;
        ++sent;
        if (answer == Tproblem_batch::stored)
            ++stored;
        else
            failed << n;
    }
    // When everything was stored this empties the memo, ready for the next batch.
    Memo_jobno->setPlainText(failed.join(QLatin1Char('\n')));
    if (failed.isEmpty())
        seam::information(this, QStringLiteral("成功輸入問題件%1筆！！！").arg(stored));
    else
        seam::warning(this, QStringLiteral("成功輸入問題件%1筆,以下單號不存在，不能輸問題件！！！").arg(stored));
}
