// The application object: Qt's application, which sets every room
// of the glue up (the regional settings and the title read at start, the
// accessible side, the gate, the icon and the colours), and the start itself.
#pragma once

#include <QApplication>

#include <memory>
#include <optional>

#include "platform/qt/bus/heldkeys.h"

namespace platform {

class DesktopColours;

// Starts Qt on the display. When none can be opened, says so in one
// line (see startProblem) and ends the program with status 1 from the
// constructor. When the command line asks only for help or the version,
// starts it offscreen, so that answerCommandLine answers without a display.
// Follows the desktop's colour scheme and contrast from the start
// (desktopcolours.h).
class Application : public QApplication {
  public:
    // The environment checked before Qt starts (startenvironment.h),
    // with main's arguments: closed standard descriptors opened on /dev/null,
    // unusable scaling variables dropped with one line each; the exit status
    // (1) when the program cannot run (/dev/null cannot be opened, or not the
    // room to open the window, said in one line), nothing when it can. Called
    // first in main; a constructor that finds it not called calls it and ends
    // the program with that status.
    static std::optional<int> refusal(int argc, char** argv);

    Application(int& argc, char** argv);
    ~Application() override;

    // The event loop; after it, the keys still held for a screen reader are
    // given back before Qt is torn down (heldkeys.h).
    static int exec();

    bool notify(QObject* receiver, QEvent* event) override;

  private:
    HeldKeys heldKeys_;
    std::unique_ptr<DesktopColours> colours_;
};

}  // namespace platform
