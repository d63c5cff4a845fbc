#include "excel_importdlg.h"
#include "datagrid.h"
#include "field_dlg.h"
#include "gridcolumns.h"
#include "recordset.h"


#include <QFrame>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

Texcel_importdialog::Texcel_importdialog(DataGrid* grid, const QString& file_name, QWidget* parent)
    : TdialogForm(parent), grid_(grid), file_name_(file_name)
{
    setObjectName(QStringLiteral("excel_importdialog"));
    setWindowTitle(QStringLiteral("EXCEL導出格式"));

    chooser = new ColumnChooser(QStringLiteral("不導出字段"), QStringLiteral("導出字段"), Panel1);
    ListBox_no = chooser->ListBox_no;
    ListBox_yes = chooser->ListBox_yes;
    BitBtn_right = chooser->BitBtn_right;
    BitBtn_rightall = chooser->BitBtn_rightall;
    BitBtn_leftall = chooser->BitBtn_leftall;
    BitBtn_left = chooser->BitBtn_left;

    BitBtn2 = new QPushButton(QStringLiteral("導出EXCEL"), Panel1);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setDefault(true);
    BitBtn3 = new QPushButton(QStringLiteral("取消"), Panel1);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setAutoDefault(false);
    connect(BitBtn2, &QPushButton::clicked, this, &Texcel_importdialog::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Texcel_importdialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(chooser, 1);
    layout->addLayout(buttons);

    QStringList shown;
    for (int i = 0; grid_ && i < grid_->column_count(); ++i) {
        const GridColumn c = grid_->column(i);
        if (c.visible)
            shown.append(c.title);
    }
    chooser->set_titles({}, shown);
}

Texcel_importdialog::~Texcel_importdialog() = default;

void Texcel_importdialog::BitBtn2Click()
{
    if (!grid_)
        return;
    RecordSet* rows = grid_->record_set();
    if (rows)
        rows->disable_controls();
    grid_->setUpdatesEnabled(false);
    // Only columns this export hides are shown again afterwards.
    QList<int> hidden;
    for (const QString& title : chooser->no_titles()) {
        const int i = grid_column_by_title(grid_, title);
        if (i >= 0 && grid_->column(i).visible) {
            grid_->set_column_visible(i, false);
            hidden.append(i);
        }
    }
    const bool ok = export_grid_xls(grid_, file_name_);
    for (int i : std::as_const(hidden))
        grid_->set_column_visible(i, true);
    grid_->setUpdatesEnabled(true);
    if (rows)
        rows->enable_controls();
    if (ok)
        accept();
}
