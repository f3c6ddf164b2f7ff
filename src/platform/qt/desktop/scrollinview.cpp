#include "platform/qt/desktop/scrollinview.h"

#include <QApplication>
#include <QLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace platform {
namespace {

// Moves the scroll bar the least so that [begin, end) lies within the shown
// extent; a span longer than the extent is shown from its beginning.
void scrollSpanInView(QScrollBar* bar, int begin, int end, int extent) {
    const int shown = bar->value();
    if (begin < shown || end - begin > extent) {
        bar->setValue(begin);
    } else if (end > shown + extent) {
        bar->setValue(end - extent);
    }
}

}  // namespace

void scrollInView(QScrollArea* area, QWidget* control) {
    const QWidget* content = area->widget();
    if (!content || !content->isAncestorOf(control)) return;
    const QRect bounds(control->mapTo(content, QPoint(0, 0)), control->size());
    scrollSpanInView(area->horizontalScrollBar(), bounds.left(), bounds.left() + bounds.width(),
                     area->viewport()->width());
    scrollSpanInView(area->verticalScrollBar(), bounds.top(), bounds.top() + bounds.height(),
                     area->viewport()->height());
}

void keepFocusInView(QScrollArea* area) {
    QObject::connect(qApp, &QApplication::focusChanged, area, [area](QWidget*, QWidget* now) {
        if (now) scrollInView(area, now);
    });
    // The view's extent changed (the window resized by the user, or by the
    // window manager after the focus arrived at start, a scroll bar shown):
    // the window's focused control, if inside, is brought into view again.
    const auto focusAgain = [area] {
        if (QWidget* focused = area->window()->focusWidget()) scrollInView(area, focused);
    };
    for (QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()}) {
        QObject::connect(bar, &QScrollBar::rangeChanged, area, focusAgain);
    }
}

void layOutBeforeShow(QScrollArea* area) {
    if (QLayout* layout = area->window()->layout()) layout->activate();
    // The resizes are sent now, while hidden, rather than on the show: the
    // area lays itself out with its former ranges, its content's resize
    // updates them, and the queued layout for the new ranges runs here.
    for (QWidget* widget : {static_cast<QWidget*>(area), area->widget()}) {
        if (!widget) continue;
        QResizeEvent resized(widget->size(), widget->size());
        QCoreApplication::sendEvent(widget, &resized);
    }
    QCoreApplication::sendPostedEvents(area, QEvent::MetaCall);
}

}  // namespace platform
