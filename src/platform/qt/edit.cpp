/*
 * Tells accessibility of text changes: both constructors run init, which connects textChanged to
 * tellTextChange, and that sends the former and new text unless the change counts as told already.
 */
#include "platform/qt/edit.h"

#include <QAccessible>
#include <QFocusEvent>

#include "platform/qt/accessibleevents.h"
#include "platform/qt/accessiblefactory.h"

namespace platform {

Edit::Edit(QWidget* parent) : QLineEdit(parent) { init(); }

Edit::Edit(const QString& text, QWidget* parent) : QLineEdit(text, parent) { init(); }

void Edit::init() {
    installAccessibility();  // before anything asks for the edit's interface
    relayFieldEvents(this);
    toldText_ = text();
    connect(this, &QLineEdit::textChanged, this, &Edit::tellTextChange);
}

void Edit::focusInEvent(QFocusEvent* event) {
    holdUntilFocusTold(this);
    QLineEdit::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    // Focus that comes back from a popup, such as the context menu, keeps the selection.
    if (reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason) selectAll();
}

void Edit::tellTextChange(const QString& text) {
    if (!takeTextChangeTold(this)) {
        QAccessibleTextUpdateEvent update(this, 0, toldText_, text);
        QAccessible::updateAccessibility(&update);
        takeTextChangeTold(this);  // the update just told counts for this change only
    }
    // Stored even when no update was sent, or the next one would carry an outdated former text.
    toldText_ = text;
}

}  // namespace platform
