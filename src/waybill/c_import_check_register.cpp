/*
 * Registers the check window for mode 1 and ties caller code 211 to the two destination fields
 * that receive a lookup's choice.
 */
#include "waybill_module.h"

#include "c_import_checkdlg.h"
#include "formregistry.h"
#include "lookupreturn.h"

void register_import_check_windows()
{
    // The menu opens the check mode (mode 1).
    form_registry::add(Tc_import_checkdialog::form_name, 1, [](const FormArgs&) -> QWidget* {
        return Tc_import_checkdialog::create_in_mode(true);
    });
    using lookup_return::Target;
    using lookup_return::Value;
    // The code must equal the one pick_destination passes to open_lookup, or the choice finds no
    // fields.
    lookup_return::add_controls(211, Tc_import_checkdialog::current(),
                                {Target(QStringLiteral("dbedit_enaddr2"), Value::Name),
                                 Target(QStringLiteral("dbedit_dest"), Value::Code)},
                                QStringLiteral("dbcombobox_product"));
}
