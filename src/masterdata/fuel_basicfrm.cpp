/*
 * Fits the simple code-table dialog to the fuel-surcharge list, supplying its description and
 * editor and closing it once a row is chosen.
 */
#include "fuel_basicfrm.h"

#include "addfueldlg.h"
#include "fuel_data.h"

#include <QFrame>

Tfuel_basicform::Tfuel_basicform(QWidget* parent)
    : Tcodetablebasicdialog(fuel::list_description(), false, 0, parent)
{
    Panel4->show();
    Panel7->hide();
}

Tfuel_basicform::~Tfuel_basicform() = default;

QDialog* Tfuel_basicform::make_editor(bool add_mode)
{
    return new Taddfueldialog(ADOQuery, add_mode);
}

void Tfuel_basicform::DBEhDblClick()
{
    Tcodetablebasicdialog::DBEhDblClick();
    if (chosen)
        BitBtn1Click();
}

bool Tfuel_basicform::DBEhKeyPress(QKeyEvent* key)
{
    // The base handler must run first, because chosen is tested after it.
    const bool taken = Tcodetablebasicdialog::DBEhKeyPress(key);
    if (chosen)
        BitBtn1Click();
    return taken;
}
