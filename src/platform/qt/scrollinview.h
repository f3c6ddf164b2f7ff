// The focused control in view. A form's client area scrolls when it is
// smaller than its controls' extent; whenever a control inside it receives
// the focus (from the keyboard, a click or the window's activation at start),
// the area scrolls by the least amount that shows the whole control, or its
// top-left part when the control is larger than the area. (The toolkit's
// QScrollArea::ensureWidgetVisible shows only a line edit's caret, and
// centres a control larger than the area.)
#pragma once

class QScrollArea;
class QWidget;

namespace platform {

// Scrolls the area so that control, a widget inside it, is in view.
void scrollInView(QScrollArea* area, QWidget* control);

// From now on, scrolls each control inside the area into view when it
// receives the focus.
void keepFocusInView(QScrollArea* area);

}  // namespace platform
