#pragma once

// The main window's scale for the weighing windows. The framework sits below
// the main window, so the main window registers its one scale port and its
// port-closing timer here when it starts; a weighing window reads through
// them. Without a host (no main window) there is no scale.

#include <functional>

class ScalePort;

struct ScaleHost {
    ScalePort* port = nullptr;
    // Starts the one-shot timer that closes the port a second later when no
    // weighing window is open any more.
    std::function<void()> start_close_timer;
};

// Replaces the host; an empty one removes it.
void set_scale_host(ScaleHost host);
const ScaleHost& scale_host();
