/*
 * Adds the quote table window to the form registry; its factory ignores the arguments.
 */
#include "pricing_module.h"

#include "formregistry.h"
#include "o_quote_tablefrm.h"

void register_quotefile_windows()
{
    form_registry::add(To_quote_tableForm::form_name, -1,
                       [](const FormArgs&) -> QWidget* { return new To_quote_tableForm; });
}
