// The main window on the offscreen platform, made from staffs that fail: the
// error boxes and what the window shows after each event.
#include <QtTest>

#include "support/fault_scenarios.h"

class TForm1FaultsTest : public QObject {
    Q_OBJECT

  private slots:
    void faults_data() { addFaultScenarioRows(); }
    void faults() {
        checkFaultScenario(BoxCloser::Keyboard::QtTest, QStringLiteral("U_io_faults_test"));
    }
};

QTEST_MAIN(TForm1FaultsTest)
#include "U_io_faults_test.moc"
