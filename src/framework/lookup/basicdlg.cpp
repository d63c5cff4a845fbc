/*
 * Runs a table list with a search box under it and, in edit mode, a row of buttons. An heir opens
 * the table through open_table(), and a timer then adds the row count to the title. eventFilter()
 * takes keys and double clicks from the grid and the box and passes them to the handlers: Enter or
 * a double click in the grid sets chosen, Enter in the box starts run_search(). The search sorts
 * the column before it scans. The Excel export copies the grid's columns into an export block and
 * runs it under a progress window.
 */
#include "basicdlg.h"
#include "apppath.h"
#include "bitbtn.h"
#include "co_common_excelout_processdlg.h"
#include "datagrid.h"
#include "datamodule1.h"
#include "formparts.h"
#include "gridcolumns.h"
#include "gridsearch.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "recordsetmodel.h"
#include "recordsettools.h"
#include "seam.h"
#include "searchgroup.h"
#include "serverlink.h"
#include "tablequeries.h"
#include "tlinkserver_status.h"


#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString excel_folder = QStringLiteral("excel");

// Accepts both Enter keys. Qt marks the one on the number pad with KeypadModifier, so that flag is
// masked out; Enter with Shift, Ctrl or Alt does not count.
bool is_enter(const QKeyEvent* key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// A key that types a character (Enter counts, as it did for the grids'
// key-press events); bare navigation and function keys do not.
bool is_character_key(const QKeyEvent* key)
{
    if (is_enter(key))
        return true;
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = key->text();
    // Escape, Tab and Backtab can carry a control character as their text, so they are excluded by
    // key.
    return !text.isEmpty() && !text.at(0).isNull() && key->key() != Qt::Key_Escape && key->key() != Qt::Key_Tab
        && key->key() != Qt::Key_Backtab;
}

// A null, closed or empty record set all give false, so callers need no test of their own before
// they use the current row.
bool has_rows(const RecordSet* rs)
{
    return rs && rs->is_active() && !rs->is_empty();
}

// The export engine's progress window with this list's own end messages:
// the caller says "導出清單成功！！！" or "導出清單失敗！！！" once it has
// closed.
class ListExportProgress final : public Tco_common_excelout_processdialog {
public:
    using Tco_common_excelout_processdialog::Tco_common_excelout_processdialog;

    // Read by the caller after the window has closed. Both stay false when the run ends without
    // step 6 or 7, and then no message is shown.
    bool saved = false;
    bool failed = false;

protected:
    void progress_message(int step, qintptr count) override
    {
        // Steps 6 and 7 only note the outcome and change the label; step 8 closes the window with
        // a result taken from saved. These three do not reach the base, which would handle them in
        // its own way.
        switch (step) {
        case 6:
            saved = true;
            Label1->setText(QStringLiteral("保存成功"));
            resume_export();
            return;
        case 7:
            failed = true;
            Label1->setText(QStringLiteral("異常錯誤"));
            return;
        case 8:
            finish(saved ? QDialog::Accepted : QDialog::Rejected);
            return;
        default:
            Tco_common_excelout_processdialog::progress_message(step, count);
        }
    }
};

// The decimals the engine formats a column's numbers with.
QString column_decimals(const RecordSet* rows, const QString& field)
{
    // A field the record set lacks gets "0". A Float gets "2"; a Decimal gets its own scale, so
    // scale 3 gives "3", while a negative scale falls back to "2". Other kinds get "0".
    const int f = rows->field_index(field);
    if (f < 0)
        return QStringLiteral("0");
    const FieldDef& def = rows->fields().at(f);
    if (def.kind == FieldKind::Float)
        return QStringLiteral("2");
    if (def.kind == FieldKind::Decimal)
        return QString::number(def.scale >= 0 ? def.scale : 2);
    return QStringLiteral("0");
}

}  // namespace

