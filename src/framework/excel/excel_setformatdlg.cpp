/*
 * Keeps, per window caption, the column titles the user leaves out, and turns the other titles
 * into a column-by-column description for the export worker. The constructor fills the two lists
 * from format.ini and the grid; saving writes only the left-out list, so a changed export order is
 * not remembered. The export click asks for a file, disables the dataset's controls, fills the
 * block of a progress dialog and runs that dialog, which drives the worker.
 */
#include "excel_setformatdlg.h"
#include "apppath.h"
#include "co_common_excelout_processdlg.h"
#include "datagrid.h"
#include "field_dlg.h"
#include "gridcolumns.h"
#include "inifile.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "seam.h"


#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>

#include <algorithm>

namespace {

const QString format_ini = QStringLiteral("format.ini");
const QString excel_folder = QStringLiteral("excel");

}  // namespace

// ------------------------------------------------------------------ format.ini

QStringList excel_format::read_left_out(const QString& caption)
{
    const QString path = app_path(format_ini);
    // Without a path or a file nothing counts as left out, so every visible column starts in the
    // export list.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    const QString name = ini_entry_name(caption);
    QString list = IniFile(path).read_string(name, name);
    QStringList titles;
    // Each pass cuts one item off the front, so the loop ends once only blanks remain. "A; ;B"
    // gives "A", then an empty item that is dropped, then "B".
    while (!list.trimmed().isEmpty()) {
        const QString item = Texcel_setformatdialog::next_item(list);
        if (!item.isEmpty())
            titles.append(item);
    }
    return titles;
}

bool excel_format::write_left_out(const QString& caption, const QStringList& titles)
{
    const QString path = app_path_for_write(format_ini);
    if (path.isEmpty())
        return false;
    const QString name = ini_entry_name(caption);
    // ";" is the separator next_item() cuts at, so a title must not contain one. An empty list is
    // written as an empty value, from which the read loop takes no titles.
    return IniFile(path).write_string(name, name, titles.join(QLatin1Char(';')));
}

// ------------------------------------------------------- Texcel_setformatdialog

Texcel_setformatdialog::Texcel_setformatdialog(DataGrid* grid, const QString& caption, QWidget* parent)
    : Texcel_setformatdialog(grid, caption, Variant::SetFormat, parent)
{
}

Texcel_setformatdialog::Texcel_setformatdialog(DataGrid* grid, const QString& caption, Variant variant,
                                               QWidget* parent)
    : ColumnChoiceDialog(grid, QStringLiteral("不導出字段"), QStringLiteral("導出字段"), parent), key_(caption)
{
    const bool big5 = variant == Variant::Big5;
    setObjectName(big5 ? QStringLiteral("excel_big5_setformatdialog") : QStringLiteral("excel_setformatdialog"));
    setWindowTitle(big5 ? QStringLiteral("EXCEL導出繁簡體格式") : QStringLiteral("EXCEL導出格式"));

    // One member serves both variants under different object names. Button1Click() reads the text
    // back from the button and passes it to the file prompt.
    Button1 = make_button(Panel1, big5 ? "BitBtn2" : "Button1",
                          big5 ? QStringLiteral("導出繁體") : QStringLiteral("導出EXCEL"));
    BitBtn_ok = make_control<QPushButton>(Panel1, "BitBtn_ok", QStringLiteral("保存格式"));
    BitBtn_ok->setDefault(true);
    BitBtn3 = make_button(Panel1, "BitBtn3", QStringLiteral("取消"));
    connect(Button1, &QPushButton::clicked, this, &Texcel_setformatdialog::Button1Click);
    connect(BitBtn_ok, &QPushButton::clicked, this, &Texcel_setformatdialog::BitBtn_okClick);
    connect(BitBtn3, &QPushButton::clicked, this, &Texcel_setformatdialog::reject);
    button_row()->addWidget(BitBtn_ok);
    button_row()->addStretch(1);
    button_row()->addWidget(Button1);
    button_row()->addWidget(BitBtn3);

    fill_lists();
}

Texcel_setformatdialog::~Texcel_setformatdialog() = default;

