// Start-up focus on a bare X server. Where a window manager runs, it hands a
// newly shown window the keyboard; on an X server without one (a kiosk, a
// bare startx, some remote sessions) nobody does, and the window would wait
// for a mouse click. There the window asks for the input focus itself.
#pragma once

class QWidget;

namespace platform {

// When the top-level window is first shown on an X server with no window
// manager running, gives it the X input focus, and with it the first control
// in tab order. Elsewhere (a window manager, a Wayland compositor, the
// offscreen platform) it leaves activation to them.
void activateWhenShown(QWidget* window);

}  // namespace platform
