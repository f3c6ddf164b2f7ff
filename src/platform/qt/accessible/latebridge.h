// A window activated before Qt's AT-SPI bridge turned on. The bridge turns
// on once the accessibility bus's address has come back from the session
// bus, which is asked when the program starts; the window is often
// activated a few milliseconds later, but on a busy machine before. Qt
// tells a screen reader of the window's activation and of the focus only as
// they happen, so then the reader never hears of them: the window is
// active, and the reader says nothing until the user presses a key.
#pragma once

namespace platform {

// From now on, whenever the bridge turns on while a window is active, tells
// it (after the bridge has registered the program) what it would have told
// at the activation: the window activated, then the focus on the window's
// focused control. Calling it again changes nothing.
void retellActivationWhenBridgeTurnsOn();

}  // namespace platform
