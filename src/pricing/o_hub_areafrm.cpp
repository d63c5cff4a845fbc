/*
 * Maintains three dependent lists: pricing-zone schemes, the areas of the current scheme and the
 * destinations of the current area. FormShow reads the schemes and the first scheme's areas; after
 * that two repeating timers compare the current rows with the remembered keys and reload the level
 * below when they differ. Saves and deletes fill the record object of their level, which is
 * created on first use and tied to that level's list, and pass its result code through one
 * reporting function. ADOQuery_selectdest is a cache of destinations without an area, closed when
 * it may no longer be true and read again on demand.
 */
#include "o_hub_areafrm.h"

#include "bitbtn.h"
#include "datagrid.h"
#include "datamodule1.h"
#include "formparts.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "namedcontrol.h"
#include "o_addhub_areadlg.h"
#include "o_addquote_areadlg.h"
#include "recordset.h"
#include "search_basic_threedlg.h"
#include "seam.h"
#include "serverlink.h"

#include <QAbstractItemView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A closed list counts as having no rows, so callers may read the current row's fields after this
// one test.
bool has_rows(const RecordSet* rs)
{
    return rs->is_active() && !rs->is_empty();
}

// Twelve rows give "共12筆"; a closed list gives "共0筆", the same text the labels start with.
QString count_text(const RecordSet* rs)
{
    return QStringLiteral("共%1筆").arg(rs->is_active() ? rs->record_count() : 0);
}

// The grid only displays and selects whole single rows. Cells cannot be edited in place, so
// changes have to go through the dialogs and the save methods.
DataGrid* make_grid(QWidget* parent, const char* name, RecordSet* rows, const QList<GridColumn>& columns)
{
    auto* grid = make_control<DataGrid>(parent, name);
    grid->set_record_set(rows);
    grid->set_columns(columns);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    return grid;
}

// Filled by position in the save methods, so the order of the fields matters. An empty code_exists
// or name_exists means that this level has no such refusal.
struct Refusals {
    QString code_exists;
    QString name_exists;
    QString delete_failed;
    QString save_failed;
};

// What a save's result shows: "1" and an error's text go back to the
// caller, a refusal's warning leaves "".
QString report(QWidget* owner, int operation, const QString& result, const Refusals& texts)
{
    if (result == QLatin1String("1"))
        return result;
    // With an empty text the code is not treated as a refusal and falls through to the general
    // error handling below. Destinations do this for "3", as they pass no name_exists text.
    if (result == QLatin1String("2") && !texts.code_exists.isEmpty()) {
        seam::warning(owner, texts.code_exists);
        return {};
    }
    if (result == QLatin1String("3") && !texts.name_exists.isEmpty()) {
        seam::warning(owner, texts.name_exists);
        return {};
    }
    // The warning depends on handle_db_error returning true; otherwise nothing more is shown here.
    // The result goes back to the caller in both cases, so a failed save can be told from a
    // refusal, which gives "".
    if (handle_db_error(owner, result))
        seam::warning(owner, operation == DataClass::op_delete ? texts.delete_failed : texts.save_failed);
    return result;
}

}  // namespace

