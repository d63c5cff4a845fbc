/*
 * Registers one customer window form under two modes, the mode being passed on to each new window.
 */
#include "masterdata_module.h"

#include "formregistry.h"
#include "o_custfrm.h"

void register_customer_windows()
{
    // 客戶資料管理 (mode 1) and 客戶資料查詢 (mode 2).
    for (int mode : {1, 2})
        form_registry::add(To_custForm::form_name, mode,
                           [](const FormArgs& args) -> QWidget* { return new To_custForm(args.mode); });
}
