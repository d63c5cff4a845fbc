#pragma once

// Where MDI children go. The framework sits below the main window, so the
// main window registers, when it starts, how it takes a child into its MDI
// area; the framework's MDI forms hand themselves over through here.

#include <functional>

class QWidget;

using MdiChildHost = std::function<void(QWidget* child)>;

// Replaces the host; an empty function removes it.
void set_mdi_child_host(MdiChildHost host);

// Hands the widget to the host, which adds it to its MDI area and shows it;
// without a host the widget is shown as a window of its own.
void show_mdi_child(QWidget* child);
