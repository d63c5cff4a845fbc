/*
 * Drives a two-page window over two record sets: ADOQuery1 holds the quote files, ADOQuery2 the
 * rows of the current file. Showing the window, opening the rows page and refreshing only start a
 * timer; its handler runs the select, and the rows load needs a current record in ADOQuery1. The
 * button handlers branch on the page shown, check for a record and open a dialog or, for a delete,
 * call save_quote_file() or save_quote_row(). Those two fill a helper object kept between calls
 * and turn its result code into a warning.
 */
#include "o_quote_tablefrm.h"

#include "apppath.h"
#include "bitbtn.h"
#include "bj_quote_addquote_dlg.h"
#include "bj_quote_addquoteno_dlg.h"
#include "c_quote_copydlg.h"
#include "d_jb_base_getbase.h"
#include "d_quote_addquote.h"
#include "d_quote_addquoteno.h"
#include "datagrid.h"
#include "datamodule1.h"
#include "edit_new.h"
#include "formparts.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "namedcontrol.h"
#include "quotefile_rules.h"
#include "recordset.h"
#include "recordsetmodel.h"
#include "seam.h"
#include "serverlink.h"
#include "statformparts.h"
#include "tlinkserver_status.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The rows grid paints a row without an id (added here, not reloaded yet).
class QuoteRowModel : public RecordSetModel {
public:
    using RecordSetModel::RecordSetModel;
    // Only the background role is answered here, and only for a row without an id. The id is
    // looked up by row whatever the column, so the colour covers the whole row.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::BackgroundRole && record_set() && index.isValid()) {
            const QVariant id = record_set()->value(index.row(), QStringLiteral("id"));
            // Null and 0 count alike. The edit and delete handlers test only toInt() == 0, which
            // agrees with this because a null variant converts to 0.
            if (id.isNull() || id.toInt() == 0)
                return To_quote_tableForm::unsaved_colour;
        }
        return RecordSetModel::data(index, role);
    }
};

// These names must match the field names given to DBeh2->set_columns(); a field renamed in one
// place only would no longer be switched by show_row_columns().
const QStringList weight_columns{"wt_break1", "wt_break2", "class", "hub", "igram", "iunit",
                                 "ngram", "nunit", "isseal", "sealquote"};

}  // namespace

