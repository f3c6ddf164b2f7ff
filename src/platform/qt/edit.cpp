#include "platform/qt/edit.h"

#include <QFocusEvent>

namespace platform {

void Edit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason) selectAll();
}

}  // namespace platform
