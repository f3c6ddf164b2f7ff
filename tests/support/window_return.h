// The user leaves the window for another one and comes back: another window
// is shown and activated, then the window again. Whether both activations
// arrived.
#pragma once

#include <QTest>
#include <QWidget>

inline bool leaveAndReturn(QWidget* window) {
    QWidget other;
    other.show();
    other.activateWindow();
    if (!QTest::qWaitForWindowActive(&other)) return false;
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}
