#include "platform/qt/app/application.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QResource>
#include <QStringList>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/qt/accessible/accessiblefactory.h"
#include "platform/qt/app/accessibilitybus.h"
#include "platform/qt/base/programicon.h"
#include "platform/qt/base/regional.h"
#include "platform/qt/base/title.h"
#include "platform/qt/desktop/desktopcolours.h"
#include "platform/qt/desktop/desktopfont.h"
#include "platform/qt/desktop/windowvisual.h"
#include "platform/qt/desktop/xconnection.h"
#include "platform/qt/start/commandline.h"
#include "platform/qt/start/startenvironment.h"
#include "platform/qt/start/terminaltext.h"

namespace platform {

namespace {

// The window icon: renderings of data/veltrano.svg as raw RGBA pixels, so that
// no image reader or format plugin is loaded at start. The pixmaps keep the
// format the X window's icon property is written in (ARGB32, not
// premultiplied), so that writing it converts nothing.
QIcon iconFromResources() {
    QIcon icon;
    for (int size : {32, 64}) {
        const QByteArray pixels =
            QResource(QStringLiteral(":/veltrano-%1.rgba").arg(size)).uncompressedData();
        if (pixels.size() != size * size * 4) continue;
        const QImage image(reinterpret_cast<const uchar*>(pixels.constData()), size, size,
                           QImage::Format_RGBA8888);
        icon.addPixmap(QPixmap::fromImage(image.convertToFormat(QImage::Format_ARGB32),
                                          Qt::NoFormatConversion));
    }
    return icon;
}

// Gives the application its icon when the first window is shown: after that
// window is made, before it is mapped. A window made while the application
// has an icon gets it written twice (on the native window, then for the
// widget); a main window takes the icon as its own before it is made and is
// written once (desktopwindow.h). Windows made later take the application's.
class IconFromFirstShow : public QObject {
  public:
    explicit IconFromFirstShow(QObject* parent) : QObject(parent) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow()) {
            QCoreApplication::instance()->removeEventFilter(this);
            QApplication::setWindowIcon(programIcon());
            deleteLater();
        }
        return false;
    }
};

void say(const QString& line) { std::fputs((line + u'\n').toLocal8Bit().constData(), stderr); }

// On an X server, when the first window is shown (made, not yet mapped, so
// nothing is drawn yet): if Qt cannot draw on the visual it made the
// window with, the program says so in one line and ends with status 1, as when
// it cannot open the display, instead of crashing as the window paints.
class RefuseUndrawableVisual : public QObject {
  public:
    explicit RefuseUndrawableVisual(QObject* parent) : QObject(parent) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType() ||
            !static_cast<QWidget*>(watched)->isWindow())
            return false;
        QCoreApplication::instance()->removeEventFilter(this);
        deleteLater();
        const QWindow* window = static_cast<QWidget*>(watched)->windowHandle();
        xcb_connection_t* connection = xConnection();
        if (!connection || !window) return false;
        const std::optional<XVisual> visual =
            windowVisual(connection, static_cast<xcb_window_t>(window->winId()));
        if (!visual) return false;
        if (const std::optional<QString> line =
                visualProblem(QCoreApplication::applicationName(), *visual)) {
            say(*line);
            std::_Exit(1);
        }
        return false;
    }
};

// What Qt says while it starts is held back: when it cannot start
// (no display, or one that cannot be opened) it ends with a fatal message and
// an abort, after a few lines of its own; the program says instead in one
// line what is wrong and what to do, and exits with status 1. Once
// Qt has started, the held messages are passed on as they came.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

struct Start {
    bool checked = false;     // checkStart has run
    QString platform;         // the platform asked for, if any
    bool answerOnly = false;  // help or the version, offscreen
    QByteArray shownName;     // the program's name as the help shows it
    std::vector<char*> arguments;
    std::vector<HeldMessage> held;
    QtMessageHandler passOn = nullptr;
};

Start& start() {
    static Start s;
    return s;
}

void holdStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        const QString line = startProblem(QCoreApplication::applicationName(), start().platform,
                                          qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"));
        say(line);
        std::_Exit(1);  // no abort, no core dump: nothing has run yet that needs ending
    }
    start().held.push_back({type, context.category ? context.category : "", text});
}

