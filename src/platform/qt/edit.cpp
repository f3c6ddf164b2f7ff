#include "platform/qt/edit.h"

#include <QAccessible>
#include <QFocusEvent>

#include "platform/qt/screenaccessible.h"

namespace platform {

namespace {
// Before anything asks for the edit's accessible interface; installing the
// same factory again changes nothing.
void installAccessibility() { QAccessible::installFactory(accessibleFor); }
}  // namespace

Edit::Edit(QWidget* parent) : QLineEdit(parent) { installAccessibility(); }

Edit::Edit(const QString& text, QWidget* parent) : QLineEdit(text, parent) {
    installAccessibility();
}

void Edit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason) selectAll();
}

}  // namespace platform