QString Texcel_setformatdialog::next_item(QString& list)
{
    // "A;B" has its cut at 1: "A" is returned and "B" stays in the list. Without a separator the
    // whole rest is the last item, and clearing the list is what ends the caller's loop.
    const qsizetype cut = list.indexOf(QLatin1Char(';'));
    QString item;
    if (cut < 0) {
        item = list;
        list.clear();
    } else {
        item = list.left(cut);
        list.remove(0, cut + 1);
    }
    return item.trimmed();
}

void Texcel_setformatdialog::fill_lists()
{
    const QStringList left_out = excel_format::read_left_out(key_);
    QStringList taken;
    for (const QString& title : column_titles(true)) {
        // Stored titles were trimmed when read, so the grid's title is trimmed too before the
        // comparison: "Qty " in the grid matches "qty" in the file.
        const bool out = std::any_of(left_out.cbegin(), left_out.cend(), [&](const QString& t) {
            return t.compare(title.trimmed(), Qt::CaseInsensitive) == 0;
        });
        if (!out)
            taken.append(title);
    }
    // The left-out titles go in as stored, not as found in the grid. One that matches no visible
    // column still stands in ListBox_no, and the next save keeps it.
    chooser->set_titles(left_out, taken);
}

void Texcel_setformatdialog::BitBtn_okClick()
{
    if (!excel_format::write_left_out(key_, chooser->no_titles()))
        return;
    seam::information(this, QStringLiteral("格式保存成功！！！"));
}

void Texcel_setformatdialog::Button1Click()
{
    DataGrid* const target = grid();
    if (!target)
        return;
    const QString folder = app_path(excel_folder);
    // The folder is created before the prompt that is given it; mkpath() changes nothing when it
    // already exists.
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    const QString file = seam::save_file_name(this, Button1->text(), folder, QStringLiteral("excel (*.xlsx)"),
                                               false);
    // A cancelled or blank name ends the click before the dataset's controls are disabled, so
    // there is nothing to undo.
    if (file.trimmed().isEmpty())
        return;

    RecordSet* rows = target->record_set();
    if (rows)
        rows->disable_controls();
    // Has no parent, so the deleteLater() below is what releases it, and the block with it. The
    // reference to the block is good only until then.
    auto* progress = new Tco_common_excelout_processdialog;
    TCo_common_excel& block = *progress->export_block;
    for (const QString& title : chooser->yes_titles()) {
        const int i = grid_column_by_title(target, title);
        // Every title came from a visible column of the grid; one that names
        // none any more is written as an empty column under its title.
        const GridColumn c = target->column(i);
        QString decimals = QStringLiteral("0");
        // Stays -1 without a dataset or a field name; the column then keeps "0" decimals.
        const int f = rows && !c.field.isEmpty() ? rows->field_index(c.field) : -1;
        if (f >= 0) {
            const FieldDef& def = rows->fields().at(f);
            if (def.kind == FieldKind::Float)
                decimals = QStringLiteral("2");
            // A numeric column keeps its own decimals: amounts and weights
            // shown as whole numbers would misstate them.
            else if (def.kind == FieldKind::Decimal)
                decimals = QString::number(def.scale >= 0 ? def.scale : 2);
        }
        // The seven column lists run in parallel: entry n of each describes the same column. A
        // pass that skipped one of them would shift the settings of all later columns.
        block.column_fields << c.field;
        block.column_titles << title;
        block.column_decimals << decimals;
        block.column_font_sizes << QStringLiteral("11");
        block.column_colors << QStringLiteral("$000909FF");
        block.column_borders << QStringLiteral("1");
        // A column without a positive width of its own counts with the header's default size. The
        // division drops the remainder, so 100 gives "12" and a width under 8 gives "0".
        const int width = c.width > 0 ? c.width : target->horizontalHeader()->defaultSectionSize();
        block.column_widths << QString::number(width / 8);
    }
    block.title_texts << key_;
    block.title_font_sizes << QStringLiteral("15");
    block.title_flags << QStringLiteral("1");
    block.title_rows << QStringLiteral("1");
    block.title_cols << QStringLiteral("3");
    block.serial_column = false;
    block.file_name = file;
    block.dataset = rows;
    block.use_template = false;
    // The block has to be complete here, because the dialog starts the worker by itself shortly
    // after it is shown.
    seam::run_dialog(progress);
    progress->deleteLater();
    if (rows)
        rows->enable_controls();
}
