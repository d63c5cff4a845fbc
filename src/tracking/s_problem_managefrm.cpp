/*
 * Shows problem shipments in a coloured list and lets the user add one, handle an existing one or
 * start a batch entry, all on the same content page. The variable mode_ says which of these is
 * going on; set_mode switches the fields and buttons to match, and the page handler, the buttons
 * and the function keys all depend on it. Each search goes through run_list, which remembers a
 * list that opened so that refresh_keeping can read it again after a save. Rows added since that
 * search are kept in entered_ and passed along with the list, so they stay visible even when they
 * do not fit it.
 */
#include "s_problem_managefrm.h"

#include "appclock.h"
#include "bitbtn.h"
#include "company.h"
#include "datagrid.h"
#include "datamodule1.h"
#include "dblookupcomboboxeh_code.h"
#include "edit_new.h"
#include "focuscolour.h"
#include "gridcolumns.h"
#include "linkstate.h"
#include "listonly.h"
#include "loginvalues.h"
#include "lookuplaunch.h"
#include "mycommon.h"
#include "namedcontrol.h"
#include "problem.h"
#include "recordid.h"
#include "recordset.h"
#include "recordsetmodel.h"
#include "s_problem_jobno_dlg.h"
#include "seam.h"
#include "serverlink.h"
#include "statformparts.h"
#include "tlinkserver_status.h"

#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The rows and the two legend labels share these colours, so list and legend cannot drift apart.
const QColor colour_finished(203, 231, 245);
const QColor colour_unfinished(236, 191, 235);

// The keypad flag is ignored, so Enter on the number pad counts, while Shift+Enter or Ctrl+Enter
// does not.
bool is_key(const QEvent* event, int key)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* k = static_cast<const QKeyEvent*>(event);
    return k->key() == key && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

QString row_text(const RecordSet* rows, const char* field)
{
    return rows->field(QString::fromLatin1(field)).toString();
}

}  // namespace

// Finished rows light blue, the others light violet.
class Ts_problem_manageForm::ColourModel : public RecordSetModel {
public:
    using RecordSetModel::RecordSetModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        // Only the background is decided here; text and the other roles come from the base model.
        // A status that is not exactly the finished one, an empty one included, gets the violet.
        if (role == Qt::BackgroundRole && record_set()) {
            const QString status = record_set()->value(index.row(), QStringLiteral("status")).toString();
            return QBrush(status == problem::status_finished ? colour_finished : colour_unfinished);
        }
        return RecordSetModel::data(index, role);
    }
};

// The form is made without a parent and handed to the caller. Both values are read in FormShow, so
// they have to be set before the window is shown.
Ts_problem_manageForm* Ts_problem_manageForm::create_for_jobno(bool one_waybill, const QString& jobno)
{
    auto* form = new Ts_problem_manageForm;
    form->one_waybill_ = one_waybill;
    form->jobno_ = jobno.trimmed();
    return form;
}