// Works on widgets the base constructor has already made, such as Panel5 and PageControl1. No data
// is read here; the first load is started by FormShow().
To_quote_tableForm::To_quote_tableForm(QWidget* parent) : Ttable_cen1Form(parent)
{
    setObjectName(form_name);
    setWindowTitle(caption);

    Panel_search1->hide();
    BitBtn_print->hide();
    BitBtn_save->hide();
    for (TBitBtn* shown : {BitBtn_add, BitBtn_edit, BitBtn_delete})
        shown->show();
    BitBtn_copy = make_button<TBitBtn>(Panel5, "BitBtn_copy", QStringLiteral("复制"));
    BitBtn_refresh = make_button<TBitBtn>(Panel5, "BitBtn_refresh", QStringLiteral("刷新"));
    // Inserting at the index of BitBtn_delete puts copy just before it: with delete at 2, copy
    // takes 2 and delete moves to 3. The index of BitBtn_excel is looked up after that shift, so
    // refresh still lands right behind it.
    toolbar_layout()->insertWidget(toolbar_layout()->indexOf(BitBtn_delete), BitBtn_copy);
    toolbar_layout()->insertWidget(toolbar_layout()->indexOf(BitBtn_excel) + 1, BitBtn_refresh);

    // The legend of the pricing methods.
    GroupBox_method = make_control<QGroupBox>(Panel1, "GroupBox_method", QStringLiteral("三種批價算法"));
    auto* legend = new QHBoxLayout(GroupBox_method);
    // Letter A is the quotetype value that show_row_columns() and the band check in
    // BitBtn_deleteClick() test for. B and C are treated alike in this form.
    for (const auto& [letter, text] : {std::pair{"A.", "按重量批價"}, {"B.", "按票數批價"}, {"C.", "按件數批價"}})
        legend->addWidget(new QLabel(QString::fromUtf8(letter) + QString::fromUtf8(text), GroupBox_method));
    legend->addStretch(1);
    header_layout()->addWidget(GroupBox_method);

    PageControl1->setTabText(0, QStringLiteral("報價檔號"));
    PageControl1->setTabText(1, QStringLiteral("報價明細"));

    DBEh1->set_columns({
        {QStringLiteral("quoteno"), QStringLiteral("報價檔號"), true, 70},
        {QStringLiteral("quotename"), QStringLiteral("報價檔名稱"), true, 150},
        {QStringLiteral("quotetype"), QStringLiteral("批價算法"), true, 60},
        {QStringLiteral("price"), QStringLiteral("單價"), true, 70},
        {QStringLiteral("network"), QStringLiteral("網絡代號"), false, 60},
        {QStringLiteral("basequote"), QStringLiteral("基本報價檔"), false, 70},
        {QStringLiteral("quote_area"), QStringLiteral("分區方法"), true, 70},
        {QStringLiteral("remark"), QStringLiteral("備注"), true, 150},
        {QStringLiteral("multiple"), QString(), false, 50},
        {QStringLiteral("loc_code"), QStringLiteral("設置站點"), true, 60},
        {QStringLiteral("operator"), QStringLiteral("設置人"), true, 60},
        {QStringLiteral("update_date"), QStringLiteral("上次設置時間"), true, 130},
    });
    // The two lists pair by position, as quote_area with 分區方法, so an entry added or moved in one
    // needs the same change in the other.
    tab1_fields = QStringList{"quoteno", "quotename", "quotetype", "quote_area", "remark", "loc_code", "operator"};
    const QStringList search_titles{"報價檔號", "報價檔名稱", "批價算法", "分區方法", "備注", "設置站點", "設置人"};
    GroupBox1->set_titles(search_titles);

    DBeh2->use_model(new QuoteRowModel(DBeh2));
    // Lists the columns of all pricing methods at once. Which of them are seen is settled at each
    // rows load, when show_row_columns() finds them by field name.
    DBeh2->set_columns({
        {QStringLiteral("id"), QStringLiteral("id"), false, 40},
        {QStringLiteral("clno"), QStringLiteral("clno"), false, 60},
        {QStringLiteral("quoteno"), QStringLiteral("報價檔號"), true, 70},
        {QStringLiteral("type"), QStringLiteral("類型"), true, 50},
        {QStringLiteral("dest"), QStringLiteral("批價區域"), true, 70},
        {QStringLiteral("wt_break1"), QStringLiteral("起始重量"), true, 70},
        {QStringLiteral("wt_break2"), QStringLiteral("終止重量"), true, 70},
        {QStringLiteral("class"), QStringLiteral("貨品等級"), true, 70},
        {QStringLiteral("hub"), QStringLiteral("路線"), true, 60},
        {QStringLiteral("igram"), QStringLiteral("起重"), true, 60},
        {QStringLiteral("iunit"), QStringLiteral("起價"), true, 70},
        {QStringLiteral("ngram"), QStringLiteral("續重"), true, 60},
        {QStringLiteral("nunit"), QStringLiteral("續價"), true, 70},
        {QStringLiteral("isseal"), QStringLiteral("是否封頂"), true, 60},
        {QStringLiteral("sealquote"), QStringLiteral("封頂價格"), true, 70},
        {QStringLiteral("price"), QStringLiteral("單價"), true, 70},
    });
    GroupBox2->hide();

    // 查詢 of the rows page: the first row of these four values.
    GroupBox_find = make_control<QGroupBox>(TabSheet2, "GroupBox_find", QStringLiteral("查詢"));
    auto* find = new QHBoxLayout(GroupBox_find);
    // The first parameter is a reference to the member pointer, so the lambda both creates the
    // edit and stores it in the form. The order of the calls below is the order on screen.
    const auto add_find = [&](TEdit_new*& edit, const char* name, const QString& label) {
        find->addWidget(new QLabel(label, GroupBox_find));
        edit = make_control<TEdit_new>(GroupBox_find, name);
        find->addWidget(edit);
        statform::enter_moves_on(edit);
    };
    add_find(Edit_find_type, "Edit_find_type", QStringLiteral("類型"));
    add_find(Edit_find_dest, "Edit_find_dest", QStringLiteral("批價區域"));
    add_find(Edit_find_class, "Edit_find_class", QStringLiteral("貨品等級"));
    add_find(Edit_find_hub, "Edit_find_hub", QStringLiteral("路線"));
    BitBtn_find = make_button<TBitBtn>(GroupBox_find, "BitBtn_find", QStringLiteral("查詢"));
    find->addWidget(BitBtn_find);
    find->addStretch(1);
    // A vertical page layout takes the box at its top; another kind of layout just gets it
    // appended. Without a layout the box is still a child of the page but is not positioned.
    if (auto* page = qobject_cast<QVBoxLayout*>(TabSheet2->layout()))
        page->insertWidget(0, GroupBox_find);
    else if (TabSheet2->layout())
        TabSheet2->layout()->addWidget(GroupBox_find);
    // BitBtn_findClick() compares text exactly, so input is tidied when the field is left: " a1 "
    // becomes "A1" here, while the other three fields are trimmed but keep their case.
    connect(Edit_find_type, &TEdit_new::exited, this,
            [this] { Edit_find_type->setText(Edit_find_type->text().trimmed().toUpper()); });
    // The pointer is captured by value because the loop variable is gone by the time the signal
    // arrives.
    for (TEdit_new* edit : {Edit_find_dest, Edit_find_class, Edit_find_hub})
        connect(edit, &TEdit_new::exited, this, [edit] { edit->setText(edit->text().trimmed()); });

    Timer11 = make_timer(this, "Timer11", load_delay_ms);
    Timer22 = make_timer(this, "Timer22", load_delay_ms);
    connect(Timer11, &QTimer::timeout, this, &To_quote_tableForm::Timer11Timer);
    connect(Timer22, &QTimer::timeout, this, &To_quote_tableForm::Timer22Timer);
    connect(PageControl1, &QTabWidget::currentChanged, this, &To_quote_tableForm::page_changed);

    connect(BitBtn_add, &QPushButton::clicked, this, &To_quote_tableForm::BitBtn_addClick);
    connect(BitBtn_edit, &QPushButton::clicked, this, &To_quote_tableForm::BitBtn_editClick);
    connect(BitBtn_copy, &QPushButton::clicked, this, &To_quote_tableForm::BitBtn_copyClick);
    connect(BitBtn_delete, &QPushButton::clicked, this, &To_quote_tableForm::BitBtn_deleteClick);
    connect(BitBtn_refresh, &QPushButton::clicked, this, &To_quote_tableForm::BitBtn_refreshClick);
    connect(BitBtn_find, &QPushButton::clicked, this, &To_quote_tableForm::BitBtn_findClick);
}

