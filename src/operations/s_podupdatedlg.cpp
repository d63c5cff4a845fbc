/*
 * Corrects one record of the caller's list and has the server store it. The status code, settled
 * at construction, decides which of two panels is shown and which lookup the counterpart uses. On
 * saving, the entered values go to store, which sends them together with the old values from the
 * list row; only when that succeeds is the row rewritten and the dialog accepted. All reading and
 * writing goes through the list's current row, so the list must stay open on that row for as long
 * as the dialog lives.
 */
#include "s_podupdatedlg.h"

#include "bitbtn.h"
#include "d_podedit.h"
#include "datetimepicker_new.h"
#include "edit_new.h"
#include "edithelpers.h"
#include "focuscolour.h"
#include "linkstate.h"
#include "listonly.h"
#include "localcache.h"
#include "loginvalues.h"
#include "lookuplaunch.h"
#include "maskedit_new.h"
#include "mycommon.h"
#include "namedcontrol.h"
#include "podedit.h"
#include "recordset.h"
#include "seam.h"
#include "statformparts.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

const QString text_no_code = QStringLiteral("代號不存在！！！");
const QString text_not_whole = QStringLiteral("件數必須是整數！！！");
const QString text_settled = QStringLiteral("此單已做結算處理，不能修改！！！");
const QString text_gone = QStringLiteral("此記錄已被刪除，請重新查詢！！！");
const QString text_changed = QStringLiteral("此記錄已被修改，請重新查詢！！！");
const QString text_other_station = QStringLiteral("只能修改本站點的記錄！！！");

// The keypad's Enter carries KeypadModifier, so that bit is masked out before the test. Enter with
// Shift, Ctrl or Alt is not taken.
bool is_enter(const QKeyEvent* key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
           && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

TEdit_new* read_only_edit(QWidget* parent, const char* name, const QString& text)
{
    auto* e = make_control<TEdit_new>(parent, name);
    e->setReadOnly(true);
    // Without a focus policy the field is also passed over by Tab and by the Enter handling in
    // eventFilter.
    e->setFocusPolicy(Qt::NoFocus);
    e->setText(text);
    return e;
}

}  // namespace

QString Ts_podupdate_dialog::status_text(const QString& stat_code)
{
    // Trimmed and upper-cased so that " ok" matches "OK". A code not listed below gets the general
    // word at the end.
    const QString code = stat_code.trimmed().toUpper();
    if (code == QLatin1String("OK"))
        return QStringLiteral("簽收");
    if (code == QLatin1String("PU"))
        return QStringLiteral("收件");
    if (code == QLatin1String("DF"))
        return QStringLiteral("出貨");
    if (code == QLatin1String("AF"))
        return QStringLiteral("到件");
    if (code == QLatin1String("OD"))
        return QStringLiteral("派件");
    return QStringLiteral("狀態");
}

// "OK" has no label of its own and falls to the general one; the sign-off panel has no counterpart
// field.
QString Ts_podupdate_dialog::counterpart_label(const QString& stat_code)
{
    const QString code = stat_code.trimmed().toUpper();
    if (code == QLatin1String("PU"))
        return QStringLiteral("交貨方");
    if (code == QLatin1String("DF"))
        return QStringLiteral("下一站");
    if (code == QLatin1String("AF"))
        return QStringLiteral("上一站");
    if (code == QLatin1String("OD"))
        return QStringLiteral("外務員");
    return QStringLiteral("來源/去向");
}

// "DF" and "AF" share a kind although their labels differ. The 0 for all other codes makes
// BitBtn3Click do nothing.
int Ts_podupdate_dialog::counterpart_kind(const QString& stat_code)
{
    const QString code = stat_code.trimmed().toUpper();
    if (code == QLatin1String("PU"))
        return 8;
    if (code == QLatin1String("DF") || code == QLatin1String("AF"))
        return 1;
    if (code == QLatin1String("OD"))
        return 3;
    return 0;
}

