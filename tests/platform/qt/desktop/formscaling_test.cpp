// Form scaling: a family's character height keeps the design's text height,
// the font's height follows the resolution, and the controls' edges follow
// the measured text height. Runs on Qt's offscreen platform, with a font
// set of its own (formscaling_fonts.conf: DejaVu, and Nimbus Sans where
// it is installed).
#include <QtTest>

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QList>
#include <QMessageBox>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <stdexcept>

#include "platform/qt/desktop/formscaling.h"

namespace {

// The form's five controls at their designed bounds, in the order the form
// creates them: Label1, Label2, Edit1, Edit2, Button1.
const QList<QRect> kDesigned{
    {8, 56, 46, 16}, {8, 16, 42, 16}, {80, 56, 241, 24}, {80, 16, 241, 24}, {144, 96, 121, 33}};

}  // namespace

class FormScalingTest : public QObject {
    Q_OBJECT
  private slots:
    void mulDivRoundsHalvesAwayFromZero_data() {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("c");
        QTest::addColumn<int>("expected");
        QTest::newRow("label_edge_67_5_up") << 54 << 20 << 16 << 68;
        // 50 * 20 / 16 is 62.5. Rounding halves to even would give 62, so this row and the one
        // above together fix the direction.
        QTest::newRow("label_edge_62_5_up") << 50 << 20 << 16 << 63;
        QTest::newRow("font_height_at_120_dpi") << 13 << 120 << 96 << 16;
        // -1560 / 96 is -16.25, so the nearest value is -16; rounding down would give -17.
        QTest::newRow("negative_font_height_at_120_dpi") << -13 << 120 << 96 << -16;
        QTest::newRow("design_resolution_unchanged") << 13 << 96 << 96 << 13;
        QTest::newRow("half_up") << 7 << 1 << 2 << 4;
        QTest::newRow("negative_half_down") << -7 << 1 << 2 << -4;
        // The sign sits on the second factor here: -3.5 must still go away from zero, whichever
        // factor is negative.
        QTest::newRow("negative_factor_half_down") << 7 << -1 << 2 << -4;
        // 15 / 16 is 0.9375; plain integer division would give 0.
        QTest::newRow("nearest_not_truncated") << 5 << 3 << 16 << 1;
    }
    void mulDivRoundsHalvesAwayFromZero() {
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(int, c);
        QFETCH(int, expected);
        QCOMPARE(platform::mulDiv(a, b, c), expected);
    }

    void scaledBoundsScalesEdgesNotSizes_data() {
        QTest::addColumn<QRect>("designed");
        QTest::addColumn<int>("measured");
        QTest::addColumn<QRect>("scaled");
        // Right edge 54 -> 67.5 -> 68: width 58.
        QTest::newRow("pay_label_at_20") << QRect(8, 56, 46, 16) << 20 << QRect(10, 70, 58, 20);
        // Right edge 50 -> 62.5 -> 63: width 53.
        QTest::newRow("name_label_at_20") << QRect(8, 16, 42, 16) << 20 << QRect(10, 20, 53, 20);
        // 16 is the text height the form was designed for, so the ratio is 1 and no edge may move,
        // odd sizes included.
        QTest::newRow("design_height_unchanged")
            << QRect(144, 96, 121, 33) << 16 << QRect(144, 96, 121, 33);
        // Top 56 -> 52.5 -> 53, bottom 80 -> 75: height 22, where scaling the
        // height itself would give 24 -> 22.5 -> 23.
        QTest::newRow("pay_field_height_from_edges_at_15")
            << QRect(80, 56, 241, 24) << 15 << QRect(75, 53, 226, 22);
    }
    void scaledBoundsScalesEdgesNotSizes() {
        QFETCH(QRect, designed);
        QFETCH(int, measured);
        QFETCH(QRect, scaled);
        QCOMPARE(platform::scaledBounds(designed, measured), scaled);
    }

    // The ascent plus the descent rounded once: DejaVu Sans at 15 pixels is
    // 13.9 + 3.5 high, where Qt's whole-pixel metrics give 14 + 4.
    void textHeightRoundsTheWholeHeightOnce() {
        QCOMPARE(platform::textHeight(platform::scaledFont("DejaVu Sans", 15, 96)), 17);
    }