To_hub_areaform::To_hub_areaform(QWidget* parent) : TtoolcommonForm(parent)
{
    setObjectName(form_name);
    setWindowTitle(caption);
    Panel5->hide();

    // The four record sets must exist before the grids, because make_grid hands three of them
    // over. The fourth has no grid here and feeds the dialog that adds destinations.
    ADOQuery_quote_area = make_control<RecordSet>(this, "ADOQuery_quote_area");
    ADOQuery_hub_area = make_control<RecordSet>(this, "ADOQuery_hub_area");
    ADOQuery_area_dest = make_control<RecordSet>(this, "ADOQuery_area_dest");
    ADOQuery_selectdest = make_control<RecordSet>(this, "ADOQuery_selectdest");

    auto* body = new QHBoxLayout;
    header_layout()->addLayout(body, 1);
    // Both stretches are needed: one lets the body grow inside the header layout, the other lets
    // Panel1 take the spare room of the form.
    form_layout()->setStretchFactor(Panel1, 1);

    GroupBox_quote_area = make_control<QGroupBox>(Panel1, "GroupBox_quote_area", caption);
    auto* left = new QVBoxLayout(GroupBox_quote_area);
    DBGrid_quote_area = make_grid(GroupBox_quote_area, "DBGrid_quote_area", ADOQuery_quote_area,
                                  {{QStringLiteral("quoteno"), QStringLiteral("代號"), true, 80},
                                   {QStringLiteral("quotename"), QStringLiteral("名稱"), true, 140},
                                   {QStringLiteral("loc_code"), QStringLiteral("設定站點"), true, 70}});
    left->addWidget(DBGrid_quote_area, 1);
    auto* left_buttons = new QHBoxLayout;
    BitBtn_addquote = make_button<TBitBtn>(GroupBox_quote_area, "BitBtn_addquote", QStringLiteral("新增"));
    BitBtn_editquote = make_button<TBitBtn>(GroupBox_quote_area, "BitBtn_editquote", QStringLiteral("修改"));
    BitBtn_delquote = make_button<TBitBtn>(GroupBox_quote_area, "BitBtn_delquote", QStringLiteral("刪除"));
    for (TBitBtn* b : {BitBtn_addquote, BitBtn_editquote, BitBtn_delquote})
        left_buttons->addWidget(b);
    // The stretch after the buttons keeps them together on the left. In the two rows on the right
    // it stands between the count and the buttons instead.
    left_buttons->addStretch(1);
    left->addLayout(left_buttons);
    body->addWidget(GroupBox_quote_area, 1);

    auto* right = new QVBoxLayout;
    GroupBox_hub_area = make_control<QGroupBox>(Panel1, "GroupBox_hub_area", QStringLiteral("區域"));
    auto* areas = new QVBoxLayout(GroupBox_hub_area);
    DBGrid_hub_area = make_grid(GroupBox_hub_area, "DBGrid_hub_area", ADOQuery_hub_area,
                                {{QStringLiteral("area"), QStringLiteral("區域代號"), true, 90},
                                 {QStringLiteral("areaname"), QStringLiteral("區域名稱"), true, 160}});
    areas->addWidget(DBGrid_hub_area, 1);
    auto* area_buttons = new QHBoxLayout;
    Label_areacount = make_control<QLabel>(GroupBox_hub_area, "Label_areacount", QStringLiteral("共0筆"));
    paint_text_red(Label_areacount);
    BitBtn_addarea = make_button<TBitBtn>(GroupBox_hub_area, "BitBtn_addarea", QStringLiteral("新增區域"));
    BitBtn_delarea = make_button<TBitBtn>(GroupBox_hub_area, "BitBtn_delarea", QStringLiteral("刪除區域"));
    BitBtn_editarea = make_button<TBitBtn>(GroupBox_hub_area, "BitBtn_editarea", QStringLiteral("修改區域"));
    area_buttons->addWidget(Label_areacount);
    area_buttons->addStretch(1);
    for (TBitBtn* b : {BitBtn_addarea, BitBtn_delarea, BitBtn_editarea})
        area_buttons->addWidget(b);
    areas->addLayout(area_buttons);
    right->addWidget(GroupBox_hub_area, 1);

    GroupBox_area_dest = make_control<QGroupBox>(Panel1, "GroupBox_area_dest", QStringLiteral("目的地"));
    auto* dests = new QVBoxLayout(GroupBox_area_dest);
    DBGrid_area_dest = make_grid(GroupBox_area_dest, "DBGrid_area_dest", ADOQuery_area_dest,
                                 {{QStringLiteral("ename"), QStringLiteral("目的代號"), true, 90},
                                  {QStringLiteral("cname"), QStringLiteral("目的名稱"), true, 160}});
    dests->addWidget(DBGrid_area_dest, 1);
    auto* dest_buttons = new QHBoxLayout;
    Label_destcount = make_control<QLabel>(GroupBox_area_dest, "Label_destcount", QStringLiteral("共0筆"));
    paint_text_red(Label_destcount);
    BitBtn_adddest = make_button<TBitBtn>(GroupBox_area_dest, "BitBtn_adddest", QStringLiteral("新增目的地"));
    BitBtn_deldest = make_button<TBitBtn>(GroupBox_area_dest, "BitBtn_deldest", QStringLiteral("刪除目的地"));
    dest_buttons->addWidget(Label_destcount);
    dest_buttons->addStretch(1);
    for (TBitBtn* b : {BitBtn_adddest, BitBtn_deldest})
        dest_buttons->addWidget(b);
    dests->addLayout(dest_buttons);
    right->addWidget(GroupBox_area_dest, 1);
    body->addLayout(right, 1);

    connect(BitBtn_addquote, &QPushButton::clicked, this, &To_hub_areaform::BitBtn_addquoteClick);
    connect(BitBtn_editquote, &QPushButton::clicked, this, &To_hub_areaform::BitBtn_editquoteClick);
    connect(BitBtn_delquote, &QPushButton::clicked, this, &To_hub_areaform::BitBtn_delquoteClick);
    connect(BitBtn_addarea, &QPushButton::clicked, this, &To_hub_areaform::BitBtn_addareaClick);
    connect(BitBtn_editarea, &QPushButton::clicked, this, &To_hub_areaform::BitBtn_editareaClick);
    connect(BitBtn_delarea, &QPushButton::clicked, this, &To_hub_areaform::BitBtn_delareaClick);
    connect(BitBtn_adddest, &QPushButton::clicked, this, &To_hub_areaform::BitBtn_adddestClick);
    connect(BitBtn_deldest, &QPushButton::clicked, this, &To_hub_areaform::BitBtn_deldestClick);

    // Running from creation: the level below follows the current row.
    Timer_quote = make_timer(this, "Timer_quote", follow_interval_ms, false);
    Timer_area = make_timer(this, "Timer_area", follow_interval_ms, false);
    connect(Timer_quote, &QTimer::timeout, this, &To_hub_areaform::Timer_quoteTimer);
    connect(Timer_area, &QTimer::timeout, this, &To_hub_areaform::Timer_areaTimer);
    // The first tick comes a full interval after the start. Ticks before the schemes are read find
    // no rows and only close the lower lists and reset their counts.
    Timer_quote->start();
    Timer_area->start();
}

