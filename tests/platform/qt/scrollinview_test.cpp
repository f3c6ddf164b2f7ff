// The focused control in view: how far the client area scrolls for a control
// in each position, and that receiving the focus is what scrolls it. Runs on
// Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include "platform/qt/scrollinview.h"

void PrintTo(const QPoint& p, std::ostream* os) { *os << "(" << p.x() << ", " << p.y() << ")"; }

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

struct ScrollCase {
    const char* name;
    QPoint before;
    QRect field;
    QPoint after;
};
void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.name; }

class ScrollInView : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(ScrollInView, ScrollsTheLeastThatShowsTheControl) {
    Form form;
    form.area.horizontalScrollBar()->setValue(GetParam().before.x());
    form.area.verticalScrollBar()->setValue(GetParam().before.y());
    form.field->setGeometry(GetParam().field);
    platform::scrollInView(&form.area, form.field);
    EXPECT_EQ(form.scrolled(), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScrollInView,
    ::testing::Values(
        ScrollCase{"in view: stays", {0, 0}, {10, 10, 50, 20}, {0, 0}},
        ScrollCase{"below: bottom edge to the view's", {0, 0}, {10, 150, 50, 20}, {0, 70}},
        ScrollCase{"right: right edge to the view's", {0, 0}, {250, 10, 50, 20}, {100, 0}},
        ScrollCase{"above and left: top-left corner", {300, 200}, {10, 10, 50, 20}, {10, 10}},
        ScrollCase{"wider than the view: its left part", {0, 0}, {100, 50, 300, 20}, {100, 0}},
        ScrollCase{"taller than the view: its top", {0, 300}, {10, 120, 50, 150}, {0, 120}}));

TEST(KeepFocusInView, ScrollsWhenAControlInsideReceivesTheFocus) {
    Form form;
    form.field->setGeometry(10, 300, 50, 20);
    platform::keepFocusInView(&form.area);
    form.area.activateWindow();
    QApplication::processEvents();
    form.field->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(form.scrolled(), QPoint(0, 220));
}

}  // namespace