To_quote_tableForm::~To_quote_tableForm() = default;

void To_quote_tableForm::FormShow()
{
    // Not the base's show: no button rights, no period.
    ADOQuery1_link = ADOQuery2_link = TDataModule1::server_link();
    // This emits currentChanged only if the rows page was current. page_changed() then cancels a
    // waiting rows load and drops the areas flag before the file list is loaded again.
    PageControl1->setCurrentIndex(0);
    Timer11->start();
}

bool To_quote_tableForm::rows_page_shown() const
{
    return PageControl1->currentIndex() == 1;
}

// False before a first successful load as well as for an empty list. Handlers ask this before they
// read a field of the current file.
bool To_quote_tableForm::files_ready() const
{
    return ADOQuery1->is_active() && !ADOQuery1->is_empty();
}

bool To_quote_tableForm::rows_ready() const
{
    return ADOQuery2->is_active() && !ADOQuery2->is_empty();
}

QString To_quote_tableForm::current_file_text(const char* field) const
{
    return files_ready() ? ADOQuery1->field(QString::fromLatin1(field)).toString() : QString();
}

// Leaving the rows page cancels a load that is still waiting. It also forgets the downloaded
// areas, since the user may now pick a file with another quote_area; without the reset
// fetch_areas() would keep the areas of the previous file.
void To_quote_tableForm::page_changed(int index)
{
    if (index == 1) {
        Timer22->start();
    } else {
        Timer22->stop();
        areas_downloaded_ = false;
    }
}

