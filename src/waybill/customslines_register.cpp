/*
 * Enters the customs line windows in the program's registries: two window makers under their form
 * names, and a receiver that passes a product chosen in the lookup to the add or change dialog.
 * The makers turn loosely typed arguments into typed create calls and fill in what the caller left
 * out. The registration has to run before a window is asked for by these names.
 */
#include "waybill_module.h"

#include "c_import_adddescrdlg.h"
#include "c_import_descrdlg.h"
#include "formregistry.h"
#include "lookupreturn.h"
#include "recordset.h"

void register_customslines_windows()
{
    // texts[0]: the waybill number (none: the menu's free list).
    form_registry::add(QStringLiteral("c_import_descrdialog"), -1, [](const FormArgs& args) -> QWidget* {
        return Tc_import_descrdialog::create_for_waybill(args.texts.value(0));
    });
    // mode 1 add, 2 change; texts[0] the waybill number; numbers[0] 1 for
    // post-only; object the caller's list (a RecordSet of the list's shape).
    form_registry::add(QStringLiteral("c_import_adddescrdialog"), -1, [](const FormArgs& args) -> QWidget* {
        // The cast gives null for a missing object or one of another type, and then no dialog is
        // made, as it would have no list to work on.
        auto* list = qobject_cast<RecordSet*>(args.object);
        if (!list)
            return nullptr;
        // Everything but mode_change opens as an add, so a mode of 0 adds too.
        const int mode = args.mode == Tc_import_adddescrdialog::mode_change ? Tc_import_adddescrdialog::mode_change
                                                                             : Tc_import_adddescrdialog::mode_add;
        // A missing number counts as 1, so post-only is the default and an explicit 0 turns it
        // off.
        return Tc_import_adddescrdialog::create_for_list(mode, list, args.texts.value(0),
                                                         args.numbers.value(0, 1) != 0);
    });
    lookup_return::add(
        Tc_import_adddescrdialog::product_caller_code,
        []() -> QWidget* { return Tc_import_adddescrdialog::c_import_adddescrdialog.data(); },
        [](QWidget* window, const lookup_return::Choice& choice) {
            // The cast is unchecked and relies on the finder above handing out this dialog class's
            // own window.
            auto* d = static_cast<Tc_import_adddescrdialog*>(window);
            const lookup_return::Row& r = choice.row;
            d->take_product(choice.code, choice.name, r.text(QStringLiteral("inv_en")), r.text(QStringLiteral("class")),
                            r.text(QStringLiteral("tax_way")), r.text(QStringLiteral("country")),
                            r.text(QStringLiteral("unit")), r.text(QStringLiteral("price")));
        });
}
