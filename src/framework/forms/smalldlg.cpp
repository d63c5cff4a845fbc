/*
 * Builds a small dialog with two buttons and a query for heirs to open. The close button is wired
 * here, while the server link is fetched when the dialog is shown, not when it is built.
 */
#include "smalldlg.h"

#include "datamodule1.h"
#include "formparts.h"
#include "namedcontrol.h"
#include "recordset.h"

#include <QFrame>
#include <QPushButton>

Tsmalldialog::Tsmalldialog(QWidget* parent) : TdialogForm(parent)
{
    setObjectName(QStringLiteral("smalldialog"));
    setWindowTitle(QStringLiteral("較小的窗口"));

    BitBtn_ok = make_button(this, "BitBtn_ok", QStringLiteral("確定"));
    BitBtn_close = make_button(this, "BitBtn_close", QStringLiteral("關閉"));
    connect(BitBtn_close, &QPushButton::clicked, this, &Tsmalldialog::BitBtn_closeClick);

    add_button_row({BitBtn_ok, BitBtn_close}, false);

    ADOQuery = make_control<RecordSet>(this, "ADOQuery");
}

Tsmalldialog::~Tsmalldialog() = default;

void Tsmalldialog::FormShow()
{
    TdialogForm::FormShow();
    // Heirs that override FormShow() must call this one before they use ADOQuery_link, which is
    // null until then.
    ADOQuery_link = TDataModule1::server_link();
}

void Tsmalldialog::BitBtn_closeClick()
{
    close();
}
