// Alt+F4 closes the window, also when the window manager does not take it.
//
// A window manager closes the focused window on Alt+F4 through a key grab of
// its own, and the program never sees the key. But the grab is not always
// there: an X server may run no window manager, and a window manager drops
// and renews its grabs whenever the keyboard map changes. A screen reader
// changes it (Orca rewrites the map with xkbcomp as it starts and again as it
// ends, to make Insert or Caps Lock its modifier), and so does the X server
// when keys begin to come from another keyboard (the first key from XTEST, as
// xdotool sends them). An Alt+F4 that falls into that gap reaches the
// program's window as a plain key, and a window that ignored it would stay
// open: the user pressed Alt+F4 and nothing happened.
#pragma once

class QWidget;

namespace platform {

// Alt+F4 (with no other modifier) closes the top-level window while it is
// the active window, as the window manager's Close would.
void closeOnAltF4(QWidget* window);

}  // namespace platform