Ts_problem_manageForm::Ts_problem_manageForm(QWidget* parent) : TtoolcommonForm(parent)
{
    setObjectName(form_name);
    setWindowTitle(caption);

    ADOQuery = new RecordSet(this);
    ADOQuery->setObjectName(QStringLiteral("ADOQuery"));
    ADOQuery_prob = new RecordSet(this);
    ADOQuery_prob->setObjectName(QStringLiteral("ADOQuery_prob"));

    // Toolbar.
    BitBtn_add->setText(QStringLiteral("添加F1"));
    BitBtn_edit->setText(QStringLiteral("修改F2"));
    BitBtn_save->setText(QStringLiteral("保存F3"));
    BitBtn_close->setText(QStringLiteral("關閉ESC"));
    BitBtn_excel->setText(QStringLiteral("EXCEL"));
    BitBtn_delete->hide();
    BitBtn_print->hide();
    BitBtn_cancel = make_button<TBitBtn>(Panel5, "BitBtn_cancel", QStringLiteral("取消F5"));
    BitBtn_search = make_button<TBitBtn>(Panel5, "BitBtn_search", QStringLiteral("查找F6"));
    BitBtn_batch = make_button<TBitBtn>(Panel5, "BitBtn_batch", QStringLiteral("批量錄入"));
    QHBoxLayout* bar = toolbar_layout();
    // All three buttons go in at the same index, each pushing the earlier ones to the right, so
    // they are inserted in reverse. The bar then reads cancel, search, batch, Excel.
    const int at = bar->indexOf(BitBtn_excel);
    bar->insertWidget(at, BitBtn_batch);
    bar->insertWidget(at, BitBtn_search);
    bar->insertWidget(at, BitBtn_cancel);
    Label_finished = make_control<QLabel>(Panel5, "Label_finished", QStringLiteral("已處理完畢"));
    Label_unfinished = make_control<QLabel>(Panel5, "Label_unfinished", QStringLiteral("未處理完畢"));
    for (auto [label, colour] : {std::pair{Label_finished, colour_finished}, std::pair{Label_unfinished, colour_unfinished}}) {
        // A label paints no background of its own by default; without this the palette colour
        // would not show.
        label->setAutoFillBackground(true);
        QPalette p = label->palette();
        p.setColor(QPalette::Window, colour);
        label->setPalette(p);
        label->setMargin(4);
        bar->addWidget(label);
    }

    // Pages.
    PageControl1 = make_control<QTabWidget>(this, "PageControl1");
    TabSheet_browse = make_control<QWidget>(nullptr, "TabSheet_browse");
    TabSheet_content = make_control<QWidget>(nullptr, "TabSheet_content");
    PageControl1->addTab(TabSheet_browse, QStringLiteral("瀏  覽"));
    PageControl1->addTab(TabSheet_content, QStringLiteral("內  容"));
    form_layout()->addWidget(PageControl1, 1);

    DBEh = make_control<DataGrid>(TabSheet_browse, "DBEh");
    DBEh->use_model(new ColourModel(DBEh));
    DBEh->set_record_set(ADOQuery);
    QList<GridColumn> columns;
    for (const problem::Column& c : problem::list_columns())
        columns.append({c.field, c.title, c.visible});
    DBEh->set_columns(columns);
    (new QVBoxLayout(TabSheet_browse))->addWidget(DBEh);

    auto* content = new QGridLayout(TabSheet_content);
    const auto label = [this](const char* name, const QString& text) {
        return make_control<QLabel>(TabSheet_content, name, text);
    };
    Edit_jobno1 = make_control<QLineEdit>(TabSheet_content, "Edit_jobno1");
    Edit_jobno1->setMaxLength(20);
    ComboBox_status1 = make_control<QComboBox>(TabSheet_content, "ComboBox_status1");
    ComboBox_status1->setEditable(true);
    ComboBox_status1->addItems(problem::status_texts());
    Label_prob = label("Label_prob", QStringLiteral("問題分類："));
    dblookup_prob = make_control<tdblookupcomboboxeh_code>(TabSheet_content, "dblookup_prob");
    dblookup_prob->set_key_field(QStringLiteral("code"));
    dblookup_prob->set_list_field(QStringLiteral("name"));
    // The lookup reads from ADOQuery_prob, which is still empty here and is filled in FormShow.
    dblookup_prob->set_list_source(ADOQuery_prob);
    dblookup_prob->not_found_label = QStringLiteral("問題原因");
    Label_prob_note = label("Label_prob_note", QStringLiteral("注意：如果填寫問題分類，在網上就可以查到此問題件"));
    Memo_dialog = make_control<QPlainTextEdit>(TabSheet_content, "Memo_dialog");
    Memo_answer = make_control<QPlainTextEdit>(TabSheet_content, "Memo_answer");
    Edit_date = make_control<QLineEdit>(TabSheet_content, "Edit_date");
    Edit_luru1 = make_control<QLineEdit>(TabSheet_content, "Edit_luru1");
    Edit_stat1 = make_control<QLineEdit>(TabSheet_content, "Edit_stat1");
    for (QLineEdit* e : {Edit_date, Edit_luru1, Edit_stat1})
        e->setReadOnly(true);
    content->addWidget(label("Label_jobno1", QStringLiteral("運單號碼：")), 0, 0);
    content->addWidget(Edit_jobno1, 0, 1);
    content->addWidget(label("Label_status1", QStringLiteral("當前狀態：")), 0, 2);
    content->addWidget(ComboBox_status1, 0, 3);
    content->addWidget(Label_prob, 1, 0);
    content->addWidget(dblookup_prob, 1, 1);
    content->addWidget(Label_prob_note, 1, 2, 1, 3);
    content->addWidget(label("Label_dialog", QStringLiteral("具體問題：")), 2, 0, Qt::AlignTop);
    content->addWidget(Memo_dialog, 2, 1, 1, 4);
    content->addWidget(label("Label_answer", QStringLiteral("處理結果：")), 3, 0, Qt::AlignTop);
    content->addWidget(Memo_answer, 3, 1, 1, 4);
    content->addWidget(label("Label_date", QStringLiteral("錄入時間：")), 4, 0);
    content->addWidget(Edit_date, 4, 1);
    content->addWidget(label("Label_luru1", QStringLiteral("錄入人：")), 4, 2);
    content->addWidget(Edit_luru1, 4, 3);
    content->addWidget(label("Label_stat1", QStringLiteral("錄入站點：")), 5, 0);
    content->addWidget(Edit_stat1, 5, 1);
    content->setColumnStretch(4, 1);

    // Search panel along the bottom.
    auto* panel = make_control<QFrame>(this, "Panel_search");
    auto* search = new QHBoxLayout(panel);
    Edit_jobno = make_control<TEdit_new>(panel, "Edit_jobno");
    Edit_jobno->setMaxLength(20);
    DateTime_1 = make_control<QDateEdit>(panel, "DateTime_1");
    DateTime_2 = make_control<QDateEdit>(panel, "DateTime_2");
    for (QDateEdit* d : {DateTime_1, DateTime_2}) {
        d->setDisplayFormat(date_format);
        d->setCalendarPopup(true);
    }
    ComboBox_status = make_control<QComboBox>(panel, "ComboBox_status");
    ComboBox_status->setEditable(true);
    // The entry for all states exists only in the search box; the box on the content page offers
    // real states alone.
    ComboBox_status->addItem(problem::all);
    ComboBox_status->addItems(problem::status_texts());
    Edit_stat = make_control<TEdit_new>(panel, "Edit_stat");
    BitBtn_stat = make_button<TBitBtn>(panel, "BitBtn_stat", QStringLiteral("..."));
    // A click on the button leaves the focus in Edit_stat, so a half-typed station is not checked
    // before the lookup opens.
    BitBtn_stat->setFocusPolicy(Qt::NoFocus);
    BitBtn_stat->setFixedWidth(26);
    search->addWidget(make_control<QLabel>(panel, "Label_jobno", QStringLiteral("運單號碼：")));
    search->addWidget(Edit_jobno);
    search->addWidget(make_control<QLabel>(panel, "Label_date1", QStringLiteral("錄入時間：")));
    search->addWidget(DateTime_1);
    search->addWidget(make_control<QLabel>(panel, "Label_date2", QStringLiteral("至")));
    search->addWidget(DateTime_2);
    search->addWidget(make_control<QLabel>(panel, "Label_status", QStringLiteral("處理狀態：")));
    search->addWidget(ComboBox_status);
    search->addWidget(make_control<QLabel>(panel, "Label_stat", QStringLiteral("錄入站點：")));
    search->addWidget(Edit_stat);
    search->addWidget(BitBtn_stat);
    search->addStretch(1);
    form_layout()->addWidget(panel);

    Timer_excel = new QTimer(this);
    Timer_excel->setObjectName(QStringLiteral("Timer_excel"));
    // Each start gives one export, half a second later, to the file name held in excel_file_ at
    // that time.
    Timer_excel->setSingleShot(true);
    Timer_excel->setInterval(500);
    connect(Timer_excel, &QTimer::timeout, this, [this] { export_grid_xls(DBEh, excel_file_); });

    connect(BitBtn_add, &QPushButton::clicked, this, [this] { BitBtn_addClick(); });
    connect(BitBtn_edit, &QPushButton::clicked, this, [this] { BitBtn_editClick(); });
    connect(BitBtn_save, &QPushButton::clicked, this, [this] { BitBtn_saveClick(); });
    connect(BitBtn_cancel, &QPushButton::clicked, this, [this] { BitBtn_cancelClick(); });
    connect(BitBtn_search, &QPushButton::clicked, this, [this] { BitBtn_searchClick(); });
    connect(BitBtn_batch, &QPushButton::clicked, this, [this] { BitBtn_batchClick(); });
    connect(BitBtn_excel, &QPushButton::clicked, this, [this] { BitBtn_excelClick(); });
    connect(BitBtn_stat, &QPushButton::clicked, this, [this] { BitBtn_statClick(); });
    connect(DBEh, &DataGrid::title_clicked, this, [this](int column) { toggle_column_sort(DBEh, column); });
    connect(Edit_stat, &TEdit_new::exited, this, [this] { Edit_statExit(); });
    connect(Edit_jobno, &TEdit_new::exited, this, [this] {
        if (Edit_jobno->text() != Edit_jobno->text().trimmed())
            Edit_jobno->setText(Edit_jobno->text().trimmed());
    });
    // The stored category is dropped as soon as the box is entered and set again on leaving it, so
    // it cannot belong to a text that is being changed.
    connect(dblookup_prob, &tdblookupcomboboxeh_code::entered, this, [this] {
        prob_code_.clear();
        prob_name_.clear();
    });
    connect(dblookup_prob, &tdblookupcomboboxeh_code::exited, this, [this] { prob_exit(); });
    // This also runs when the code changes the page. Going back to the list ends adding or
    // handling without saving. On the content page the current row is shown in browse mode only,
    // so an entry under way is not overwritten.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int) {
        if (PageControl1->currentWidget() == TabSheet_browse) {
            BitBtn_search->setEnabled(true);
            BitBtn_batch->setEnabled(false);
            set_mode(mode_browse);
        } else {
            BitBtn_search->setEnabled(false);
            if (mode_ == mode_browse)
                show_current_row();
        }
    });
    // These widgets go through eventFilter, which moves on at Enter and checks the two status
    // boxes when they lose the focus.
    for (QWidget* w : {static_cast<QWidget*>(ComboBox_status), static_cast<QWidget*>(ComboBox_status1),
                       static_cast<QWidget*>(Edit_stat), static_cast<QWidget*>(Edit_jobno1),
                       static_cast<QWidget*>(dblookup_prob)})
        w->installEventFilter(this);
}

