// The regional decimal separator: the first character of the locale's
// decimal symbol.
#include <QtTest>

#include <QLocale>

#include "platform/qt/base/regional.h"

class RegionalTest : public QObject {
    Q_OBJECT
  private slots:
    void decimalSeparatorIsFirstCharacterOfLocaleSymbol_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("separator");  // UTF-8
        QTest::newRow("c_locale_point") << "C" << QByteArray(".");
        QTest::newRow("english_point") << "en_US" << QByteArray(".");
        QTest::newRow("german_comma") << "de_DE" << QByteArray(",");
        QTest::newRow("swiss_german_point") << "de_CH" << QByteArray(".");
        QTest::newRow("arabic_two_byte_separator") << "ar_EG" << QByteArray("\xD9\xAB");
    }
    void decimalSeparatorIsFirstCharacterOfLocaleSymbol() {
        QFETCH(QString, locale);
        QFETCH(QByteArray, separator);
        QCOMPARE(QByteArray::fromStdString(platform::decimalSeparatorOf(QLocale(locale))),
                 separator);
    }
};

QTEST_MAIN(RegionalTest)
#include "regional_test.moc"
