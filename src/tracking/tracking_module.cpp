/*
 * Registers the tracking windows by calling one function per group, and adds the message detail
 * dialog with its report itself.
 */
#include "tracking_module.h"

#include "formregistry.h"
#include "l_particular_leavedlg.h"
#include "recordset.h"
#include "reportcatalogue.h"

void register_tracking()
{
    register_scanrecord_monitor_windows();
    register_vehicle_windows();
    register_tracksearch_windows();
    register_problem_windows();
    register_shipment_ok_windows();
    register_bagproblem_windows();
    register_bagmonitor_windows();
    form_registry::add(QStringLiteral("l_particular_leavedialog"), -1, [](const FormArgs& args) -> QWidget* {
        // Reads texts by position, with an empty string for a missing one.
        const auto text = [&args](int i) { return args.texts.value(i); };
        // The cast yields null when the object is not a RecordSet. The subject goes before the
        // list and mode, the other five texts after them.
        return Tl_particular_leavedialog::create_for_message(nullptr, text(0), qobject_cast<RecordSet*>(args.object),
                                                             args.mode, text(1), text(2), text(3), text(4), text(5));
    });
    report::catalogue::add(
        {Tl_particular_leavedialog::report_file(), {}, Tl_particular_leavedialog::report_memos(), {}});
    register_messageboard_windows();
    register_contactlog_windows();
    register_flow_monitor_windows();
}
