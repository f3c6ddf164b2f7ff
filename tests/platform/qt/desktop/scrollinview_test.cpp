// The focused control in view: how far the client area scrolls for a control
// in each position, and that receiving the focus is what scrolls it. Runs on
// Qt's offscreen platform.
#include <QtTest>

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include "platform/qt/desktop/scrollinview.h"

namespace {

// A 200 x 100 view on 600 x 400 of content, with one field in it.
struct Form {
    Form() {
        area.setFrameShape(QFrame::NoFrame);
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // the view keeps its size
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* content = new QWidget;
        content->resize(600, 400);
        field = new QLineEdit(content);
        area.setWidget(content);
        area.resize(200, 100);
        area.show();  // lays out the view and gives the scroll bars their ranges
    }
    QPoint scrolled() const {
        return {area.horizontalScrollBar()->value(), area.verticalScrollBar()->value()};
    }

    QScrollArea area;
    QLineEdit* field;
};

}  // namespace

class ScrollInViewTest : public QObject {
    Q_OBJECT
  private slots:
    void scrollsTheLeastThatShowsTheControl_data() {
        QTest::addColumn<QPoint>("before");
        QTest::addColumn<QRect>("field");
        QTest::addColumn<QPoint>("after");
        QTest::newRow("in_view_stays") << QPoint(0, 0) << QRect(10, 10, 50, 20) << QPoint(0, 0);
        QTest::newRow("below_scrolls_its_bottom_edge_in")
            << QPoint(0, 0) << QRect(10, 150, 50, 20) << QPoint(0, 70);
        QTest::newRow("right_scrolls_its_right_edge_in")
            << QPoint(0, 0) << QRect(250, 10, 50, 20) << QPoint(100, 0);
        QTest::newRow("above_and_left_scrolls_its_corner_in")
            << QPoint(300, 200) << QRect(10, 10, 50, 20) << QPoint(10, 10);
        QTest::newRow("wider_than_the_view_its_left_part")
            << QPoint(0, 0) << QRect(100, 50, 300, 20) << QPoint(100, 0);
        QTest::newRow("taller_than_the_view_its_top")
            << QPoint(0, 300) << QRect(10, 120, 50, 150) << QPoint(0, 120);
    }
    void scrollsTheLeastThatShowsTheControl() {
        QFETCH(QPoint, before);
        QFETCH(QRect, field);
        QFETCH(QPoint, after);
        Form form;
        form.area.horizontalScrollBar()->setValue(before.x());
        form.area.verticalScrollBar()->setValue(before.y());
        form.field->setGeometry(field);
        platform::scrollInView(&form.area, form.field);
        QCOMPARE(form.scrolled(), after);
    }

    void keepFocusInViewScrollsWhenAControlInsideReceivesTheFocus() {
        Form form;
        form.field->setGeometry(10, 300, 50, 20);
        platform::keepFocusInView(&form.area);
        form.area.activateWindow();
        QApplication::processEvents();
        form.field->setFocus(Qt::OtherFocusReason);
        QCOMPARE(form.scrolled(), QPoint(0, 220));
    }

    // The view shrinks after the focus has arrived (the window resized by the
    // user, or by a window manager after the window was activated): the
    // focused control comes into view again.
    void keepFocusInViewScrollsWhenTheViewShrinks() {
        Form form;
        form.field->setGeometry(120, 70, 50, 20);
        platform::keepFocusInView(&form.area);
        form.area.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form.area));
        form.field->setFocus(Qt::OtherFocusReason);
        QCOMPARE(form.scrolled(), QPoint(0, 0));
        form.area.resize(150, 60);
        QTRY_COMPARE(form.scrolled(), QPoint(20, 30));
    }
};

QTEST_MAIN(ScrollInViewTest)
#include "scrollinview_test.moc"
