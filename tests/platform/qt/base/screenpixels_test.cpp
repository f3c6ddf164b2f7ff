// Device-independent coordinates to screen pixels, and a pixel back in a widget. The rows hold
// corners measured on X with Xvfb and openbox (Xft.dpi 96, 120, 144, 192):
// Qt's position of the program's window against the X server's. The widget
// cases run on Qt's offscreen platform with a scale factor of 1.5
// (QT_SCALE_FACTOR, set by ctest), as under 144 dpi.
#include <QtTest>

#include <QLineEdit>
#include <QWidget>

#include <climits>

#include "platform/qt/base/screenpixels.h"

Q_DECLARE_METATYPE(platform::ScreenScale)

class ScreenPixelsTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        const QWidget probe;
        QVERIFY2(qFuzzyCompare(probe.devicePixelRatioF(), 1.5), "QT_SCALE_FACTOR=1.5 expected");
    }

    void conversionMeetsTheMeasuredPixels_data() {
        QTest::addColumn<platform::ScreenScale>("scale");
        QTest::addColumn<QPoint>("independent");
        QTest::addColumn<QPoint>("pixels");
        QTest::newRow("at_96_dpi_unchanged")
            << platform::ScreenScale{{0, 0}, 1.0} << QPoint(201, 119) << QPoint(201, 119);
        QTest::newRow("at_120_dpi")
            << platform::ScreenScale{{0, 0}, 1.25} << QPoint(201, 115) << QPoint(251, 144);
        QTest::newRow("at_144_dpi_half_rounds_up")
            << platform::ScreenScale{{0, 0}, 1.5} << QPoint(201, 112) << QPoint(302, 168);
        QTest::newRow("at_192_dpi")
            << platform::ScreenScale{{0, 0}, 2.0} << QPoint(201, 109) << QPoint(402, 218);
        // A second screen right of a 1920-pixel one: its corner stays put
        // and only the distance from it is scaled.
        QTest::newRow("second_screen_corner")
            << platform::ScreenScale{{1920, 0}, 1.5} << QPoint(1920, 0) << QPoint(1920, 0);
        QTest::newRow("second_screen")
            << platform::ScreenScale{{1920, 0}, 1.5} << QPoint(2020, 40) << QPoint(2070, 60);
        QTest::newRow("left_of_the_origin")
            << platform::ScreenScale{{0, 0}, 1.5} << QPoint(-11, -3) << QPoint(-16, -4);
    }
    void conversionMeetsTheMeasuredPixels() {
        QFETCH(platform::ScreenScale, scale);
        QFETCH(QPoint, independent);
        QFETCH(QPoint, pixels);
        QCOMPARE(platform::toScreenPixels(QPointF(independent), scale), pixels);
    }

    // The ratio from Qt's pixels to the screen's: on X the window's own; on
    // Wayland only Qt's factor, the compositor's buffer scale apart
    // (a scale of 1.5 is drawn at a buffer scale of 2 and scaled down).
    void screenRatioOnEachPlatform_data() {
        QTest::addColumn<qreal>("windowRatio");
        QTest::addColumn<qreal>("platformRatio");
        QTest::addColumn<bool>("wayland");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("x_at_144_dpi") << 1.5 << 1.0 << false << 1.5;
        QTest::newRow("wayland_scale_1") << 1.0 << 1.0 << true << 1.0;
        QTest::newRow("wayland_scale_2_or_1.5") << 2.0 << 2.0 << true << 1.0;
        QTest::newRow("wayland_qt_scale_factor_1.25") << 1.25 << 1.0 << true << 1.25;
        QTest::newRow("wayland_qt_scale_factor_1.25_at_scale_2") << 2.5 << 2.0 << true << 1.25;
        QTest::newRow("wayland_screen_factor_2_times_1.5") << 3.0 << 1.0 << true << 3.0;
        QTest::newRow("wayland_no_platform_ratio") << 1.25 << 0.0 << true << 1.25;
    }
    void screenRatioOnEachPlatform() {
        QFETCH(qreal, windowRatio);
        QFETCH(qreal, platformRatio);
        QFETCH(bool, wayland);
        QFETCH(qreal, ratio);
        QCOMPARE(platform::screenRatio(windowRatio, platformRatio, wayland), ratio);
    }

    // A window where the program's window lies at 144 dpi, with a field where
    // its name field lies; made for each of the following cases.
    void init() {
        window = std::make_unique<QWidget>();
        field = new QLineEdit(window.get());
        window->setGeometry(201, 112, 365, 157);
        field->setGeometry(75, 15, 226, 23);
        window->show();
    }
    void cleanup() { window.reset(); }

    void rectanglesAreScaledFromTheWindowsCorner() {
        QCOMPARE(platform::screenRect(window.get(), window->rect()), QRect(302, 168, 548, 236));
        QCOMPARE(platform::screenRect(field, field->rect()), QRect(415, 191, 339, 34));
        QCOMPARE(platform::screenRect(field, QRect()), QRect());
    }

    void neighbouringRectanglesTile() {
        const QRect left = platform::screenRect(field, QRect(0, 0, 3, 5));
        const QRect right = platform::screenRect(field, QRect(3, 0, 4, 5));
        QCOMPARE(left.right() + 1, right.left());
    }

    void pixelsMapBackIntoTheWidget() {
        const QRect pixels = platform::screenRect(field, field->rect());
        QCOMPARE(platform::widgetPointAt(field, pixels.topLeft()), QPoint(0, 0));
        QCOMPARE(platform::widgetPointAt(field, pixels.bottomRight()), QPoint(225, 22));
        QCOMPARE(platform::widgetPointAt(field, pixels.center()), QPoint(113, 11));
        QVERIFY(!field->rect().contains(
            platform::widgetPointAt(field, pixels.topLeft() - QPoint(1, 1))));
        QVERIFY(!field->rect().contains(
            platform::widgetPointAt(field, pixels.bottomRight() + QPoint(1, 1))));
    }

    // A pixel far off every screen, as any client of the accessibility bus may
    // name one: far outside the widget, with no overflow on the way (the
    // sanitizers' build checks that).
    void pixelsAtTheEndsOfIntAreFarOutside_data() {
        QTest::addColumn<QPoint>("pixel");
        // ceil((pixel + 0.5 - the window's corner (302, 168)) / 1.5 - (75, 15)) - 1
        QTest::addColumn<QPoint>("local");
        QTest::newRow("int_min_both")
            << QPoint(INT_MIN, INT_MIN) << QPoint(-1431656042, -1431655893);
        QTest::newRow("int_max_both") << QPoint(INT_MAX, INT_MAX) << QPoint(1431655488, 1431655637);
        QTest::newRow("int_min_int_max")
            << QPoint(INT_MIN, INT_MAX) << QPoint(-1431656042, 1431655637);
    }
    void pixelsAtTheEndsOfIntAreFarOutside() {
        QFETCH(QPoint, pixel);
        QFETCH(QPoint, local);
        QCOMPARE(platform::widgetPointAt(field, pixel), local);
        QCOMPARE(platform::widgetPointAt(window.get(), pixel), local + QPoint(75, 15));
    }

  private:
    std::unique_ptr<QWidget> window;
    QLineEdit* field = nullptr;
};

QTEST_MAIN(ScreenPixelsTest)
#include "screenpixels_test.moc"
