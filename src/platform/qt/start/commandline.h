// The command line as a terminal user expects it of a Qt program: --help and
// --version answer on standard output, an unknown option or an argument is an
// error on standard error, and Qt's own options (-platform, -style,
// ... listed by --help-all) are Qt's. And the start without a
// display: one line that says what is wrong and what to do, as GTK programs
// say it, in place of Qt's abort.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// Whether the arguments (without the program's name) ask only for an answer
// on the terminal: help or version, before any "--". Qt then starts
// offscreen, so that the answer needs no display.
bool asksForAnswer(const QStringList& arguments);

struct CommandLineAnswer {
    int status = 0;
    QString output;  // for standard output
    QString error;   // for standard error: one line
    // --help-all: the help with Qt's options, which only
    // QCommandLineParser knows; it prints them itself and ends the program.
    bool toolkitHelp = false;
};

// What the command line asks, read from `arguments` (QCoreApplication's,
// after Qt took its own options): nothing, for the window, or an
// answer and the exit status.
std::optional<CommandLineAnswer> commandLineAnswer(const QStringList& arguments);

// Answers the running program's command line on the terminal: the exit
// status when it is answered (the program then ends), nothing when the window
// is to open. An answer that cannot be written (a full disk, a closed
// standard output) is a write error: one line on standard error, status 1.
// The help with Qt's options ends the program here, with status 0.
std::optional<int> answerCommandLine();

// The platform Qt is asked to start on: the last -platform
// (or --platform) argument, else QT_QPA_PLATFORM's value; empty when neither
// asks, and Qt chooses.
QString platformAskedFor(const QStringList& arguments, const QByteArray& environmentPlatform);

// The one line said when Qt cannot start, as
// "Veltrano: cannot open the display ':55'; run it in a desktop session or set
// DISPLAY or WAYLAND_DISPLAY", from the platform asked for and the
// environment's DISPLAY and WAYLAND_DISPLAY; `program` leads it.
QString startProblem(const QString& program, const QString& platform, const QByteArray& display,
                     const QByteArray& waylandDisplay);

}  // namespace platform
