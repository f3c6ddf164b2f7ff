// Places a top-level window by its outer frame: the frame's top-left corner
// and the outer size, frame included. The client area gets what the frame
// leaves; with no window manager drawing a frame it is the whole size.
#pragma once

#include <QRect>

class QWidget;

namespace platform {

void placeWindow(QWidget* window, const QRect& frame);

}  // namespace platform
