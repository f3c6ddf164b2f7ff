// The program's icon (renderings of data/veltrano.svg), as the application
// gives it. A main window takes it as its own before it is made
// (desktopwindow.h); the application has it from the first window shown on,
// for every window made after.
#pragma once

#include <QIcon>

namespace platform {

// The icon the program's application gave (app/application.h), null while it
// gave none: under any other application, and before and after the program's.
QIcon programIcon();

// Gives the icon; a null icon takes it back.
void setProgramIcon(const QIcon& icon);

}  // namespace platform