To_hub_areaform::~To_hub_areaform() = default;

// Created on first use and kept for the life of the form. Reading the list and saving share this
// one object, so its fields still hold the values of the last save until the next one sets them.
Tquote_area& To_hub_areaform::quote_area()
{
    if (!quote_area_) {
        quote_area_ = std::make_unique<Tquote_area>();
        quote_area_->use_list(ADOQuery_quote_area);
    }
    return *quote_area_;
}

Thub_area& To_hub_areaform::hub_area()
{
    if (!hub_area_) {
        hub_area_ = std::make_unique<Thub_area>();
        hub_area_->use_list(ADOQuery_hub_area);
    }
    return *hub_area_;
}

Tarea_dest& To_hub_areaform::area_dest()
{
    if (!area_dest_) {
        area_dest_ = std::make_unique<Tarea_dest>();
        area_dest_->use_list(ADOQuery_area_dest);
    }
    return *area_dest_;
}

void To_hub_areaform::FormShow()
{
    TtoolcommonForm::FormShow();
    readquote_areaExecute();
    if (has_rows(ADOQuery_quote_area)) {
        // Remembering the scheme here lets its areas show at once, and the next tick of
        // Timer_quote finds it already loaded. The destinations are left to Timer_area.
        loaded_scheme_ = ADOQuery_quote_area->field(QStringLiteral("quoteno")).toString();
        areas_loaded_ = true;
        readhub_areaExecute(loaded_scheme_);
        show_area_count();
    }
}

// ------------------------------------------------------------------ lists

