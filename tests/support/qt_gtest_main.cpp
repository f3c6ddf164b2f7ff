// GoogleTest's main for the tests of the toolkit glue: an application on Qt's
// offscreen platform (also while ctest lists the cases), then every case.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