Ts_problem_manageForm::~Ts_problem_manageForm() = default;

void Ts_problem_manageForm::FormShow()
{
    TtoolcommonForm::FormShow();
    // The link is fetched before the first query; everything below and the later saves use this
    // pointer.
    link_ = TDataModule1::server_link();
    const QDate today = app_now().date();
    DateTime_1->setDate(today.addDays(-1));
    DateTime_2->setDate(today);
    ComboBox_status->setCurrentIndex(0);

    DbError error;
    if (link_) {
        const QSqlDatabase db = link_->database(&error);
        if (!error.is_error())
            run_select(this, ADOQuery_prob, db, problem::categories().sql, QStringLiteral("問題分類"));
    }
    // The category box is refreshed whether or not the query worked.
    dblookup_prob->refresh();

    const LoginValues& l = login();
    // A restricted user is held to the login station: the filter is set to it, and box and button
    // are disabled, so the searches keep that station.
    const bool free = problem::unrestricted(l.login_group, l.login_station_code, company().company_center_stano);
    if (free) {
        choose_filter_station(problem::all, problem::all);
    } else {
        choose_filter_station(l.login_station_code, l.login_station_name);
    }
    Edit_stat->setEnabled(free);
    BitBtn_stat->setEnabled(free);

    // A window opened for one waybill starts with all entries of that number and ignores the
    // dates; otherwise the list covers yesterday and today.
    if (one_waybill_) {
        Edit_jobno->setText(jobno_);
        run_list(problem::all_of_waybill(jobno_));
    } else {
        // The value for all stations is an internal mark, so the period gets empty strings in its
        // place.
        const bool station = filter_code_ != problem::all;
        run_list(problem::period(DateTime_1->date(), DateTime_2->date(), station ? filter_code_ : QString(),
                                 station ? filter_name_ : QString(), QString()));
    }
    // When the list page is already in front no signal comes, so the button and mode are set
    // explicitly as well.
    PageControl1->setCurrentWidget(TabSheet_browse);
    BitBtn_batch->setEnabled(false);
    set_mode(mode_browse);
}

