// Check dialog A's customs item lines: the group "多品名錄入：", the line set
// of the loaded waybill and its sending.

#include "c_import_adddescrdlg1.h"
#include "c_import_inter_checkdlg1.h"
#include "customs_lines.h"
#include "d_getdescr.h"
#include "d_import_adddescr.h"
#include "dbgrideh_new.h"
#include "edit_jobno.h"
#include "formregistry.h"
#include "gridcolumns.h"
#include "loginvalues.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "rowset.h"
#include "seam.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString text_no_jobno = QStringLiteral("提單號碼不能為空！！！");

struct LineTitle {
    const char* field;
    const char* title;
};
// The grid shows its columns in this order. id has an empty title because build_item_lines hides
// it.
const LineTitle line_titles[] = {
    {"id", ""},           {"item", "序號"},   {"bagno", "袋序號"}, {"inoucode", "清關袋號"}, {"descrno", "品名代號"},
    {"descr", "中文品名"}, {"class", "類別"}, {"qan", "件數"},     {"gw", "清關重"},        {"nw", "客戶重"},
};

// Adds up one field over the whole set, reading by row number so that the current line does not
// move. A value that yields no Decimal counts as zero.
Decimal sum_of(const RecordSet& lines, const QString& field)
{
    Decimal sum(0, 2);
    for (int r = 0; r < lines.record_count(); ++r)
        sum += Decimal::from_variant(lines.value(r, field)).value_or(Decimal(0, 2));
    return sum;
}

}  // namespace

// Fills GroupBox_descr and wires it up. GroupBox_descr and CheckBox_F9 must exist before the call,
// since both are used here without a test.
void Tc_import_inter_checkdialog1::build_item_lines()
{
    // descr_lines_ remains the owner of the set; the grid, the line dialog and the sending code
    // get its bare pointer.
    descr_lines_ = std::make_unique<RecordSet>();
    auto* lines = new QHBoxLayout(GroupBox_descr);
    auto* grid_column = new QVBoxLayout;
    auto* grid = make_control<TDBGridEh_new>(GroupBox_descr, "DBEh_descr");
    DBEh_descr = grid;
    QList<GridColumn> columns;
    for (const LineTitle& t : line_titles) {
        GridColumn c;
        c.field = QString::fromLatin1(t.field);
        c.title = QString::fromUtf8(t.title);
        c.visible = c.field != QLatin1String("id");
        columns << c;
    }
    grid->set_record_set(descr_lines_.get());
    grid->set_columns(columns);
    connect(grid, &DataGrid::title_clicked, this, [grid](int column) { toggle_column_sort(grid, column); });
    Label_descr_sum = make_control<QLabel>(GroupBox_descr, "Label_descr_sum", QString());
    grid_column->addWidget(grid);
    grid_column->addWidget(Label_descr_sum);
    lines->addLayout(grid_column, 1);
    auto* line_buttons = new QVBoxLayout;
    BitBtn_add = make_button(GroupBox_descr, "BitBtn_add", QStringLiteral("新增(&N)"));
    BitBtn_edit = make_button(GroupBox_descr, "BitBtn_edit", QStringLiteral("修改(&M)"));
    BitBtn_delete = make_button(GroupBox_descr, "BitBtn_delete", QStringLiteral("刪除(&D)"));
    for (QPushButton* b : {BitBtn_add, BitBtn_edit, BitBtn_delete})
        line_buttons->addWidget(b);
    line_buttons->addStretch();
    lines->addLayout(line_buttons);

    connect(BitBtn_add, &QPushButton::clicked, this, &Tc_import_inter_checkdialog1::BitBtn_addClick);
    connect(BitBtn_edit, &QPushButton::clicked, this, &Tc_import_inter_checkdialog1::BitBtn_editClick);
    connect(BitBtn_delete, &QPushButton::clicked, this, &Tc_import_inter_checkdialog1::BitBtn_deleteClick);
    connect(CheckBox_F9, &QCheckBox::toggled, this, &Tc_import_inter_checkdialog1::enable_item_buttons);
    // Inserting, removing, changing and resetting all refresh the sums, so code that alters lines
    // need not do it itself.
    for (auto signal : {&RecordSet::row_inserted, &RecordSet::row_removed, &RecordSet::row_changed})
        connect(descr_lines_.get(), signal, this, [this] { show_item_sums(); });
    connect(descr_lines_.get(), &RecordSet::reset, this, [this] { show_item_sums(); });

    Timer_descr = new QTimer(this);
    Timer_descr->setObjectName(QStringLiteral("Timer_descr"));
    // Each start gives one load, half a second later. Starting the timer again while it waits
    // begins the half second anew, so a quick run of starts ends in a single load.
    Timer_descr->setSingleShot(true);
    Timer_descr->setInterval(500);
    connect(Timer_descr, &QTimer::timeout, this, &Tc_import_inter_checkdialog1::load_item_lines);

    CheckBox_F9->setChecked(false);
    // setChecked emits toggled only when the state changes. If the box was already off, the slot
    // has not run, so it is called directly to bring the buttons into line.
    enable_item_buttons();
}

