// Places a top-level window by its outer frame: the frame's top-left corner
// and the outer size, frame included. The client area gets what the frame
// leaves; with no window manager drawing a frame it is the whole size.
//
// On Wayland Qt draws the title bar and border itself (weston, GNOME Shell),
// unless the compositor draws them (KDE's KWin, a server-side decoration): then
// Qt learns nothing of their size, and the client area gets the size it has
// inside Qt's own frame, so that the window holds the same on every Wayland
// desktop and does not grow by the compositor's frame.
#pragma once

#include <QRect>

class QWidget;

namespace platform {

// The frame is taken as a copy: it may be the window's own geometry, which
// placing the window changes.
void placeWindow(QWidget* window, QRect frame);

}  // namespace platform
