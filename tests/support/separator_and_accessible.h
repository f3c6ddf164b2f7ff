// Shared by the widget tests: the decimal separator that the run's locale
// gives, the check that the program reads that one, and a widget's accessible
// interface. ctest sets VELTRANO_TEST_SEPARATOR beside LC_ALL (a C and a
// German run of each such test).
#pragma once

#include <QAccessible>
#include <QByteArray>
#include <QString>
#include <QTest>

#include "platform/qt/base/regional.h"

// The separator of the run: "." unless VELTRANO_TEST_SEPARATOR names another.
inline QString separator() {
    const QByteArray s = qgetenv("VELTRANO_TEST_SEPARATOR");
    return s.isEmpty() ? QStringLiteral(".") : QString::fromUtf8(s);
}

// The program's separator is the run's: without it, every check of a number
// shown with separator() would check the wrong text (a locale not installed,
// say, reads as C).
inline void compareSeparatorWithTheLocale() {
    QCOMPARE(QString::fromStdString(platform::decimalSeparator()), separator());
}

// The object's accessible interface; a test that finds none ends there.
inline QAccessibleInterface* accessible(QObject* object) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    if (!iface) qFatal("no accessible interface for %s", qPrintable(object->objectName()));
    return iface;
}