void To_quote_tableForm::Timer11Timer()
{
    // Stopped first, so that no return below leaves another timeout pending.
    Timer11->stop();
    if (!ADOQuery1_link)
        return;
    DbError error;
    const QSqlDatabase db = ADOQuery1_link->database(&error);
    const quotefile::Query q = quotefile::files_query(login().login_station_code);
    run_select(this, ADOQuery1, db, q.sql, QStringLiteral("quoteno"), q.values);
}

void To_quote_tableForm::Timer22Timer()
{
    // The file is read when the timer fires, not when the page was opened, so the rows belong to
    // whichever file is current at that moment. Without a file or a link the record set stays as
    // it was.
    Timer22->stop();
    if (!files_ready() || !ADOQuery2_link)
        return;
    show_row_columns(current_file_text("quotetype"));
    DbError error;
    const QSqlDatabase db = ADOQuery2_link->database(&error);
    const quotefile::Query q = quotefile::rows_query(ADOQuery1->field(QStringLiteral("quoteno")).toInt());
    // A failed select leads back to the file list, so the user is not left on a rows page that was
    // not loaded for this file. The page change also runs page_changed(0).
    if (!run_select(this, ADOQuery2, db, q.sql, QStringLiteral("quote"), q.values))
        PageControl1->setCurrentIndex(0);
}

// With "A" the ten weight columns appear and price is hidden; with "B", "C" or an empty method it
// is the other way round. Columns in neither group, such as dest, keep their visibility.
void To_quote_tableForm::show_row_columns(const QString& method)
{
    const bool by_weight = method == QLatin1String("A");
    for (int i = 0; i < DBeh2->column_count(); ++i) {
        const QString field = DBeh2->column(i).field;
        if (weight_columns.contains(field))
            DBeh2->set_column_visible(i, by_weight);
        else if (field == QLatin1String("price"))
            DBeh2->set_column_visible(i, !by_weight);
    }
}

// Goes through the same timers as the first loads. A second click within the delay restarts the
// wait, so quick clicks end in one select.
void To_quote_tableForm::BitBtn_refreshClick()
{
    if (rows_page_shown())
        Timer22->start();
    else
        Timer11->start();
}

// Scans the loaded rows from the top and makes the first full match current; no select is run. All
// four values must agree, and an empty field matches only an empty or null value, not everything.
// Pressing the button again finds the same row.
void To_quote_tableForm::BitBtn_findClick()
{
    if (!ADOQuery2->is_active())
        return;
    const QString type = Edit_find_type->text();
    const QString dest = Edit_find_dest->text();
    const QString cls = Edit_find_class->text();
    const QString hub = Edit_find_hub->text();
    const int before = ADOQuery2->current();
    // Paired with enable_controls() below. No return may be put between the two, or the controls
    // would stay disabled.
    ADOQuery2->disable_controls();
    bool found = false;
    // The condition on found ends the scan: with matches in rows 3 and 7, row 3 becomes current
    // and row 7 is not looked at.
    for (int row = 0; row < ADOQuery2->record_count() && !found; ++row) {
        found = ADOQuery2->value(row, QStringLiteral("type")).toString() == type
                && ADOQuery2->value(row, QStringLiteral("dest")).toString() == dest
                && ADOQuery2->value(row, QStringLiteral("class")).toString() == cls
                && ADOQuery2->value(row, QStringLiteral("hub")).toString() == hub;
        if (found)
            ADOQuery2->set_current(row);
    }
    // Without a match the row that was current stays so; a negative position means there is none
    // to go back to.
    if (!found && before >= 0)
        ADOQuery2->set_current(before);
    ADOQuery2->enable_controls();
}