// While the program only answers on the terminal, Qt that runs
// offscreen for it has nothing to say (it would warn that XDG_RUNTIME_DIR is
// not set, say, which the answer does not need).
void dropAnswerMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) start().passOn(type, context, text);
}

// The checks before Qt starts (Application::refusal). Closed
// standard descriptors are opened on /dev/null, and scaling variables that no
// window can be shown at are dropped, each with one line unless the program
// only answers; without the room to open the window, the program says so.
// The status to end with when it cannot go on.
std::optional<int> checkStart(int argc, char** argv) {
    Start& s = start();
    s.checked = true;
    if (!openClosedStandardDescriptors()) return 1;  // nowhere to say why
    // Named before Qt starts: its messages and the answers carry them.
    QCoreApplication::setApplicationName(QStringLiteral("Veltrano"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELTRANO_VERSION));
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    s.platform = platformAskedFor(arguments, qgetenv("QT_QPA_PLATFORM"));
    s.answerOnly = asksForAnswer(arguments.mid(1));
    const QStringList dropped = dropUnusableScaling(QCoreApplication::applicationName());
    if (!s.answerOnly) readTextScalingBeforeStart(s.platform);  // desktopfont.h
    if (s.answerOnly) {
        // The program's name as the help shows it (escaped and cut, see
        // shownOnTerminal).
        if (!arguments.isEmpty()) s.shownName = shownOnTerminal(arguments.first()).toLocal8Bit();
        return std::nullopt;
    }
    for (const QString& line : dropped) say(line);
    if (const std::optional<QString> line = resourceProblem(QCoreApplication::applicationName())) {
        say(*line);
        return 1;  // as when Qt cannot start
    }
    return std::nullopt;
}

// The arguments Qt starts with: the program's, and "-platform
// offscreen" after them (the last -platform counts) when they ask only for an
// answer on the terminal, which then needs no display; the program's name is
// then given as the help shows it. Checks the start first unless main did
// (ending the program as it would have). Holds back the start's messages from
// here on.
char** startArguments(int& argc, char** argv) {
    Start& s = start();
    if (!s.checked) {
        if (const std::optional<int> status = checkStart(argc, argv)) std::_Exit(*status);
    }
    s.arguments.assign(argv, argv + argc);
    if (s.answerOnly) {
        static char platformOption[] = "-platform", offscreen[] = "offscreen";
        s.arguments.insert(s.arguments.end(), {platformOption, offscreen});
        argc += 2;
        if (!s.shownName.isEmpty()) s.arguments[0] = s.shownName.data();
    }
    s.arguments.push_back(nullptr);
    s.passOn = qInstallMessageHandler(holdStartMessage);
    return s.arguments.data();
}

// Qt has started: its messages go where they would have gone.
void started() {
    Start& s = start();
    if (s.answerOnly) {
        s.held.clear();
        qInstallMessageHandler(dropAnswerMessage);
        return;
    }
    qInstallMessageHandler(s.passOn);
    for (const HeldMessage& m : s.held) {
        s.passOn(m.type, QMessageLogContext(nullptr, 0, nullptr, m.category.constData()), m.text);
    }
    s.held.clear();
}

}  // namespace

std::optional<int> Application::refusal(int argc, char** argv) { return checkStart(argc, argv); }

Application::Application(int& argc, char** argv) : QApplication(argc, startArguments(argc, argv)) {
    started();
    setDesktopFileName(QStringLiteral("veltrano"));
    decimalSeparator();  // the regional settings are read once, at start
    applicationTitle();
    if (start().answerOnly) return;   // no window: no bus, icon or colours
    followAccessibilityBusAddress();  // before anything asks for the bridge
    installAccessibility();
    useDesktopFamily();  // before any window is made (desktopfont.h)
    setProgramIcon(iconFromResources());
    installEventFilter(new IconFromFirstShow(this));
    installEventFilter(new RefuseUndrawableVisual(this));
    colours_ = std::make_unique<DesktopColours>();
}

Application::~Application() { setProgramIcon(QIcon()); }

int Application::exec() {
    const int code = QApplication::exec();
    static_cast<Application*>(instance())->heldKeys_.giveBack();
    return code;
}

bool Application::notify(QObject* receiver, QEvent* event) {
    return heldKeys_.deliver(receiver, event,
                             [&] { return QApplication::notify(receiver, event); });
}

}  // namespace platform
