// Form scaling: the font's height follows the resolution, and the controls'
// edges follow the measured text height. Runs on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QFont>
#include <QList>
#include <QRect>
#include <QWidget>

#include <ostream>
#include <string>

#include "platform/qt/formscaling.h"
#include "support/qt_printers.h"

namespace {

// Feeds tables of hand-worked values to the scaling functions, from the rounding of a single
// number up to the bounds of a whole set of child widgets. Each table has a row struct, a PrintTo
// that words the row for failure messages, an empty fixture that carries the row as its parameter,
// and a test body that runs once per row. This lambda serves all the tables: it turns a row's name
// into the last part of the test's name, as in Rows/MulDiv.RoundsHalvesAwayFromZero/half_up.
// GoogleTest therefore needs the names to be unique within a table and made of letters, digits and
// underscores.
const auto kRowName = [](const auto& info) { return std::string(info.param.name); };

struct MulDivCase {
    const char* name;
    int a, b, c, expected;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failing row would be shown as raw bytes.
void PrintTo(const MulDivCase& r, std::ostream* os) { *os << r.a << " * " << r.b << " / " << r.c; }

class MulDiv : public ::testing::TestWithParam<MulDivCase> {};

TEST_P(MulDiv, RoundsHalvesAwayFromZero) {
    const MulDivCase& r = GetParam();
    EXPECT_EQ(platform::mulDiv(r.a, r.b, r.c), r.expected);
}

// The rows cover exact halves of both signs, a quarter on either side of zero (13 * 120 / 96 is
// 16.25) and a ratio of 1. In the last row 15 / 16 must become 1, where truncation gives 0.
INSTANTIATE_TEST_SUITE_P(
    Rows, MulDiv,
    ::testing::Values(MulDivCase{"label_edge_67_5_up", 54, 20, 16, 68},
                      MulDivCase{"label_edge_62_5_up", 50, 20, 16, 63},
                      MulDivCase{"font_height_at_120_dpi", 13, 120, 96, 16},
                      MulDivCase{"negative_font_height_at_120_dpi", -13, 120, 96, -16},
                      MulDivCase{"design_resolution_unchanged", 13, 96, 96, 13},
                      MulDivCase{"half_up", 7, 1, 2, 4},
                      MulDivCase{"negative_half_down", -7, 1, 2, -4},
                      MulDivCase{"negative_factor_half_down", 7, -1, 2, -4},
                      MulDivCase{"nearest_not_truncated", 5, 3, 16, 1}),
    kRowName);

// Both rectangles are left, top, width and height. The scaled edges are the designed ones times
// measured / 16, and the size is the difference of the rounded edges.
struct BoundsCase {
    const char* name;
    QRect designed;
    int measured;
    QRect scaled;
};
void PrintTo(const BoundsCase& r, std::ostream* os) {
    // Passes the rectangle to the overload for QRect; the text height follows on the same line.
    PrintTo(r.designed, os);
    *os << " at text height " << r.measured;
}

class ScaledBounds : public ::testing::TestWithParam<BoundsCase> {};

TEST_P(ScaledBounds, ScalesEdgesNotSizes) {
    // Compares whole rectangles, so an edge that is off by one pixel fails even if the size is
    // right.
    EXPECT_EQ(platform::scaledBounds(GetParam().designed, GetParam().measured), GetParam().scaled);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ScaledBounds,
    ::testing::Values(
        // Right edge 54 -> 67.5 -> 68: width 58.
        BoundsCase{"pay_label_at_20", {8, 56, 46, 16}, 20, {10, 70, 58, 20}},
        // Right edge 50 -> 62.5 -> 63: width 53.
        BoundsCase{"name_label_at_20", {8, 16, 42, 16}, 20, {10, 20, 53, 20}},
        BoundsCase{"design_height_unchanged", {144, 96, 121, 33}, 16, {144, 96, 121, 33}},
        // Top 56 -> 52.5 -> 53, bottom 80 -> 75: height 22, where scaling the
        // height itself would give 24 -> 22.5 -> 23.
        BoundsCase{"pay_field_height_from_edges_at_15", {80, 56, 241, 24}, 15, {75, 53, 226, 22}}),
    kRowName);

// pixelSize is the expected height for a font of 13 pixels at 96 dpi, that is 13 * dpi / 96 with
// halves rounded up: 120 gives 16.25 -> 16.
struct FontCase {
    const char* name;
    int dpi;
    int pixelSize;
};
void PrintTo(const FontCase& r, std::ostream* os) { *os << r.dpi << " dpi"; }

class ScaledFont : public ::testing::TestWithParam<FontCase> {};

TEST_P(ScaledFont, CharacterHeightFollowsResolution) {
    const QFont font = platform::scaledFont("DejaVu Sans", 13, GetParam().dpi);
    // The family has to come through unchanged; this reads the requested name, so it doesn't
    // depend on which fonts are installed.
    EXPECT_EQ(font.family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(font.pixelSize(), GetParam().pixelSize);
}

INSTANTIATE_TEST_SUITE_P(Rows, ScaledFont,
                         ::testing::Values(FontCase{"design_resolution", 96, 13},
                                           FontCase{"at_120_dpi", 120, 16},
                                           FontCase{"at_144_dpi_half_up", 144, 20}),  // 19.5
                         kRowName);

// The form's five controls at their designed bounds, in the order the form
// creates them: Label1, Label2, Edit1, Edit2, Button1.
const QList<QRect> kDesigned{
    {8, 56, 46, 16}, {8, 16, 42, 16}, {80, 56, 241, 24}, {80, 16, 241, 24}, {144, 96, 121, 33}};

// scaled needs one entry for each control in kDesigned, because the test indexes both by the same
// number.
struct ControlsCase {
    const char* name;
    int measured;
    QList<QRect> scaled;  // in the order of kDesigned
};
void PrintTo(const ControlsCase& r, std::ostream* os) { *os << "text height " << r.measured; }

class ScaleControls : public ::testing::TestWithParam<ControlsCase> {};

// Builds a client with plain widgets in place of the real controls, since only geometry matters
// here, and scales them in one call.
TEST_P(ScaleControls, MovesEachControlNotTheClient) {
    QWidget client;
    client.setGeometry(0, 0, 367, 173);
    QList<QWidget*> controls;
    for (const QRect& r : kDesigned) {
        // Owned and deleted by client. Creation order gives the index that pairs a control with
        // its expected bounds.
        controls.push_back(new QWidget(&client));
        controls.back()->setGeometry(r);
    }
    platform::scaleControls(&client, GetParam().measured);
    for (int i = 0; i < controls.size(); ++i) {
        // EXPECT rather than ASSERT, so one run reports all the controls that are wrong, each with
        // its index.
        EXPECT_EQ(controls[i]->geometry(), GetParam().scaled[i]) << "control " << i;
    }
    EXPECT_EQ(client.geometry(), QRect(0, 0, 367, 173)) << "the client itself is not scaled";
}

// The first row expects kDesigned itself, so input and expectation can't drift apart. In the
// others each edge is rounded separately: at 20 the button's right edge 265 becomes 331.25 -> 331,
// and less the left edge 180 that leaves a width of 151.
INSTANTIATE_TEST_SUITE_P(Rows, ScaleControls,
                         ::testing::Values(ControlsCase{"design_height_leaves_them", 16, kDesigned},
                                           ControlsCase{"larger_text",
                                                        20,
                                                        {{10, 70, 58, 20},
                                                         {10, 20, 53, 20},
                                                         {100, 70, 301, 30},
                                                         {100, 20, 301, 30},
                                                         {180, 120, 151, 41}}},
                                           ControlsCase{"smaller_text",
                                                        15,
                                                        {{8, 53, 43, 15},
                                                         {8, 15, 39, 15},
                                                         {75, 53, 226, 22},
                                                         {75, 15, 226, 23},
                                                         {135, 90, 113, 31}}}),
                         kRowName);

}  // namespace
