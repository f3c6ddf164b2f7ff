// The application object: the toolkit's application, the program's title and
// icon, the regional settings read at start, and the start itself.
#pragma once

#include <QApplication>
#include <QIcon>
#include <QString>

#include <memory>

#include "platform/qt/bus/heldkeys.h"

namespace platform {

class DesktopColours;

// The title rule: the file name without its directory, cut at its first dot,
// first character unchanged and the rest lower-cased ("/opt/VELTRANO.bin" ->
// "Veltrano"), at most 63 characters (it captions error boxes).
QString applicationTitleOf(const QString& executablePath);

// The running program's title.
QString applicationTitle();

// The program's icon (renderings of data/veltrano.svg), null unless the
// application is the program's own. A main window takes it as its own before
// it is made (desktopwindow.h); the application has it from the first window
// shown on, for every window made after.
QIcon programIcon();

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
    friend QIcon programIcon();
    QIcon icon_;
    HeldKeys heldKeys_;
    std::unique_ptr<DesktopColours> colours_;
};

}  // namespace platform
