// What the program checks of its environment before the toolkit opens its
// window, where the toolkit alone would hang with no window and no word, or
// crash: closed standard descriptors, scaling variables no window can be
// shown at, and a process that cannot start threads.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed, so
// that no file or socket the program opens becomes one of them (a warning
// written to a closed standard error would otherwise go into the X
// connection, and the program would wait forever for the server's answer).
// False when /dev/null cannot be opened.
bool openClosedStandardDescriptors();

// Whether standard output was closed when the program started (it writes to
// /dev/null since): an answer written there is lost.
bool standardOutputWasClosed();

// The scaling variables' range, 0.5 to 8 times the designed size (48 to 768
// dpi): the text is at least 8 pixels high and the window fits a 4K screen.
constexpr double kMinScale = 0.5;
constexpr double kMaxScale = 8;
constexpr int kMinDpi = 48;
constexpr int kMaxDpi = 768;

// The one line said of a scaling variable of the toolkit (QT_SCALE_FACTOR,
// QT_SCREEN_SCALE_FACTORS, QT_FONT_DPI) whose value, read as the toolkit
// reads it, is not within the range, as "Veltrano: ignored
// QT_SCALE_FACTOR='0', not a number from 0.5 to 8"; nothing when it is, and
// when the value is empty. `program` leads the line.
std::optional<QString> scalingProblem(const QString& program, const char* name,
                                      const QByteArray& value);

// Unsets each scaling variable that has a problem, so that the toolkit starts
// as without it, at the screen's own scale; the lines said of them.
QStringList dropUnusableScaling(const QString& program);

// Whether a thread can start, tried with a thread the size of the toolkit's
// own. The toolkit's session-bus connection waits forever for a thread that
// failed to start (as under a low `ulimit -v`); the line said when none can.
std::optional<QString> threadProblem(const QString& program);

// Whether the running program can start threads; says why not in one line on
// standard error.
bool threadsStart();

}  // namespace platform
