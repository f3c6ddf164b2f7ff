// The application's title, which captions error boxes: the executable's file
// name without its directory, cut at its first dot, the first character kept
// and the rest lower-cased, at most 63 characters.
#include <QtTest>

#include "platform/qt/base/title.h"

class TitleTest : public QObject {
    Q_OBJECT
  private slots:
    void titleFollowsTheFileName_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("program_itself") << "/usr/bin/Veltrano"
                                        << "Veltrano";
        QTest::newRow("rest_lower_cased_and_cut_at_dot") << "/opt/VELTRANO.EXE"
                                                         << "Veltrano";
        QTest::newRow("first_character_unchanged") << "veltrano"
                                                   << "veltrano";
        QTest::newRow("first_dot_of_the_file_name_only") << "/a.b/Pay.roll.bin"
                                                         << "Pay";
        QTest::newRow("beyond_ascii") << "/x/ÄRGER"
                                      << "Ärger";
        QTest::newRow("name_starting_with_a_dot_is_empty") << "/x/.hidden"
                                                           << "";
        QTest::newRow("no_path") << ""
                                 << "";
        // A 70-character file name: the title keeps its first 63 characters.
        QTest::newRow("cut_at_63_characters")
            << "/opt/Veltrano-012345678901234567890123456789012345678901234567890123456789X"
            << "Veltrano-012345678901234567890123456789012345678901234567890123";
    }
    void titleFollowsTheFileName() {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(platform::applicationTitleOf(path), title);
    }
};

QTEST_GUILESS_MAIN(TitleTest)
#include "title_test.moc"