// Code, name and shown text are changed together, because Edit_statExit accepts a text only when
// it equals filter_name_.
void Ts_problem_manageForm::choose_filter_station(const QString& code, const QString& name)
{
    filter_code_ = code;
    filter_name_ = name;
    Edit_stat->setText(name);
}

// Both the single saves and the batch dialog read the text through here. It is trimmed, so a
// description of blanks alone counts as empty.
QString Ts_problem_manageForm::description() const
{
    return Memo_dialog->toPlainText().trimmed();
}

QString Ts_problem_manageForm::answer() const
{
    return Memo_answer->toPlainText().trimmed();
}

QString Ts_problem_manageForm::status() const
{
    return ComboBox_status1->currentText().trimmed();
}

// The list is remembered only after it opened; a failed search leaves last_list_ and entered_ as
// they were. A new search also forgets the rows added since the previous one.
bool Ts_problem_manageForm::run_list(const problem::List& list)
{
    if (!show_list(list, {}))
        return false;
    last_list_ = list;
    has_list_ = true;
    entered_.clear();
    return true;
}

// Opens a list without remembering it, so that run_list and refresh_keeping can share it. A
// missing link is treated like a failed query.
bool Ts_problem_manageForm::show_list(const problem::List& list, const QList<int>& entered)
{
    DbError error;
    bool opened = false;
    if (link_) {
        const QSqlDatabase db = link_->database(&error);
        opened = !error.is_error() && problem::open(ADOQuery, db, problem::statement(list, entered), &error);
    }
    if (!opened) {
        // Closing keeps rows of an earlier search from standing under the new search conditions.
        ADOQuery->close();
        if (handle_db_error(this, error.text))
            warn_table_open_failed(this, QStringLiteral("mark"));
        return false;
    }
    ADOQuery->first();
    return true;
}

