#include "platform/qt/start/commandline.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/qt/start/startenvironment.h"
#include "platform/qt/start/terminaltext.h"

namespace platform {

namespace {

// asksForAnswer compares plain text with no parser at hand, so these spellings must match the
// options added in describeOptions.
const QStringList kAnswerFlags = {QStringLiteral("-h"), QStringLiteral("--help"),
                                  QStringLiteral("--help-all"), QStringLiteral("-v"),
                                  QStringLiteral("--version")};

QString program() { return QCoreApplication::applicationName(); }

bool outputAnswered = false;  // something was written to standard output

// "Veltrano: unknown option 'x'; Veltrano --help lists the options": the
// parser's sentence as the first half of one line, what it quotes from the
// command line shown as shownOnTerminal shows it.
QString errorLine(QString what) {
    if (what.endsWith(u'.')) what.chop(1);
    if (!what.isEmpty()) what[0] = what[0].toLower();
    // The outermost quotes, so that a quote typed by the user stays inside the escaped part: 'a'b'
    // gives a'b.
    const qsizetype open = what.indexOf(u'\''), close = what.lastIndexOf(u'\'');
    if (open >= 0 && close > open) {
        what = what.first(open + 1) + shownOnTerminal(what.sliced(open + 1, close - open - 1)) +
               what.sliced(close);
    }
    // One arg call fills in both texts, so a "%1" typed by the user is not taken for a
    // placeholder.
    return QStringLiteral("%1: %2; %1 --help lists the options").arg(program(), what);
}

// The parser's sentence for the first unknown option alone (for several it
// lists them all, unquoted).
QString unknownOption(const QCommandLineParser& parser) {
    const QStringList unknown = parser.unknownOptionNames();
    // Parsing can also fail with every option known, as when --version=x gives a value to an
    // option that takes none.
    return unknown.isEmpty() ? parser.errorText()
                             : QStringLiteral("Unknown option '%1'.").arg(unknown.first());
}

struct Options {
    QCommandLineOption help, version;
};

// The program's options and description, as its help shows them.
Options describeOptions(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        QStringLiteral("Shows a firm's staff one worker at a time with each worker's pay."));
    // "-platform" would otherwise read as -p -l -a ...: one unknown option.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    return {parser.addHelpOption(), parser.addVersionOption()};
}

// GNU's rule for an answer on standard output: written whole, or a write
// error on standard error and status 1. Checked as the program ends, after
// everything else has been written.
void checkOutputWritten() {
    if (!outputAnswered) return;
    int error = 0;
    // Writes to the /dev/null opened in place of a closed descriptor succeed, so this case has to
    // be asked for.
    if (standardOutputWasClosed()) {
        error = EBADF;
    } else if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        error = errno;
    }
    if (error == 0) return;
    const QString line = QStringLiteral("%1: write error on standard output: %2\n")
                             .arg(program(), QString::fromLocal8Bit(std::strerror(error)));
    std::fputs(line.toLocal8Bit().constData(), stderr);
    // The exit is already under way here, so calling exit again is not allowed; _Exit replaces the
    // status and runs no further handlers.
    std::_Exit(1);
}

}  // namespace

bool asksForAnswer(const QStringList& arguments) {
    for (const QString& argument : arguments) {
        if (argument == u"--") return false;
        for (const QString& flag : kAnswerFlags) {
            if (argument == flag || argument.startsWith(flag + u'='))
                return true;  // --version=x: an error, told offscreen
        }
    }
    return false;
}

std::optional<CommandLineAnswer> commandLineAnswer(const QStringList& arguments) {
    QCommandLineParser parser;
    const Options options = describeOptions(parser);
    if (!parser.parse(arguments)) return CommandLineAnswer{1, {}, errorLine(unknownOption(parser))};
    if (parser.isSet(QStringLiteral("help-all"))) return CommandLineAnswer{0, {}, {}, true};
    if (parser.isSet(options.help)) return CommandLineAnswer{0, parser.helpText(), {}};
    if (parser.isSet(options.version)) {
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
    const QStringList arguments = QCoreApplication::arguments();
    // An answer on standard output is checked as the program ends, also the
    // help that the parser prints as it ends the program.
    if (asksForAnswer(arguments.mid(1))) std::atexit(checkOutputWritten);
    const std::optional<CommandLineAnswer> answer = commandLineAnswer(arguments);
    if (!answer) return std::nullopt;
    if (answer->toolkitHelp) {
        outputAnswered = true;
        QCommandLineParser parser;
        describeOptions(parser);
        parser.process(arguments);  // prints, exits 0
    }
    outputAnswered = !answer->output.isEmpty();
    std::fputs(answer->output.toLocal8Bit().constData(), stdout);
    if (!answer->error.isEmpty())
        std::fputs((answer->error + u'\n').toLocal8Bit().constData(), stderr);
    return answer->status;
}

QString platformAskedFor(const QStringList& arguments, const QByteArray& environmentPlatform) {
    QString platform = QString::fromLocal8Bit(environmentPlatform);
    // Looks back from each value to its option, so a -platform at the very end, with no value
    // after it, changes nothing. A later pair replaces an earlier one.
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
    const bool anyDesktop = platform.isEmpty();
    // Searched for within the text, so "wayland-egl" counts as Wayland and "wayland;xcb" as both.
    const bool x = anyDesktop || platform.contains(u"xcb");
    const bool wayland = anyDesktop || platform.contains(u"wayland");
    if (!x && !wayland) {
        return QStringLiteral(
                   "%1: cannot start on the Qt platform '%2' (from -platform or QT_QPA_PLATFORM); "
                   "QT_DEBUG_PLUGINS=1 shows why")
            .arg(program, platform);
    }
    QStringList unopened;
    if (x && !display.isEmpty())
        unopened << QStringLiteral("the display '%1'").arg(QString::fromLocal8Bit(display));
    if (wayland && !waylandDisplay.isEmpty()) {
        unopened << QStringLiteral("the Wayland display '%1'")
                        .arg(QString::fromLocal8Bit(waylandDisplay));
    }
    // Only the variables of the platforms asked for matter: with "xcb" and just WAYLAND_DISPLAY
    // set, the line says that DISPLAY is not set.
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
