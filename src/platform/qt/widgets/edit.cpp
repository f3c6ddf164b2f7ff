#include "platform/qt/widgets/edit.h"

#include <algorithm>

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

namespace {

// The change from one text to the other, as the part of `before` that
// `after` replaces: from the first unit where they differ to the end of the
// units they share at their ends, never parting the two units of a
// character.
struct Change {
    int at;
    QString removed;
    QString inserted;
};

Change changeBetween(const QString& before, const QString& after) {
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype start = 0;
    while (start < shorter && before[start] == after[start]) ++start;
    if (start > 0 && before[start - 1].isHighSurrogate()) --start;
    qsizetype end = 0;  // units shared at the ends, after start
    while (end < shorter - start &&
           before[before.size() - 1 - end] == after[after.size() - 1 - end])
        ++end;
    if (end > 0 && before[before.size() - end].isLowSurrogate()) --end;
    return {int(start), before.mid(start, before.size() - start - end),
            after.mid(start, after.size() - start - end)};
}

}  // namespace

// Typing is told by the toolkit before it signals the change; a text set by
// the program (setText, clear) right after the signal, and that alone leaves
// neither undo nor redo behind; undo and redo are not told at all. They are
// told here as what they change: the text they bring back is inserted where
// it returns, the text they take away removed there (a reader says what an
// undo brought back, not the whole field again).
void Edit::tellTextChange(const QString& text) {
    if (takeTextChangeTold(this)) {
        // told already
    } else if (!isUndoAvailable() && !isRedoAvailable()) {
        expectTextChangeTold(this);
    } else {
        const Change change = changeBetween(toldText_, text);
        if (change.removed.isEmpty()) {
            QAccessibleTextInsertEvent insert(this, change.at, change.inserted);
            QAccessible::updateAccessibility(&insert);
        } else if (change.inserted.isEmpty()) {
            QAccessibleTextRemoveEvent remove(this, change.at, change.removed);
            QAccessible::updateAccessibility(&remove);
        } else {
            QAccessibleTextUpdateEvent update(this, change.at, change.removed, change.inserted);
            QAccessible::updateAccessibility(&update);
        }
        takeTextChangeTold(this);  // the change just told counts for this change only
    }
    toldText_ = text;
}

}  // namespace platform