// Reads the remembered list again and returns to the given row. With an id of 0 or less the first
// row stays current.
void Ts_problem_manageForm::refresh_keeping(int id)
{
    if (!has_list_ || !show_list(last_list_, entered_))
        return;
    // This has to follow the reading, since show_list moves to the first row.
    if (id > 0)
        ADOQuery->locate(QStringLiteral("id"), id);
}

// Looks up the id of a row that was just stored, using a record set of its own so the visible list
// does not move. A missing link, an error and an empty result all give 0, without a message.
int Ts_problem_manageForm::newest_entry(const QString& jobno)
{
    DbError error;
    if (!link_)
        return 0;
    const QSqlDatabase db = link_->database(&error);
    RecordSet found;
    if (error.is_error() || !problem::open(&found, db, problem::newest_entry(jobno), &error) || found.is_empty())
        return 0;
    return found.value(0, QStringLiteral("id")).toInt();
}

void Ts_problem_manageForm::BitBtn_searchClick()
{
    if (!BitBtn_search->isEnabled())
        return;
    // Offline the click only offers to reconnect; the user has to start the search again
    // afterwards.
    if (!login().login_online) {
        ask_reconnect(this);
        return;
    }
    const QString jobno = Edit_jobno->text().trimmed();
    Edit_jobno->setText(jobno);
    // A waybill number takes precedence: dates, station and status are not looked at.
    if (!jobno.isEmpty()) {
        run_list(problem::of_waybill(jobno));
        return;
    }
    // The station counts only when one was chosen and its box still holds text. Blanking the box
    // therefore searches all stations, even if filter_code_ still has the old value.
    const bool station = filter_code_ != problem::all && !Edit_stat->text().trimmed().isEmpty();
    const QString status = ComboBox_status->currentText().trimmed();
    run_list(problem::period(DateTime_1->date(), DateTime_2->date(), station ? filter_code_ : QString(),
                             station ? filter_name_ : QString(), status == problem::all ? QString() : status));
}

void Ts_problem_manageForm::set_mode(int mode)
{
    // The mode is set before any page change, because the page handler reads it. Otherwise adding
    // from the list page would first load the current row into the fields.
    mode_ = mode;
    switch (mode) {
    // The batch button is left alone in this case; BitBtn_addClick and save_new set it after the
    // call.
    case mode_add:
        Label_prob->show();
        dblookup_prob->show();
        Label_prob_note->show();
        PageControl1->setCurrentWidget(TabSheet_content);
        Edit_jobno1->setReadOnly(false);
        Memo_dialog->setReadOnly(false);
        // A new entry has no result yet, so the answer cannot be typed, and save_new sends it
        // empty.
        Memo_answer->setReadOnly(true);
        ComboBox_status1->setEnabled(true);
        BitBtn_add->setEnabled(false);
        BitBtn_edit->setEnabled(false);
        BitBtn_save->setEnabled(true);
        BitBtn_cancel->setEnabled(true);
        // The time is taken when the entry begins, and save_new stores the same value the user
        // sees here.
        entry_time_ = app_now();
        Edit_date->setText(entry_time_.toString(date_time_format));
        Edit_luru1->setText(login().login_username);
        Edit_stat1->setText(login().login_station_name);
        // Only these three fields are emptied. The category box and its stored code stay, so
        // several entries in a row can carry the same category.
        Edit_jobno1->clear();
        Memo_dialog->clear();
        Memo_answer->clear();
        ComboBox_status1->setCurrentText(problem::status_open);
        focus_field(Edit_jobno1);
        break;
    // The category is hidden because save_handling does not send it. Which fields may be edited
    // depends on the user's rights and is set by BitBtn_editClick after this call.
    case mode_handle:
        Label_prob->hide();
        dblookup_prob->hide();
        Label_prob_note->hide();
        BitBtn_add->setEnabled(false);
        BitBtn_batch->setEnabled(false);
        BitBtn_edit->setEnabled(false);
        BitBtn_save->setEnabled(true);
        BitBtn_cancel->setEnabled(true);
        break;
    default:
        // A value that is no known mode ends up as browsing, with everything read-only.
        mode_ = mode_browse;
        Edit_jobno1->setReadOnly(true);
        Memo_dialog->setReadOnly(true);
        Memo_answer->setReadOnly(true);
        ComboBox_status1->setEnabled(false);
        BitBtn_add->setEnabled(true);
        BitBtn_edit->setEnabled(true);
        BitBtn_batch->setEnabled(false);
        BitBtn_save->setEnabled(false);
        BitBtn_cancel->setEnabled(false);
        break;
    }
}

