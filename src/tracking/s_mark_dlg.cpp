/*
 * Keeps the contact log of one waybill: shows its earlier notes, adds new ones, and prints or
 * exports them. create_for_waybill fills the boxes, reads the notes into ADOQuery and copies them
 * into StringGrid1, the log the user sees. A saved note goes to the database and is then added to
 * that grid by hand, without a new read; printing and exporting do read the notes again first,
 * through open_notes. The grid always ends in one empty row, which insert_log_row relies on. The
 * event filter moves the focus between the entry boxes.
 */
#include "s_mark_dlg.h"

#include "appclock.h"
#include "bitbtn.h"
#include "combohelpers.h"
#include "company.h"
#include "contactlog.h"
#include "d_mark.h"
#include "datagrid.h"
#include "datamodule1.h"
#include "edit_new.h"
#include "excel_importdlg.h"
#include "focuscolour.h"
#include "keyevents.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "mycommon.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "reportprint.h"
#include "seam.h"
#include "statformparts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The log's cells of a note: time, question, handling note, status,
// handler, remark.
enum LogColumn { col_time, col_dialog, col_answer, col_status, col_name, col_remark, log_column_count };

}  // namespace

Ts_mark_dialog::Ts_mark_dialog(QWidget* parent) : TdialogForm(parent)
{
    setObjectName(form_name);
    setWindowTitle(caption);
    resize(720, 480);

    auto* fields = new QGridLayout;
    const auto label = [this](const char* name, const QString& text) {
        return make_control<QLabel>(Panel1, name, text);
    };
    Edit_JOBNO = make_control<TEdit_new>(Panel1, "Edit_JOBNO");
    // The waybill is fixed for the life of the dialog: open_notes and BitBtn_saveClick both take
    // the number from this box.
    Edit_JOBNO->setEnabled(false);
    Edit_CLNO = make_control<TEdit_new>(Panel1, "Edit_CLNO");
    ComboBox_status = make_control<QComboBox>(Panel1, "ComboBox_status");
    // A status can be typed, but NoInsert keeps typed text out of the list, and
    // ComboBox_statusExit checks it when the box loses the focus.
    ComboBox_status->setEditable(true);
    ComboBox_status->setInsertPolicy(QComboBox::NoInsert);
    ComboBox_status->addItems(contactlog::status_items());
    Edit_dialog = make_control<TEdit_new>(Panel1, "Edit_dialog");
    Edit_answer = make_control<TEdit_new>(Panel1, "Edit_answer");
    Edit_REMARK = make_control<TEdit_new>(Panel1, "Edit_REMARK");
    fields->addWidget(label("Label1", QStringLiteral("運單號碼：")), 0, 0);
    fields->addWidget(Edit_JOBNO, 0, 1);
    fields->addWidget(label("Label2", QStringLiteral("客戶名稱：")), 0, 2);
    fields->addWidget(Edit_CLNO, 0, 3);
    fields->addWidget(label("Label3", QStringLiteral("狀態：")), 0, 4);
    fields->addWidget(ComboBox_status, 0, 5);
    fields->addWidget(label("Label4", QStringLiteral("問題內容：")), 1, 0);
    fields->addWidget(Edit_dialog, 1, 1, 1, 5);
    fields->addWidget(label("Label5", QStringLiteral("處理說明：")), 2, 0);
    fields->addWidget(Edit_answer, 2, 1, 1, 5);
    fields->addWidget(label("Label6", QStringLiteral("備    注：")), 3, 0);
    fields->addWidget(Edit_REMARK, 3, 1, 1, 5);

    Panel_grid = make_control<QFrame>(Panel1, "Panel_grid");
    StringGrid1 = make_control<QTableWidget>(Panel_grid, "StringGrid1");
    // The count comes from LogColumn, so log_titles() and both width lists must keep its six
    // entries and their order.
    StringGrid1->setColumnCount(log_column_count);
    StringGrid1->setHorizontalHeaderLabels(log_titles());
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Dragging a header changes only the visual order; cells are still set by logical column, so
    // insert_log_row is not affected.
    StringGrid1->horizontalHeader()->setSectionsMovable(true);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    const QList<int> widths = log_widths();
    for (int i = 0; i < widths.size(); ++i)
        StringGrid1->setColumnWidth(i, widths.at(i));
    auto* grid_layout = new QVBoxLayout(Panel_grid);
    grid_layout->setContentsMargins(0, 0, 0, 0);
    grid_layout->addWidget(StringGrid1);
    // The filter watches for resizes of the panel, which reset the column widths.
    Panel_grid->installEventFilter(this);

    // The export's grid: never shown.
    ADOQuery = new RecordSet(this);
    ADOQuery->setObjectName(QStringLiteral("ADOQuery"));
    DBGridEh1 = make_control<DataGrid>(Panel1, "DBGridEh1");
    DBGridEh1->set_record_set(ADOQuery);
    DBGridEh1->hide();

    auto* column = new QVBoxLayout(Panel1);
    column->addLayout(fields);
    column->addWidget(Panel_grid, 1);

    BitBtn_save = make_button<TBitBtn>(this, "BitBtn_save", QStringLiteral("保存(F2)"));
    BitBtn_close = make_button<TBitBtn>(this, "BitBtn_close", QStringLiteral("關閉(ESC)"));
    BitBtn_print = make_button<TBitBtn>(this, "BitBtn_print", QStringLiteral("打印(F3)"));
    BitBtn_excel = make_button<TBitBtn>(this, "BitBtn_excel", QStringLiteral("EXCEL(F4)"));
    add_button_row({BitBtn_save, BitBtn_print, BitBtn_excel, BitBtn_close}, true);
    connect(BitBtn_save, &QPushButton::clicked, this, [this] { BitBtn_saveClick(); });
    connect(BitBtn_close, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn_print, &QPushButton::clicked, this, [this] { BitBtn_printClick(); });
    connect(BitBtn_excel, &QPushButton::clicked, this, [this] { BitBtn_excelClick(); });

    Timer_excel = new QTimer(this);
    Timer_excel->setObjectName(QStringLiteral("Timer_excel"));
    // One shot per export: BitBtn_excelClick starts the timer, and half a second later
    // Timer_excelTimer opens the export dialog, after the click handler has returned.
    Timer_excel->setSingleShot(true);
    Timer_excel->setInterval(500);
    connect(Timer_excel, &QTimer::timeout, this, [this] { Timer_excelTimer(); });

    // The filter gives these boxes their Enter and Up handling. The list has the same boxes as
    // entry_box(); a box missing there would swallow Enter without moving.
    for (QWidget* w : {static_cast<QWidget*>(Edit_CLNO), static_cast<QWidget*>(ComboBox_status),
                       static_cast<QWidget*>(Edit_dialog), static_cast<QWidget*>(Edit_answer),
                       static_cast<QWidget*>(Edit_REMARK)})
        w->installEventFilter(this);
    setTabOrder(Edit_CLNO, ComboBox_status);
    setTabOrder(ComboBox_status, Edit_dialog);
    setTabOrder(Edit_dialog, Edit_answer);
    setTabOrder(Edit_answer, Edit_REMARK);

    // The single empty row that insert_log_row needs must exist before a note is added.
    StringGrid1->setRowCount(1);
    select_empty_row();
}