// CheckBox_F9 is the switch for working on lines: it enables the grid and its three buttons
// together. BitBtn_descr is not disabled, it only stops taking the focus when the box is off; it
// is tested because it may still be null when this runs.
void Tc_import_inter_checkdialog1::enable_item_buttons()
{
    const bool on = CheckBox_F9->isChecked();
    for (QWidget* w : QList<QWidget*>{BitBtn_add, BitBtn_edit, BitBtn_delete, DBEh_descr})
        w->setEnabled(on);
    if (BitBtn_descr)
        BitBtn_descr->setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
}

void Tc_import_inter_checkdialog1::show_item_sums()
{
    const RecordSet& lines = *descr_lines_;
    if (!lines.is_active()) {
        Label_descr_sum->clear();
        return;
    }
    Label_descr_sum->setText(QStringLiteral("票數：%1  件數：%2  清關重：%3  客戶重：%4")
                                 .arg(lines.record_count())
                                 .arg(sum_of(lines, QStringLiteral("qan")).to_string(0),
                                      sum_of(lines, QStringLiteral("gw")).to_string(2),
                                      sum_of(lines, QStringLiteral("nw")).to_string(2)));
}

// Closes the old set first, so that without a loaded waybill no lines of the previous one remain.
// The number read is loaded_jobno_, not the text of the edit, so typing after the load does not
// change whose lines appear.
void Tc_import_inter_checkdialog1::load_item_lines()
{
    descr_lines_->close();
    if (!loaded_)
        return;
    Tgetdescr reader;
    reader.jobno = loaded_jobno_.trimmed();
    reader.id = 0;
    reader.read_lines(this, descr_lines_.get());
    show_item_sums();
}

// Writes one line into the local set only; the server gets it when save_item_lines runs. mode_add
// appends a row, another mode overwrites each row whose item equals `item`. The result is 1 in
// both cases, also when no row matched.
int Tc_import_inter_checkdialog1::apply_item_line(int mode, const QString& bagno, const Decimal& nw, const Decimal& gw,
                                                  const Decimal& qan, const QString& class_, const QString& descrno,
                                                  const QString& descr, const QString& inoucode, int item)
{
    RecordSet& lines = *descr_lines_;
    // Expects the set to be in append or edit state already, and ends that state with post(). The
    // three numbers are brought to two decimals before they are stored.
    const auto put = [&] {
        lines.set_field(QStringLiteral("item"), item);
        lines.set_field(QStringLiteral("bagno"), bagno);
        lines.set_field(QStringLiteral("inoucode"), inoucode);
        lines.set_field(QStringLiteral("descr"), descr);
        lines.set_field(QStringLiteral("descrno"), descrno);
        lines.set_field(QStringLiteral("class"), class_);
        lines.set_field(QStringLiteral("qan"), QVariant::fromValue(qan.rescaled(2)));
        lines.set_field(QStringLiteral("gw"), QVariant::fromValue(gw.rescaled(2)));
        lines.set_field(QStringLiteral("nw"), QVariant::fromValue(nw.rescaled(2)));
        lines.post();
    };
    if (mode == TC_Import_AddDescrdialog1::mode_add) {
        lines.append();
        // id 0 marks a line the server does not have yet: save_item_lines sends it as an addition,
        // and BitBtn_deleteClick just removes it from the set.
        lines.set_field(QStringLiteral("id"), 0);
        lines.set_field(QStringLiteral("row_version"), 0);
        lines.set_field(QStringLiteral("jobno"), loaded_jobno_.trimmed());
        lines.set_field(QStringLiteral("idnum"), int(customs_lines::added));
        put();
        return 1;
    }
    // edit() works on the current row, so the loop has to move it; the clerk's row is remembered
    // here and put back afterwards.
    const int current = lines.current();
    for (int r = 0; r < lines.record_count(); ++r) {
        if (lines.value(r, QStringLiteral("item")).toInt() != item)
            continue;
        lines.set_current(r);
        lines.edit();
        put();
    }
    lines.set_current(current);
    return 1;
}

