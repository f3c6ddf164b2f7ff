/*
 * Tells relayed_ of a focus arrival or an undo before QLineEdit handles it; text changes reach it
 * through a signal.
 */
#include "platform/qt/widgets/edit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>

namespace platform {

Edit::Edit(QWidget* parent) : QLineEdit(parent) { init(); }

Edit::Edit(const QString& text, QWidget* parent) : QLineEdit(text, parent) { init(); }

void Edit::init() {
    // The base constructor has already set any initial text, so that text is not relayed as a
    // change.
    connect(this, &QLineEdit::textChanged, this,
            [this](const QString& text) { relayed_.textChanged(text); });
}

void Edit::focusInEvent(QFocusEvent* event) {
    relayed_.holdUntilFocusTold();
    QLineEdit::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    // A closing popup, such as the context menu, gives the focus back with the user's selection
    // intact.
    if (reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason) selectAll();
}

void Edit::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        const RelayedField::HeldSelection held(
            relayed_);  // told after the text the undo brings back
        QLineEdit::keyPressEvent(event);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace platform
