#pragma once

// The administration module's windows, registered once at start. Each part
// of the module registers its own windows.

void register_administration();

void register_basedata_windows();  // base-data update
void register_settings_windows();  // server settings, company, system and upgrade parameters
void register_syslog_windows();    // system log, password change, about box, operating notes
void register_user_windows();      // user groups with menu rights, users
void register_group_windows();     // user groups with menu rights
void register_userlist_windows();  // users
