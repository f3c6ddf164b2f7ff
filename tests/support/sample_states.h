// The window's sample states (sample_state_table.h) as Qt Test data rows:
// clicks, name (Edit2), pay text with "." (Edit1).
#pragma once

#include <QString>
#include <QTest>

#include "support/sample_state_table.h"

inline void addSampleStateRows() {
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pay");
    for (const SampleState& s : kSampleStates)
        QTest::newRow(s.row) << s.clicks << QString::fromUtf8(s.name) << QString::fromUtf8(s.pay);
}
