// The window's states after a number of clicks on "Löschen", as Qt Test data
// rows: clicks, name (Edit2), pay text with "." (Edit1).
#pragma once

#include <QString>
#include <QTest>

inline void addSampleStateRows() {
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pay");
    QTest::newRow("start") << 0 << "Pelvo"
                           << "660.625";
    QTest::newRow("fixed salary") << 1 << "Rusna"
                                  << "1553";
    QTest::newRow("six-byte error shows") << 2 << "Tivok"
                                          << "659.950000000186";
    QTest::newRow("lower overtime rate") << 3 << "Gumel"
                                         << "687.950000000186";
    QTest::newRow("rounded down neighbour") << 4 << "Sorvi"
                                            << "1640.28999999911";
    QTest::newRow("last worker") << 5 << "Nodka"
                                 << "1911";
    QTest::newRow("empty") << 6 << "Kein weiterer Eintrag"
                           << "0 DM";
    QTest::newRow("click while empty") << 9 << "Kein weiterer Eintrag"
                                       << "0 DM";
}
