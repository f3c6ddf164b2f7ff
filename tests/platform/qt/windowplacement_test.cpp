// Window placement by the outer frame, on Qt's offscreen platform, which
// gives a top-level window a border unless it is frameless. The offscreen
// platform has no window manager: the move that a window manager makes when
// it frames the shown window is sent by the test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMoveEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "platform/qt/windowplacement.h"
#include "support/qt_printers.h"

namespace {

const QRect kFrame(200, 99, 367, 173);

// Shows the placed window and moves it as a window manager does that frames it.
void showFramed(QWidget& window) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QMoveEvent framed(window.pos(), window.pos());
    QApplication::sendEvent(&window, &framed);
}

TEST(WindowPlacement, FramedWindowFitsTheFrame) {
    QWidget window;
    platform::placeWindow(&window, kFrame);
    showFramed(window);
    const QMargins border = window.windowHandle()->frameMargins();
    ASSERT_FALSE(border.isNull()) << "the platform drew no frame";
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.frameGeometry() == kFrame; }))
        << ::testing::PrintToString(window.frameGeometry());
    EXPECT_EQ(window.geometry(), kFrame.marginsRemoved(border));
}

TEST(WindowPlacement, WithoutFrameTheClientIsTheWholeSize) {
    QWidget window(nullptr, Qt::FramelessWindowHint);
    platform::placeWindow(&window, kFrame);
    showFramed(window);
    QTest::qWait(20);
    EXPECT_EQ(window.geometry(), kFrame);
    EXPECT_EQ(window.frameGeometry(), kFrame);
}

TEST(WindowPlacement, FittedOnceThenLeftToTheUser) {
    QWidget window;
    platform::placeWindow(&window, kFrame);
    showFramed(window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.frameGeometry() == kFrame; }));
    window.resize(400, 300);
    window.move(10, 20);
    QTest::qWait(50);  // time for a fitter that is still there to undo it
    EXPECT_EQ(window.size(), QSize(400, 300));
    EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(10, 20));
}

}  // namespace
