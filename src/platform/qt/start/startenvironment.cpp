#include "platform/qt/start/startenvironment.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <system_error>
#include <thread>

#include "platform/qt/start/terminaltext.h"

namespace platform {

namespace {

bool outputWasClosed = false;

// A number read as Qt reads its scale factors (QString::toDouble,
// which takes "nan" and "inf"), within the range.
bool isScale(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) && value >= kMinScale && value <= kMaxScale;
}

// QT_SCREEN_SCALE_FACTORS: factors separated by ';', each one alone or
// after a screen's name and '=' ("1.5;2", "DP-1=2;HDMI-1=1.5").
bool isScaleList(const QString& text) {
    const QStringList entries = text.split(u';', Qt::SkipEmptyParts);
    if (entries.isEmpty()) return false;
    for (const QString& entry : entries) {
        if (!isScale(entry.sliced(entry.lastIndexOf(u'=') + 1))) return false;
    }
    return true;
}

constexpr const char* kScalingVariables[] = {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                                             "QT_FONT_DPI"};

}  // namespace

bool openClosedStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor: this one, as those below it are open.
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened != fd) {
            if (opened >= 0) close(opened);
            return false;
        }
        if (fd == 1) outputWasClosed = true;
    }
    return true;
}

bool standardOutputWasClosed() { return outputWasClosed; }

std::optional<QString> scalingProblem(const QString& program, const char* name,
                                      const QByteArray& value) {
    if (value.isEmpty()) return std::nullopt;
    const QString text = QString::fromLocal8Bit(value);
    QString wanted;
    if (qstrcmp(name, "QT_FONT_DPI") == 0) {
        bool ok = false;
        const int dpi = value.toInt(&ok, 0);  // as qEnvironmentVariableIntValue reads it
        if (ok && dpi >= kMinDpi && dpi <= kMaxDpi) return std::nullopt;
        wanted = QStringLiteral("a whole number from %1 to %2").arg(kMinDpi).arg(kMaxDpi);
    } else if (qstrcmp(name, "QT_SCREEN_SCALE_FACTORS") == 0) {
        if (isScaleList(text)) return std::nullopt;
        wanted = QStringLiteral("a list of numbers from %1 to %2 (as '1.5;2' or 'DP-1=2')")
                     .arg(kMinScale)
                     .arg(kMaxScale);
    } else {
        if (isScale(text)) return std::nullopt;
        wanted = QStringLiteral("a number from %1 to %2").arg(kMinScale).arg(kMaxScale);
    }
    return QStringLiteral("%1: ignored %2='%3', not %4")
        .arg(program, QLatin1String(name), shownOnTerminal(text), wanted);
}

QStringList dropUnusableScaling(const QString& program) {
    QStringList lines;
    for (const char* name : kScalingVariables) {
        if (const std::optional<QString> line = scalingProblem(program, name, qgetenv(name))) {
            lines << *line;
            qunsetenv(name);
        }
    }
    return lines;
}

std::optional<QString> resourceProblem(const QString& program) {
    // Mapped and given back at once; PROT_NONE, as the limit counts address
    // space, not memory.
    void* room = mmap(nullptr, kWindowAddressSpace, PROT_NONE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (room == MAP_FAILED) {
        return QStringLiteral("%1: not enough memory to open the window (%2 MB more address "
                              "space needed); the memory limit (ulimit -v) is too low")
            .arg(program)
            .arg(kWindowAddressSpace >> 20);
    }
    munmap(room, kWindowAddressSpace);
    try {
        std::thread([] {}).join();  // the C library keeps its stack for the next thread
    } catch (const std::system_error& e) {
        return QStringLiteral("%1: cannot start a thread (%2); the memory limit (ulimit -v) "
                              "or the process limit (ulimit -u) is too low")
            .arg(program, QString::fromLocal8Bit(e.code().message()));
    }
    return std::nullopt;
}

}  // namespace platform