    // A family's exact text height at each size from 8 pixels on: its
    // proportion times the size, or, for a hinted font, heights of its own.
    void characterHeightKeepsTheDesignsTextHeight_data() {
        QTest::addColumn<QList<double>>("heights");  // at 8, 9, 10, ... pixels
        QTest::addColumn<int>("characterHeight");
        const auto proportion = [](double heightPerPixel) {
            QList<double> heights;
            for (int size = 8; size <= 30; ++size) heights.push_back(size * heightPerPixel);
            return heights;
        };
        QTest::newRow("design_proportion_16_at_13") << proportion(16.0 / 13) << 13;
        // DejaVu Sans: 15.12 at 13 pixels, 16.30 at 14, 17.45 at 15.
        QTest::newRow("shorter_line_16_at_14") << proportion(1.1631) << 14;
        // Noto Sans: 17.70 at 13 pixels, 16.34 at 12.
        QTest::newRow("taller_line_16_at_12") << proportion(1.3615) << 12;
        // 15.4 at 11 pixels, 16.8 at 12: the smaller text, not the larger.
        QTest::newRow("jump_past_16_takes_15_at_11") << proportion(1.4) << 11;
        // Rounded per size: 15 at 13 pixels would make 14 fit, but it is 17.
        QTest::newRow("hinted_taller_than_its_proportion_13")
            << QList<double>{10, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 22, 23} << 13;
        // Beyond the bounds of 10 to 16 pixels: the nearest bound.
        QTest::newRow("very_tall_line_10") << proportion(2.5) << 10;
        QTest::newRow("very_short_line_16") << proportion(0.5) << 16;
    }
    void characterHeightKeepsTheDesignsTextHeight() {
        QFETCH(QList<double>, heights);
        QFETCH(int, characterHeight);
        int least = 1000, most = 0;
        const auto heightAt = [&](int size) {
            least = std::min(least, size);
            most = std::max(most, size);
            return heights.value(size - 8, 1000);
        };
        QCOMPARE(platform::characterHeightKeepingDesign(13, heightAt), characterHeight);
        QVERIFY2(least >= 10 && most <= 16, "only sizes of 10 to 16 pixels are measured");
    }

