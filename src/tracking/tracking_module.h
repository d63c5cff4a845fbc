#pragma once

// The tracking module's windows, registered once at start: the message
// detail "l_particular_leavedialog", opened with
//   FormArgs{1, {subject, dialog, ctrname, datestr, name, loc_name}, {}, list}
// where `list` is the RecordSet of notes it was opened from (its current row
// is the note shown; 上一條 and 下一條 move through it).

void register_tracking();

// The shipment monitor "s_shipment_manageForm" and the sign-off monitor
// "s_ok_manageForm"; called by register_tracking().
void register_shipment_ok_windows();

// "s_problem_bagmanageform" (裝袋問題管理).
void register_bagproblem_windows();

// "s_bag_manageForm" (整袋監控).
void register_bagmonitor_windows();
