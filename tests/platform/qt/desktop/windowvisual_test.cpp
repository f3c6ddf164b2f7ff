// The X visuals Qt can draw a window on, as an X server describes
// them (depth, class, bits a pixel of its pixmap format, masks), and the one
// line said of one it cannot. (tests/e2e/environment_test.py starts the
// program on X servers at 8, 15 and 16 bits.)
#include <QtTest>

#include "platform/qt/desktop/windowvisual.h"

// Judges hand-built descriptions of visuals, so the tests open no connection to an X server. Each
// data row becomes an XVisual that goes through both toolkitDraws and visualProblem, whose answers
// must agree; a separate test pins the wording of the message. Declaring the metatype lets a test
// data column, which stores its values as QVariant, carry an XVisual.
Q_DECLARE_METATYPE(platform::XVisual)

class WindowVisualTest : public QObject {
    Q_OBJECT
  private slots:
    void toolkitDraws_data() {
        QTest::addColumn<platform::XVisual>("visual");
        QTest::addColumn<bool>("draws");
        // Takes no green mask, so the rows tell visuals apart by red and blue alone.
        const auto visual = [](std::uint8_t depth, std::uint8_t visualClass, std::uint8_t bits,
                               std::uint32_t red, std::uint32_t blue) {
            platform::XVisual v;
            v.depth = depth;
            v.visualClass = visualClass;
            v.bitsPerPixel = bits;
            v.redMask = red;
            v.blueMask = blue;
            return v;
        };
        constexpr auto pseudo = XCB_VISUAL_CLASS_PSEUDO_COLOR, gray = XCB_VISUAL_CLASS_GRAY_SCALE,
                       trueColour = XCB_VISUAL_CLASS_TRUE_COLOR,
                       direct = XCB_VISUAL_CLASS_DIRECT_COLOR;
        QTest::newRow("8_pseudocolor") << visual(8, pseudo, 8, 0, 0) << false;
        QTest::newRow("8_truecolor_332") << visual(8, trueColour, 8, 0xe0, 0x03) << false;
        // Same depth and pixel size as the two refused rows above: at 8 bits the class decides.
        QTest::newRow("8_grayscale") << visual(8, gray, 8, 0, 0) << true;
        QTest::newRow("15_555") << visual(15, trueColour, 16, 0x7c00, 0x1f) << true;
        QTest::newRow("16_565") << visual(16, trueColour, 16, 0xf800, 0x1f) << true;
        QTest::newRow("16_565_blue_first") << visual(16, trueColour, 16, 0x1f, 0xf800) << true;
        // The masks of 15_555, accepted at depth 15, are refused at 16: red 0x7c00 covers bits 10
        // to 14, where 0xf800 covers 11 to 15.
        QTest::newRow("16_with_555_masks") << visual(16, trueColour, 16, 0x7c00, 0x1f) << false;
        QTest::newRow("24_in_32_bits") << visual(24, trueColour, 32, 0xff0000, 0xff) << true;
        QTest::newRow("24_directcolor") << visual(24, direct, 32, 0xff0000, 0xff) << true;
        // Differs from 24_in_32_bits only in the pixel size, so depth and masks alone are not
        // enough.
        QTest::newRow("24_packed_in_24_bits")
            << visual(24, trueColour, 24, 0xff0000, 0xff) << false;
        QTest::newRow("24_other_masks") << visual(24, trueColour, 32, 0xff00, 0xff) << false;
        QTest::newRow("30_bits") << visual(30, trueColour, 32, 0x3ff00000, 0x3ff) << true;
        QTest::newRow("32_argb") << visual(32, trueColour, 32, 0xff0000, 0xff) << true;
        QTest::newRow("12_bits") << visual(12, trueColour, 16, 0xf00, 0xf) << false;
    }
    void toolkitDraws() {
        QFETCH(platform::XVisual, visual);
        QFETCH(bool, draws);
        QCOMPARE(platform::toolkitDraws(visual), draws);
        // A message must be present exactly when the visual is refused.
        QCOMPARE(platform::visualProblem(QStringLiteral("Veltrano"), visual).has_value(), !draws);
    }

    void visualProblemNamesTheVisual() {
        platform::XVisual visual;
        visual.depth = 8;
        visual.visualClass = XCB_VISUAL_CLASS_PSEUDO_COLOR;
        visual.bitsPerPixel = 8;
        // With value_or, an absent message fails the comparison as an empty string instead of
        // throwing.
        QCOMPARE(
            platform::visualProblem(QStringLiteral("Veltrano"), visual).value_or(QString()),
            QStringLiteral("Veltrano: cannot draw the window on the display's 8-bit "
                           "PseudoColor visual; run the X server at a depth of 16 or 24 bits"));
    }
};

// Creates a QCoreApplication, so this test needs no display or platform plugin.
QTEST_GUILESS_MAIN(WindowVisualTest)
#include "windowvisual_test.moc"