// Connects on first use and keeps the connected object for later downloads. It is stored in
// getbase_ only after connect() returned "1", so a failed attempt leaves the pointer empty and the
// next call tries again.
bool To_quote_tableForm::refresh_cache_table(int index, const QString& table, const QString& code)
{
    if (!getbase_) {
        ServerLink* link = TDataModule1::server_link();
        auto made = std::make_unique<Tjb_base_getbase>();
        if (!link || made->connect(*link) != QLatin1String("1"))
            return false;
        getbase_ = std::move(made);
    }
    // The object is reused, so its inputs are set again before each download; otherwise the code
    // of the previous table would be used.
    getbase_->isnetwork_stano = false;
    getbase_->stattype = login().login_station_type;
    // The meaning of the code depends on the table: run_file_dialog() passes the network of the
    // login, fetch_areas() the quote_area of the current file.
    getbase_->comnetwork = code;
    getbase_->loc_code = login().login_station_code;
    getbase_->operator_ = login().login_userid;
    if (getbase_->download(app_path(QStringLiteral("\\datas")), index, table) == QLatin1String("1"))
        return true;
    // A failed download drops the object, which makes the next call connect afresh instead of
    // reusing a link that may be broken.
    getbase_.reset();
    return false;
}

// The flag takes the result of the download, so a failure is tried again at the next row dialog.
// After a success the areas are kept until page_changed() clears the flag.
void To_quote_tableForm::fetch_areas()
{
    if (!areas_downloaded_)
        areas_downloaded_ = refresh_cache_table(kind_hub_area, QStringLiteral("hub_area"), current_file_text("quote_area"));
}

void To_quote_tableForm::run_file_dialog(int mode)
{
    // Downloaded once per window, since a success is not reset anywhere in this form. The dialog
    // opens even if the download failed.
    if (!schemes_downloaded_)
        schemes_downloaded_ = refresh_cache_table(kind_quote_area, QStringLiteral("quote_area"), login().login_network);
    auto* dialog = new Tbj_quote_addquoteno_dialog(mode, this);
    seam::run_dialog(dialog);
    // deleteLater() destroys the dialog only once control is back in the event loop, so work still
    // running in it can finish.
    dialog->deleteLater();
}

void To_quote_tableForm::run_row_dialog(int mode)
{
    fetch_areas();
    // A new row takes its number from the current file, because the file may have no rows yet.
    // Change and copy take it from the row they start from.
    const qint32 number = mode == Tbj_quote_addquote_dialog::mode_add
                              ? ADOQuery1->field(QStringLiteral("quoteno")).toInt()
                              : ADOQuery2->field(QStringLiteral("quoteno")).toInt();
    auto* dialog = new Tbj_quote_addquote_dialog(mode, this, number, current_file_text("quotetype"));
    seam::run_dialog(dialog);
    dialog->deleteLater();
}

void To_quote_tableForm::BitBtn_addClick()
{
    if (!rows_page_shown()) {
        run_file_dialog(Tbj_quote_addquoteno_dialog::mode_add);
        return;
    }
    // A row needs the file it belongs to.
    if (files_ready())
        run_row_dialog(Tbj_quote_addquote_dialog::mode_add);
}

void To_quote_tableForm::BitBtn_editClick()
{
    if (!rows_page_shown()) {
        if (files_ready())
            run_file_dialog(Tbj_quote_addquoteno_dialog::mode_edit);
        return;
    }
    if (!rows_ready())
        return;
    // A row added since the last load has no id, and save_quote_row() sends the id to say which
    // row to change. After a refresh the row carries one and can be edited.
    if (ADOQuery2->field(QStringLiteral("id")).toInt() == 0) {
        seam::warning(this, text_red_edit);
        return;
    }
    run_row_dialog(Tbj_quote_addquote_dialog::mode_edit);
}

