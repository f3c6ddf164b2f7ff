#include "platform/qt/widgets/edit.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>

#include "platform/qt/accessible/accessibleevents.h"

namespace platform {

Edit::Edit(QWidget* parent) : QLineEdit(parent) { init(); }

Edit::Edit(const QString& text, QWidget* parent) : QLineEdit(text, parent) { init(); }

void Edit::init() {
    relayFieldEvents(this);
    toldText_ = text();
    connect(this, &QLineEdit::textChanged, this, &Edit::tellTextChange);
}

void Edit::focusInEvent(QFocusEvent* event) {
    holdUntilFocusTold(this);
    QLineEdit::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason) selectAll();
}

void Edit::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        const HeldSelection held(this);  // told after the text the undo brings back
        QLineEdit::keyPressEvent(event);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// Typing is told by the toolkit before it signals the change; a text set by
// the program (setText, clear) right after the signal, and that alone leaves
// neither undo nor redo behind; undo and redo are not told at all.
void Edit::tellTextChange(const QString& text) {
    if (takeTextChangeTold(this)) {
        // told already
    } else if (!isUndoAvailable() && !isRedoAvailable()) {
        expectTextChangeTold(this);
    } else {
        QAccessibleTextUpdateEvent update(this, 0, toldText_, text);
        QAccessible::updateAccessibility(&update);
        takeTextChangeTold(this);  // the update just told counts for this change only
    }
    toldText_ = text;
}

}  // namespace platform
