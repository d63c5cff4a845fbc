/*
 * Lists a station's repeated scans of waybills over a period and moves one row at a time out of
 * fee settlement or back into it. FormShow sets the starting period, station and tab,
 * bitbtn_serverClick gathers the criteria from the controls and fills ADOQuery, and both toolbar
 * moves end in move_current, which works on the current row of that record set. The row's visible
 * and c2 fields carry its state: they decide the colour and the client's refusals, and visible is
 * rewritten once the server has agreed. Changing the tab or the radio buttons takes effect at the
 * next query.
 */
#include "s_delete_repeatfrm.h"

#include "appclock.h"
#include "bitbtn.h"
#include "datagrid.h"
#include "datetimepicker_new.h"
#include "dberror.h"
#include "edit_new.h"
#include "focuscolour.h"
#include "loginvalues.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "recordsetmodel.h"
#include "seam.h"

#include <QColor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>

namespace {

// Cleared rows: yellow once settled into a bill, light red otherwise.
class ClearedRowsModel : public RecordSetModel {
public:
    using RecordSetModel::RecordSetModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        // Despite its name, a true visible marks a cleared row: move_current stores its clear flag
        // there. The record set is tested because the model may be asked to paint before it has
        // one.
        if (role == Qt::BackgroundRole && index.isValid() && record_set()
            && record_set()->value(index.row(), QStringLiteral("visible")).toBool()) {
            // Here a c2 of more than ten characters counts as a bill number: 11 characters give
            // yellow, 10 or none give light red. move_current puts the same field to
            // duplicates::is_settled instead.
            const bool billed = record_set()->value(index.row(), QStringLiteral("c2")).toString().size() > 10;
            return billed ? QColor(Qt::yellow) : QColor(255, 125, 125);
        }
        return RecordSetModel::data(index, role);
    }
};

// Tells the user why a row may not be moved. Failed calls go through monitor::report_failure
// instead, which also gets the database error.
void tell(QObject* owner, const QString& text)
{
    seam::MessageRequest r;
    r.owner = owner;
    r.icon = seam::Icon::Information;
    r.title = seam::title_warning;
    r.text = text;
    seam::message(r);
}

}  // namespace

