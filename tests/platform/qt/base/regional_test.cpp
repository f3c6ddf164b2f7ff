// The regional decimal separator: the first character of the locale's
// decimal symbol, "." for none. The locales' symbols are one UTF-16 unit
// each; made-up symbols show the rule where no locale does.
#include <QtTest>

#include <QLocale>

#include "platform/qt/base/regional.h"

class RegionalTest : public QObject {
    Q_OBJECT
  private slots:
    void decimalSeparatorIsFirstCharacterOfTheSymbol_data() {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QByteArray>("separator");  // UTF-8
        const auto of = [](const char* name) {
            return QLocale(QLatin1String(name)).decimalPoint();
        };
        QTest::newRow("c_locale_point") << of("C") << QByteArray(".");
        QTest::newRow("english_point") << of("en_US") << QByteArray(".");
        QTest::newRow("german_comma") << of("de_DE") << QByteArray(",");
        QTest::newRow("swiss_german_point") << of("de_CH") << QByteArray(".");
        QTest::newRow("arabic_two_byte_separator") << of("ar_EG") << QByteArray("\xD9\xAB");
        QTest::newRow("two_characters_first_kept") << QStringLiteral(",.") << QByteArray(",");
        QTest::newRow("character_of_two_units_kept_whole")
            << QStringLiteral("\U0001D7CE,") << QByteArray("\xF0\x9D\x9F\x8E");
        QTest::newRow("none_is_point") << QString() << QByteArray(".");
    }
    void decimalSeparatorIsFirstCharacterOfTheSymbol() {
        QFETCH(QString, symbol);
        QFETCH(QByteArray, separator);
        QCOMPARE(QByteArray::fromStdString(platform::decimalSeparatorOf(symbol)), separator);
    }
};

QTEST_MAIN(RegionalTest)
#include "regional_test.moc"
