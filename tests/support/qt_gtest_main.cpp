// GoogleTest's main for the toolkit glue tests still in GoogleTest
// (application_test, closekey_test, commandline_test): an application on Qt's
// offscreen platform (also while ctest lists the cases, which it does without
// the tests' environment), with a private runtime folder, then every case.
// The other units are Qt Test classes that take all of this from ctest
// (veltrano_qt_test); this file goes once these are too.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef VELTRANO_TEST_RUNTIME_DIR
    QDir().mkpath(VELTRANO_TEST_RUNTIME_DIR);
    QFile::setPermissions(VELTRANO_TEST_RUNTIME_DIR,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", VELTRANO_TEST_RUNTIME_DIR);
#endif
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
