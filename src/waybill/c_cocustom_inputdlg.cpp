/*
 * Asks for the customs date of an import in a small modal-style dialog. The two buttons only set
 * the dialog result, and the import itself is left to the caller, which reads date() afterwards.
 */
#include "c_cocustom_inputdlg.h"

#include "appclock.h"
#include "namedcontrol.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

Tc_cocustom_inputdialog::Tc_cocustom_inputdialog(QWidget* parent) : TdialogForm(parent)
{
    setObjectName(QStringLiteral("c_cocustom_inputdialog"));
    setWindowTitle(QStringLiteral("報關導入"));

    auto* grid = new QGridLayout(Panel1);
    grid->setContentsMargins(12, 10, 12, 6);
    grid->addWidget(make_control<QLabel>(Panel1, "Label1", QStringLiteral("報關日期")), 0, 0);
    DateTime_11 = make_control<QDateEdit>(Panel1, "DateTime_11");
    DateTime_11->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTime_11->setCalendarPopup(true);
    // Preset once at construction; a dialog that is kept and shown again still holds the date last
    // entered.
    DateTime_11->setDate(app_now().date());
    grid->addWidget(DateTime_11, 0, 1);

    BitBtn_ok = make_button(this, "BitBtn_ok", QStringLiteral("導入"));
    BitBtn_close = make_button(this, "BitBtn_close", QStringLiteral("關閉"));
    add_button_row({BitBtn_ok, BitBtn_close}, true);
    connect(BitBtn_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn_close, &QPushButton::clicked, this, &QDialog::reject);
}

Tc_cocustom_inputdialog::~Tc_cocustom_inputdialog() = default;

QDate Tc_cocustom_inputdialog::date() const
{
    // Returns the field's content after a cancel too, so the caller must check the dialog result
    // first.
    return DateTime_11->date();
}
