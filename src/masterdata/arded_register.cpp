#include "masterdata_module.h"

#include "formregistry.h"
#include "jb_base_ardedfrm.h"

void register_arded_windows()
{
    // "會計科目" and "應收應付科目" both name this form: the main window keeps
    // it to one window.
    form_registry::add(Tjb_base_ardedform::form_name, -1,
                       [](const FormArgs&) -> QWidget* { return new Tjb_base_ardedform; });
}
