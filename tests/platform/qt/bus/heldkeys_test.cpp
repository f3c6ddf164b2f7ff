// The keys the AT-SPI bridge holds for a screen reader, given back when the
// event loop ends: the program's application with a stand-in for the bridge
// (an application-wide filter that takes each key from the window system out
// of delivery and posts a copy to its receiver once the reader's answer comes)
// and the platform's accessibility switched on, as a screen reader would.
#include <QtTest>

#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <memory>

#include "platform/qt/app/application.h"

namespace {

// The bridge's part: holds each spontaneous key to a widget and gives a copy
// back `answerMs` later, or never for a negative time (the reader consumed
// the key).
class Bridge : public QObject {
  public:
    explicit Bridge(int answerMs) : answerMs_(answerMs) { qApp->installEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
        if (!key || !event->spontaneous() || !watched->isWidgetType()) return false;
        if (answerMs_ >= 0) {
            const std::shared_ptr<QEvent> copy(event->clone());
            QTimer::singleShot(answerMs_, this, [to = QPointer<QObject>(watched), copy] {
                if (to) QCoreApplication::postEvent(to, copy->clone());
            });
        }
        return true;  // out of delivery until the answer comes
    }

  private:
    int answerMs_;
};

// A control that counts the keys it gets.
class Control : public QWidget {
  public:
    int keys = 0;

  protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) ++keys;
        return QWidget::event(event);
    }
};

}  // namespace

class HeldKeysTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
        QVERIFY(QAccessible::isActive());
    }

    // A key pressed (press and release) just before the loop ends, as Alt+F4
    // closes the window: whatever the bridge still holds then is back with
    // its receiver once exec() returns, and a key it never gives back does
    // not keep exec() from returning.
    void keysHeldAtTheEndAreGivenBack_data() {
        QTest::addColumn<int>("answerMs");  // -2: no bridge, -1: never answered
        QTest::addColumn<int>("received");  // keys at the control when exec() has returned
        // Well within the bridge's time, also on a busy machine.
        QTest::newRow("answer_a_moment_later") << 10 << 2;
        QTest::newRow("answer_due_as_the_loop_ends") << 0 << 2;
        QTest::newRow("consumed_by_the_reader") << -1 << 0;
        QTest::newRow("no_bridge_in_the_way") << -2 << 2;
    }
    void keysHeldAtTheEndAreGivenBack() {
        QFETCH(int, answerMs);
        QFETCH(int, received);
        std::unique_ptr<Bridge> bridge;
        if (answerMs >= -1) bridge = std::make_unique<Bridge>(answerMs);
        Control control;
        control.show();
        QTimer::singleShot(0, &control, [&control] {
            QTest::keyClick(&control, Qt::Key_Alt);
            QCoreApplication::quit();
        });
        QCOMPARE(platform::Application::exec(), 0);
        QCOMPARE(control.keys, received);
    }
};

int main(int argc, char** argv) {
    platform::Application app(argc, argv);
    HeldKeysTest test;
    return QTest::qExec(&test, QCoreApplication::arguments());
}

#include "heldkeys_test.moc"
