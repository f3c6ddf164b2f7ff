// Device-independent coordinates to screen pixels and back. The rows hold
// corners measured on X with Xvfb and openbox (Xft.dpi 96, 120, 144, 192):
// Qt's position of the program's window against the X server's. The widget
// cases run on Qt's offscreen platform with a scale factor of 1.5
// (VELTRANO_TEST_SCALE_FACTOR in qt_gtest_main.cpp), as under 144 dpi.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QWidget>

#include <climits>
#include <ostream>
#include <string>

#include "platform/qt/screenpixels.h"
#include "support/qt_printers.h"

inline void PrintTo(const QPoint& p, std::ostream* os) { *os << p.x() << "," << p.y(); }

namespace {

struct ConversionCase {
    const char* name;
    platform::ScreenScale scale;
    QPoint independent;
    QPoint pixels;
};
void PrintTo(const ConversionCase& r, std::ostream* os) { *os << r.name; }

class Conversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(Conversion, MeetsTheMeasuredPixels) {
    const ConversionCase& r = GetParam();
    EXPECT_EQ(platform::toScreenPixels(QPointF(r.independent), r.scale), r.pixels);
    EXPECT_EQ(platform::fromScreenPixels(r.pixels, r.scale), r.independent);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Conversion,
    ::testing::Values(
        ConversionCase{"at_96_dpi_unchanged", {{0, 0}, 1.0}, {201, 119}, {201, 119}},
        ConversionCase{"at_120_dpi", {{0, 0}, 1.25}, {201, 115}, {251, 144}},
        ConversionCase{"at_144_dpi_half_rounds_up", {{0, 0}, 1.5}, {201, 112}, {302, 168}},
        ConversionCase{"at_192_dpi", {{0, 0}, 2.0}, {201, 109}, {402, 218}},
        // A second screen right of a 1920-pixel one: its corner stays put
        // and only the distance from it is scaled.
        ConversionCase{"second_screen_corner", {{1920, 0}, 1.5}, {1920, 0}, {1920, 0}},
        ConversionCase{"second_screen", {{1920, 0}, 1.5}, {2020, 40}, {2070, 60}},
        ConversionCase{"left_of_the_origin", {{0, 0}, 1.5}, {-11, -3}, {-16, -4}}),
    [](const auto& info) { return std::string(info.param.name); });

// A window where the program's window lies at 144 dpi, with a field where
// its name field lies.
class ScaledWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_DOUBLE_EQ(window.devicePixelRatioF(), 1.5) << "a scale factor of 1.5 expected";
        window.setGeometry(201, 112, 365, 157);
        field.setGeometry(75, 15, 226, 23);
        window.show();
    }

    QWidget window;
    QLineEdit field{&window};
};

TEST_F(ScaledWindow, RectanglesAreScaledFromTheWindowsCorner) {
    EXPECT_EQ(platform::screenRect(&window, window.rect()), QRect(302, 168, 548, 236));
    EXPECT_EQ(platform::screenRect(&field, field.rect()), QRect(415, 191, 339, 34));
    EXPECT_EQ(platform::screenRect(&field, QRect()), QRect());
}

TEST_F(ScaledWindow, NeighbouringRectanglesTile) {
    const QRect left = platform::screenRect(&field, QRect(0, 0, 3, 5));
    const QRect right = platform::screenRect(&field, QRect(3, 0, 4, 5));
    EXPECT_EQ(left.right() + 1, right.left());
}

TEST_F(ScaledWindow, PixelsMapBackIntoTheWidget) {
    const QRect pixels = platform::screenRect(&field, field.rect());
    EXPECT_EQ(platform::widgetPointAt(&field, pixels.topLeft()), QPoint(0, 0));
    EXPECT_EQ(platform::widgetPointAt(&field, pixels.bottomRight()), QPoint(225, 22));
    EXPECT_EQ(platform::widgetPointAt(&field, pixels.center()), QPoint(113, 11));
    EXPECT_FALSE(
        field.rect().contains(platform::widgetPointAt(&field, pixels.topLeft() - QPoint(1, 1))));
    EXPECT_FALSE(field.rect().contains(
        platform::widgetPointAt(&field, pixels.bottomRight() + QPoint(1, 1))));
}

// A pixel far off every screen, as any client of the accessibility bus may
// name one: far outside the widget, with no overflow on the way (the
// sanitizers' build checks that).
TEST_F(ScaledWindow, PixelsAtTheEndsOfIntAreFarOutside) {
    struct Row {
        QPoint pixel;
        // ceil((pixel + 0.5 - the window's corner (302, 168)) / 1.5 - (75, 15)) - 1
        QPoint local;
    };
    for (const Row& r : {Row{{INT_MIN, INT_MIN}, {-1431656042, -1431655893}},
                         Row{{INT_MAX, INT_MAX}, {1431655488, 1431655637}},
                         Row{{INT_MIN, INT_MAX}, {-1431656042, 1431655637}}}) {
        EXPECT_EQ(platform::widgetPointAt(&field, r.pixel), r.local);
        EXPECT_EQ(platform::widgetPointAt(&window, r.pixel), r.local + QPoint(75, 15));
    }
}

}  // namespace