void To_quote_tableForm::BitBtn_copyClick()
{
    if (!rows_page_shown()) {
        if (!files_ready())
            return;
        // This dialog gets no parent, so the deleteLater() below is what frees it.
        auto* dialog = new Tc_quote_copydialog(ADOQuery1->field(QStringLiteral("quoteno")).toInt());
        seam::run_dialog(dialog);
        dialog->deleteLater();
        return;
    }
    // No id check is needed here: save_quote_row() sends 0 for a copy, so a row added since the
    // last load can serve as the source too.
    if (rows_ready())
        run_row_dialog(Tbj_quote_addquote_dialog::mode_copy);
}

void To_quote_tableForm::BitBtn_deleteClick()
{
    if (!rows_page_shown()) {
        if (!files_ready())
            return;
        // Two questions, because the rows go with the file. Any answer but Yes to either one ends
        // the delete before a call is made.
        if (seam::ask(this, text_ask_delete_file, seam::Yes | seam::No, seam::No) != seam::Yes)
            return;
        if (seam::ask(this, text_ask_delete_rows, seam::Yes | seam::No, seam::No) != seam::Yes)
            return;
        // The file's number, name, method and area are passed; price, remark, target number and
        // per are fillers for the signature shared with add, change and copy.
        save_quote_file(this, DataClass::op_delete, ADOQuery1->field(QStringLiteral("quoteno")).toInt(),
                        current_file_text("quotename"), current_file_text("quotetype"), Decimal::from_int(0),
                        current_file_text("quote_area"), QString(), 0, Decimal::from_int(0));
        return;
    }
    if (!rows_ready())
        return;
    if (ADOQuery2->field(QStringLiteral("id")).toInt() == 0) {
        seam::warning(this, text_red_delete);
        return;
    }
    if (seam::ask(this, text_ask_delete_row, seam::Yes | seam::No, seam::No) != seam::Yes)
        return;
    // Only the lowest or the highest band of a quote may go.
    const quotefile::BandCheck band = current_file_text("quotetype") == QLatin1String("A")
                                          ? quotefile::check_band_delete(quotefile::band_rows(ADOQuery2),
                                                                         ADOQuery2->field(QStringLiteral("id")).toInt())
                                          : quotefile::BandCheck::ok;
    // Rows of a method other than "A" pass as ok without a check. For "A" the check works on the
    // rows loaded here, while save_quote_row() can still report a gap, overlap or split found
    // during the save.
    if (band != quotefile::BandCheck::ok) {
        seam::warning(this, quotefile::band_message(band));
        return;
    }
    // The quote number is enough: for a delete save_quote_row() reads the id from the current
    // record itself, and the other values keep their defaults.
    QuoteRowValues values;
    values.quoteno = ADOQuery2->field(QStringLiteral("quoteno")).toInt();
    save_quote_row(this, DataClass::op_delete, values);
}

