/*
 * Registers the sign-off window and the text download window by name, each with a factory building
 * a new dialog per call.
 */
#include "operations_module.h"

#include "formregistry.h"
#include "s_download_txtdlg.h"
#include "s_okdlg.h"

void register_signoff_windows()
{
    form_registry::add(QStringLiteral("s_okdialog"), -1,
                       [](const FormArgs&) -> QWidget* { return new Ts_okdialog; });
    form_registry::add(QStringLiteral("s_download_txtdialog"), -1,
                       [](const FormArgs&) -> QWidget* { return new Ts_download_txtdialog; });
}
