// Window placement by the outer frame, on Qt's offscreen platform, which
// gives a top-level window a border unless it is frameless. The offscreen
// platform has no window manager: the move that a window manager makes when
// it frames the shown window is sent by the test.
#include <QtTest>

#include <QApplication>
#include <QEvent>
#include <QMoveEvent>
#include <QWidget>
#include <QWindow>

#include "platform/qt/desktop/windowplacement.h"

namespace {

const QRect kFrame(200, 99, 367, 173);

// Counts the Move and Resize events a window gets: the platform's answers to
// requests for its geometry, and what the placement reacts to.
class GeometryEvents : public QObject {
  public:
    explicit GeometryEvents(QWidget& window) { window.installEventFilter(this); }
    int count = 0;

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize) ++count;
        return false;
    }
};

// Delivers events until the platform has answered every request for the
// window's geometry made so far, also those made in reaction to an answer:
// the offscreen platform answers each with a Move or Resize event, so a pass
// that delivers none of them leaves no request open. What the placement does
// after the window has settled shows in its geometry, however late it comes.
void settle(const GeometryEvents& events) {
    int before;
    do {
        before = events.count;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    } while (events.count != before);
}

// Shows the placed window and moves it as a window manager does that frames it.
bool showFramed(QWidget& window) {
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return false;
    QMoveEvent framed(window.pos(), window.pos());
    QApplication::sendEvent(&window, &framed);
    return true;
}

}  // namespace

class WindowPlacementTest : public QObject {
    Q_OBJECT
  private slots:
    void framedWindowFitsTheFrame() {
        QWidget window;
        platform::placeWindow(&window, kFrame);
        QVERIFY(showFramed(window));
        const QMargins border = window.windowHandle()->frameMargins();
        QVERIFY2(!border.isNull(), "the platform drew no frame");
        QTRY_COMPARE(window.frameGeometry(), kFrame);
        QCOMPARE(window.geometry(), kFrame.marginsRemoved(border));
    }

    void withoutFrameTheClientIsTheWholeSize() {
        QWidget window(nullptr, Qt::FramelessWindowHint);
        platform::placeWindow(&window, kFrame);
        const GeometryEvents events(window);
        QVERIFY(showFramed(window));
        settle(events);
        QCOMPARE(window.geometry(), kFrame);
        QCOMPARE(window.frameGeometry(), kFrame);
    }

    void fittedOnceThenLeftToTheUser() {
        QWidget window;
        platform::placeWindow(&window, kFrame);
        const GeometryEvents events(window);
        QVERIFY(showFramed(window));
        QTRY_COMPARE(window.frameGeometry(), kFrame);
        const int before = events.count;
        window.resize(400, 300);
        window.move(10, 20);
        settle(events);  // a fitter still there would undo it on these events
        QVERIFY2(events.count > before, "the window got no event of the resize or the move");
        QCOMPARE(window.size(), QSize(400, 300));
        QCOMPARE(window.frameGeometry().topLeft(), QPoint(10, 20));
    }
};

QTEST_MAIN(WindowPlacementTest)
#include "windowplacement_test.moc"