    // The rule on installed families of both kinds of proportion: at 96 dpi
    // the text height is the design's, or just below where no size gives it
    // (Nimbus Sans: 15 at 11 pixels, 17 at 12); at other resolutions the
    // family's character height grows as the design's 13 does, and its text
    // height with it.
    void familiesKeepTheDesignAtEachResolution_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("characterHeight");     // at 96 dpi
        QTest::addColumn<QList<int>>("textHeights");  // at 96, 120 and 144 dpi
        QTest::newRow("shorter_line_dejavu_sans") << "DejaVu Sans" << 14 << QList<int>{16, 21, 24};
        QTest::newRow("taller_line_nimbus_sans") << "Nimbus Sans" << 11 << QList<int>{15, 19, 23};
    }
    void familiesKeepTheDesignAtEachResolution() {
        QFETCH(QString, family);
        QFETCH(int, characterHeight);
        QFETCH(QList<int>, textHeights);
        if (!QFontDatabase::hasFamily(family)) QSKIP("the family is not installed");
        const int height = platform::characterHeightFor(family, 13);
        QCOMPARE(height, characterHeight);
        QList<int> measured;
        for (int dpi : {96, 120, 144})
            measured.push_back(platform::textHeight(platform::scaledFont(family, height, dpi)));
        QCOMPARE(measured, textHeights);
    }

    void scaledFontCharacterHeightFollowsResolution_data() {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("pixelSize");
        QTest::newRow("design_resolution") << 96 << 13;
        QTest::newRow("at_120_dpi") << 120 << 16;
        // 13 * 144 / 96 is exactly a half, so the font height depends on the same rounding rule as
        // mulDiv.
        QTest::newRow("at_144_dpi_half_up") << 144 << 20;  // 19.5
    }
    void scaledFontCharacterHeightFollowsResolution() {
        QFETCH(int, dpi);
        QFETCH(int, pixelSize);
        // 13 is the character height in pixels at 96 dpi; only the resolution varies between the
        // rows.
        const QFont font = platform::scaledFont("DejaVu Sans", 13, dpi);
        QCOMPARE(font.family(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(font.pixelSize(), pixelSize);
    }

    void scaleControlsMovesEachControlNotTheClient_data() {
        QTest::addColumn<int>("measured");
        QTest::addColumn<QList<QRect>>("scaled");  // in the order of kDesigned
        QTest::newRow("design_height_leaves_them") << 16 << kDesigned;
        QTest::newRow("larger_text") << 20
                                     << QList<QRect>{{10, 70, 58, 20},
                                                     {10, 20, 53, 20},
                                                     {100, 70, 301, 30},
                                                     {100, 20, 301, 30},
                                                     {180, 120, 151, 41}};
        // Edit1 and Edit2 are both designed 24 high but come out 22 and 23. Edit1's edges 56 and
        // 80 become 52.5 -> 53 and 75, Edit2's 16 and 40 become 15 and 37.5 -> 38.
        QTest::newRow("smaller_text") << 15
                                      << QList<QRect>{{8, 53, 43, 15},
                                                      {8, 15, 39, 15},
                                                      {75, 53, 226, 22},
                                                      {75, 15, 226, 23},
                                                      {135, 90, 113, 31}};
    }
    void scaleControlsMovesEachControlNotTheClient() {
        QFETCH(int, measured);
        QFETCH(QList<QRect>, scaled);
        QWidget client;
        client.setGeometry(0, 0, 367, 173);
        QList<QRect> bounds;
        QList<QWidget*> controls;
        for (const QRect& r : kDesigned) {
            // The client owns the controls as its children and deletes them, so the list holds
            // plain pointers that are valid only while client lives.
            controls.push_back(new QWidget(&client));
            controls.back()->setGeometry(r);
        }
        platform::scaleControls(&client, measured);
        // Collected in creation order, so the whole list can be compared with a row's list at
        // once.
        for (QWidget* control : controls) bounds.push_back(control->geometry());
        QCOMPARE(bounds, scaled);
        QCOMPARE(client.geometry(), QRect(0, 0, 367, 173));  // the client itself is not scaled
    }

    // A line edit made during the build lays out its text in the form's font
    // (no second font engine); afterwards, also when the build throws, the
    // application font is the desktop's again (the error box is drawn in it).
    void buildInFontLendsTheFormFontForTheBuildOnly_data() {
        QTest::addColumn<bool>("throws");
        QTest::newRow("build_ends") << false;
        QTest::newRow("build_throws") << true;
    }
    void buildInFontLendsTheFormFontForTheBuildOnly() {
        QFETCH(bool, throws);
        const QFont desktop = QApplication::font();
        // Same family as the desktop's font, so the size is what tells the two apart: 13 * 120 /
        // 96 is 16.25, which gives 16 pixels.
        const QFont form = platform::scaledFont(desktop.family(), 13, 120);
        QFont during;
        const auto build = [&] {
            // Taken before the throw, so the size check below has a value in both rows.
            during = QGuiApplication::font();
            if (throws) throw std::runtime_error("build failed");
        };
        if (throws) {
            // The exception must also come out of buildInFont with its type intact; restoring the
            // font may not swallow it.
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, platform::buildInFont(form, build));
        } else {
            platform::buildInFont(form, build);
        }
        QCOMPARE(during.pixelSize(), 16);
        QCOMPARE(QApplication::font(), desktop);
        // A message box takes the application font when it is constructed, so it has to be made
        // after the build to show which font is in force.
        const QMessageBox box(QMessageBox::Critical, "Veltrano", "text");
        QCOMPARE(box.font(), desktop);
    }
};

// Supplies main with the application object that fonts and widgets need, and runs the slots found
// through the meta-object. As the class is declared in a .cpp file, its moc output has to be
// included below.
QTEST_MAIN(FormScalingTest)
#include "formscaling_test.moc"
