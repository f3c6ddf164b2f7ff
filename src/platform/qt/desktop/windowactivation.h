// Focus on a bare X server. Where a window manager runs, it hands a newly
// shown window the keyboard; on an X server without one (a kiosk, a bare
// startx, some remote sessions) nobody does, and the window would wait for a
// mouse click. There the window asks for the input focus itself; so it does
// when the window manager dies while the window is open.
#pragma once

class QWidget;

namespace platform {

// When the top-level window is first shown on an X server with no window
// manager running, gives it the X input focus, and with it the first control
// in tab order; where one runs, gives it the focus when that one has gone and
// left the focus on no window. Elsewhere (a Wayland compositor, the offscreen
// platform) it leaves activation to them.
void activateWhenShown(QWidget* window);

}  // namespace platform
