// The application object: the toolkit's application, the program's title and
// icon, and the regional settings read at start.
#pragma once

#include <QApplication>
#include <QString>

#include "platform/qt/heldkeys.h"

namespace platform {

// The title rule: the file name without its directory, cut at its first dot,
// first character unchanged and the rest lower-cased ("/opt/VELTRANO.bin" ->
// "Veltrano"), at most 63 characters (it captions error boxes).
QString applicationTitleOf(const QString& executablePath);

// The running program's title.
QString applicationTitle();

class Application : public QApplication {
  public:
    Application(int& argc, char** argv);

    // The event loop; after it, the keys still held for a screen reader are
    // given back before the toolkit is torn down (heldkeys.h).
    static int exec();

    bool notify(QObject* receiver, QEvent* event) override;

  private:
    HeldKeys heldKeys_;
};

}  // namespace platform