Ts_mark_dialog::~Ts_mark_dialog() = default;

QStringList Ts_mark_dialog::log_titles()
{
    return {QStringLiteral("查件時間"), QStringLiteral("咨詢內容"), QStringLiteral("處理說明"),
            QStringLiteral("狀態"),     QStringLiteral("受理人"),   QStringLiteral("備注")};
}

QList<int> Ts_mark_dialog::log_widths()
{
    return {100, 150, 150, 50, 50, 95};
}

QList<int> Ts_mark_dialog::resized_log_widths()
{
    // Applied at each resize of Panel_grid, so widths the user has dragged last until then. The
    // question and handling columns get 160 instead of 150, which brings the total from 595 to
    // 615.
    return {100, 160, 160, 50, 50, 95};
}

// Returns the dialog filled but not shown; it is a child of owner. The number must be in
// Edit_JOBNO before open_notes runs, since the query reads it from there.
Ts_mark_dialog* Ts_mark_dialog::create_for_waybill(QWidget* owner, const QString& jobno, const QString& clno)
{
    auto* dialog = new Ts_mark_dialog(owner);
    dialog->Edit_JOBNO->setText(jobno);
    dialog->Edit_CLNO->setText(clno);
    dialog->ComboBox_status->setCurrentText(contactlog::status_open);
    // A log that cannot be read opens empty: the user can still add a note.
    QString error;
    // The status depends on whether the log could be read, not on how many notes it holds. The
    // error text is dropped here.
    if (dialog->open_notes(&error)) {
        dialog->load_log();
        dialog->ComboBox_status->setCurrentText(contactlog::status_in_hand);
    }
    return dialog;
}

QString Ts_mark_dialog::report_file()
{
    return QStringLiteral("s_mark1.frf");
}

QStringList Ts_mark_dialog::report_memos()
{
    return {QStringLiteral("Memo_companyname"), QStringLiteral("Memo_lister"), QStringLiteral("Memo_datetime")};
}

