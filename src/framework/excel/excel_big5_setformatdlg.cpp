#include "excel_big5_setformatdlg.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>

Texcel_big5_setformatdialog::Texcel_big5_setformatdialog(DataGrid* grid, const QString& caption, QWidget* parent)
    : Texcel_setformatdialog(grid, caption, Variant::Big5, parent)
{
    BitBtn2 = Button1;
    BitBtn4 = new QPushButton(QStringLiteral("導出簡體"), Panel1);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    BitBtn4->setAutoDefault(false);
    BitBtn4->setEnabled(false);
    button_row()->insertWidget(button_row()->indexOf(BitBtn2) + 1, BitBtn4);
}

Texcel_big5_setformatdialog::~Texcel_big5_setformatdialog() = default;