void To_hub_areaform::readquote_areaExecute()
{
    // open_list answers "1" on success and otherwise an error text, which goes to handle_db_error
    // first. The two reads below follow the same pattern.
    const QString result = quote_area().open_list(pricing_zones::schemes_of_station(login().login_station_code));
    if (result != QLatin1String("1") && handle_db_error(this, result))
        seam::warning(this, QStringLiteral("無法獲取批價分區！！！"));
}

void To_hub_areaform::readhub_areaExecute(const QString& scheme)
{
    const QString result = hub_area().open_list(pricing_zones::areas_of_scheme(scheme));
    if (result != QLatin1String("1") && handle_db_error(this, result))
        seam::warning(this, QStringLiteral("無法獲取區域資料！！！"));
}

void To_hub_areaform::readarea_destExecute(const QString& scheme, const QString& area)
{
    const QString result = area_dest().open_list(pricing_zones::destinations_of_area(scheme, area));
    if (result != QLatin1String("1") && handle_db_error(this, result))
        seam::warning(this, QStringLiteral("無法獲取目的地資料！！！"));
}

// An open list is reused without comparing its scheme. Code that changes the scheme or frees a
// destination must therefore close ADOQuery_selectdest, or the dialog would offer outdated rows.
bool To_hub_areaform::open_unzoned_dests(const QString& scheme)
{
    if (ADOQuery_selectdest->is_active())
        return true;
    const pricing_zones::ListQuery query = pricing_zones::unzoned_destinations(scheme);
    // Preset to a link failure, so a missing link reaches the same handling as a failed query;
    // with a link it is cleared before use.
    DbError error = DbError::link(QStringLiteral("沒有服務器連接"));
    if (ServerLink* link = TDataModule1::server_link()) {
        error = DbError();
        const QSqlDatabase db = link->database(&error);
        if (!error.is_error() && ADOQuery_selectdest->open_query(db, query.sql, query.values, &error))
            return true;
    }
    // Closed after a failure so that the is_active() test above cannot take a failed read for a
    // usable list on the next call.
    ADOQuery_selectdest->close();
    if (handle_db_error(this, error.text))
        seam::warning(this, QStringLiteral("無法獲取到目的地數據！！！"));
    return false;
}

void To_hub_areaform::show_area_count()
{
    Label_areacount->setText(count_text(ADOQuery_hub_area));
}

void To_hub_areaform::show_dest_count()
{
    Label_destcount->setText(count_text(ADOQuery_area_dest));
}

// Polls instead of reacting to a row change. If "A" is loaded and the user moves to "B", the next
// tick loads the areas of "B", and later ticks see no difference and return.
void To_hub_areaform::Timer_quoteTimer()
{
    if (!has_rows(ADOQuery_quote_area)) {
        ADOQuery_hub_area->close();
        // Without this reset, the same scheme coming back after an empty list would look already
        // loaded and its areas would stay closed.
        areas_loaded_ = false;
        show_area_count();
        return;
    }
    const QString scheme = ADOQuery_quote_area->field(QStringLiteral("quoteno")).toString();
    if (areas_loaded_ && scheme == loaded_scheme_)
        return;
    // Remembered whatever the outcome, so that a list that cannot be read
    // warns once per scheme, not every second.
    loaded_scheme_ = scheme;
    areas_loaded_ = true;
    readhub_areaExecute(scheme);
    // The cached destinations belong to the previous scheme, so they are dropped here and read
    // again when the user next adds a destination.
    ADOQuery_selectdest->close();
    show_area_count();
}

void To_hub_areaform::Timer_areaTimer()
{
    if (!has_rows(ADOQuery_hub_area)) {
        ADOQuery_area_dest->close();
        dests_loaded_ = false;
        show_dest_count();
        return;
    }
    // The scheme is read from the area row, not from the scheme list, so the key fits the areas
    // actually loaded even when the scheme selection has just moved on.
    const QString scheme = ADOQuery_hub_area->field(QStringLiteral("hub")).toString();
    const QString area = ADOQuery_hub_area->field(QStringLiteral("area")).toString();
    // Both parts of the key count, since two schemes may use the same area code: moving from area
    // "1" of "A" to area "1" of "B" must reload. The flag covers the first load, when the
    // remembered texts are still empty.
    if (dests_loaded_ && scheme == loaded_dest_scheme_ && area == loaded_dest_area_)
        return;
    // Stored before the read, so a failing read is not repeated on every tick while the same area
    // stays current.
    loaded_dest_scheme_ = scheme;
    loaded_dest_area_ = area;
    dests_loaded_ = true;
    readarea_destExecute(scheme, area);
    show_dest_count();
}