void Ts_mark_dialog::FormShow()
{
    TdialogForm::FormShow();
    // The text boxes get the user's input method by name; the status box is left out.
    for (QWidget* w : {static_cast<QWidget*>(Edit_CLNO), static_cast<QWidget*>(Edit_dialog),
                       static_cast<QWidget*>(Edit_answer), static_cast<QWidget*>(Edit_REMARK)})
        w->setProperty(ime_name_property, login().ime_name);
    focus_field(Edit_CLNO);
}

// Reads the notes of the waybill afresh into ADOQuery, which serves the log, the report and the
// export. The error is filled only on failure, and a null pointer is allowed for callers that do
// not want it.
bool Ts_mark_dialog::open_notes(QString* error)
{
    DbError err;
    const bool ok = contactlog::open(TDataModule1::server_link(), ADOQuery,
                                     contactlog::notes_of_waybill(Edit_JOBNO->text().trimmed()), &err);
    if (!ok && error)
        *error = err.text;
    return ok;
}

void Ts_mark_dialog::load_log()
{
    StringGrid1->setRowCount(1);
    const QStringList names = contactlog::note_columns();
    for (int row = 0; row < ADOQuery->record_count(); ++row) {
        // The cells are picked by their place in note_columns(), which differs from the log's
        // order: 1, 4, 5, 3, 2, 6 become time, question, handling note, status, handler and
        // remark. Reordering note_columns() would put values under the wrong titles.
        const auto cell = [&](int column) { return ADOQuery->value(row, names.at(column)).toString(); };
        insert_log_row({date_time_text(ADOQuery->value(row, names.at(1)).toDateTime()), cell(4), cell(5), cell(3),
                        cell(2), cell(6)});
    }
    select_empty_row();
}

void Ts_mark_dialog::insert_log_row(const QStringList& cells)
{
    // Inserting at the index of the last row pushes the empty row down, so notes stay in the order
    // they are added. With one row the note becomes row 0 and the empty row 1; with four it
    // becomes row 3 and the empty row 4. The grid must never be left without rows.
    const int row = StringGrid1->rowCount() - 1;
    StringGrid1->insertRow(row);
    // Cells beyond the log's columns are ignored, and the table owns the items it is given.
    for (int c = 0; c < cells.size() && c < log_column_count; ++c)
        StringGrid1->setItem(row, c, new QTableWidgetItem(cells.at(c)));
}

void Ts_mark_dialog::select_empty_row()
{
    const int last = StringGrid1->rowCount() - 1;
    StringGrid1->setCurrentCell(last, 0);
    StringGrid1->selectRow(last);
}

void Ts_mark_dialog::BitBtn_saveClick()
{
    // The user may reconnect first; if the login is still offline, nothing is saved and the boxes
    // keep their text.
    ask_reconnect(this);
    if (!login().login_online)
        return;

    // The note object is made at the first save and reused; the box, user and time fields below
    // are set anew each time.
    if (!note_)
        note_ = std::make_unique<Ts_mark_note>();
    Ts_mark_note& note = *note_;
    note.jobno = Edit_JOBNO->text();
    note.clno = Edit_CLNO->text();
    note.status = ComboBox_status->currentText();
    note.dialog = Edit_dialog->text();
    note.answer = Edit_answer->text();
    note.remark = Edit_REMARK->text();
    note.name = login().login_username;
    note.operator_ = login().login_userid;
    note.date = app_now();
    // Trimming comes before the width check, so blanks at the ends do not make a text too wide.
    note.trim();

    // A text too wide for its field is caught before the database is asked, and the focus goes to
    // the box to shorten.
    const Ts_mark_note::Field wide = note.too_wide_field();
    if (wide != Ts_mark_note::Field::none) {
        seam::warning(this, Ts_mark_note::too_wide_text(wide));
        QWidget* box = nullptr;
        switch (wide) {
        case Ts_mark_note::Field::clno: box = Edit_CLNO; break;
        case Ts_mark_note::Field::status: box = ComboBox_status; break;
        case Ts_mark_note::Field::dialog: box = Edit_dialog; break;
        case Ts_mark_note::Field::answer: box = Edit_answer; break;
        case Ts_mark_note::Field::remark: box = Edit_REMARK; break;
        // A field without a box of its own here is still reported, but the focus stays where it
        // is.
        default: break;
        }
        if (box)
            focus_field(box);
        return;
    }

    DbError error;
    if (!note.add(&error)) {
        // The note stays in the boxes for another try.
        if (handle_db_error(this, error.text))
            seam::error(this, text_save_failed);
        return;
    }

    // The cells follow LogColumn. The values come from the trimmed note, so the log shows what was
    // saved.
    insert_log_row({date_time_text(note.date), note.dialog, note.answer, note.status, note.name, note.remark});
    select_empty_row();
    // The customer name stays for a further note on the same waybill; the three texts are emptied
    // so that the next save does not repeat them.
    Edit_dialog->clear();
    Edit_answer->clear();
    Edit_REMARK->clear();
    focus_field(Edit_CLNO);
    ComboBox_status->setCurrentText(contactlog::status_open);
}

