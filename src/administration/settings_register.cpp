/*
 * Enters the four settings windows in the form registry by name, each with a factory that ignores
 * its FormArgs and creates a new dialog without a parent. Registration itself builds no window; a
 * dialog is created when its factory is called.
 */
#include "administration_module.h"

#include "company_infodlg.h"
#include "formregistry.h"
#include "system_infodlg.h"
#include "u_serverdlg.h"
#include "upgrape_infodlg.h"

void register_settings_windows()
{
    // Opened from the login dialog's 設置.
    form_registry::add(QStringLiteral("u_serverdialog"), -1,
                       [](const FormArgs&) -> QWidget* { return new Tu_serverdialog; });
    form_registry::add(QStringLiteral("company_infodialog"), -1,
                       [](const FormArgs&) -> QWidget* { return new Tcompany_infodialog; });
    form_registry::add(QStringLiteral("system_infodialog"), -1,
                       [](const FormArgs&) -> QWidget* { return new Tsystem_infodialog; });
    form_registry::add(QStringLiteral("upgrape_infodialog"), -1,
                       [](const FormArgs&) -> QWidget* { return new Tupgrape_infodialog; });
}