// Sends the current line with the given status and returns the answer of save_descr_line. The
// caller makes the right line current beforehand and decides what the answer means for the rest of
// its work.
int Tc_import_inter_checkdialog1::send_item_line(int status)
{
    // The object is created on first use and kept, so it still holds the values of the line sent
    // before. That is why both branches below set the whole group of fields, the delete branch to
    // empty values.
    if (!adddescr_)
        adddescr_ = std::make_unique<TImport_AddDescr>();
    const RecordSet& lines = *descr_lines_;
    TImport_AddDescr& a = *adddescr_;
    const auto text = [&](const char* f) { return lines.field(QString::fromLatin1(f)).toString(); };
    const auto number = [&](const char* f) {
        return Decimal::from_variant(lines.field(QString::fromLatin1(f))).value_or(Decimal(0, 2)).rescaled(2);
    };
    // id and row_version go out with each status, deletion included: the version check needs them
    // as they stand in the line. A line added here carries 0 in both.
    a.id = lines.field(QStringLiteral("id")).toInt();
    a.row_version = lines.field(QStringLiteral("row_version")).toInt();
    a.operator_ = login().login_userid;
    if (status == TImport_AddDescr::status_delete) {
        a.jobno.clear();
        a.item = 0;
        a.bagno.clear();
        a.inoucode.clear();
        a.descr.clear();
        a.descrno.clear();
        a.class_.clear();
        a.qan = a.gw = a.nw = Decimal(0, 2);
    } else {
        // The waybill number is taken from the edit at the time of sending, not from the jobno
        // field of the line.
        a.jobno = Edit_jobno->text();
        a.item = lines.field(QStringLiteral("item")).toInt();
        a.bagno = text("bagno");
        a.inoucode = text("inoucode");
        a.descr = text("descr");
        a.descrno = text("descrno");
        a.class_ = text("class");
        a.qan = number("qan");
        a.gw = number("gw");
        a.nw = number("nw");
    }
    const int answer = a.save_descr_line(this, status, descr_lines_.get());
    // Ours: the version check's two refusals name the line.
    const QString who = QStringLiteral("（%1 %2）").arg(a.item).arg(a.descr);
    // Other failures bring no message from this method; save_item_lines keeps such a line and
    // counts it.
    if (answer == TImport_AddDescr::changed_elsewhere)
        seam::warning(this, QStringLiteral("品名資料已被其他工作站修改，請重新讀取此提單！！！") + who);
    else if (answer == TImport_AddDescr::gone)
        seam::warning(this, QStringLiteral("品名資料已被其他工作站刪除，請重新讀取此提單！！！") + who);
    return answer;
}

// Sends the lines one by one and drops each that the server took, so the set ends up holding just
// those still to be sent, and a repeated save does not send the others twice. Returns 1 when
// nothing is left over, also when there were no lines, and 2 otherwise. If the second of three
// lines is refused, the first and third are removed, `left` is 1 and the result is 2.
int Tc_import_inter_checkdialog1::save_item_lines()
{
    RecordSet& lines = *descr_lines_;
    if (!lines.is_active() || lines.is_empty())
        return 1;
    int left = 0;
    lines.first();
    while (!lines.eof() && lines.record_count() > 0) {
        // Lines are sent whether or not they were edited: an id above 0 goes as a change,
        // otherwise as an addition.
        const int status = lines.field(QStringLiteral("id")).toInt() > 0 ? TImport_AddDescr::status_change
                                                                         : TImport_AddDescr::status_add;
        // Noted before the removal, because the following line then moves up to this number. After
        // removing row 1 of two rows the count is 1, so row 1 no longer exists and the loop ends.
        const int row = lines.current();
        const int answer = send_item_line(status);
        if (answer == TImport_AddDescr::done) {
            lines.remove();
            // The next line is now at this row.
            if (row >= lines.record_count())
                break;
            lines.set_current(row);
            continue;
        }
        // The link went down under this line: the lines after it cannot go
        // either, and each would wait for the link in vain. They all stay for
        // the next save.
        if (answer == TImport_AddDescr::failed && !login().login_online) {
            seam::warning(this, QStringLiteral("保存品名資料異常！！！"));
            return 2;
        }
        // A line that was not taken stays in the set and is stepped over; without next() the loop
        // would send the same line again and again.
        ++left;
        if (!lines.next())
            break;
    }
    if (left == 0) {
        seam::information(this, QStringLiteral("保存到數據庫成功"));
        return 1;
    }
    seam::warning(this, QStringLiteral("以下") + QString::number(left) + QStringLiteral("保存失敗，請繼續！！！"));
    return 2;
}

