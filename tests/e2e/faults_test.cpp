// Failures inside events, on a real X server with a window manager: the error
// box appears over the window with the right text and caption, is closed with
// the keyboard through the X server (xdotool), and the window goes on.
#include <QtTest>

#include <QGuiApplication>

#include "support/fault_scenarios.h"

class FaultsOnX : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }
    void faults_data() { addFaultScenarioRows(); }
    void faults() {
        checkFaultScenario(BoxCloser::Keyboard::XServer, QStringLiteral("Faults_test"));
    }
};

QTEST_MAIN(FaultsOnX)
#include "faults_test.moc"
