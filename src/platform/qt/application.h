// The application object: the toolkit's application, the program's title and
// icon, and the regional settings read at start.
#pragma once

#include <QApplication>
#include <QString>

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
};

}  // namespace platform
