// The run-time stand-ins that need the toolkit: title rule, regional decimal
// separator, form scaling, checked cast. Runs on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLocale>
#include <QWidget>

#include "platform/qt/application.h"
#include "platform/checkedcast.h"
#include "platform/qt/formscaling.h"
#include "platform/qt/regional.h"

namespace {

// Checks several small platform functions that share one executable, because they need a running
// QApplication or are used next to code that does. Title and separator rules run as parameterized
// tables, while scaling and casting are plain tests. The scaling tests go through the whole chain:
// resolution to font, font to measured text height, height to control bounds. Since the measured
// height depends on the font the machine supplies, they compute their expectations from that
// height. main selects the Qt platform and creates the application before a test runs.
struct TitleCase {
    const char* path;
    const char* title;
};
void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.path; }

class ApplicationTitle : public ::testing::TestWithParam<TitleCase> {};

TEST_P(ApplicationTitle, FollowsTheFileName) {
    // Converts through UTF-8 in both directions, so the non-ASCII row compares whole characters
    // and not bytes of some local encoding.
    EXPECT_EQ(platform::applicationTitleOf(QString::fromUtf8(GetParam().path)).toStdString(), GetParam().title);
}

// The directory is dropped first, then the name is cut at its first dot, so the dot in /a.b does
// no harm. A name that begins with a dot leaves nothing, and so does an empty path.
INSTANTIATE_TEST_SUITE_P(
    Table, ApplicationTitle,
    ::testing::Values(TitleCase{"/usr/bin/Veltrano", "Veltrano"},      // the program itself
                      TitleCase{"/opt/VELTRANO.EXE", "Veltrano"},      // rest lower-cased, cut at dot
                      TitleCase{"veltrano", "veltrano"},               // first character unchanged
                      TitleCase{"/a.b/Pay.roll.bin", "Pay"},           // the first dot of the name only
                      TitleCase{"/x/ÄRGER", "Ärger"},                  // beyond ASCII
                      TitleCase{"/x/.hidden", ""}, TitleCase{"", ""}));

struct SeparatorCase {
    const char* locale;
    const char* separator;
};
void PrintTo(const SeparatorCase& c, std::ostream* os) { *os << c.locale; }

class DecimalSeparator : public ::testing::TestWithParam<SeparatorCase> {};

TEST_P(DecimalSeparator, IsFirstCharacterOfLocaleSymbol) {
    EXPECT_EQ(platform::decimalSeparatorOf(QLocale(GetParam().locale)), GetParam().separator);
}

// The last row's separator is one character of two UTF-8 bytes, so taking the first byte instead
// of the first character would fail. de_CH shows that the region counts, not just the language.
INSTANTIATE_TEST_SUITE_P(Table, DecimalSeparator,
                         ::testing::Values(SeparatorCase{"C", "."}, SeparatorCase{"en_US", "."},
                                           SeparatorCase{"de_DE", ","}, SeparatorCase{"de_CH", "."},
                                           SeparatorCase{"ar_EG", "\xD9\xAB"}));

TEST(MulDiv, RoundsHalvesAwayFromZero) {
    struct Row { int a, b, c, expected; };
    for (const Row& r : {Row{54, 20, 16, 68}, Row{50, 20, 16, 63}, Row{-13, 120, 96, -16}, Row{13, 120, 96, 16},
                         Row{13, 96, 96, 13}, Row{7, 1, 2, 4}, Row{-7, 1, 2, -4}, Row{7, -1, 2, -4}, Row{5, 3, 16, 1}}) {
        // The loop goes on after a mismatch, so the operands are added to the message to tell the
        // rows apart.
        EXPECT_EQ(platform::mulDiv(r.a, r.b, r.c), r.expected) << r.a << "*" << r.b << "/" << r.c;
    }
}

