// A program's main window on the desktop, set up in one call so that every
// window made of the form (the program's, and those the tests make) behaves
// alike: with the program's icon (programicon.h), placed by its outer frame (windowplacement.h),
// with no scroll bar shown and hidden as it opens (scrollinview.h), the focus taken on an X server
// with no window manager (windowactivation.h), Alt+F4 closing it where the window manager does not
// take the key (closekey.h), its minimised form labelled with the application title (icontext.h),
// and the focused control kept in view in its scrolling client area (scrollinview.h).
#pragma once

#include <QRect>

class QScrollArea;
class QWidget;

namespace platform {

// Sets up the top-level window, whose controls are made and scaled, before it
// is first shown: its outer frame goes to frame, and clientArea, the area
// that scrolls its controls, is laid out at the size that leaves. The frame
// may be the window's own geometry (it is taken as a copy).
void setUpOnDesktop(QWidget* window, QRect frame, QScrollArea* clientArea);

}  // namespace platform
