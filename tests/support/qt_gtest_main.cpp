// GoogleTest's main for application_test, the one toolkit glue test still in
// GoogleTest: an application on Qt's offscreen platform (also while ctest lists
// the cases, which it does without the tests' environment), with a private
// runtime folder, then every case. --locale=NAME runs them under that locale
// (LC_ALL). The other units are Qt Test classes that take all of this from ctest
// (veltrano_qt_test); this file goes once application_test is one too.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>

#include <cstring>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef VELTRANO_TEST_RUNTIME_DIR
    QDir().mkpath(VELTRANO_TEST_RUNTIME_DIR);
    QFile::setPermissions(VELTRANO_TEST_RUNTIME_DIR,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", VELTRANO_TEST_RUNTIME_DIR);
#endif
    constexpr const char* kLocale = "--locale=";
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kLocale, std::strlen(kLocale)) == 0) {
            qputenv("LC_ALL", argv[i] + std::strlen(kLocale));
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