// sign_off_ is computed from the normalised stat_code_, so stat_code_ must stay declared before it
// in the class: members are initialised in the order of declaration. The list must already stand
// on the record to correct.
Ts_podupdate_dialog::Ts_podupdate_dialog(const QString& stat_code, RecordSet* list, ServerLink* link,
                                         QWidget* parent)
    : TdialogForm(parent),
      stat_code_(stat_code.trimmed().toUpper()),
      list_(list),
      link_(link),
      sign_off_(stat_code_ == QLatin1String("OK"))
{
    setObjectName(QStringLiteral("s_podupdate_dialog"));
    setWindowTitle(QStringLiteral("POD修改"));
    setModal(true);

    const QString jobno = list_->field(QStringLiteral("jobno")).toString();
    const QDateTime date = list_->field(QStringLiteral("date")).toDateTime();
    auto* panels = new QVBoxLayout(Panel1);

    // Both panels are built for every record and one is hidden further down, so the handlers and
    // the event filter find all their controls whichever panel is in use.
    Panel_ok = make_control<QFrame>(Panel1, "Panel_ok");
    {
        auto* g = new QGridLayout(Panel_ok);
        Edit_jobno1 = read_only_edit(Panel_ok, "Edit_jobno1", jobno);
        Edit_status1 = read_only_edit(Panel_ok, "Edit_status1", status_text(QStringLiteral("OK")));
        Edit_ok = make_control<TEdit_new>(Panel_ok, "Edit_ok");
        DateTime1 = statform::date_picker(Panel_ok, "DateTime1");
        Time1 = statform::time_picker(Panel_ok, "Time1");
        g->addWidget(new QLabel(QStringLiteral("運單號碼"), Panel_ok), 0, 0);
        g->addWidget(Edit_jobno1, 0, 1, 1, 2);
        g->addWidget(new QLabel(QStringLiteral("狀    態"), Panel_ok), 1, 0);
        g->addWidget(Edit_status1, 1, 1, 1, 2);
        g->addWidget(new QLabel(QStringLiteral("簽 收 人"), Panel_ok), 2, 0);
        g->addWidget(Edit_ok, 2, 1, 1, 2);
        g->addWidget(new QLabel(QStringLiteral("簽收時間"), Panel_ok), 3, 0);
        g->addWidget(DateTime1, 3, 1);
        g->addWidget(Time1, 3, 2);
    }
    Panel_other = make_control<QFrame>(Panel1, "Panel_other");
    {
        auto* g = new QGridLayout(Panel_other);
        Edit_jobno2 = read_only_edit(Panel_other, "Edit_jobno2", jobno);
        Edit_status2 = read_only_edit(Panel_other, "Edit_status2", status_text(stat_code_));
        Edit_pcs = make_control<tmaskEdit_new>(Panel_other, "Edit_pcs");
        Edit_pcs->setMaxLength(3);
        Edit_pcs->setAlignment(Qt::AlignRight);
        // Lets in up to three digits with blanks around them, so 999 is the most that can be
        // typed. An empty field passes as well and is caught on saving.
        Edit_pcs->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral(" *[0-9]{0,3} *")), Edit_pcs));
        Label_ctrname = make_control<QLabel>(Panel_other, "Label_ctrname", counterpart_label(stat_code_));
        Edit_stat = make_control<TEdit_new>(Panel_other, "Edit_stat");
        BitBtn3 = make_button<TBitBtn>(Panel_other, "BitBtn3", QStringLiteral("..."));
        // A click leaves the focus in the field it was in, and Enter's step to the next control
        // passes the button by.
        BitBtn3->setFocusPolicy(Qt::NoFocus);
        BitBtn3->setFixedWidth(26);
        DateTime2 = statform::date_picker(Panel_other, "DateTime2");
        time2 = statform::time_picker(Panel_other, "time2");
        g->addWidget(new QLabel(QStringLiteral("運單號碼"), Panel_other), 0, 0);
        g->addWidget(Edit_jobno2, 0, 1, 1, 3);
        g->addWidget(new QLabel(QStringLiteral("狀    態"), Panel_other), 1, 0);
        g->addWidget(Edit_status2, 1, 1, 1, 3);
        g->addWidget(new QLabel(QStringLiteral("件    數"), Panel_other), 2, 0);
        g->addWidget(Edit_pcs, 2, 1, 1, 3);
        g->addWidget(Label_ctrname, 3, 0);
        g->addWidget(Edit_stat, 3, 1, 1, 2);
        g->addWidget(BitBtn3, 3, 3);
        g->addWidget(new QLabel(QStringLiteral("簽收時間"), Panel_other), 4, 0);
        g->addWidget(DateTime2, 4, 1);
        g->addWidget(time2, 4, 2, 1, 2);
    }
    for (tdateTimePicker_new* d : {DateTime1, DateTime2})
        d->setDisplayFormat(date_format);
    for (tdateTimePicker_new* t : {Time1, time2})
        t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    panels->addWidget(Panel_ok);
    panels->addWidget(Panel_other);

    auto* buttons = new QHBoxLayout;
    BitBtn_save = make_button<TBitBtn>(Panel1, "BitBtn_save", QStringLiteral("保存"));
    BitBtn_close = make_button<TBitBtn>(Panel1, "BitBtn_close", QStringLiteral("取消"));
    buttons->addStretch(1);
    buttons->addWidget(BitBtn_save);
    buttons->addWidget(BitBtn_close);
    panels->addLayout(buttons);

    if (sign_off_) {
        Panel_other->hide();
        // A sign-off keeps its signer in stat_name behind sign_prefix: "簽收人：ABC" is shown as
        // "ABC", and BitBtn_saveClick puts the prefix back.
        QString signer = list_->field(QStringLiteral("stat_name")).toString();
        // Only the prefix goes: a name written without it stays whole.
        if (signer.startsWith(sign_prefix))
            signer = signer.mid(sign_prefix.size());
        Edit_ok->setText(signer);
        statform::set_period_value(DateTime1, Time1, date.date(), date.time());
        // The height follows the visible panel, since this one has four rows of fields and the
        // other five.
        setFixedHeight(Panel_ok->sizeHint().height() + 80);
    } else {
        Panel_ok->hide();
        set_mask_number(Edit_pcs, 0, Decimal(list_->field(QStringLiteral("pcs")).toLongLong(), 0));
        // Code and name start from the record, so saving without touching the counterpart sends
        // back the pair it already had.
        chosen_code = list_->field(QStringLiteral("ctrno")).toString();
        chosen_name = list_->field(QStringLiteral("ctrname")).toString();
        Edit_stat->setText(chosen_name);
        statform::set_period_value(DateTime2, time2, date.date(), date.time());
        setFixedHeight(Panel_other->sizeHint().height() + 80);
    }

    // Only the fields that are filled in get the filter; keys pressed on the buttons keep their
    // usual effect. The casts give the list a single element type.
    for (QWidget* w : {static_cast<QWidget*>(Edit_ok), static_cast<QWidget*>(Edit_stat),
                       static_cast<QWidget*>(Edit_pcs), static_cast<QWidget*>(DateTime1), static_cast<QWidget*>(Time1),
                       static_cast<QWidget*>(DateTime2), static_cast<QWidget*>(time2)})
        w->installEventFilter(this);
    connect(Edit_stat, &TEdit_new::exited, this, [this] { Edit_statExit(); });
    connect(Edit_pcs, &tmaskEdit_new::exited, this, [this] { Edit_pcsExit(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(BitBtn_save, &QPushButton::clicked, this, [this] { BitBtn_saveClick(); });
    connect(BitBtn_close, &QPushButton::clicked, this, [this] { reject(); });
}

Ts_podupdate_dialog::~Ts_podupdate_dialog() = default;

void Ts_podupdate_dialog::FormShow()
{
    TdialogForm::FormShow();
    // Only the visible panel can take the focus, so the date field is chosen by the same flag that
    // hid the other one.
    focus_field(sign_off_ ? DateTime1 : DateTime2);
}

bool Ts_podupdate_dialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return TdialogForm::eventFilter(watched, event);
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (watched == Edit_stat && key->key() == Qt::Key_F4 && key->modifiers() == Qt::NoModifier) {
        BitBtn3Click();
        return true;
    }
    // Enter is used up below by returning true. Passed on, it could reach the dialog and press its
    // default button while the clerk is still moving through the fields.
    if (!is_enter(key))
        return TdialogForm::eventFilter(watched, event);
    // From the signer or the counterpart Enter goes straight to saving, past the date and time
    // that follow in tab order. From the other fields it moves one control on.
    if (watched == Edit_ok || watched == Edit_stat) {
        focus_field(BitBtn_save);
        return true;
    }
    focusNextChild();
    return true;
}

void Ts_podupdate_dialog::BitBtn3Click()
{
    const int kind = counterpart_kind(stat_code_);
    if (kind == 0)
        return;
    lookup_return::Choice choice;
    if (pick_choice(choice, kind, this)) {
        // Code, name and text change together: Edit_statExit compares the text with chosen_name,
        // while saving sends chosen_code. A cancelled lookup leaves all three alone.
        chosen_code = choice.code;
        chosen_name = choice.name;
        Edit_stat->setText(choice.name);
    }
    focus_field(Edit_stat);
}

void Ts_podupdate_dialog::Edit_statExit()
{
    const QString text = Edit_stat->text().trimmed();
    // Written back only when trimming changed something, so the field shows exactly the text that
    // is compared.
    if (text != Edit_stat->text())
        Edit_stat->setText(text);
    if (text.isEmpty()) {
        chosen_code.clear();
        return;
    }
    // The typed text is not looked up. Anything but blank or the name last chosen is refused and
    // the focus returns, so a new counterpart has to come through the lookup.
    if (text != chosen_name) {
        seam::warning(this, text_no_code);
        take_focus_back(Edit_stat);
    }
}

void Ts_podupdate_dialog::Edit_pcsExit()
{
    Edit_pcs->setText(align_mask_number(Edit_pcs->text()));
}

bool Ts_podupdate_dialog::store(const QString& stat_name, const QDateTime& date, int pcs, const QString& ctrno,
                                const QString& ctrname, const QString& c1)
{
    Tupdatepod update(link_);
    update.id = list_->field(QStringLiteral("id"));
    update.operator_ = login().login_userid;
    update.stat_name = stat_name;
    update.date = date;
    update.pcs = pcs;
    update.ctrno = ctrno;
    update.ctrname = ctrname;
    update.c1 = c1;
    // The values the list was read with go along, which lets the server's answer tell a record
    // changed since then. They must be gathered before the row is rewritten, so BitBtn_saveClick
    // edits the list only after this method returns true.
    update.old_stat_name = list_->field(QStringLiteral("stat_name"));
    update.old_date = list_->field(QStringLiteral("date")).toDateTime();
    update.old_pcs = list_->field(QStringLiteral("pcs"));
    update.old_ctrno = list_->field(QStringLiteral("ctrno"));
    DbError error;
    // Every answer but done returns false, and the caller then leaves the dialog open with the
    // entered values intact.
    switch (update.update(&error)) {
    case podedit::done:
        return true;
    case podedit::settled:
        seam::error(this, text_settled);
        return false;
    case podedit::gone:
        seam::warning(this, text_gone);
        return false;
    case podedit::changed:
        seam::warning(this, text_changed);
        return false;
    case podedit::other_station:
        seam::warning(this, text_other_station);
        return false;
    default:
        // The failure is handed to handle_db_error first; the detailed message appears only if
        // that returns true.
        if (handle_db_error(this, error.text))
            show_db_failure(this, {}, error.text);
        return false;
    }
}

void Ts_podupdate_dialog::BitBtn_saveClick()
{
    if (sign_off_) {
        const QString stat_name = sign_prefix + Edit_ok->text().trimmed();
        const QDateTime date = statform::period_value(DateTime1, Time1);
        // This panel has no pieces or counterpart, so 0 and empty strings are passed, and only the
        // signer and the time are written to the list row below.
        if (!store(stat_name, date, 0, {}, {}, {}))
            return;
        list_->edit();
        list_->set_field(QStringLiteral("stat_name"), stat_name);
        list_->set_field(QStringLiteral("date"), date);
        list_->post();
        // Set before accept, so the caller finds it when the dialog returns.
        saved_ = true;
        accept();
        return;
    }

    bool whole = false;
    // A blank field makes the conversion fail and is reported, instead of being stored as 0
    // pieces.
    const int pcs = Edit_pcs->text().trimmed().toInt(&whole);
    if (!whole) {
        seam::error(this, text_not_whole);
        focus_field(Edit_pcs);
        return;
    }
    QString c1;
    // For these three codes the counterpart is sought among the stations to work out c1; for any
    // other code c1 goes out empty.
    if (stat_code_ == QLatin1String("PU") || stat_code_ == QLatin1String("DF") || stat_code_ == QLatin1String("AF")) {
        RecordSet stations;
        // If the cached station list does not open, the save ends before anything is sent.
        if (!open_local_cache(&stations, QStringLiteral("stat")))
            return;
        // An empty code is not looked up. When no station matches, counterpart_c1 is still called,
        // with false and empty strings, and decides from those and the record's manino.
        const bool found = !chosen_code.isEmpty() && stations.locate(QStringLiteral("stano"), chosen_code);
        c1 = podedit::counterpart_c1(found, found ? stations.field(QStringLiteral("stano")).toString() : QString(),
                                     found ? stations.field(QStringLiteral("balance")).toString() : QString(),
                                     list_->field(QStringLiteral("manino")).toString());
    }
    const QDateTime date = statform::period_value(DateTime2, time2);
    // The status name is not editable for these records, so the row's own value is sent unchanged.
    if (!store(list_->field(QStringLiteral("stat_name")).toString(), date, pcs, chosen_code, chosen_name, c1))
        return;
    // The row receives the very values that were sent. Besides keeping the grid right without a
    // new query, this makes them the old values that a second edit of the same row will send.
    list_->edit();
    list_->set_field(QStringLiteral("date"), date);
    list_->set_field(QStringLiteral("pcs"), pcs);
    list_->set_field(QStringLiteral("ctrno"), chosen_code);
    list_->set_field(QStringLiteral("ctrname"), chosen_name);
    list_->set_field(QStringLiteral("c1"), c1);
    list_->post();
    saved_ = true;
    accept();
}