void Ts_problem_manageForm::BitBtn_addClick()
{
    if (!BitBtn_add->isEnabled())
        return;
    set_mode(mode_add);
    // This comes after set_mode, which does not enable the button itself.
    BitBtn_batch->setEnabled(true);
}

void Ts_problem_manageForm::show_current_row()
{
    // Without a row the fields are blanked, so nothing of an earlier record stays on the page.
    const bool row = ADOQuery->is_active() && !ADOQuery->is_empty();
    Edit_jobno1->setText(row ? row_text(ADOQuery, "jobno") : QString());
    ComboBox_status1->setCurrentText(row ? row_text(ADOQuery, "status") : QString());
    Memo_dialog->setPlainText(row ? row_text(ADOQuery, "dialog") : QString());
    Memo_answer->setPlainText(row ? row_text(ADOQuery, "answer") : QString());
    Edit_date->setText(row ? ADOQuery->field(QStringLiteral("date")).toDateTime().toString(date_time_format) : QString());
    Edit_luru1->setText(row ? row_text(ADOQuery, "name") : QString());
    Edit_stat1->setText(row ? row_text(ADOQuery, "loc_name") : QString());
}

void Ts_problem_manageForm::BitBtn_editClick()
{
    if (!BitBtn_edit->isEnabled() || !ADOQuery->is_active() || ADOQuery->is_empty())
        return;
    const LoginValues& l = login();
    // The rights are worked out from the row and the login before anything changes, so a refusal
    // leaves mode and page as they were.
    const problem::Rights r = problem::handling_rights(row_text(ADOQuery, "loc_code"), row_text(ADOQuery, "ctrname"),
                                                       row_text(ADOQuery, "status"), l.login_station_code,
                                                       l.login_station_name, l.login_station_type);
    if (!r.may) {
        seam::warning(this, text_cannot_handle);
        return;
    }
    // Id and version are noted as they are when handling starts. The save sends both back, and the
    // server can answer that the row has changed since.
    handled_id_ = ADOQuery->field(QStringLiteral("id")).toInt();
    handled_version_ = ADOQuery->field(QStringLiteral("version")).toInt();
    set_mode(mode_handle);
    PageControl1->setCurrentWidget(TabSheet_content);
    // The page handler loads the row in browse mode only, so in this mode it has to be done here,
    // before the status is adjusted.
    show_current_row();
    // An open or blank status is preset to being in hand, while one already further on is kept.
    // Nothing is stored until the user saves.
    if (row_text(ADOQuery, "status") == problem::status_open || row_text(ADOQuery, "status").isEmpty())
        ComboBox_status1->setCurrentText(problem::status_in_hand);
    // The rights come last, since set_mode leaves these fields as they were. Answer and status
    // share one right.
    Edit_jobno1->setReadOnly(!r.number);
    Memo_dialog->setReadOnly(!r.description);
    Memo_answer->setReadOnly(!r.result);
    ComboBox_status1->setEnabled(r.result);
}

void Ts_problem_manageForm::clear_entry()
{
    for (QLineEdit* e : {Edit_date, Edit_luru1, Edit_stat1, Edit_jobno1})
        e->clear();
    Memo_dialog->clear();
    Memo_answer->clear();
}

void Ts_problem_manageForm::BitBtn_cancelClick()
{
    if (!BitBtn_cancel->isEnabled())
        return;
    // A cancelled entry is blanked. Cancelled handling gets the values of the current list row
    // back, without asking the server. The content page stays in front.
    if (mode_ == mode_add)
        clear_entry();
    else if (mode_ == mode_handle)
        show_current_row();
    set_mode(mode_browse);
}

void Ts_problem_manageForm::BitBtn_saveClick()
{
    if (!BitBtn_save->isEnabled() || !ADOQuery->is_active())
        return;
    if (mode_ == mode_add)
        save_new();
    else if (mode_ == mode_handle)
        save_handling();
}

QDateTime Ts_problem_manageForm::entry_time() const
{
    // Falls back to the present time when no entry was ever begun.
    return entry_time_.isValid() ? entry_time_ : app_now();
}