// ------------------------------------------------------------------ saves

QString To_hub_areaform::save_quote_area(QWidget* owner, int operation, const QString& code, const QString& name,
                                        const QString& remark)
{
    // The record is shared between calls, so each value is set again before save(). A delete
    // passes empty texts for the name and the remark.
    Tquote_area& record = quote_area();
    record.quoteno = code;
    record.quotename = name;
    record.remark = remark;
    record.loc_code = login().login_station_code;
    record.operator_ = login().login_userid;
    return report(owner, operation, record.save(operation),
                  {QStringLiteral("代號重復！！！"), QStringLiteral("名稱重復！！！"),
                   QStringLiteral("無法刪除分區資料，請重新刪除！！！"),
                   QStringLiteral("無法保存分區資料，請重新保存！！！")});
}

QString To_hub_areaform::save_hub_area(QWidget* owner, int operation, const QString& scheme, const QString& area,
                                      const QString& name)
{
    // The scheme code goes into the field hub, the same field that the area rows are read back by
    // elsewhere in this form.
    Thub_area& record = hub_area();
    record.hub = scheme;
    record.area = area;
    record.areaname = name;
    record.loc_code = login().login_station_code;
    record.operator_ = login().login_userid;
    return report(owner, operation, record.save(operation),
                  {QStringLiteral("區域代號重復！！！"), QStringLiteral("區域名稱重復！！！"),
                   QStringLiteral("無法刪除區域資料，請重新刪除！！！"),
                   QStringLiteral("無法保存區域資料，請重新保存！！！")});
}

QString To_hub_areaform::save_area_dest(QWidget* owner, int operation, const QString& scheme, const QString& area,
                                       const QString& dest, const QString& dest_name)
{
    Tarea_dest& record = area_dest();
    record.hub = scheme;
    record.area = area;
    record.ename = dest;
    record.cname = dest_name;
    record.loc_code = login().login_station_code;
    record.operator_ = login().login_userid;
    // The empty second text means there is no name refusal for destinations, so a result of "3" is
    // reported as an ordinary error.
    return report(owner, operation, record.save(operation),
                  {QStringLiteral("目的地重復！！！"), QString(), QStringLiteral("無法刪除目的地資料，請重新刪除！！！"),
                   QStringLiteral("無法保存目的地資料，請重新保存！！！")});
}

// ---------------------------------------------------------------- buttons

void To_hub_areaform::run_scheme_dialog(int mode)
{
    // The dialog gets this form as parent. It is released with deleteLater, which leaves the
    // deletion to the event loop after this handler has returned.
    auto* dialog = new To_addquote_areadialog(mode, caption, this);
    seam::run_dialog(dialog);
    dialog->deleteLater();
}

void To_hub_areaform::BitBtn_addquoteClick()
{
    if (ADOQuery_quote_area->is_active())
        run_scheme_dialog(To_addquote_areadialog::mode_add);
}

void To_hub_areaform::BitBtn_editquoteClick()
{
    if (has_rows(ADOQuery_quote_area))
        run_scheme_dialog(To_addquote_areadialog::mode_edit);
}

// Any answer but Yes to either question ends the method before something is sent. The second
// question warns about the areas that go with the scheme.
void To_hub_areaform::BitBtn_delquoteClick()
{
    if (!has_rows(ADOQuery_quote_area))
        return;
    if (seam::ask(this, text_ask_delete, seam::Yes | seam::No, seam::No) != seam::Yes)
        return;
    if (seam::ask(this, text_ask_delete_scheme, seam::Yes | seam::No, seam::No) != seam::Yes)
        return;
    // The code alone identifies the scheme. The result is not needed, because report has already
    // shown a failure, and Timer_quote loads the areas of whichever scheme becomes current.
    save_quote_area(this, DataClass::op_delete, ADOQuery_quote_area->field(QStringLiteral("quoteno")).toString(),
                    QString(), QString());
}

