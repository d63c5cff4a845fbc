#pragma once

// The ways the program ends: the exit question and the hand-over to the
// upgrade installer.

class QObject;

// Set when the user chose the upgrade: the exit then asks nothing and starts
// the installer.
bool upgrade_pending();
void set_upgrade_pending(bool pending);

// The question before the main window closes; true when it may close.
bool confirm_exit(QObject* owner);

// Starts the installer ormx_install in the application folder with a normal
// window, without waiting for it; false when it could not be started.
bool start_installer();

// The upgrade menu command: asks, then either sets the upgrade pending (true:
// the caller closes the main window) or says that the installer is missing.
bool request_upgrade(QObject* owner);