TEST(FormScaling, ScalesEdgesNotSizes) {
    // At a text height of 20: left 8 -> 10, right 54 -> 67.5 -> 68, so the width is 58, not mulDiv(46).
    EXPECT_EQ(platform::scaledBounds({8, 56, 46, 16}, 20), QRect(10, 70, 58, 20));
    EXPECT_EQ(platform::scaledBounds({8, 16, 42, 16}, 20), QRect(10, 20, 53, 20));
    EXPECT_EQ(platform::scaledBounds({144, 96, 121, 33}, 16), QRect(144, 96, 121, 33));
}

// A client with the form's controls at their designed bounds.
struct Client {
    // Owns the controls as its children; the list below only points to them.
    QWidget widget;
    const QList<QRect> designed{{8, 56, 46, 16}, {8, 16, 42, 16}, {80, 56, 241, 24}, {80, 16, 241, 24}, {144, 96, 121, 33}};
    QList<QWidget*> controls;
    Client() {
        for (const QRect& r : designed) {
            controls.push_back(new QWidget(&widget));
            controls.back()->setGeometry(r);
        }
    }
};

// Runs the two stages in the order a form needs them: the text can be measured only once the font
// has its scaled size.
TEST(FormScaling, ResolutionScalesFontThenMeasuredHeightScalesControls) {
    for (int dpi : {96, 120, 144}) {
        Client client;
        const QFont font = platform::scaledFont("DejaVu Sans", 13, dpi);
        platform::scaleControls(&client.widget, QFontMetrics(font).height());
        EXPECT_EQ(font.pixelSize(), platform::mulDiv(13, dpi, 96)) << dpi;
        const int measured = QFontMetrics(font).height();
        for (int i = 0; i < client.controls.size(); ++i) {
            // At the design height of 16 the controls must keep their designed bounds exactly; at
            // other heights the single-rectangle function gives the expected value.
            const QRect expected = measured == 16 ? client.designed[i] : platform::scaledBounds(client.designed[i], measured);
            EXPECT_EQ(client.controls[i]->geometry(), expected) << dpi << " dpi, measured " << measured;
        }
    }
}

// The resolution stays at 96 dpi and only the font is larger, which shows that the controls follow
// the text height and not the dpi.
TEST(FormScaling, LargeFontAtDesignResolution) {
    Client client;
    const QFont font = platform::scaledFont("DejaVu Sans", 26, 96);
    platform::scaleControls(&client.widget, QFontMetrics(font).height());
    const int measured = QFontMetrics(font).height();
    // At 16 the scaled bounds would equal the designed ones, and the next check would pass even if
    // nothing had been scaled.
    ASSERT_NE(measured, 16);
    EXPECT_EQ(client.controls[4]->geometry(), platform::scaledBounds({144, 96, 121, 33}, measured));
    EXPECT_EQ(client.widget.geometry().topLeft(), QPoint(0, 0)) << "the form itself is not moved";
}

// The virtual destructor makes the class polymorphic, so the object's actual class can be found at
// run time.
struct Base {
    virtual ~Base() = default;
};
struct Derived : Base {};
struct Other : Base {};

TEST(CheckedCast, PassesNullAndMatchingClassRaisesOtherwise) {
    Derived d;
    Other o;
    EXPECT_EQ(platform::checkedCast<Derived>(static_cast<Base*>(nullptr)), nullptr);
    EXPECT_EQ(platform::checkedCast<Derived>(static_cast<Base*>(&d)), &d);
    try {
        platform::checkedCast<Derived>(static_cast<Base*>(&o));
        // Reached only if the cast returned normally.
        FAIL() << "no exception";
    } catch (const platform::EInvalidCast& e) {
        EXPECT_STREQ(e.what(), "Invalid class typecast");
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Has to come before QApplication is constructed, because the platform plugin is chosen there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Takes Qt's own options out of argc and argv, and GoogleTest then parses what is left. It
    // must outlive the tests, which create widgets and fonts.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
