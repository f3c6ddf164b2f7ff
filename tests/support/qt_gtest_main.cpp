// GoogleTest's main for the tests of the toolkit glue: an application on Qt's
// offscreen platform (also while ctest lists the cases), then every case.
// VELTRANO_TEST_SCALE_FACTOR, where a test defines it, scales the screen.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef VELTRANO_TEST_SCALE_FACTOR
    qputenv("QT_SCALE_FACTOR",
            VELTRANO_TEST_SCALE_FACTOR);  // a scaling desktop's device-pixel ratio
#endif
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
