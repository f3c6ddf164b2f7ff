// What the program checks of its environment before Qt opens its
// window, where Qt alone would hang with no window and no word, or
// crash: closed standard descriptors, scaling variables no window can be
// shown at, and too little memory, or no thread, to run.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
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

// The one line said of a scaling variable of Qt (QT_SCALE_FACTOR,
// QT_SCREEN_SCALE_FACTORS, QT_FONT_DPI) whose value, read as Qt
// reads it, is not within the range, as "Veltrano: ignored
// QT_SCALE_FACTOR='0', not a number from 0.5 to 8"; nothing when it is, and
// when the value is empty. `program` leads the line.
std::optional<QString> scalingProblem(const QString& program, const char* name,
                                      const QByteArray& value);

// Unsets each scaling variable that has a problem, so that Qt starts
// as without it, at the screen's own scale; the lines said of them.
QStringList dropUnusableScaling(const QString& program);

// The address space that Qt and the window take beyond what the
// program has mapped as it starts: its plugins, fonts, threads and their
// stacks need about 20 MB; beyond that, room for a screen reader's calls.
constexpr std::size_t kWindowAddressSpace = std::size_t{64} << 20;

// Whether the program has the room to open its window: kWindowAddressSpace
// of address space free under the memory limit, and a thread the size of
// Qt's own able to start. Under a low `ulimit -v` an allocation
// fails somewhere in Qt (std::bad_alloc, a crash), or the thread of
// the session-bus connection does not start and Qt waits for it
// forever. The line said when there is not.
std::optional<QString> resourceProblem(const QString& program);

}  // namespace platform