// Checks the number and the description, sends both in one call and then prepares the next entry.
// On every early return the typed text and the mode stay, so the user can correct and save again.
void Ts_problem_manageForm::save_new()
{
    const QString jobno = Edit_jobno1->text().trimmed();
    if (jobno.isEmpty()) {
        seam::warning(this, text_no_number);
        focus_field(Edit_jobno1);
        return;
    }
    if (description().isEmpty()) {
        seam::warning(this, text_no_description);
        focus_field(Memo_dialog);
        return;
    }
    const LoginValues& l = login();
    const QDateTime now = app_now();
    Tproblem_manage call(link_);
    // The id is made from the upper-case number, while the number itself is sent as typed.
    call.mani_id = new_record_id(jobno.toUpper());
    call.jobno = jobno;
    // The day of saving, with its time cut to midnight, differs from date below, which is when the
    // entry began. An entry begun at 23:58 and saved at 00:03 has the new day here and the old one
    // in date.
    call.stat_date = QDateTime(now.date(), QTime(0, 0));
    call.stat_time = now_plus_minutes_hour_minute(1);
    call.stat_code = prob_code_;
    call.stat_name = prob_name_;
    call.loc_code = l.login_station_code;
    call.loc_name = l.login_station_name;
    call.operator_ = l.login_userid;
    call.date = entry_time();
    call.dialog = description();
    call.answer = QString();
    call.status = status();
    call.subject = QStringLiteral("關於") + jobno + QStringLiteral("的問題件通知");
    // The row goes in with the event, in one call.
    call.issave = true;
    DbError error;
    const int answer = call.enter(&error);
    if (answer == Tproblem_manage::failed) {
        if (handle_db_error(this, error.text))
            seam::error(this, text_add_failed);
        return;
    }
    if (answer == Tproblem_manage::no_waybill) {
        seam::message({this, seam::Icon::Warning, seam::title_error, text_no_waybill, seam::Ok, seam::Ok});
        focus_field(Edit_jobno1);
        return;
    }
    // The row joins the list the user sees, whatever the list was searched
    // for, and stays in it until the next search.
    const int id = newest_entry(jobno);
    // The id joins entered_ before the list is read again, since refresh_keeping passes those ids
    // to the statement. The check keeps an id from being listed twice.
    if (id > 0 && !entered_.contains(id))
        entered_ << id;
    refresh_keeping(id);
    // Without an id there is no row to look for, so the last one is made current.
    if (id <= 0)
        ADOQuery->last();
    // Entering the mode again clears the fields and takes a fresh time, so the next number can be
    // typed at once.
    set_mode(mode_add);
    BitBtn_batch->setEnabled(false);
}

void Ts_problem_manageForm::save_handling()
{
    if (description().isEmpty()) {
        seam::warning(this, text_no_description);
        return;
    }
    // Sends the edited fields together with the noted id and version. Each refusal returns with
    // the window still in handling mode and the text in place.
    Tproblem_handle call(link_);
    call.id = handled_id_;
    call.version = handled_version_;
    call.operator_ = login().login_userid;
    call.jobno = Edit_jobno1->text().trimmed();
    call.dialog = description();
    call.answer = answer();
    call.status = status();
    DbError error;
    const int result = call.save_handling(&error);
    switch (result) {
    case Tproblem_handle::failed:
        if (handle_db_error(this, error.text))
            seam::error(this, text_handle_failed);
        return;
    case Tproblem_handle::not_allowed:
    case Tproblem_handle::locked_field:
        seam::warning(this, text_cannot_handle);
        return;
    case Tproblem_handle::changed_meanwhile:
    case Tproblem_handle::gone:
        // The user's text stays on the page; the list shows the row as it is now.
        seam::warning(this, text_changed_meanwhile);
        return;
    case Tproblem_handle::invalid:
        seam::warning(this, text_invalid);
        return;
    // A result not named above counts as saved.
    default:
        break;
    }
    // The row is read again first, so the list already shows the new values when its page comes
    // forward.
    refresh_keeping(handled_id_);
    set_mode(mode_browse);
    PageControl1->setCurrentWidget(TabSheet_browse);
}

void Ts_problem_manageForm::BitBtn_batchClick()
{
    // The batch takes its shared values from the entry on the page, so it is possible only while
    // adding.
    if (!BitBtn_batch->isEnabled() || mode_ != mode_add)
        return;
    // A category is required here, though a single entry may be saved without one.
    if (dblookup_prob->currentText().trimmed().isEmpty()) {
        seam::warning(this, text_no_category);
        if (dblookup_prob->isEnabled())
            focus_field(dblookup_prob);
        return;
    }
    if (description().isEmpty()) {
        seam::warning(this, text_no_reason);
        if (Memo_dialog->isEnabled())
            focus_field(Memo_dialog);
        return;
    }
    // The dialog lives on the stack and reads this form's fields while it is open; it is gone when
    // run_dialog returns.
    Ts_problem_jobno_dialog dialog(this, link_);
    seam::run_dialog(&dialog);
}

