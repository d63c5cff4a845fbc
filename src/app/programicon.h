#pragma once

// The program's own mark: a parcel with an arrow on a blue tile. Set as the
// application's window icon once, so every window and MDI child shows it
// instead of the toolkit's logo.

#include <QIcon>

// Drawn once, at the sizes window frames, task bars and switchers ask for.
QIcon program_icon();

// Makes program_icon() the application's window icon.
void install_program_icon();
