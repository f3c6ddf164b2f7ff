#include "platform/qt/accessible/accessibleevents.h"

#include <algorithm>
#include <memory>

#include <QAccessible>
#include <QHash>
#include <QLineEdit>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include "platform/qt/accessible/accessibleedit.h"

namespace platform {

namespace {

// The fields given to the relay, each with the relay's state for it.
QHash<const QObject*, RelayedField*>& relayedFields() {
    static QHash<const QObject*, RelayedField*> fields;
    return fields;
}

QAccessible::UpdateHandler previousHandler = nullptr;
QAccessible::UpdateHandler relayHandler = nullptr;

// Hands the event on to whatever came before the relay: the bridge, or a
// test's recorder.
void tell(QAccessibleEvent* event) {
    QAccessible::installUpdateHandler(previousHandler);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(relayHandler);
}

// The field's event in characters (code points), as a screen reader counts,
// in place of Qt's UTF-16 units: the same kind of event, for the
// same change, with its positions converted; nothing for an event without
// positions. Qt tells an insertion before the text holds it, its
// caret after the inserted text: a caret within the inserted text is counted
// in that text. The units before a change's position are the same before and
// after the change.
std::unique_ptr<QAccessibleTextCursorEvent> inCharacters(QWidget* field, QAccessibleEvent* event,
                                                         const TextOffsets& shown) {
    const auto chars = [&](int units) { return units <= 0 ? units : shown.characterAt(units); };
    std::unique_ptr<QAccessibleTextCursorEvent> told;
    int changed = 0;   // where the change is, in units
    QString inserted;  // what it inserts
    switch (event->type()) {
        case QAccessible::TextInserted: {
            auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
            changed = e->changePosition();
            inserted = e->textInserted();
            told = std::make_unique<QAccessibleTextInsertEvent>(field, chars(changed), inserted);
            break;
        }
        case QAccessible::TextRemoved: {
            auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
            told = std::make_unique<QAccessibleTextRemoveEvent>(field, chars(e->changePosition()),
                                                                e->textRemoved());
            break;
        }
        case QAccessible::TextUpdated: {
            auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
            changed = e->changePosition();
            inserted = e->textInserted();
            told = std::make_unique<QAccessibleTextUpdateEvent>(field, chars(changed),
                                                                e->textRemoved(), inserted);
            break;
        }
        case QAccessible::TextSelectionChanged: {
            auto* e = static_cast<QAccessibleTextSelectionEvent*>(event);
            told = std::make_unique<QAccessibleTextSelectionEvent>(
                field, chars(e->selectionStart()), chars(e->selectionEnd()));
            break;
        }
        case QAccessible::TextCaretMoved:
            told = std::make_unique<QAccessibleTextCursorEvent>(field, 0);
            break;
        default: return nullptr;
    }
    const int caret = static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition();
    const int intoInserted = caret - changed;
    told->setCursorPosition(
        !inserted.isEmpty() && intoInserted >= 0 && intoInserted <= inserted.size()
            ? chars(changed) + TextOffsets(inserted.left(intoInserted)).characters()
            : chars(caret));
    return told;
}

// The field's event told in characters, only where the shown text or the
// text the event inserts holds a character of two units. Whether it was told.
bool toldInCharacters(QWidget* field, QAccessibleEvent* event) {
    const auto* edit = qobject_cast<const QLineEdit*>(field);
    if (!edit) return false;
    const QString shown = edit->displayText();
    QString inserted;
    if (event->type() == QAccessible::TextInserted)
        inserted = static_cast<QAccessibleTextInsertEvent*>(event)->textInserted();
    else if (event->type() == QAccessible::TextUpdated)
        inserted = static_cast<QAccessibleTextUpdateEvent*>(event)->textInserted();
    const auto lowSurrogate = [](QChar c) { return c.isLowSurrogate(); };
    if (std::none_of(shown.begin(), shown.end(), lowSurrogate) &&
        std::none_of(inserted.begin(), inserted.end(), lowSurrogate))
        return false;
    const std::unique_ptr<QAccessibleTextCursorEvent> told =
        inCharacters(field, event, TextOffsets(shown));
    if (!told) return false;
    tell(told.get());
    return true;
}

// The change from one text to the other, as the part of `before` that
// `after` replaces: from the first unit where they differ to the end of the
// units they share at their ends, never parting the two units of a
// character.
struct TextChange {
    int at;
    QString removed;
    QString inserted;
};

TextChange changeBetween(const QString& before, const QString& after) {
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

RelayedField::RelayedField(QLineEdit* field) : field_(field), toldText_(field->text()) {
    [[maybe_unused]] static const bool installed = [] {
        relayHandler = &RelayedField::relay;
        previousHandler = QAccessible::installUpdateHandler(relayHandler);
        return true;
    }();
    relayedFields().insert(field_, this);
}

RelayedField::~RelayedField() { relayedFields().remove(field_); }

void RelayedField::relay(QAccessibleEvent* event) {
    if (RelayedField* relayed = relayedFields().value(event->object()))
        relayed->pass(event);
    else
        tell(event);
}

// The field's event, through the relay.
void RelayedField::pass(QAccessibleEvent* event) {
    switch (event->type()) {
        case QAccessible::TextSelectionChanged:
        case QAccessible::TextCaretMoved:
            if (hold_ != Hold::Off) {
                hold_ = Hold::Waiting;
                return;
            }
            if (!field_->hasFocus()) return;
            break;
        case QAccessible::TextInserted:
        case QAccessible::TextRemoved:
        case QAccessible::TextUpdated:
            // Qt's telling of the change just signalled counts for that change
            // alone; any other comes before its signal.
            change_ = change_ == Change::AwaitedFromQt ? Change::Untold : Change::ToldByQt;
            break;
        default: break;
    }
    if (!toldInCharacters(field_, event)) tell(event);
    if (event->type() == QAccessible::Focus && hold_ != Hold::Off) release();
}

// The held events of the field, told as the field now is: its selection, then
// its caret; nothing once the focus has gone on.
void RelayedField::release() {
    const Hold held = hold_;
    hold_ = Hold::Off;
    if (held != Hold::Waiting || !field_->hasFocus()) return;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(field_);
    QAccessibleTextInterface* text = iface ? iface->textInterface() : nullptr;
    if (!text) return;
    int start = -1;
    int end = -1;
    text->selection(0, &start, &end);
    QAccessibleTextSelectionEvent selection(field_, start, end);
    selection.setCursorPosition(text->cursorPosition());
    tell(&selection);
    QAccessibleTextCursorEvent caret(field_, text->cursorPosition());
    tell(&caret);
}

void RelayedField::holdUntilFocusTold() {
    hold_ = Hold::Holding;
    QTimer::singleShot(0, field_, [field = field_] {
        RelayedField* relayed = relayedFields().value(field);
        if (relayed && relayed->hold_ != Hold::Off) relayed->release();
    });
}

RelayedField::HeldSelection::HeldSelection(RelayedField& relayed) : relayed_(relayed) {
    relayed_.hold_ = Hold::Holding;
}

RelayedField::HeldSelection::~HeldSelection() { relayed_.release(); }

// The change is told as what it changes: the text it brings back inserted
// where it returns, the text it takes away removed there (a reader says what
// an undo brought back, not the whole field again).
void RelayedField::textChanged(const QString& text) {
    if (change_ == Change::ToldByQt) {
        change_ = Change::Untold;
    } else if (!field_->isUndoAvailable() && !field_->isRedoAvailable()) {
        // Qt tells it only to a reader that listens: awaited from none else,
        // it would take the next typed change for this one.
        if (QAccessible::isActive()) change_ = Change::AwaitedFromQt;
    } else {
        const TextChange change = changeBetween(toldText_, text);
        if (change.removed.isEmpty()) {
            QAccessibleTextInsertEvent insert(field_, change.at, change.inserted);
            QAccessible::updateAccessibility(&insert);
        } else if (change.inserted.isEmpty()) {
            QAccessibleTextRemoveEvent remove(field_, change.at, change.removed);
            QAccessible::updateAccessibility(&remove);
        } else {
            QAccessibleTextUpdateEvent update(field_, change.at, change.removed, change.inserted);
            QAccessible::updateAccessibility(&update);
        }
        change_ = Change::Untold;  // told by the field, which counts for this change alone
    }
    toldText_ = text;
}

}  // namespace platform