void To_hub_areaform::run_area_dialog(int mode)
{
    // The callers have checked that a scheme row exists, so the field can be read here without
    // another test.
    const QString scheme = ADOQuery_quote_area->field(QStringLiteral("quoteno")).toString();
    auto* dialog = new To_addhub_areadialog(mode, ADOQuery_hub_area, QStringLiteral("區域"), scheme, this);
    seam::run_dialog(dialog);
    dialog->deleteLater();
    // Updated at once whatever the dialog's outcome, because Timer_quote refreshes the count only
    // when the scheme changes or the scheme list has no rows.
    show_area_count();
}

void To_hub_areaform::BitBtn_addareaClick()
{
    if (has_rows(ADOQuery_quote_area) && ADOQuery_hub_area->is_active())
        run_area_dialog(To_addhub_areadialog::mode_add);
}

void To_hub_areaform::BitBtn_editareaClick()
{
    if (has_rows(ADOQuery_quote_area) && has_rows(ADOQuery_hub_area))
        run_area_dialog(To_addhub_areadialog::mode_edit);
}

void To_hub_areaform::BitBtn_delareaClick()
{
    if (!has_rows(ADOQuery_hub_area))
        return;
    if (seam::ask(this, text_ask_delete, seam::Yes | seam::No, seam::No) != seam::Yes)
        return;
    if (seam::ask(this, text_ask_delete_area, seam::Yes | seam::No, seam::No) != seam::Yes)
        return;
    // Scheme and area both come from the area row itself. The key therefore matches the row the
    // user sees, even if another scheme was selected and the timer has not yet loaded its areas.
    const QString result = save_hub_area(this, DataClass::op_delete,
                                         ADOQuery_hub_area->field(QStringLiteral("hub")).toString(),
                                         ADOQuery_hub_area->field(QStringLiteral("area")).toString(), QString());
    if (result == QLatin1String("1")) {
        // Destinations of the deleted area may be free again, so the cached list is dropped. The
        // destination grid is left to Timer_area, which notices the new current area or the empty
        // list.
        ADOQuery_selectdest->close();
        show_area_count();
    }
}

void To_hub_areaform::BitBtn_adddestClick()
{
    // Needs a current area to add to and an open destination list, which may still be empty.
    if (!has_rows(ADOQuery_hub_area) || !ADOQuery_area_dest->is_active())
        return;
    // The failure has already been shown when this returns false, so the dialog is simply not
    // opened.
    if (!open_unzoned_dests(ADOQuery_quote_area->field(QStringLiteral("quoteno")).toString()))
        return;
    auto* dialog = new Tsearch_basic_threedialog(this, ADOQuery_selectdest,
                                                 ADOQuery_hub_area->field(QStringLiteral("hub")).toString(),
                                                 ADOQuery_hub_area->field(QStringLiteral("area")).toString());
    seam::run_dialog(dialog);
    dialog->deleteLater();
    show_dest_count();
}

void To_hub_areaform::BitBtn_deldestClick()
{
    if (!has_rows(ADOQuery_area_dest))
        return;
    if (seam::ask(this, text_ask_delete, seam::Yes | seam::No, seam::No) != seam::Yes)
        return;
    // The full key of scheme, area and destination is taken from the destination row, not from the
    // two lists above, which may already stand on another row.
    const QString result = save_area_dest(this, DataClass::op_delete,
                                          ADOQuery_area_dest->field(QStringLiteral("hub")).toString(),
                                          ADOQuery_area_dest->field(QStringLiteral("area")).toString(),
                                          ADOQuery_area_dest->field(QStringLiteral("ename")).toString(), QString());
    if (result == QLatin1String("1")) {
        // The removed destination has no area now. Closing the cache makes the next add read the
        // list again, so that it can be offered there.
        ADOQuery_selectdest->close();
        show_dest_count();
    }
}
