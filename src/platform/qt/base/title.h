// The program's title: it captions the error boxes and labels the window's
// icon.
#pragma once

#include <QString>

namespace platform {

// The title rule: the file name without its directory, cut at its first dot,
// first character unchanged and the rest lower-cased ("/opt/VELTRANO.bin" ->
// "Veltrano"), at most 63 characters (it captions error boxes).
QString applicationTitleOf(const QString& executablePath);

// The running program's title, found on the first call and kept for the run.
QString applicationTitle();

}  // namespace platform