Tbasicdialog::Tbasicdialog(bool edit_mode_, int caller_, QWidget* parent)
    : TdialogForm(parent), edit_mode(edit_mode_), caller(caller_)
{
    setObjectName(QStringLiteral("basicdialog"));
    setWindowTitle(QStringLiteral("基本資料"));
    resize(640, 460);

    auto* client = tight_column(Panel1);

    ADOQuery = make_control<RecordSet>(this, "ADOQuery");
    DBEh = make_control<DataGrid>(Panel1, "DBEh");
    DBEh->set_record_set(ADOQuery);
    DBEh->installEventFilter(this);
    // An item view receives its mouse events on the viewport but its keys on the grid itself, so
    // the filter is needed on both.
    DBEh->viewport()->installEventFilter(this);
    connect(DBEh, &DataGrid::title_clicked, this, [this](int column) { DBEhTitleClick(column); });
    client->addWidget(DBEh, 1);

    // The search: the box's keys are the dialog's own (eventFilter()).
    GroupBox1 = new SearchGroup(Panel1, QStringLiteral("GroupBox1"),
                                SearchGroup::numbered(QStringLiteral("Radio_"), 11, radio_count),
                                QStringLiteral("ComboBox_search"), QStringLiteral("BitBtn_search"),
                                QStringLiteral("查找"));
    GroupBox1->hand_radios_to({&Radio_11, &Radio_12, &Radio_13, &Radio_14, &Radio_15});
    ComboBox_search = GroupBox1->combo;
    ComboBox_search->installEventFilter(this);
    // The editable box has an inner line edit that can receive the keys, so both are watched.
    ComboBox_search->lineEdit()->installEventFilter(this);
    BitBtn_search = GroupBox1->button;
    connect(BitBtn_search, &QPushButton::clicked, this, [this] { BitBtn_searchClick(); });
    client->addWidget(GroupBox1);

    // The buttons of edit mode.
    Panel4 = make_control<QFrame>(Panel1, "Panel4");
    QHBoxLayout* buttons = make_toolbar(Panel4, 4);
    BitBtn_add = make_button<TBitBtn>(Panel4, "BitBtn_add", QStringLiteral("新建"));
    BitBtn_update = make_button<TBitBtn>(Panel4, "BitBtn_update", QStringLiteral("修改"));
    BitBtn_del = make_button<TBitBtn>(Panel4, "BitBtn_del", QStringLiteral("刪除"));
    BitBtn_refresh = make_button<TBitBtn>(Panel4, "BitBtn_refresh", QStringLiteral("刷新"));
    BitBtn_excel = make_button<TBitBtn>(Panel4, "BitBtn_excel", QStringLiteral("EXCEL"));
    BitBtn_excel->hide();
    BitBtn_close = make_button<TBitBtn>(Panel4, "BitBtn_close", QStringLiteral("關閉"));
    for (TBitBtn* b : {BitBtn_add, BitBtn_update, BitBtn_del, BitBtn_refresh, BitBtn_excel})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn_close);
    client->addWidget(Panel4);

    Panel7 = make_control<QFrame>(Panel1, "Panel7");
    Panel7->setFixedHeight(4);
    client->addWidget(Panel7);

    // Exactly one of the two is visible: the buttons in edit mode, otherwise the thin strip.
    Panel4->setVisible(edit_mode);
    Panel7->setVisible(!edit_mode);

    connect(BitBtn_del, &QPushButton::clicked, this, [this] { BitBtn_del1Click(); });
    connect(BitBtn_close, &QPushButton::clicked, this, &Tbasicdialog::BitBtn_close1Click);
    connect(BitBtn_excel, &QPushButton::clicked, this, [this] { BitBtn_excelClick(); });

    // The timer has to repeat, because the table may still be closed at the first ticks;
    // Timer_numTimer() stops it once the list is open.
    Timer_num = make_timer(this, "Timer_num", count_interval_ms, false);
    connect(Timer_num, &QTimer::timeout, this, &Tbasicdialog::Timer_numTimer);
    Timer_num->start();

    // Fetched here and not in FormShow(), so that open_table() can be used before the dialog is
    // shown.
    ADOQuery_link = TDataModule1::server_link();
}

Tbasicdialog::~Tbasicdialog() = default;

QList<QRadioButton*> Tbasicdialog::radios() const
{
    return GroupBox1->radios;
}

QString Tbasicdialog::count_suffix(int count)
{
    // A count of 25 gives " ---當前記錄數:25筆"; the leading space parts it from the title.
    return QStringLiteral(" ---當前記錄數:%1筆").arg(count);
}

// Returns true with the table open. A null query gives false without a message; a missing link or
// a failed open warns over the given window and leaves the query closed.
bool Tbasicdialog::open_table(QWidget* window, RecordSet* query, const QString& table)
{
    if (!query)
        return false;
    // The query may still hold an earlier table, so it is closed and unbound before it is opened
    // anew.
    query->close();
    query->unbind();
    ServerLink* link = ADOQuery_link;
    // The name comes from the heir, never from the user.
    if (!link || !open_table_by_key(query, [link](DbError* e) { return link->database(e); }, table)) {
        query->close();
        warn_table_open_failed(window, table);
        return false;
    }
    return true;
}

void Tbasicdialog::sort_by_column(int column)
{
    mark_column_sorted(DBEh, column);
}

QString Tbasicdialog::search_field(const QStringList& list) const
{
    return GroupBox1->field(list);
}

bool Tbasicdialog::not_in_history(const QString& text) const
{
    return grid_search::not_in_history(text, ComboBox_search);
}

