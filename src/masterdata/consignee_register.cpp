#include "masterdata_module.h"

#include "formregistry.h"
#include "o_consindlg.h"
#include "o_consinfrm.h"
#include "o_consinreturn.h"

void register_consignee_windows()
{
    form_registry::add(To_consinform::form_name, -1, [](const FormArgs&) -> QWidget* { return new To_consinform; });
    // The picker: mode is the caller code, texts[0] the search key, object
    // the window that takes the row; numbers[0] non-zero shows the edit
    // buttons instead, numbers[1] non-zero searches the phone whatever the
    // code (o_consindlg.h).
    form_registry::add(To_consindialog::form_name, -1, [](const FormArgs& args) -> QWidget* {
        return To_consindialog::create_for_caller(args.numbers.value(0) != 0, args.texts.value(0), args.mode,
                                                  qobject_cast<QWidget*>(args.object.data()),
                                                  args.numbers.value(1) != 0);
    });
    consignee_return::register_caller_codes();
}
