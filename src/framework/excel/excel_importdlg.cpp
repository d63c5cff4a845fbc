/*
 * Exports a grid to a file named in advance, with the columns the user leaves out hidden while the
 * file is written. The lists hold titles taken from the visible columns, and the click handler
 * turns the left-out ones back into column indexes. The dataset's controls and the grid's
 * repainting are switched off around the export and switched on again before its result decides
 * whether the dialog closes.
 */
#include "excel_importdlg.h"
#include "datagrid.h"
#include "gridcolumns.h"
#include "namedcontrol.h"
#include "recordset.h"


#include <QHBoxLayout>
#include <QPushButton>

Texcel_importdialog::Texcel_importdialog(DataGrid* grid, const QString& file_name, QWidget* parent)
    : ColumnChoiceDialog(grid, QStringLiteral("不導出字段"), QStringLiteral("導出字段"), parent), file_name_(file_name)
{
    setObjectName(QStringLiteral("excel_importdialog"));
    setWindowTitle(QStringLiteral("EXCEL導出格式"));

    BitBtn2 = make_control<QPushButton>(Panel1, "BitBtn2", QStringLiteral("導出EXCEL"));
    BitBtn2->setDefault(true);
    BitBtn3 = make_button(Panel1, "BitBtn3", QStringLiteral("取消"));
    connect(BitBtn2, &QPushButton::clicked, this, &Texcel_importdialog::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Texcel_importdialog::reject);
    button_row()->addStretch(1);
    button_row()->addWidget(BitBtn2);
    button_row()->addWidget(BitBtn3);

    chooser->set_titles({}, column_titles(true));
}

Texcel_importdialog::~Texcel_importdialog() = default;

void Texcel_importdialog::BitBtn2Click()
{
    DataGrid* const target = grid();
    if (!target)
        return;
    RecordSet* rows = target->record_set();
    if (rows)
        rows->disable_controls();
    target->setUpdatesEnabled(false);
    // Only columns this export hides are shown again afterwards.
    QList<int> hidden;
    for (const QString& title : chooser->no_titles()) {
        const int i = grid_column_by_title(target, title);
        // The index is tested first because a title that names no column gives a negative one.
        if (i >= 0 && target->column(i).visible) {
            target->set_column_visible(i, false);
            hidden.append(i);
        }
    }
    const bool ok = export_grid_xls(target, file_name_);
    // Runs before `ok` is looked at, so a failed export leaves the grid ready for another try.
    for (int i : std::as_const(hidden))
        target->set_column_visible(i, true);
    target->setUpdatesEnabled(true);
    if (rows)
        rows->enable_controls();
    if (ok)
        accept();
}
