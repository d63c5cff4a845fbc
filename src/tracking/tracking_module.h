#pragma once

// The tracking module's windows, registered once at start: the message
// detail "l_particular_leavedialog", opened with
//   FormArgs{1, {subject, dialog, ctrname, datestr, name, loc_name}, {}, list}
// where `list` is the RecordSet of notes it was opened from (its current row
// is the note shown; 上一條 and 下一條 move through it).

void register_tracking();

// "s_delete_repeatForm" (清除重复記錄) and "yw_oper_onemani_manageform" (子單監控).
void register_scanrecord_monitor_windows();
// The vehicle window "c_vehiclemanageForm" (vehicle_register.cpp).
void register_vehicle_windows();
// The station message board "leave_wordForm" and the message list
// "l_seeForm" (menu windows).
void register_messageboard_windows();
// Track search "s_tracksearchForm" (FormArgs unused) and its print
// s_search.frf.
void register_tracksearch_windows();
// "s_problem_manageForm": FormArgs mode 0 from the menus, mode 1 with
// texts {jobno} from track search (every notes row of that waybill).
void register_problem_windows();
// The contact log "s_mark_dialog", opened with FormArgs{0, {jobno, customer
// name}}, and its search "c_mark_searchform".
void register_contactlog_windows();
// The shipment monitor "s_shipment_manageForm" and the sign-off monitor
// "s_ok_manageForm"; called by register_tracking().
void register_shipment_ok_windows();

// "s_problem_bagmanageform" (裝袋問題管理).
void register_bagproblem_windows();

// "s_bag_manageForm" (整袋監控).
void register_bagmonitor_windows();
// The in-out monitor, the network flow, the return-slip and the scan-weight
// monitors.
void register_flow_monitor_windows();
