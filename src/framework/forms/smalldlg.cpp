#include "smalldlg.h"

#include "datamodule1.h"
#include "recordset.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

Tsmalldialog::Tsmalldialog(QWidget* parent) : TdialogForm(parent)
{
    setObjectName(QStringLiteral("smalldialog"));
    setWindowTitle(QStringLiteral("較小的窗口"));

    BitBtn_ok = new QPushButton(QStringLiteral("確定"), this);
    BitBtn_ok->setObjectName(QStringLiteral("BitBtn_ok"));
    BitBtn_ok->setAutoDefault(false);
    BitBtn_close = new QPushButton(QStringLiteral("關閉"), this);
    BitBtn_close->setObjectName(QStringLiteral("BitBtn_close"));
    BitBtn_close->setAutoDefault(false);
    connect(BitBtn_close, &QPushButton::clicked, this, &Tsmalldialog::BitBtn_closeClick);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 6, 8, 6);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn_ok);
    buttons->addWidget(BitBtn_close);
    // Below the client area, above the bottom strip.
    form_layout()->insertLayout(form_layout()->indexOf(Panel6), buttons);

    ADOQuery = new RecordSet(this);
    ADOQuery->setObjectName(QStringLiteral("ADOQuery"));
}

Tsmalldialog::~Tsmalldialog() = default;

void Tsmalldialog::FormShow()
{
    TdialogForm::FormShow();
    TDataModule1* module = TDataModule1::instance();
    ADOQuery_link = module ? &module->ADOConnection : nullptr;
}

void Tsmalldialog::BitBtn_closeClick()
{
    close();
}