// The edit is trimmed in place first, so a number of nothing but spaces counts as empty and the
// dialog receives the trimmed text.
void Tc_import_inter_checkdialog1::BitBtn_addClick()
{
    Edit_jobno->setText(Edit_jobno->text().trimmed());
    if (Edit_jobno->text().isEmpty()) {
        seam::warning(this, text_no_jobno);
        Edit_jobno->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The line dialog works on the line set of the loaded number.
    if (!descr_lines_->is_active())
        return;
    auto* dialog = TC_Import_AddDescrdialog1::create_for_line(TC_Import_AddDescrdialog1::mode_add,
                                                              QStringLiteral("品名"), 0, Edit_jobno->text(),
                                                              descr_lines_.get(), this);
    seam::run_dialog(dialog);
    // deleteLater puts the destruction off until control is back in the event loop, so the dialog
    // is not torn down while one of its own events may still be in progress.
    dialog->deleteLater();
}

// loaded_ is tested before the number, so without a loaded waybill the button does nothing, not
// even warn. An empty line set also ends quietly, as there is no current line to open.
void Tc_import_inter_checkdialog1::BitBtn_editClick()
{
    Edit_jobno->setText(Edit_jobno->text().trimmed());
    if (!loaded_)
        return;
    if (Edit_jobno->text().isEmpty()) {
        seam::warning(this, text_no_jobno);
        Edit_jobno->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!descr_lines_->is_active() || descr_lines_->is_empty())
        return;
    // The line is named to the dialog by its item number, not its row, which is also how
    // apply_item_line finds the rows to overwrite.
    const int item = descr_lines_->field(QStringLiteral("item")).toInt();
    auto* dialog = TC_Import_AddDescrdialog1::create_for_line(TC_Import_AddDescrdialog1::mode_edit,
                                                              QStringLiteral("品名"), item, Edit_jobno->text(),
                                                              descr_lines_.get(), this);
    seam::run_dialog(dialog);
    dialog->deleteLater();
}

void Tc_import_inter_checkdialog1::BitBtn_deleteClick()
{
    RecordSet& lines = *descr_lines_;
    if (!lines.is_active() || lines.is_empty())
        return;
    // Only an explicit Yes goes on; closing the question in another way leaves the line alone.
    if (seam::message({this, seam::Icon::Information, seam::title_info, QStringLiteral("你真的要刪除提單品名嗎？？？"),
                       seam::Yes | seam::No, seam::No})
        != seam::Yes)
        return;
    // A line with id below 1 exists only in the local set, so removing it there is enough. A
    // stored line has to be deleted on the server, and an answer other than done leaves without
    // the success message.
    if (lines.field(QStringLiteral("id")).toInt() < 1) {
        lines.remove();
    } else if (send_item_line(TImport_AddDescr::status_delete) != TImport_AddDescr::done) {
        return;
    }
    seam::information(this, QStringLiteral("刪除成功。"));
}

// Opens the current line for editing, or the dialog for a new line when the set is closed or
// empty. The buttons' enabled state is tested because calling their handlers directly would get
// past a disabled button; with CheckBox_F9 off nothing opens.
void Tc_import_inter_checkdialog1::descr_grid_enter()
{
    if (descr_lines_->is_active() && !descr_lines_->is_empty() && BitBtn_edit->isEnabled())
        BitBtn_editClick();
    else if (BitBtn_add->isEnabled())
        BitBtn_addClick();
}

// Works from the number in the edit and needs no loaded line set, unlike the add button. The
// trimmed number is passed on as the dialog's only text, while the edit keeps its own.
void Tc_import_inter_checkdialog1::BitBtn_descrClick()
{
    const QString jobno = Edit_jobno->text().trimmed();
    if (jobno.isEmpty()) {
        seam::warning(this, text_no_jobno);
        Edit_jobno->setFocus(Qt::OtherFocusReason);
        return;
    }
    FormArgs args;
    args.texts = {jobno};
    // The cast gives null when the registry returns nothing or something that is not a QDialog,
    // and the method then ends without moving the focus to the save button.
    auto* dialog = qobject_cast<QDialog*>(form_registry::create(QStringLiteral("c_import_descrdialog"), args));
    if (!dialog)
        return;
    seam::run_dialog(dialog);
    dialog->deleteLater();
    BitBtn_save->setFocus(Qt::OtherFocusReason);
}