void Ts_mark_dialog::BitBtn_printClick()
{
    QString error;
    // Reading again brings in notes saved since the dialog opened. On failure, the dialog's own
    // message appears only if handle_db_error returns true.
    if (!open_notes(&error)) {
        if (handle_db_error(this, error))
            seam::error(this, text_load_failed);
        return;
    }
    ReportJob job;
    job.file = report_file();
    job.datasets = {{QStringLiteral("ADOQuery"), ADOQuery}};
    job.memos = {{QStringLiteral("Memo_companyname"), company().company_cname},
                 {QStringLiteral("Memo_lister"), QStringLiteral("制表人：") + login().login_username},
                 {QStringLiteral("Memo_datetime"), report_print_time_text()}};
    run_report(this, job);
}

void Ts_mark_dialog::BitBtn_excelClick()
{
    QString error;
    if (!open_notes(&error)) {
        if (handle_db_error(this, error))
            seam::error(this, text_load_failed);
        return;
    }
    // The file name chosen is kept in excel_file_ for the timer; if the question returns false, no
    // export starts.
    if (statform::ask_tab_excel_file(this, ADOQuery, excel_file_))
        Timer_excel->start();
}

void Ts_mark_dialog::Timer_excelTimer()
{
    // The export works from the hidden DBGridEh1, which shows ADOQuery, and not from the log on
    // screen.
    auto* dialog = new Texcel_importdialog(DBGridEh1, excel_file_, this);
    seam::run_dialog(dialog);
    // Deletion waits for the event loop, so events still pending for the dialog do not meet a
    // deleted object.
    dialog->deleteLater();
}

void Ts_mark_dialog::ComboBox_statusExit()
{
    // A typed text that matches no item is replaced by the in-hand status, so a free status does
    // not stay once the box is left.
    if (!match_combo_item(ComboBox_status))
        ComboBox_status->setCurrentText(contactlog::status_in_hand);
}

void Ts_mark_dialog::keyPressEvent(QKeyEvent* event)
{
    // F2 saves only without modifiers; other keys go to the base dialog.
    if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier) {
        BitBtn_saveClick();
        event->accept();
        return;
    }
    TdialogForm::keyPressEvent(event);
}

QWidget* Ts_mark_dialog::entry_box(int step, QWidget* from) const
{
    const QList<QWidget*> order{Edit_CLNO, ComboBox_status, Edit_dialog, Edit_answer, Edit_REMARK};
    const int i = order.indexOf(from);
    const int j = i + step;
    // From Edit_dialog, at 2, a step of 1 gives Edit_answer. Edit_REMARK plus 1 is 5, past the
    // end, and Edit_CLNO minus 1 is -1, so both give null. The test of i is needed as well: an
    // unknown widget has -1, and a step of 1 would wrongly lead to the first box.
    return i < 0 || j < 0 || j >= order.size() ? nullptr : order.at(j);
}

bool Ts_mark_dialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Panel_grid) {
        if (event->type() == QEvent::Resize) {
            const QList<int> widths = resized_log_widths();
            for (int i = 0; i < widths.size(); ++i)
                StringGrid1->setColumnWidth(i, widths.at(i));
        }
        return TdialogForm::eventFilter(watched, event);
    }
    auto* box = qobject_cast<QWidget*>(watched);
    // Opening the drop-down list also takes the focus from the box, with the popup reason;
    // checking then would replace a half-typed status. The event is not consumed, so the box still
    // handles its own loss of focus.
    if (box == ComboBox_status && event->type() == QEvent::FocusOut
        && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        ComboBox_statusExit();
    if (box && is_enter(event)) {
        if (QWidget* next = entry_box(1, box))
            focus_field(next);
        // Enter is consumed even in the last box, where there is no next one, so it goes no
        // further.
        return true;
    }
    // Up goes back one box, and in the status box it therefore does not change the choice.
    // Edit_CLNO is the first box, so it keeps the key for itself.
    if (box && box != Edit_CLNO && is_plain_key(event, {Qt::Key_Up})) {
        if (QWidget* prior = entry_box(-1, box))
            focus_field(prior);
        return true;
    }
    return TdialogForm::eventFilter(watched, event);
}
