// Alt+F4 in the window closes it, on Qt's offscreen platform (no window
// manager takes the key there); the keys next to it do not.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include "platform/qt/closekey.h"

namespace {

struct KeyCase {
    const char* name;
    Qt::KeyboardModifiers modifiers;
    Qt::Key key;
    bool closes;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class CloseKey : public ::testing::TestWithParam<KeyCase> {};

// The key goes to the focused field, as a user's key does.
TEST_P(CloseKey, ClosesOnAltF4Only) {
    QWidget window;
    auto* field = new QLineEdit(&window);
    platform::closeOnAltF4(&window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    QTest::keyClick(field, GetParam().key, GetParam().modifiers);
    EXPECT_EQ(window.isVisible(), !GetParam().closes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CloseKey,
    ::testing::Values(KeyCase{"Alt+F4 closes", Qt::AltModifier, Qt::Key_F4, true},
                      KeyCase{"F4 alone", Qt::NoModifier, Qt::Key_F4, false},
                      KeyCase{"Ctrl+F4", Qt::ControlModifier, Qt::Key_F4, false},
                      KeyCase{"Alt+Shift+F4", Qt::AltModifier | Qt::ShiftModifier, Qt::Key_F4,
                              false},
                      KeyCase{"Alt+F3", Qt::AltModifier, Qt::Key_F3, false}));

TEST(CloseKey, OnlyTheActiveWindowCloses) {
    QWidget closing, other;
    platform::closeOnAltF4(&closing);
    closing.show();
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    QTest::keyClick(&other, Qt::Key_F4, Qt::AltModifier);
    EXPECT_TRUE(closing.isVisible());
}

}  // namespace
