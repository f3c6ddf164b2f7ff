// The focused control in view. A form's client area scrolls when it is
// smaller than its controls' extent; whenever a control inside it receives
// the focus (from the keyboard, a click or the window's activation at start),
// the area scrolls by the least amount that shows the whole control, or its
// top-left part when the control is larger than the area; and so again for
// the focused control when the area is resized (at start a window manager
// may give the window its size only after the focus has arrived). (Qt's
// QScrollArea::ensureWidgetVisible shows only a line edit's caret, and
// centres a control larger than the area.)
//
// Its scroll bars at start: Qt's scroll area sets its scroll ranges
// for the size it has when its content is given (a default size, before the
// window's layout), and lays itself out with those ranges when it is first
// resized, then again with the new ones: shown, it would show scroll bars and
// hide them again, and a screen reader would be told of both.
#pragma once

class QScrollArea;
class QWidget;

namespace platform {

// Scrolls the area so that control, a widget inside it, is in view.
void scrollInView(QScrollArea* area, QWidget* control);

// From now on, scrolls each control inside the area into view when it
// receives the focus, and the window's focused control whenever the area's
// scroll ranges change (its view or its content resized).
void keepFocusInView(QScrollArea* area);

// Lays the hidden area out at the size that the window's layout gives it,
// with its scroll ranges for that size, so that showing it shows only the
// scroll bars that this size needs.
void layOutBeforeShow(QScrollArea* area);

}  // namespace platform
