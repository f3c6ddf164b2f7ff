/*
 * Turns command-line arguments into a text to print with an exit status, and words the message for
 * a start that found no display. asksForAnswer only compares strings, while answerFor parses the
 * arguments and returns nothing when they ask for no answer and hold no error. answerCommandLine
 * runs answerFor on the application's own arguments, so the application object must exist first;
 * it prints the result and hands the status back instead of exiting. platformAskedFor yields a
 * platform name in the form that startProblem takes.
 */
#include "platform/qt/commandline.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace platform {

namespace {

const QStringList kAnswerFlags = {QStringLiteral("-h"), QStringLiteral("--help"),
                                  QStringLiteral("--help-all"), QStringLiteral("-v"),
                                  QStringLiteral("--version")};

QString program() { return QCoreApplication::applicationName(); }

// "Veltrano: unknown option 'x'; Veltrano --help lists the options": the
// parser's sentence as the first half of one line.
QString errorLine(QString what) {
    if (what.endsWith(u'.')) what.chop(1);
    if (!what.isEmpty()) what[0] = what[0].toLower();
    // Both values go in with one arg() call, so a %1 inside the user's own text stays as typed.
    return QStringLiteral("%1: %2; %1 --help lists the options").arg(program(), what);
}

}  // namespace

bool asksForAnswer(const QStringList& arguments) {
    for (const QString& argument : arguments) {
        if (argument == u"--") return false;
        for (const QString& flag : kAnswerFlags) {
            // The '=' keeps longer names apart: --help=x matches, --helpful does not.
            if (argument == flag || argument.startsWith(flag + u'='))
                return true;  // --version=x: an error, told offscreen
        }
    }
    return false;
}

std::optional<CommandLineAnswer> answerFor(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Shows a firm's staff one worker at a time with each worker's pay."));
    // "-platform" would otherwise read as -p -l -a ...: one unknown option.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    // A parse error comes before everything else: --help beside an unknown option gives status 1,
    // not the help text.
    if (!parser.parse(arguments)) {
        return CommandLineAnswer{1, {}, errorLine(parser.errorText())};
    }
    if (parser.isSet(QStringLiteral("help-all"))) parser.process(arguments);  // prints, exits 0
    // Help wins when version is asked for too, and both win over stray arguments.
    if (parser.isSet(help)) return CommandLineAnswer{0, parser.helpText(), {}};
    if (parser.isSet(version)) {
        return CommandLineAnswer{
            0, program() + u' ' + QCoreApplication::applicationVersion() + u'\n', {}};
    }
    if (const QStringList extra = parser.positionalArguments(); !extra.isEmpty()) {
        return CommandLineAnswer{
            1, {}, errorLine(QStringLiteral("unexpected argument '%1'").arg(extra.first()))};
    }
    return std::nullopt;
}

std::optional<int> answerCommandLine() {
    const std::optional<CommandLineAnswer> answer = answerFor(QCoreApplication::arguments());
    if (!answer) return std::nullopt;
    // An error answer has an empty output, so this writes nothing for it. The version text brings
    // its own line end; the error is given one below.
    std::fputs(answer->output.toLocal8Bit().constData(), stdout);
    if (!answer->error.isEmpty())
        std::fputs((answer->error + u'\n').toLocal8Bit().constData(), stderr);
    return answer->status;
}

QString platformAskedFor(const QStringList& arguments, const QByteArray& environmentPlatform) {
    QString platform = QString::fromLocal8Bit(environmentPlatform);
    // Starting at 1 keeps i - 1 in range. The last option wins over earlier ones and the
    // environment: -platform xcb -platform wayland gives wayland. An option with no value after it
    // changes nothing.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i - 1] == u"-platform" || arguments[i - 1] == u"--platform")
            platform = arguments[i];
    }
    return platform;
}

QString startProblem(const QString& program, const QString& platform, const QByteArray& display,
                     const QByteArray& waylandDisplay) {
    const QString hint =
        QStringLiteral("; run it in a desktop session or set DISPLAY or WAYLAND_DISPLAY");
    // With no platform named, either kind of display counts. contains() also accepts longer names
    // and lists, such as wayland-egl or wayland;xcb.
    const bool anyDesktop = platform.isEmpty();
    const bool x = anyDesktop || platform.contains(u"xcb");
    const bool wayland = anyDesktop || platform.contains(u"wayland");
    if (!x && !wayland) {
        return QStringLiteral(
                   "%1: cannot start on the Qt platform '%2' (from -platform or QT_QPA_PLATFORM); "
                   "QT_DEBUG_PLUGINS=1 shows why")
            .arg(program, platform);
    }
    // Only displays that have a name are listed: with DISPLAY=:0 and no Wayland display, the
    // message is "cannot open the display ':0'" and the hint.
    QStringList unopened;
    if (x && !display.isEmpty())
        unopened << QStringLiteral("the display '%1'").arg(QString::fromLocal8Bit(display));
    if (wayland && !waylandDisplay.isEmpty()) {
        unopened << QStringLiteral("the Wayland display '%1'")
                        .arg(QString::fromLocal8Bit(waylandDisplay));
    }
    if (unopened.isEmpty()) {
        const QString unset = x && wayland
                                  ? QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set")
                              : x ? QStringLiteral("DISPLAY is not set")
                                  : QStringLiteral("WAYLAND_DISPLAY is not set");
        return QStringLiteral("%1: no display to show the window on (%2)").arg(program, unset) +
               hint;
    }
    return QStringLiteral("%1: cannot open %2").arg(program, unopened.join(u" nor ")) + hint;
}

}  // namespace platform
