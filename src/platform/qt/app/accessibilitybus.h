// The accessibility bus that the environment names, followed at start.
#pragma once

namespace platform {

// Honours AT_SPI_BUS_ADDRESS, the accessibility bus that a session or a
// sandbox names for its programs (as GTK and libatspi do). Qt's AT-SPI
// bridge connects to it but, finding it while it is still being made, never
// turns on: the program would answer for no object. Instead the connection
// is opened here under the bridge's name, and the variable is taken from the
// environment; the bridge then goes the usual way (asks the session bus for
// the accessibility bus, and is told when assistive technology listens) and
// is handed this connection. Call once the application object exists and
// before the first window. A bus that cannot be reached is left to the usual
// way.
void followAccessibilityBusAddress();

}  // namespace platform
