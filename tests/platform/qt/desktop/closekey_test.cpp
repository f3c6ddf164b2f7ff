// Alt+F4 in the window closes it, on Qt's offscreen platform (no window
// manager takes the key there); the keys next to it do not.
#include <QtTest>

#include <QLineEdit>
#include <QWidget>

#include "platform/qt/desktop/closekey.h"

class CloseKeyTest : public QObject {
    Q_OBJECT
  private slots:
    void closesOnAltF4Only_data() {
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<bool>("closes");
        QTest::newRow("alt_f4_closes")
            << Qt::KeyboardModifiers(Qt::AltModifier) << Qt::Key_F4 << true;
        QTest::newRow("f4_alone") << Qt::KeyboardModifiers(Qt::NoModifier) << Qt::Key_F4 << false;
        QTest::newRow("ctrl_f4") << Qt::KeyboardModifiers(Qt::ControlModifier) << Qt::Key_F4
                                 << false;
        QTest::newRow("alt_shift_f4")
            << (Qt::AltModifier | Qt::ShiftModifier) << Qt::Key_F4 << false;
        QTest::newRow("alt_f3") << Qt::KeyboardModifiers(Qt::AltModifier) << Qt::Key_F3 << false;
    }
    // The key goes to the focused field, as a user's key does.
    void closesOnAltF4Only() {
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(Qt::Key, key);
        QFETCH(bool, closes);
        QWidget window;
        auto* field = new QLineEdit(&window);
        platform::closeOnAltF4(&window);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus();
        QTest::keyClick(field, key, modifiers);
        QCOMPARE(window.isVisible(), !closes);
    }

    void onlyTheActiveWindowCloses() {
        QWidget closing, other;
        platform::closeOnAltF4(&closing);
        closing.show();
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QTest::keyClick(&other, Qt::Key_F4, Qt::AltModifier);
        QVERIFY(closing.isVisible());
    }
};

QTEST_MAIN(CloseKeyTest)
#include "closekey_test.moc"
