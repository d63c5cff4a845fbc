#pragma once

// The tracking module's windows, registered once at start: the message
// detail "l_particular_leavedialog", opened with
//   FormArgs{1, {subject, dialog, ctrname, datestr, name, loc_name}, {}, list}
// where `list` is the RecordSet of notes it was opened from (its current row
// is the note shown; 上一條 and 下一條 move through it).

void register_tracking();

// The in-out monitor, the network flow, the return-slip and the scan-weight
// monitors.
void register_flow_monitor_windows();
