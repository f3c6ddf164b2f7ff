// The application object: the toolkit's application, which sets every room
// of the glue up (the regional settings and the title read at start, the
// accessible side, the gate, the icon and the colours), and the start itself.
#pragma once

#include <QApplication>

#include <memory>

#include "platform/qt/bus/heldkeys.h"

namespace platform {

class DesktopColours;

// Starts the toolkit on the display. When none can be opened, says so in one
// line (see startProblem) and ends the program with status 1. When the
// command line asks only for help or the version, starts it offscreen, so that
// answerCommandLine answers without a display. Follows the desktop's colour
// scheme and contrast from the start (desktopcolours.h).
class Application : public QApplication {
  public:
    Application(int& argc, char** argv);
    ~Application() override;

    // The event loop; after it, the keys still held for a screen reader are
    // given back before the toolkit is torn down (heldkeys.h).
    static int exec();

    bool notify(QObject* receiver, QEvent* event) override;

  private:
    HeldKeys heldKeys_;
    std::unique_ptr<DesktopColours> colours_;
};

}  // namespace platform
