// The command line's answers and errors, which arguments start the toolkit
// offscreen, the platform asked for, and the one line said when the toolkit
// cannot start. (tests/e2e/commandline_test.py runs the program itself.)
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <ostream>
#include <string>

#include "platform/qt/commandline.h"

namespace {

// Empty parts are dropped, so "" gives an empty list and not a list holding one empty string. No
// word in the tables can itself contain a space.
QStringList split(const char* words) {
    return QString::fromUtf8(words).split(u' ', Qt::SkipEmptyParts);
}

// One command line and the answer expected for it. The output is matched as a part, the error as
// the whole line. The name becomes part of the test's name, so it has to be unique and made of
// letters, digits and underscores.
struct AnswerCase {
    const char* name;
    const char* arguments;  // after the program's name, split at spaces
    int status;             // -1: no answer, the window opens
    const char* output;     // a part of standard output ("": nothing)
    const char* error;      // standard error's line
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// the type. Without it a failing case would be shown as raw bytes.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << '"' << c.arguments << '"'; }

class CommandLine : public ::testing::TestWithParam<AnswerCase> {
  protected:
    // Both values are static in QCoreApplication, so no application object is needed to set them.
    // The expected "Veltrano 1.2.3" is made from them.
    void SetUp() override {
        QCoreApplication::setApplicationName(QStringLiteral("Veltrano"));
        QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3"));
    }
};

TEST_P(CommandLine, Answers) {
    const AnswerCase& c = GetParam();
    const auto answer =
        platform::answerFor(QStringList{QStringLiteral("Veltrano")} + split(c.arguments));
    // A negative status means that no answer may come back. The early return keeps the checks
    // below from reading an empty optional.
    if (c.status < 0) {
        EXPECT_FALSE(answer.has_value());
        return;
    }
    // ASSERT and not EXPECT, because the lines below dereference the answer and must not run
    // without one.
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->status, c.status);
    // Every string contains the empty string, so contains("") would pass whatever was printed.
    // Rows that expect no output are therefore checked for emptiness instead.
    if (*c.output == '\0') {
        EXPECT_TRUE(answer->output.isEmpty()) << answer->output.toStdString();
    } else {
        EXPECT_TRUE(answer->output.contains(QString::fromUtf8(c.output)))
            << answer->output.toStdString();
    }
    // Compared whole, so the error carries no newline at its end, unlike the version's output.
    EXPECT_EQ(answer->error.toStdString(), c.error);
}

// Some rows settle which rule wins: help goes before version even when it is written second, and
// an error beats a valid option beside it. A word after one dash is reported whole ('nosuch'), not
// letter by letter. After "--" even "--version" is a plain argument, and so an error.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLine,
    ::testing::Values(
        AnswerCase{"none_opens_the_window", "", -1, "", ""},
        AnswerCase{"version", "--version", 0, "Veltrano 1.2.3\n", ""},
        AnswerCase{"version_short", "-v", 0, "Veltrano 1.2.3\n", ""},
        AnswerCase{"help", "--help", 0, "[options]\nShows a firm's staff one worker at a time", ""},
        AnswerCase{"help_short", "-h", 0, "[options]\nShows", ""},
        AnswerCase{"help_before_version", "--version --help", 0, "Usage: ", ""},
        AnswerCase{"unknown_long_option", "--bogus", 1, "",
                   "Veltrano: unknown option 'bogus'; Veltrano --help lists the options"},
        AnswerCase{"unknown_single_dash_word", "-nosuch", 1, "",
                   "Veltrano: unknown option 'nosuch'; Veltrano --help lists the options"},
        AnswerCase{"error_wins_over_an_answer", "--version --bogus", 1, "",
                   "Veltrano: unknown option 'bogus'; Veltrano --help lists the options"},
        AnswerCase{"value_given_to_a_flag", "--version=2", 1, "",
                   "Veltrano: unexpected value after '--version'; Veltrano --help lists the "
                   "options"},
        AnswerCase{"an_argument", "payroll.dat", 1, "",
                   "Veltrano: unexpected argument 'payroll.dat'; Veltrano --help lists the "
                   "options"},
        AnswerCase{"after_double_dash_an_argument", "-- --version", 1, "",
                   "Veltrano: unexpected argument '--version'; Veltrano --help lists the "
                   "options"}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs without the fixture above, so it sets the application's name itself.
TEST(CommandLineAnswer, HelpListsTheOptions) {
    QCoreApplication::setApplicationName(QStringLiteral("Veltrano"));
    const auto answer = platform::answerFor({QStringLiteral("Veltrano"), QStringLiteral("--help")});
    ASSERT_TRUE(answer.has_value());
    for (const char* option : {"--help", "--help-all", "--version"}) {
        EXPECT_TRUE(answer->output.contains(QString::fromUtf8(option))) << option;
    }
}

// The arguments stand here without the program's name in front, unlike the lists given to
// answerFor and platformAskedFor.
struct OffscreenCase {
    const char* arguments;
    bool offscreen;
};
void PrintTo(const OffscreenCase& c, std::ostream* os) { *os << '"' << c.arguments << '"'; }

class AsksForAnswer : public ::testing::TestWithParam<OffscreenCase> {};

TEST_P(AsksForAnswer, StartsOffscreenForHelpAndVersionOnly) {
    EXPECT_EQ(platform::asksForAnswer(split(GetParam().arguments)), GetParam().offscreen);
}

// This check is looser than answerFor in one way: "--version=2" counts as asking, although the
// answer to it is an error. "--bogus" does not count, although answerFor has an error for it too.
// An option has to match in full ("--helpful" is not "--help"), and nothing after "--" counts.
INSTANTIATE_TEST_SUITE_P(
    Arguments, AsksForAnswer,
    ::testing::Values(OffscreenCase{"", false}, OffscreenCase{"--help", true},
                      OffscreenCase{"-h", true}, OffscreenCase{"--help-all", true},
                      OffscreenCase{"-v", true}, OffscreenCase{"-style fusion --version", true},
                      OffscreenCase{"--version=2", true}, OffscreenCase{"-- --version", false},
                      OffscreenCase{"--bogus", false}, OffscreenCase{"-platform xcb", false},
                      OffscreenCase{"--helpful", false}));

// The second argument is the environment's value, used when the command line names no platform.
// With "--platform vnc -platform offscreen" the later one wins, and one or two dashes are read
// alike. A last "-platform" with no value after it is passed over, so "xcb" from the environment
// stands.
TEST(PlatformAskedFor, LastArgumentOverTheEnvironment) {
    EXPECT_EQ(platform::platformAskedFor(split("Veltrano"), ""), "");
    EXPECT_EQ(platform::platformAskedFor(split("Veltrano"), "xcb"), "xcb");
    EXPECT_EQ(platform::platformAskedFor(split("Veltrano -platform wayland"), "xcb"), "wayland");
    EXPECT_EQ(platform::platformAskedFor(split("Veltrano --platform vnc -platform offscreen"), ""),
              "offscreen");
    EXPECT_EQ(platform::platformAskedFor(split("Veltrano -platform"), "xcb"), "xcb");
}

// An empty platform means that none was asked for; an empty display value is reported as not set.
struct ProblemCase {
    const char* name;
    const char* platform;
    const char* display;
    const char* waylandDisplay;
    const char* line;
};
void PrintTo(const ProblemCase& c, std::ostream* os) { *os << c.name; }

class StartProblem : public ::testing::TestWithParam<ProblemCase> {};

// The whole line is compared, so any change to the message's wording has to be made in the table
// too.
TEST_P(StartProblem, SaysWhatIsWrongInOneLine) {
    const ProblemCase& c = GetParam();
    EXPECT_EQ(platform::startProblem(QStringLiteral("Veltrano"), QString::fromUtf8(c.platform),
                                     c.display, c.waylandDisplay)
                  .toStdString(),
              c.line);
}

// With no platform asked for, both displays are looked at and each one that is set is named.
// Asking for xcb or wayland narrows the message to that one's variable: xcb with an empty DISPLAY
// says so even though "wayland-9" is set. Any other platform, such as eglfs, gets a message that
// leaves the displays out, even with ":0" given.
INSTANTIATE_TEST_SUITE_P(
    Environments, StartProblem,
    ::testing::Values(
        ProblemCase{"no_display_at_all", "", "", "",
                    "Veltrano: no display to show the window on (neither DISPLAY nor "
                    "WAYLAND_DISPLAY is set); run it in a desktop session or set DISPLAY or "
                    "WAYLAND_DISPLAY"},
        ProblemCase{"x_display_unopened", "", ":55", "",
                    "Veltrano: cannot open the display ':55'; run it in a desktop session or "
                    "set DISPLAY or WAYLAND_DISPLAY"},
        ProblemCase{"wayland_display_unopened", "", "", "wayland-9",
                    "Veltrano: cannot open the Wayland display 'wayland-9'; run it in a desktop "
                    "session or set DISPLAY or WAYLAND_DISPLAY"},
        ProblemCase{"both_unopened", "", ":55", "wayland-9",
                    "Veltrano: cannot open the display ':55' nor the Wayland display "
                    "'wayland-9'; run it in a desktop session or set DISPLAY or WAYLAND_DISPLAY"},
        ProblemCase{"xcb_asked_for_ignores_wayland", "xcb", ":55", "wayland-9",
                    "Veltrano: cannot open the display ':55'; run it in a desktop session or "
                    "set DISPLAY or WAYLAND_DISPLAY"},
        ProblemCase{"xcb_asked_for_without_display", "xcb", "", "wayland-9",
                    "Veltrano: no display to show the window on (DISPLAY is not set); run it in "
                    "a desktop session or set DISPLAY or WAYLAND_DISPLAY"},
        ProblemCase{"wayland_asked_for", "wayland", ":0", "",
                    "Veltrano: no display to show the window on (WAYLAND_DISPLAY is not set); "
                    "run it in a desktop session or set DISPLAY or WAYLAND_DISPLAY"},
        ProblemCase{"other_platform", "eglfs", ":0", "",
                    "Veltrano: cannot start on the Qt platform 'eglfs' (from -platform or "
                    "QT_QPA_PLATFORM); QT_DEBUG_PLUGINS=1 shows why"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
