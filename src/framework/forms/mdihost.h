#pragma once

// Where MDI children go. The framework sits below the main window, so the
// main window registers, when it starts, how it takes a child into its MDI
// area; the framework's MDI forms hand themselves over through here.

#include <functional>

class QWidget;

using MdiChildHost = std::function<void(QWidget* child)>;

// Replaces the host; an empty function removes it.
void set_mdi_child_host(MdiChildHost host);

// Whether the widget is of the family of module windows that live in the
// MDI area (TcommonForm and its heirs), however it is opened.
bool is_mdi_form(const QWidget* widget);

// Hands the widget to the host, which adds it to its MDI area and shows it;
// without a host the widget is shown as a window of its own.
void show_mdi_child(QWidget* child);
