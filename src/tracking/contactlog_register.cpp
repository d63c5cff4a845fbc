/*
 * Enters the contact log's two windows, the handler lookup's way back and the printed report in
 * the program's registries. Nothing is opened here; the functions passed in build or find a window
 * when a registry calls them.
 */
#include "c_mark_searchfrm.h"
#include "contactlog.h"
#include "formregistry.h"
#include "lookupreturn.h"
#include "reportcatalogue.h"
#include "s_mark_dlg.h"
#include "tracking_module.h"

void register_contactlog_windows()
{
    // Opened from track search with {waybill number, customer name}.
    form_registry::add(Ts_mark_dialog::form_name, -1, [](const FormArgs& args) -> QWidget* {
        // value() gives an empty text for a missing position, so a short argument list does not
        // fail here.
        return Ts_mark_dialog::create_for_waybill(nullptr, args.texts.value(0), args.texts.value(1));
    });
    form_registry::add(Tc_mark_searchform::form_name, -1,
                       [](const FormArgs&) -> QWidget* { return new Tc_mark_searchform; });
    // The two functions belong together: the second casts without a check, relying on the first to
    // supply a Tc_mark_searchform.
    lookup_return::add(
        Tc_mark_searchform::handler_caller_code, []() -> QWidget* { return c_mark_searchform.data(); },
        [](QWidget* w, const lookup_return::Choice& choice) {
            static_cast<Tc_mark_searchform*>(w)->choose_handler(choice.code, choice.name);
        });
    // The data set's fields come from note_columns(), which keeps the report in step with the
    // aliases in notes_of_waybill().
    report::catalogue::add({Ts_mark_dialog::report_file(),
                            {{QStringLiteral("ADOQuery"), contactlog::note_columns()}},
                            Ts_mark_dialog::report_memos(),
                            {}});
}
