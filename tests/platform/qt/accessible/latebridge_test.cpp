// The activation retold to a bridge that turns on after the window was
// activated, on the offscreen platform with Qt Test's accessibility
// recorder in the bridge's place: the focus told once, on the control that
// has it, and nothing told where no window is active.
#include <QtTest/qtestaccessible.h>
#include <QtTest>

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include "platform/qt/accessible/latebridge.h"

namespace {

void setBridgeOn(bool on) {
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(on);
}

void forgetEvents() {
    qDeleteAll(QTestAccessibility::events());
    QTestAccessibility::clearEvents();
}

// The objects a focus event was told of, in order.
QList<QObject*> focusTold() {
    QList<QObject*> told;
    for (QAccessibleEvent* e : QTestAccessibility::events()) {
        if (e->type() == QAccessible::Focus) told << e->object();
    }
    return told;
}

}  // namespace

class LateBridgeTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QTestAccessibility::initialize();
        platform::retellActivationWhenBridgeTurnsOn();
        platform::retellActivationWhenBridgeTurnsOn();  // again: still told once
    }
    void init() { setBridgeOn(false); }
    void cleanup() {
        setBridgeOn(true);
        forgetEvents();
    }

    // Each row: whether the window is shown and activated before the bridge
    // turns on; the focus is on the second of two fields.
    void told_data() {
        QTest::addColumn<bool>("activated");
        QTest::newRow("window active before the bridge") << true;
        QTest::newRow("no window active") << false;
    }
    void told() {
        QFETCH(bool, activated);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* first = new QLineEdit(QStringLiteral("Pelvo"));
        auto* second = new QLineEdit(QStringLiteral("660.625"));
        layout->addWidget(first);
        layout->addWidget(second);
        if (activated) {
            window.show();
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            second->setFocus(Qt::TabFocusReason);
            QVERIFY(second->hasFocus());
        }
        forgetEvents();

        setBridgeOn(true);
        QVERIFY(focusTold().isEmpty());  // not before the bridge has registered the program
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();

        const QList<QObject*> expected = activated ? QList<QObject*>{second} : QList<QObject*>{};
        QCOMPARE(focusTold(), expected);
    }
};

QTEST_MAIN(LateBridgeTest)
#include "latebridge_test.moc"
