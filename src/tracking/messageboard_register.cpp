/*
 * Registers the message board and the message list under their form names, each creator ignoring
 * its arguments and returning a new window without a parent.
 */
#include "tracking_module.h"

#include "formregistry.h"
#include "l_seefrm.h"
#include "leave_wordfrm.h"

void register_messageboard_windows()
{
    form_registry::add(Tleave_wordForm::form_name, -1, [](const FormArgs&) -> QWidget* { return new Tleave_wordForm; });
    form_registry::add(Tl_seeForm::form_name, -1, [](const FormArgs&) -> QWidget* { return new Tl_seeForm; });
}
