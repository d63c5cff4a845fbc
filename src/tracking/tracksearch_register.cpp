/*
 * Registers the track search window and describes its printed sheet to the report catalogue.
 */
#include "tracking_module.h"

#include "d_track.h"
#include "formregistry.h"
#include "reportcatalogue.h"
#include "s_tracksearchfrm.h"

void register_tracksearch_windows()
{
    form_registry::add(Ts_tracksearchForm::form_name, -1,
                       [](const FormArgs&) -> QWidget* { return new Ts_tracksearchForm; });
    report::CatalogueEntry entry;
    entry.file = Ts_tracksearchForm::report_file;
    // The name and fields offered to the sheet match the window's ADOStored_pod; a column renamed
    // in the events must be renamed here too.
    entry.datasets = {{QStringLiteral("ADOStored_pod"),
                       {"jobno", "date", "stat_name", "loc_name", "ctrname", "pcs", "refno", "operator", "mani_id",
                        "stat_date", "stat_time", "sign", "manino", "stat_code", "remark", "ctrno", "loc_code", "n1",
                        "c2", "childjobno", "refchild"}}};
    entry.memos = track::sheet_memo_names();
    report::catalogue::add(entry);
}
