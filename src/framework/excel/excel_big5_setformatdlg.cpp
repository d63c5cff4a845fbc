/*
 * Builds the base export chooser in its Big5 variant and places a second, disabled button directly
 * after the export button, which is the base's Button1 under another name.
 */
#include "excel_big5_setformatdlg.h"

#include "namedcontrol.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>

Texcel_big5_setformatdialog::Texcel_big5_setformatdialog(DataGrid* grid, const QString& caption, QWidget* parent)
    : Texcel_setformatdialog(grid, caption, Variant::Big5, parent)
{
    BitBtn2 = Button1;
    BitBtn4 = make_button(Panel1, "BitBtn4", QStringLiteral("導出簡體"));
    BitBtn4->setEnabled(false);
    button_row()->insertWidget(button_row()->indexOf(BitBtn2) + 1, BitBtn4);
}

Texcel_big5_setformatdialog::~Texcel_big5_setformatdialog() = default;