void Ts_problem_manageForm::BitBtn_excelClick()
{
    // The export starts through the timer only when the call returns true; otherwise nothing
    // happens.
    if (statform::ask_tab_excel_file(this, ADOQuery, excel_file_))
        Timer_excel->start();
}

void Ts_problem_manageForm::BitBtn_statClick()
{
    if (!BitBtn_stat->isEnabled())
        return;
    lookup_return::Choice choice;
    // When nothing was picked the filter stays as it was; the focus goes to the station box either
    // way.
    if (pick_choice(choice, 1, this))
        choose_filter_station(choice.code, choice.name);
    focus_field(Edit_stat);
}

// The typed text is never looked up. It passes if it means all stations, is empty, or equals the
// name chosen last; anything else brings the warning and returns the focus, so a new station has
// to come from the lookup.
void Ts_problem_manageForm::Edit_statExit()
{
    const QString text = Edit_stat->text().trimmed();
    if (text != Edit_stat->text())
        Edit_stat->setText(text);
    if (text.compare(problem::all, Qt::CaseInsensitive) == 0) {
        choose_filter_station(problem::all, problem::all);
        return;
    }
    if (text.isEmpty()) {
        // Filter code and name go back to all stations, while the box itself stays blank.
        filter_code_ = problem::all;
        filter_name_ = problem::all;
        return;
    }
    if (text == filter_name_)
        return;
    seam::warning(this, text_no_station);
    take_focus_back(Edit_stat);
}

// Both status boxes are editable, so the text is held against their items on leaving. The text is
// trimmed, and for the search box put in upper case, before the comparison, which by default is
// exact and case-sensitive. An unlisted text gets the focus back.
void Ts_problem_manageForm::status_box_exit(QComboBox* box, bool upper)
{
    QString text = box->currentText().trimmed();
    if (upper)
        text = text.toUpper();
    if (text != box->currentText())
        box->setCurrentText(text);
    if (box->findText(text) < 0)
        take_focus_back(box);
}

void Ts_problem_manageForm::prob_exit()
{
    const QString text = dblookup_prob->currentText().trimmed();
    dblookup_prob->not_found_label = QStringLiteral("問題原因");
    // An empty box means no category, so a match from an earlier text must not be used.
    if (text.isEmpty()) {
        prob_code_.clear();
        prob_name_.clear();
        return;
    }
    prob_code_ = dblookup_prob->matched_code;
    prob_name_ = dblookup_prob->matched_name;
}

bool Ts_problem_manageForm::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed here and still reaches the base. The box on the content page is
    // checked while it is enabled, so one that set_mode has just switched off does not call the
    // focus back.
    if (event->type() == QEvent::FocusOut) {
        if (watched == ComboBox_status)
            status_box_exit(ComboBox_status, true);
        else if (watched == ComboBox_status1 && ComboBox_status1->isEnabled())
            status_box_exit(ComboBox_status1, false);
    }
    if (is_key(event, Qt::Key_Return) || is_key(event, Qt::Key_Enter)) {
        // Returning true uses the key up, so neither the widget nor a default button acts on the
        // same Enter.
        if (watched == Edit_stat || watched == ComboBox_status || watched == ComboBox_status1
            || watched == Edit_jobno1) {
            focusNextChild();
            return true;
        }
        // The category box checks its text on Enter itself; then move on.
        if (watched == dblookup_prob)
            QTimer::singleShot(0, this, [this] { focusNextChild(); });
    }
    // F4 does what the button next to the box does.
    if (watched == Edit_stat && is_key(event, Qt::Key_F4)) {
        BitBtn_stat->click();
        return true;
    }
    return TtoolcommonForm::eventFilter(watched, event);
}

// The base gets the key first, and what it handles does not reach the buttons here.
bool Ts_problem_manageForm::FormShortCut(const QKeyEvent& key)
{
    if (TtoolcommonForm::FormShortCut(key))
        return true;
    // With Ctrl, Shift or Alt held the function keys are left to others; the keypad flag does not
    // count.
    if (key.modifiers() & ~Qt::KeypadModifier)
        return false;
    TBitBtn* button = nullptr;
    switch (key.key()) {
    case Qt::Key_F1: button = BitBtn_add; break;
    case Qt::Key_F2: button = BitBtn_edit; break;
    case Qt::Key_F3: button = BitBtn_save; break;
    case Qt::Key_F5: button = BitBtn_cancel; break;
    case Qt::Key_F6: button = BitBtn_search; break;
    default: return false;
    }
    // The key is used up even when its button is disabled: F3 while browsing saves nothing and
    // still returns true.
    if (button->isEnabled())
        button->click();
    return true;
}
