/*
 * Registers a factory that makes a new To_bargain_quote_searchdialog under its form_name, whatever
 * arguments are given.
 */
#include "pricing_module.h"

#include "formregistry.h"
#include "o_bargain_quote_searchdlg.h"

void register_bargainquote_windows()
{
    form_registry::add(To_bargain_quote_searchdialog::form_name, -1,
                       [](const FormArgs&) -> QWidget* { return new To_bargain_quote_searchdialog; });
}