Ts_delete_repeatForm::Ts_delete_repeatForm(QWidget* parent) : TtabletoolForm(parent)
{
    setObjectName(form_name);
    setWindowTitle(caption);
    monitor::hide_all({BitBtn_add, BitBtn_save, BitBtn_edit, BitBtn_print});
    // The base's delete button serves as 清除; its work is in the BitBtn_deleteClick override, and
    // this constructor makes no connection for it.
    BitBtn_delete->setText(QStringLiteral("清除"));
    BitBtn_delete->setToolTip(QStringLiteral("清除"));
    BitBtn1 = make_button<TBitBtn>(Panel5, "BitBtn1", QStringLiteral("取消"));
    Label_note = make_control<QLabel>(Panel5, "Label_note", QStringLiteral("注意：紅色為已清除財務處理，黄色為已結算"));
    toolbar_layout()->insertWidget(toolbar_layout()->indexOf(BitBtn_delete) + 1, BitBtn1);
    toolbar_layout()->addWidget(Label_note);

    Label_period = make_control<QLabel>(Panel1, "Label_period", QStringLiteral("時間"));
    Label_to = make_control<QLabel>(Panel1, "Label_to", QStringLiteral("至"));
    period.make(Panel1, {"DateTime1", "time1", "datetime2", "Time2"});
    Label_loc = make_control<QLabel>(Panel1, "Label_loc", QStringLiteral("操作站點"));
    Edit_loc = make_control<TEdit_new>(Panel1, "Edit_loc");
    BitBtn_loc = make_button<TBitBtn>(Panel1, "BitBtn_loc", QStringLiteral("..."));
    BitBtn_loc->setFixedWidth(26);
    Radio_11 = make_control<QRadioButton>(Panel1, "Radio_11", QStringLiteral("入庫"));
    Radio_12 = make_control<QRadioButton>(Panel1, "Radio_12", QStringLiteral("出庫"));
    Radio_11->setChecked(true);
    PageControl1 = make_control<QTabWidget>(Panel1, "PageControl1");
    // The order of the pages must follow duplicates::Listing, because listing() casts the tab
    // index straight to it. The pages stay empty: the tabs serve as a selector for the query.
    const char* const pages[] = {"TabSheet1", "TabSheet2", "TabSheet3", "TabSheet4"};
    const QString titles[] = {QStringLiteral("全部運單"), QStringLiteral("做兩次結算運單"), QStringLiteral("未處理運單"),
                              QStringLiteral("已清除結算運單")};
    for (int i = 0; i < 4; ++i)
        PageControl1->addTab(make_control<QWidget>(nullptr, pages[i]), titles[i]);
    PageControl1->setMaximumHeight(30);
    bitbtn_server = make_button<TBitBtn>(Panel1, "bitbtn_server", QStringLiteral("服務器查詢"));

    auto* criteria = new QGridLayout;
    criteria->addWidget(Label_period, 0, 0);
    criteria->addWidget(period.date_from, 0, 1);
    criteria->addWidget(period.time_from, 0, 2);
    criteria->addWidget(Label_to, 0, 3);
    criteria->addWidget(period.date_to, 0, 4);
    criteria->addWidget(period.time_to, 0, 5);
    criteria->addWidget(Label_loc, 1, 0);
    criteria->addWidget(Edit_loc, 1, 1, 1, 2);
    criteria->addWidget(BitBtn_loc, 1, 3);
    criteria->addWidget(Radio_11, 1, 4);
    criteria->addWidget(Radio_12, 1, 5);
    criteria->addWidget(bitbtn_server, 0, 6, 2, 1);
    // Column 7 holds nothing and takes the spare width, which keeps the controls together on the
    // left.
    criteria->setColumnStretch(7, 1);
    header_layout()->addLayout(criteria);
    header_layout()->addWidget(PageControl1);

    // The lookup is built on the edit and its button, so both must exist by now.
    station = new monitor::LookupField(this, Edit_loc, BitBtn_loc, 1);
    station->enter_moves_on();

    Radio_1->setText(QStringLiteral("運單號碼"));
    for (QRadioButton* radio : {Radio_2, Radio_3, Radio_4, Radio_5, Radio_6, Radio_7})
        radio->hide();

    DBEh->use_model(new ClearedRowsModel(DBEh));
    DBEh->set_columns({
        {QStringLiteral("jobno"), QStringLiteral("運單號碼"), true, 110},
        {QStringLiteral("date"), QStringLiteral("掃描時間"), true, 130},
        {QStringLiteral("pcs"), QStringLiteral("件數"), true, 45},
        {QStringLiteral("loc_name"), QStringLiteral("當前站點"), true, 90},
        {QStringLiteral("n3"), QStringLiteral("費用"), true, 70},
        {QStringLiteral("cc_charge"), QStringLiteral("到付款"), true, 70},
        {QStringLiteral("cod_charge"), QStringLiteral("代收款"), true, 70},
        {QStringLiteral("c2"), QStringLiteral("帳單號碼"), true, 100},
        {QStringLiteral("stat_name"), QStringLiteral("狀態"), true, 110},
        {QStringLiteral("ctrname"), QStringLiteral("來源/去向"), true, 90},
        {QStringLiteral("operator"), QStringLiteral("操作員"), true, 70},
        {QStringLiteral("cleared_at"), QStringLiteral("清除時間"), true, 130},
        {QStringLiteral("cleared_by"), QStringLiteral("清除人"), true, 70},
    });

    connect(bitbtn_server, &QPushButton::clicked, this, [this] { bitbtn_serverClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
}

Ts_delete_repeatForm::~Ts_delete_repeatForm() = default;

void Ts_delete_repeatForm::FormShow()
{
    TtabletoolForm::FormShow();
    search_fields = QStringList{"jobno"};
    // The plain title is kept before a query adds its count. Appending to windowTitle() at each
    // query would string the counts together.
    kept_caption_ = windowTitle();
    PageControl1->setCurrentIndex(0);
    period.set(monitor::days_to_now(app_now(), 2));
    station->take_login_station(monitor::StationRule::Type);
    focus_field(period.date_from);
}

duplicates::Listing Ts_delete_repeatForm::listing() const
{
    // The clamp keeps the cast within the four listings; a tab widget with no current page reports
    // -1, which becomes 0, the full list.
    return static_cast<duplicates::Listing>(qBound(0, PageControl1->currentIndex(), 3));
}

duplicates::Direction Ts_delete_repeatForm::direction() const
{
    // Inbound is the fallback: Radio_11 itself is not asked.
    return Radio_12->isChecked() ? duplicates::Direction::Outbound : duplicates::Direction::Inbound;
}

void Ts_delete_repeatForm::bitbtn_serverClick()
{
    if (station->is_blank()) {
        seam::warning(this, QStringLiteral("操作站點不能為空！！！"));
        focus_field(Edit_loc);
        return;
    }
    // The period is checked only once the form is online, so the user gets one complaint at a
    // time.
    if (!monitor::require_online(this) || !period.check(this))
        return;
    duplicates::Criteria c;
    c.from = period.from();
    c.to = period.to();
    c.station = station->code();
    c.direction = direction();
    c.listing = listing();
    DbError error;
    const bool opened = monitor::open_statement(ADOQuery, ADOQuery_link, duplicates::listing(c), &error);
    // A failed query counts as 0 rows, so the title never keeps the count of an earlier list; the
    // failure is reported after the title is set.
    const int rows = opened ? ADOQuery->record_count() : 0;
    setWindowTitle(kept_caption_ + QStringLiteral(" 共") + QString::number(rows) + QStringLiteral("筆記錄！！！"));
    if (!opened)
        monitor::report_failure(this, error, QStringLiteral("收集數據失敗！！！"));
}

void Ts_delete_repeatForm::BitBtn_deleteClick() { move_current(true); }

void Ts_delete_repeatForm::BitBtn1Click() { move_current(false); }

// Both moves share this path: local checks, question, server call, then the change in the list.
// The checks spare a useless question and call, but the server's answer decides.
bool Ts_delete_repeatForm::move_current(bool clear)
{
    if (!ADOQuery->is_active() || ADOQuery->is_empty())
        return false;
    const bool cleared = ADOQuery->field(QStringLiteral("visible")).toBool();
    const bool settled = duplicates::is_settled(ADOQuery->field(QStringLiteral("c2")).toString());
    // When clearing, settlement is tested before the present state, so a row both cleared and
    // settled is refused as settled. When cancelling, the order is reversed: a settled row that
    // was never cleared is refused as unchanged, and the settled refusal is left for rows that are
    // cleared.
    if (clear && settled) {
        tell(this, duplicates::refusal_text(duplicates::settled, true));
        return false;
    }
    // Equal flags mean the row is already in the state asked for.
    if (cleared == clear) {
        tell(this, duplicates::refusal_text(duplicates::unchanged, clear));
        return false;
    }
    if (!clear && settled) {
        tell(this, duplicates::refusal_text(duplicates::settled, false));
        return false;
    }
    const QString question = clear ? QStringLiteral("你真的要清除此筆的結算！！！") : QStringLiteral("你真的要取消清除嗎？");
    if (seam::ask(this, question) != seam::Yes)
        return false;

    Tpod_clearsettle call(ADOQuery_link);
    call.id = ADOQuery->field(QStringLiteral("id"));
    call.clear = clear;
    call.operator_ = login().login_userid;
    DbError error;
    const int answer = call.run(&error);
    if (answer == duplicates::failed) {
        monitor::report_failure(this, error, clear ? QStringLiteral("清除結算失敗！！！") : QStringLiteral("取消清除失敗！！！"));
        return false;
    }
    // The server may still refuse after the local checks have passed, for instance when the row
    // has changed since it was listed. Its answer code goes through the same refusal_text as the
    // local refusals.
    if (answer != duplicates::done) {
        tell(this, duplicates::refusal_text(answer, clear));
        return false;
    }
    // The list shows the new state at once; the next query regroups it.
    ADOQuery->edit();
    ADOQuery->set_field(QStringLiteral("visible"), clear);
    // Both moves stamp the row, so after 取消 these two fields show who put it back and when. The
    // time is the client's app_now() until the next query.
    ADOQuery->set_field(QStringLiteral("cleared_at"), app_now());
    ADOQuery->set_field(QStringLiteral("cleared_by"), login().login_userid);
    ADOQuery->post();
    return true;
}