// The helper is made on the first call and kept. It is stored only after prepare() returned "1",
// so after a failure the next call prepares a new one.
QString To_quote_tableForm::save_quote_file(QWidget* owner, int operation, qint32 quoteno, const QString& quotename,
                                            const QString& quotetype, const Decimal& price,
                                            const QString& quote_area, const QString& remark, qint32 newquoteno,
                                            const Decimal& per)
{
    if (!addquoteno_) {
        auto made = std::make_unique<Tquote_addquoteno>();
        if (made->prepare() != QLatin1String("1"))
            return {};
        addquoteno_ = std::move(made);
    }
    // Each input is written on every call because the object still holds those of the last one.
    // Station and user come from the login, not from the caller.
    Tquote_addquoteno& d = *addquoteno_;
    d.quoteno = quoteno;
    d.quotename = quotename;
    d.quotetype = quotetype;
    d.price = price;
    d.quote_area = quote_area;
    d.remark = remark;
    d.loc_code = login().login_station_code;
    d.operator_ = login().login_userid;
    d.newquoteno = newquoteno;
    d.per = per;
    const QString result = d.save(operation, ADOQuery1);
    if (result == QLatin1String("1"))
        return result;
    using D = Tquote_addquoteno;
    // Maps known result codes to their warnings. For result_exists the user sees text_file_exists
    // and the caller gets an empty string, which tells it that the refusal has already been shown.
    const QList<std::pair<QString, QString>> refusals{
        {D::result_exists, text_file_exists},          {D::result_no_source, text_no_source},
        {D::result_target_exists, text_target_exists}, {D::result_source_empty, text_source_empty},
        {D::result_copy_failed, text_copy_failed},     {D::result_no_scheme, text_no_scheme},
        {D::result_other_station, text_other_station}, {D::result_gone, text_file_gone},
    };
    for (const auto& [code, text] : refusals) {
        if (result == code) {
            seam::warning(owner, text);
            return {};
        }
    }
    // A result outside the table is treated as an error text. Add, change and copy share one
    // warning here; a delete has its own.
    if (handle_db_error(owner, result))
        seam::warning(owner, operation == DataClass::op_delete ? text_delete_failed : text_save_failed);
    return result;
}

QString To_quote_tableForm::save_quote_row(QWidget* owner, int operation, const QuoteRowValues& values)
{
    // Kept and prepared in the same way as the helper of save_quote_file(), but separate from it,
    // so one can fail to prepare while the other works.
    if (!addquote_) {
        auto made = std::make_unique<Tquote_addquote>();
        if (made->prepare() != QLatin1String("1"))
            return {};
        addquote_ = std::move(made);
    }
    Tquote_addquote& d = *addquote_;
    const bool current_row = operation == DataClass::op_change || operation == DataClass::op_delete;
    // Change and delete name their row by the id of the current record, so that record must not
    // move while a dialog is open. Add and copy send 0: changing the row with id 57 sends 57,
    // copying it sends 0.
    d.id = current_row && ADOQuery2->is_active() ? ADOQuery2->field(QStringLiteral("id")).toInt() : 0;
    d.quoteno = values.quoteno;
    d.clno = values.clno;
    d.type = values.type;
    d.dest = values.dest;
    // The trailing underscore, here and in operator_, is there because both words are C++
    // keywords.
    d.class_ = values.cls;
    d.hub = values.hub;
    d.wt_break1 = values.wt_break1;
    d.wt_break2 = values.wt_break2;
    d.igram = values.igram;
    d.ngram = values.ngram;
    d.iunit = values.iunit;
    d.nunit = values.nunit;
    d.isseal = values.isseal;
    d.sealquote = values.sealquote;
    d.price = values.price;
    d.operator_ = login().login_userid;
    d.loc_code = login().login_station_code;
    const QString result = d.save(operation, ADOQuery2);
    if (result == QLatin1String("1"))
        return result;
    using D = Tquote_addquote;
    // The band texts come from quotefile, apart from this form's own. A missing file reuses
    // text_file_gone, while a missing row has a separate text.
    const QList<std::pair<QString, QString>> refusals{
        {D::result_exists, text_row_exists},
        {D::result_no_file, text_file_gone},
        {D::result_other_station, text_other_station},
        {D::result_gone, text_row_gone},
        {D::result_overlap, quotefile::text_band_overlap},
        {D::result_gap, quotefile::text_band_gap},
        {D::result_no_area, text_no_area},
        {D::result_empty_band, quotefile::text_band_empty},
        {D::result_split, quotefile::text_band_split},
        {D::result_no_route, text_no_route},
    };
    for (const auto& [code, text] : refusals) {
        if (result == code) {
            seam::warning(owner, text);
            return {};
        }
    }
    if (handle_db_error(owner, result))
        seam::warning(owner, operation == DataClass::op_delete ? text_delete_failed : text_save_failed);
    return result;
}
