#pragma once

// The seam's backend that shows real message boxes, file dialogs and modal
// forms. The program installs it at start (and makes it the default that
// seam::install_backend(nullptr) restores); tests install a scripted one.

void install_widget_seam();
