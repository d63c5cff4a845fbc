/*
 * Enters the monitor, password and two about windows in the form registry, and gives the monitor
 * two lookup returns. A lookup's choice reaches the monitor through a pair of functions: one finds
 * its window, the other hands it the chosen code and name.
 */
#include "about1frm.h"
#include "aboutdlg.h"
#include "administration_module.h"
#include "bsystem_managefrm.h"
#include "formregistry.h"
#include "lookupreturn.h"
#include "u_passworddlg.h"

void register_syslog_windows()
{
    form_registry::add(QStringLiteral("bsystem_manageform"), -1,
                       [](const FormArgs&) -> QWidget* { return new Tbsystem_manageform; });
    form_registry::add(QStringLiteral("u_passworddialog"), -1,
                       [](const FormArgs&) -> QWidget* { return new Tu_passworddialog; });
    form_registry::add(QStringLiteral("aboutdialog"), -1, [](const FormArgs&) -> QWidget* { return new Taboutdialog; });
    form_registry::add(QStringLiteral("about1Form"), -1, [](const FormArgs&) -> QWidget* { return new Tabout1Form; });

    // The monitor's station (941) and user (942) lookups.
    const auto monitor = []() -> QWidget* { return bsystem_manageform.data(); };
    // The window is fetched at each call rather than kept here, since no monitor need be open at
    // registration. The cast relies on it being a Tbsystem_manageform.
    lookup_return::add(Tbsystem_manageform::station_caller_code, monitor,
                       [](QWidget* w, const lookup_return::Choice& choice) {
                           static_cast<Tbsystem_manageform*>(w)->choose_station(choice.code, choice.name);
                       });
    lookup_return::add(Tbsystem_manageform::user_caller_code, monitor,
                       [](QWidget* w, const lookup_return::Choice& choice) {
                           static_cast<Tbsystem_manageform*>(w)->choose_user(choice.code, choice.name);
                       });
}
