// The scaling variables' values, read as the toolkit reads them: kept when
// they are within the range, else the one line said as they are dropped.
// (tests/e2e/environment_test.py starts the program with them.)
#include <QtTest>

#include "platform/qt/start/startenvironment.h"

// Passes a variable's name and value to platform::scalingProblem() and checks whether it stays
// silent or returns the line that reports the value as ignored. The rows hold only the end of that
// line, what was wanted instead, and the test builds the rest around it. The environment itself is
// neither read nor changed, so the rows do not affect one another.
class StartEnvironmentTest : public QObject {
    Q_OBJECT
  private slots:
    void scalingProblem_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("wanted");  // "": kept
        const QString scale = QStringLiteral("a number from 0.5 to 8");
        const QString dpi = QStringLiteral("a whole number from 48 to 768");
        const QString list =
            QStringLiteral("a list of numbers from 0.5 to 8 (as '1.5;2' or 'DP-1=2')");
        const QByteArray factor = "QT_SCALE_FACTOR", fontDpi = "QT_FONT_DPI",
                         screens = "QT_SCREEN_SCALE_FACTORS";
        QTest::newRow("scale_empty_is_unset") << factor << QByteArray() << "";
        QTest::newRow("scale_low_end") << factor << QByteArray("0.5") << "";
        QTest::newRow("scale_high_end") << factor << QByteArray("8") << "";
        QTest::newRow("scale_spaces_as_the_toolkit_reads") << factor << QByteArray(" 2 ") << "";
        QTest::newRow("scale_zero") << factor << QByteArray("0") << scale;
        // NaN compares false with both ends of a range, so a check that only asks whether the
        // value is too small or too large would let it through.
        QTest::newRow("scale_nan") << factor << QByteArray("nan") << scale;
        QTest::newRow("scale_inf") << factor << QByteArray("inf") << scale;
        QTest::newRow("scale_1e9") << factor << QByteArray("1e9") << scale;
        QTest::newRow("scale_negative") << factor << QByteArray("-1") << scale;
        QTest::newRow("scale_just_below") << factor << QByteArray("0.49") << scale;
        QTest::newRow("scale_just_above") << factor << QByteArray("8.01") << scale;
        QTest::newRow("scale_not_a_number") << factor << QByteArray("2x") << scale;
        QTest::newRow("dpi_ends") << fontDpi << QByteArray("48") << "";
        // Hexadecimal 300 is 768, so this row also tests the upper end of the range; 769 below is
        // the first value refused.
        QTest::newRow("dpi_hexadecimal_as_the_toolkit_reads")
            << fontDpi << QByteArray("0x300") << "";
        QTest::newRow("dpi_100000") << fontDpi << QByteArray("100000") << dpi;
        QTest::newRow("dpi_negative") << fontDpi << QByteArray("-96") << dpi;
        QTest::newRow("dpi_fraction") << fontDpi << QByteArray("96.5") << dpi;
        QTest::newRow("dpi_just_above") << fontDpi << QByteArray("769") << dpi;
        // The empty part after the last semicolon is tolerated, but a list of nothing except empty
        // parts, as in the last row, is refused.
        QTest::newRow("screens_list") << screens << QByteArray("1.5;2;") << "";
        QTest::newRow("screens_named") << screens << QByteArray("DP-1=2;HDMI-1=0.75") << "";
        QTest::newRow("screens_zero") << screens << QByteArray("0") << list;
        // One bad factor drops the whole list, the valid DP-1=2 included, and the line quotes the
        // value in full.
        QTest::newRow("screens_one_named_nan")
            << screens << QByteArray("DP-1=2;HDMI-1=nan") << list;
        QTest::newRow("screens_no_factor") << screens << QByteArray(";") << list;
    }
    void scalingProblem() {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, value);
        QFETCH(QString, wanted);
        const std::optional<QString> line =
            platform::scalingProblem(QStringLiteral("Veltrano"), name.constData(), value);
        if (wanted.isEmpty()) {
            QVERIFY2(!line, qPrintable(line.value_or(QString())));
            return;
        }
        // A missing line is compared as an empty string, so the row fails with both texts shown
        // instead of reading an optional that holds nothing.
        QCOMPARE(line.value_or(QString()),
                 QStringLiteral("Veltrano: ignored %1='%2', not %3")
                     .arg(QString::fromLatin1(name), QString::fromLatin1(value), wanted));
    }

    // The value is quoted as the command line's errors quote an argument.
    void scalingProblemShowsTheValueEscapedAndCut() {
        // The cut counts the value's characters before they are escaped: the escape character, [,
        // 2 and J are four, so 60 of the 100 nines fit within the limit of 64, although \x1b takes
        // four places when shown.
        const QByteArray value = "\x1b[2J" + QByteArray(100, '9');
        QCOMPARE(platform::scalingProblem(QStringLiteral("Veltrano"), "QT_SCALE_FACTOR", value),
                 "Veltrano: ignored QT_SCALE_FACTOR='\\x1b[2J" + QString(60, u'9') +
                     "...', not a number from 0.5 to 8");
    }
};

QTEST_GUILESS_MAIN(StartEnvironmentTest)
#include "startenvironment_test.moc"
