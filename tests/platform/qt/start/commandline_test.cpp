// The command line's answers and errors, which arguments start Qt
// offscreen, the platform asked for, and the one line said when Qt
// cannot start. (tests/e2e/commandline_test.py runs the program for what only
// it shows: no display, an answer that cannot be written, argv[0].)
#include <QtTest>

#include <QRegularExpression>

#include <QCoreApplication>

#include "platform/qt/start/commandline.h"
#include "platform/qt/start/terminaltext.h"

namespace {

// Checks the functions that read the command line and word its messages, row by row. Each slot
// whose name ends in _data fills a table, and Qt Test runs the slot of the same name once for
// every row, which fetches its columns by name. Most rows write arguments as one string, and split
// cuts it at spaces: an empty string gives an empty list, not one empty argument, and an argument
// that itself holds a space cannot be written this way. The application's name and version, set
// once before the first row, are the state the slots share.
QStringList split(const QString& words) { return words.split(u' ', Qt::SkipEmptyParts); }

}  // namespace

// Qt Test finds the private slots through the meta-object, so a new test must be declared under
// the slots label, with its table slot named after it plus _data.
class CommandLineTest : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test calls this by its name before the first test and does not count it as a table test.
    // The version rows expect the 1.2.3 set here, so the two must change together.
    void initTestCase() {
        QCoreApplication::setApplicationName(QStringLiteral("Veltrano"));
        QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3"));
    }

    void answers_data() {
        // A bare string literal in a row is stored as a QString, so the text columns must have
        // that type. QFETCH ends the test program when a column's type or name differs.
        QTest::addColumn<QString>("arguments");  // after the program's name, split at spaces
        QTest::addColumn<int>("status");         // -1: no answer, the window opens
        QTest::addColumn<QString>("output");     // a part of standard output ("": nothing)
        QTest::addColumn<QString>("error");      // standard error's line
        // With no words the function gets a list of the program's name alone.
        QTest::newRow("none_opens_the_window") << "" << -1 << ""
                                               << "";
        QTest::newRow("version") << "--version" << 0 << "Veltrano 1.2.3\n"
                                 << "";
        QTest::newRow("version_short") << "-v" << 0 << "Veltrano 1.2.3\n"
                                       << "";
        // The expected part runs across a line break, so the description must follow directly on
        // the usage line.
        QTest::newRow("help") << "--help" << 0
                              << "[options]\nShows a firm's staff one worker at a time"
                              << "";
        QTest::newRow("help_short") << "-h" << 0 << "[options]\nShows"
                                    << "";
        // Help wins although the version is asked for first: the order of the arguments does not
        // decide.
        QTest::newRow("help_before_version") << "--version --help" << 0 << "Usage: "
                                             << "";
        QTest::newRow("unknown_long_option")
            << "--bogus" << 1 << ""
            << "Veltrano: unknown option 'bogus'; Veltrano --help lists the options";
        // A word after a single dash is reported whole, as 'nosuch', not letter by letter as a
        // bundle of short options.
        QTest::newRow("unknown_single_dash_word")
            << "-nosuch" << 1 << ""
            << "Veltrano: unknown option 'nosuch'; Veltrano --help lists the options";
        // One wrong argument turns the whole command line into an error: status 1, and the version
        // text is not given either.
        QTest::newRow("error_wins_over_an_answer")
            << "--version --bogus" << 1 << ""
            << "Veltrano: unknown option 'bogus'; Veltrano --help lists the options";
        QTest::newRow("value_given_to_a_flag")
            << "--version=2" << 1 << ""
            << "Veltrano: unexpected value after '--version'; Veltrano --help lists the options";
        QTest::newRow("an_argument")
            << "payroll.dat" << 1 << ""
            << "Veltrano: unexpected argument 'payroll.dat'; Veltrano --help lists the options";
        // The 64 characters kept are counted after the two dashes, which the message leaves out.
        QTest::newRow("unknown_option_cut") << "--" + QString(100000, u'x') << 1 << ""
                                            << "Veltrano: unknown option '" + QString(64, u'x') +
                                                   "...'; Veltrano --help lists the options";
        // Escape, newline and the right-to-left override must all appear as visible text, so that
        // the message stays one line. The newline does not separate arguments here, as split cuts
        // at spaces alone.
        QTest::newRow("argument_escaped")
            << "a\x1b[2Jb\nc\u202e" << 1 << ""
            << "Veltrano: unexpected argument 'a\\x1b[2Jb\\nc\\u202e'; Veltrano --help lists "
               "the options";
        // The message names the option and leaves the value out, so the control character has no
        // way into it.
        QTest::newRow("value_given_to_a_flag_escaped")
            << "--version=\x07" << 1 << ""
            << "Veltrano: unexpected value after '--version'; Veltrano --help lists the options";
        // After a bare double dash, --version is an ordinary argument and is refused like
        // payroll.dat.
        QTest::newRow("after_double_dash_an_argument")
            << "-- --version" << 1 << ""
            << "Veltrano: unexpected argument '--version'; Veltrano --help lists the options";
    }
    void answers() {
        QFETCH(QString, arguments);
        QFETCH(int, status);
        QFETCH(QString, output);
        QFETCH(QString, error);
        const auto answer =
            platform::commandLineAnswer(QStringList{QStringLiteral("Veltrano")} + split(arguments));
        // Without an answer there is nothing to compare, so the other columns of such a row go
        // unchecked.
        if (status < 0) {
            QVERIFY(!answer.has_value());
            return;
        }
        QVERIFY(answer.has_value());
        QCOMPARE(answer->status, status);
        // Every string contains the empty string, so a row that expects no output needs a check of
        // its own; contains() would pass on whatever was printed.
        if (output.isEmpty()) {
            QVERIFY2(answer->output.isEmpty(), qPrintable(answer->output));
        } else {
            QVERIFY2(answer->output.contains(output), qPrintable(answer->output));
        }
        // The error is compared whole, unlike the output, so a row for a successful answer also
        // proves that no error line came with it.
        QCOMPARE(answer->error, error);
    }

    // Only the parser knows Qt's options: --help-all is answered by
    // leaving the help to it, and ends nothing here.
    void helpAllIsLeftToTheParser_data() {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("toolkitHelp");
        QTest::newRow("help_all") << "--help-all" << 0 << true;
        QTest::newRow("help_all_after_version") << "--version --help-all" << 0 << true;
        QTest::newRow("help") << "--help" << 0 << false;
        // The error clears the request for the toolkit's help as well, so a caller sees status 1
        // and no flag.
        QTest::newRow("error_wins") << "--bogus --help-all" << 1 << false;
    }
    void helpAllIsLeftToTheParser() {
        QFETCH(QString, arguments);
        QFETCH(int, status);
        QFETCH(bool, toolkitHelp);
        const auto answer =
            platform::commandLineAnswer(QStringList{QStringLiteral("Veltrano")} + split(arguments));
        QVERIFY(answer.has_value());
        QCOMPARE(answer->status, status);
        QCOMPARE(answer->toolkitHelp, toolkitHelp);
        // The output must be empty when the help is left to the parser. The other rows skip this
        // check, since plain help has a text of its own.
        if (toolkitHelp) QVERIFY2(answer->output.isEmpty(), qPrintable(answer->output));
    }

    void shownOnTerminalEscapesAndCuts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain_kept") << "Ärger 💶"
                                    << "Ärger 💶";
        QTest::newRow("newline_and_tab") << "a\nb\tc"
                                         << "a\\nb\\tc";
        QTest::newRow("escape_sequence") << "\x1b[31mred"
                                         << "\\x1b[31mred";
        QTest::newRow("delete_and_c1") << "\x7f\u0085"
                                       << "\\x7f\\x85";
        QTest::newRow("right_to_left_override") << "a\u202eb"
                                                << "a\\u202eb";
        // The limit is inclusive: 64 characters pass unchanged and the 65th brings the cut. The
        // three dots come on top of the 64, so a cut text shows 67 characters.
        QTest::newRow("64_characters_whole") << QString(64, u'x') << QString(64, u'x');
        QTest::newRow("65_cut") << QString(65, u'x') << QString(64, u'x') + "...";
        // Characters, not UTF-16 units: a pair is never split.
        QTest::newRow("cut_between_characters")
            << QString(63, u'x') + "💶💶" << QString(63, u'x') + "💶...";
    }
    void shownOnTerminalEscapesAndCuts() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(platform::shownOnTerminal(text), shown);
    }

    // Each option has its own line, the option's names first ("--help-all"
    // does not count for "--help").
    void helpListsTheOptions_data() {
        QTest::addColumn<QString>("option");
        QTest::newRow("help") << "-h, --help";
        QTest::newRow("help_all") << "--help-all";
        QTest::newRow("version") << "-v, --version";
    }
    void helpListsTheOptions() {
        QFETCH(QString, option);
        const auto answer =
            platform::commandLineAnswer({QStringLiteral("Veltrano"), QStringLiteral("--help")});
        QVERIFY(answer.has_value());
        // The option must be followed by spaces and then by text on the same line, which is why
        // the --help-all line cannot match for another name. The name is escaped to be taken
        // literally, and the multiline option lets ^ match at every line, not just at the start of
        // the output.
        const QRegularExpression line(
            QStringLiteral("^ +%1 +\\S").arg(QRegularExpression::escape(option)),
            QRegularExpression::MultilineOption);
        QVERIFY2(line.match(answer->output).hasMatch(), qPrintable(answer->output));
    }

    void startsOffscreenForHelpAndVersionOnly_data() {
        QTest::addColumn<QString>("arguments");  // without the program's name
        QTest::addColumn<bool>("offscreen");
        QTest::newRow("no_arguments") << "" << false;
        QTest::newRow("help") << "--help" << true;
        QTest::newRow("help_short") << "-h" << true;
        QTest::newRow("help_all") << "--help-all" << true;
        QTest::newRow("version_short") << "-v" << true;
        // The search goes past options it does not know and past their values: neither -style nor
        // fusion ends it.
        QTest::newRow("version_after_a_toolkit_option") << "-style fusion --version" << true;
        // This is true although the answer will be an error: the option's name decides, whatever
        // value is attached to it.
        QTest::newRow("version_given_a_value") << "--version=2" << true;
        // The search ends at the double dash, in agreement with the answers table, where the same
        // words give an unexpected argument.
        QTest::newRow("version_after_double_dash") << "-- --version" << false;
        QTest::newRow("unknown_option") << "--bogus" << false;
        QTest::newRow("toolkit_option_alone") << "-platform xcb" << false;
        // The whole name has to match; beginning with --help is not enough.
        QTest::newRow("longer_than_help") << "--helpful" << false;
    }
    void startsOffscreenForHelpAndVersionOnly() {
        QFETCH(QString, arguments);
        QFETCH(bool, offscreen);
        // The list goes in without the program's name, unlike the one for commandLineAnswer.
        QCOMPARE(platform::asksForAnswer(split(arguments)), offscreen);
    }

    void platformAskedForLastArgumentOverTheEnvironment_data() {
        QTest::addColumn<QString>("arguments");  // with the program's name
        QTest::addColumn<QByteArray>("environment");
        QTest::addColumn<QString>("asked");
        QTest::newRow("neither_asks") << "Veltrano" << QByteArray() << "";
        QTest::newRow("environment_alone") << "Veltrano" << QByteArray("xcb") << "xcb";
        QTest::newRow("argument_over_the_environment")
            << "Veltrano -platform wayland" << QByteArray("xcb") << "wayland";
        // The later argument wins, and one dash or two makes no difference: vnc is replaced by
        // offscreen.
        QTest::newRow("last_argument_either_spelling")
            << "Veltrano --platform vnc -platform offscreen" << QByteArray() << "offscreen";
        // An option at the end with no value asks for nothing, so the environment's xcb stands.
        QTest::newRow("argument_without_a_value")
            << "Veltrano -platform" << QByteArray("xcb") << "xcb";
    }
    void platformAskedForLastArgumentOverTheEnvironment() {
        QFETCH(QString, arguments);
        QFETCH(QByteArray, environment);
        QFETCH(QString, asked);
        QCOMPARE(platform::platformAskedFor(split(arguments), environment), asked);
    }

    void startProblemSaysWhatIsWrongInOneLine_data() {
        QTest::addColumn<QString>("asked");  // the platform asked for
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("waylandDisplay");
        QTest::addColumn<QString>("line");
        // An empty QByteArray stands for a variable that is not set. With no platform asked for,
        // both variables count, and the line names both as missing.
        QTest::newRow("no_display_at_all")
            << "" << QByteArray() << QByteArray()
            << "Veltrano: no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY "
               "is set); run it in a desktop session or set DISPLAY or WAYLAND_DISPLAY";
        QTest::newRow("x_display_unopened")
            << "" << QByteArray(":55") << QByteArray()
            << "Veltrano: cannot open the display ':55'; run it in a desktop session or set "
               "DISPLAY or WAYLAND_DISPLAY";
        QTest::newRow("wayland_display_unopened")
            << "" << QByteArray() << QByteArray("wayland-9")
            << "Veltrano: cannot open the Wayland display 'wayland-9'; run it in a desktop "
               "session or set DISPLAY or WAYLAND_DISPLAY";
        QTest::newRow("both_unopened")
            << "" << QByteArray(":55") << QByteArray("wayland-9")
            << "Veltrano: cannot open the display ':55' nor the Wayland display 'wayland-9'; run "
               "it in a desktop session or set DISPLAY or WAYLAND_DISPLAY";
        // Asking for xcb leaves the Wayland display out of the line, although it is set; the row
        // above, with the same displays and no platform, names both.
        QTest::newRow("xcb_asked_for_ignores_wayland")
            << "xcb" << QByteArray(":55") << QByteArray("wayland-9")
            << "Veltrano: cannot open the display ':55'; run it in a desktop session or set "
               "DISPLAY or WAYLAND_DISPLAY";
        QTest::newRow("xcb_asked_for_without_display")
            << "xcb" << QByteArray() << QByteArray("wayland-9")
            << "Veltrano: no display to show the window on (DISPLAY is not set); run it in a "
               "desktop session or set DISPLAY or WAYLAND_DISPLAY";
        // The X display ':0' is set but does not help a Wayland start, so just the Wayland
        // variable is reported as missing.
        QTest::newRow("wayland_asked_for")
            << "wayland" << QByteArray(":0") << QByteArray()
            << "Veltrano: no display to show the window on (WAYLAND_DISPLAY is not set); run it "
               "in a desktop session or set DISPLAY or WAYLAND_DISPLAY";
        // For a platform other than these two the display variables say nothing useful: ':0' is
        // left out and the line names the platform instead.
        QTest::newRow("other_platform")
            << "eglfs" << QByteArray(":0") << QByteArray()
            << "Veltrano: cannot start on the Qt platform 'eglfs' (from -platform or "
               "QT_QPA_PLATFORM); QT_DEBUG_PLUGINS=1 shows why";
    }
    void startProblemSaysWhatIsWrongInOneLine() {
        QFETCH(QString, asked);
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, waylandDisplay);
        QFETCH(QString, line);
        // Both displays are passed in as values, so the result does not hang on the session that
        // the test runs in.
        QCOMPARE(platform::startProblem(QStringLiteral("Veltrano"), asked, display, waylandDisplay),
                 line);
    }
};

// The guiless main creates a QCoreApplication, so these tests need no display or platform plugin.
// The moc file is included below because the class with Q_OBJECT is defined in this source file,
// not in a header.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "commandline_test.moc"