void Tbasicdialog::FormShow()
{
    TdialogForm::FormShow();
    // In edit mode the dialog starts on 新建, otherwise on the grid, where Enter can choose a row at
    // once.
    if (edit_mode)
        BitBtn_add->setFocus(Qt::OtherFocusReason);
    else
        DBEh->setFocus(Qt::OtherFocusReason);
    // Done at each showing, so a search starts on the first search field again, whatever was
    // picked before.
    Radio_11->setChecked(true);
}

bool Tbasicdialog::FormShortCut(const QKeyEvent& key)
{
    if (key.key() == Qt::Key_F3 && key.modifiers() == Qt::NoModifier)
        ComboBox_search->setFocus(Qt::ShortcutFocusReason);
    // F3 moves the focus but is still reported as not handled, so the key goes on to its normal
    // handling.
    return false;
}

void Tbasicdialog::DBEhDblClick()
{
    // Only notes the choice and does not close the dialog.
    chosen = true;
}

// Enter marks the row as chosen. In edit mode a character key also moves the focus to 修改. The
// result is true for Enter alone, which makes eventFilter() swallow it; other keys go on to the
// grid.
bool Tbasicdialog::DBEhKeyPress(QKeyEvent* key)
{
    const bool enter = is_enter(key);
    if (enter)
        chosen = true;
    if (edit_mode)
        BitBtn_update->setFocus(Qt::OtherFocusReason);
    return enter;
}

void Tbasicdialog::DBEhTitleClick(int column)
{
    toggle_column_sort(DBEh, column);
}

bool Tbasicdialog::ComboBox_searchKeyPress(QKeyEvent* key)
{
    if (!is_enter(key))
        return false;
    if (!ComboBox_search->currentText().isEmpty())
        BitBtn_searchClick();
    // Enter is swallowed even when the box is empty, so it has no further effect in the dialog.
    return true;
}

// Plain Up or Down leaves the box for the grid and moves the current row by one in the same press.
// At the first or last row the focus still changes but the row stays.
bool Tbasicdialog::ComboBox_searchKeyDown(QKeyEvent* key)
{
    if ((key->key() != Qt::Key_Up && key->key() != Qt::Key_Down) || key->modifiers() != Qt::NoModifier)
        return false;
    // While the drop-down list is open, the arrows belong to it.
    if (ComboBox_search->view() && ComboBox_search->view()->isVisible())
        return false;
    DBEh->setFocus(Qt::OtherFocusReason);
    if (RecordSet* rs = DBEh->record_set(); has_rows(rs)) {
        const int row = rs->current();
        if (key->key() == Qt::Key_Down && row + 1 < rs->record_count())
            rs->set_current(row + 1);
        else if (key->key() == Qt::Key_Up && row > 0)
            rs->set_current(row - 1);
    }
    return true;
}

void Tbasicdialog::BitBtn_searchClick()
{
    run_search();
}

// Finds the first row whose shown text in the chosen column contains the typed text, without
// regard to case, so "ab" finds "xAB1". Returns true on a hit. It scans from the top, so repeating
// a search lands on the same row.
bool Tbasicdialog::run_search()
{
    RecordSet* rs = DBEh->record_set();
    if (!rs || !rs->is_active())
        return false;
    const QString field = search_field(search_fields);
    const QString text = ComboBox_search->currentText();
    // Taken before the sort reorders the rows. Record numbers count from 1 and rows from 0, so on
    // a miss number 3 goes back to row 2; the bounds there turn a number of 0 into row 0.
    const int before = rs->record_number();

    // Lives until the method returns, so it covers the sort, the scan and the moves of the current
    // row.
    grid_search::Freeze freeze(rs);
    const int column = grid_column_by_field(DBEh, field);
    // A field without a grid column ends the search before anything is sorted, and the focus stays
    // where it is.
    if (column < 0)
        return false;
    // Has to come before the scan: the first hit is meant in sorted order, and row numbers found
    // earlier would no longer fit.
    sort_by_column(column);
    const QString column_field = DBEh->column(column).field;
    const int index = rs->field_index(column_field);
    int hit = -1;
    // An empty text is contained in nothing.
    if (index >= 0 && !text.isEmpty()) {
        const FieldDef& def = rs->fields().at(index);
        const QString wanted = text.toUpper();
        // The loop condition ends the scan at the first hit. Comparing shown_text() and not the
        // raw value lets the user search for what the grid displays.
        for (int row = 0; row < rs->record_count() && hit < 0; ++row)
            if (shown_text(rs->value(row, index), def).toUpper().contains(wanted))
                hit = row;
    }
    if (hit >= 0) {
        rs->set_current(hit);
        if (not_in_history(text))
            ComboBox_search->addItem(text);
        // The text was copied above, so clearing the box after adding it to the history loses
        // nothing. The box is then ready for the next search.
        ComboBox_search->clearEditText();
        DBEh->setFocus(Qt::OtherFocusReason);
        return true;
    }
    // The row at the former record number, in the order the list has now.
    if (!rs->is_empty())
        rs->set_current(qBound(0, before - 1, rs->record_count() - 1));
    ComboBox_search->setFocus(Qt::OtherFocusReason);
    // After a miss the text stays in the box, selected, so typing replaces it.
    ComboBox_search->lineEdit()->selectAll();
    return false;
}

void Tbasicdialog::BitBtn_del1Click()
{
    confirm_delete_row(ADOQuery, this);
}

void Tbasicdialog::BitBtn_close1Click()
{
    BitBtn1Click();
}

// Asks for a file, describes the grid to the export block, runs the export and reports the
// outcome. A list without rows ends it before the file is asked.
void Tbasicdialog::BitBtn_excelClick()
{
    if (!has_rows(ADOQuery))
        return;
    const QString folder = app_path_for_write(excel_folder);
    // With no writable folder the file is still asked, only without creating one.
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    const QString file =
        seam::save_file_name(this, BitBtn_excel->text(), folder, QStringLiteral("excel (*.xlsx)"), false);
    // A cancelled or blank file name ends the export without a message.
    if (file.trimmed().isEmpty())
        return;

    // Caption in C1, the titles of the visible columns in row 2 under their
    // grid positions (a hidden column leaves its sheet column empty), the
    // rows from row 3 in the list's order.
    auto* progress = new ListExportProgress(this);
    TCo_common_excel& block = *progress->export_block;
    // The column lists are read side by side by position, so every list gets one entry for each
    // grid column, hidden ones included. Leaving out an entry in one list would shift the columns
    // after it.
    for (int i = 0; i < DBEh->column_count(); ++i) {
        const GridColumn c = DBEh->column(i);
        const bool shown = c.visible;
        block.column_fields << (shown ? c.field : QString());
        block.column_titles << (shown ? (c.title.isEmpty() ? c.field : c.title) : QString());
        block.column_decimals << (shown ? column_decimals(ADOQuery, c.field) : QStringLiteral("0"));
        block.column_font_sizes << QStringLiteral("11");
        block.column_colors << QStringLiteral("$000909FF");
        block.column_borders << QString();
        // A column without a width of its own uses the header's default. Pixels are divided by 8
        // for the sheet, so 120 becomes 15.
        const int width = c.width > 0 ? c.width : DBEh->horizontalHeader()->defaultSectionSize();
        block.column_widths << (shown ? QString::number(width / 8) : QString());
    }
    // The sheet caption is the window title as it is now, including the row count once
    // Timer_numTimer() has added it.
    block.title_texts << windowTitle();
    block.title_font_sizes << QString();
    block.title_flags << QStringLiteral("1");
    block.title_rows << QStringLiteral("1");
    block.title_cols << QStringLiteral("3");
    block.file_name = file;
    block.dataset = ADOQuery;
    seam::run_dialog(progress);
    // Both flags are copied out before the window is given up for deletion. If both were set, the
    // success message would win.
    const bool saved = progress->saved;
    const bool failed = progress->failed;
    progress->deleteLater();
    if (saved)
        seam::show_plain(this, QStringLiteral("導出清單成功！！！"));
    else if (failed)
        seam::show_plain(this, QStringLiteral("導出清單失敗！！！"));
}

void Tbasicdialog::Timer_numTimer()
{
    RecordSet* rs = DBEh->record_set();
    if (!rs || !rs->is_active())
        return;
    // Stopped before the title changes, since each further tick would append another count. The
    // count is that of this moment and does not follow later changes to the list.
    Timer_num->stop();
    setWindowTitle(windowTitle() + count_suffix(rs->record_count()));
}

bool Tbasicdialog::event(QEvent* event)
{
    // FormShortCut() sees a key press before the focused control; the base handles the event only
    // when this gives false.
    return offer_shortcut(event, [this](const QKeyEvent& key) { return FormShortCut(key); })
        || TdialogForm::event(event);
}

bool Tbasicdialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBEh->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        DBEhDblClick();
        // The double click is noted but not swallowed, so the grid still reacts to it.
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return TdialogForm::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == DBEh) {
        // The helper filters out navigation keys, so arrows and paging in the grid neither choose
        // a row nor move the focus to 修改.
        if (is_character_key(key) && DBEhKeyPress(key))
            return true;
    } else if (watched == ComboBox_search || watched == ComboBox_search->lineEdit()) {
        // Tried before the character test, which rejects the arrow keys this handler is for.
        if (ComboBox_searchKeyDown(key))
            return true;
        if (is_character_key(key) && ComboBox_searchKeyPress(key))
            return true;
    }
    return TdialogForm::eventFilter(watched, event);
}
