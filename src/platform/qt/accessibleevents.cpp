/*
 * Puts a handler in front of the toolkit's accessibility updates, which passes on, holds back,
 * drops or rewrites the events of marked fields and hands on other objects' events unchanged. Its
 * state is a set of dynamic properties on the field, written by the functions at the end and read
 * by the handler. While a hold is set, selection and caret events leave only a mark, and the end
 * of the hold tells the field's state once. A field has to be marked through relayFieldEvents
 * before any of this applies to it.
 */
#include "platform/qt/accessibleevents.h"

#include <algorithm>

#include <QAccessible>
#include <QEvent>
#include <QLineEdit>
#include <QObject>
#include <QTimer>
#include <QVariant>
#include <QWidget>

namespace platform {

namespace {

// The relay's marks on a field, as properties, so that they end with it.
constexpr char kField[] = "platform_relayedField";       // bool
constexpr char kHeld[] = "platform_eventsHeld";          // int: 1 held, 3 with events waiting
// Set by a text event that nobody expected; takeTextChangeTold reads and clears it.
constexpr char kTextTold[] = "platform_textChangeTold";  // bool
// Set by expectTextChangeTold and used up by the next text event, which then leaves the mark above
// as it was.
constexpr char kTextExpected[] = "platform_textChangeExpected";  // bool

// Bits of kHeld: an event during a hold turns 1 into 1 | 2 = 3, and release tells nothing unless
// the second bit is there.
constexpr int kHolding = 1;
constexpr int kWaiting = 2;

QAccessible::UpdateHandler previousHandler = nullptr;
void relay(QAccessibleEvent* event);

// Hands the event on to whatever came before the relay: the bridge, or a
// test's recorder.
void tell(QAccessibleEvent* event) {
    // The relay steps aside for the call, since updateAccessibility calls whichever handler is
    // installed and would otherwise come straight back here without end.
    QAccessible::installUpdateHandler(previousHandler);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(relay);
}

// The held events of the field, told as the field now is: its selection, then
// its caret; nothing once the focus has gone on.
void release(QWidget* field) {
    const int held = field->property(kHeld).toInt();
    // An invalid value removes the property, so whichever comes second, the focus event or the
    // timer, finds no hold and tells nothing again.
    field->setProperty(kHeld, QVariant());
    if (!(held & kWaiting) || !field->hasFocus()) return;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(field);
    QAccessibleTextInterface* text = iface ? iface->textInterface() : nullptr;
    if (!text) return;
    int start = -1;
    int end = -1;
    text->selection(0, &start, &end);
    QAccessibleTextSelectionEvent selection(field, start, end);
    selection.setCursorPosition(text->cursorPosition());
    // Told directly, not through the relay, so the positions go out just as the text interface
    // gives them.
    tell(&selection);
    QAccessibleTextCursorEvent caret(field, text->cursorPosition());
    tell(&caret);
}

// The field's event told with its positions in characters (code points), as
// a screen reader counts, in place of the toolkit's UTF-16 units: only where
// the shown text holds a character of two units, since the units before a
// position are unchanged by the change the event tells. Whether it was told.
bool toldInCharacters(QWidget* field, QAccessibleEvent* event) {
    const auto* edit = qobject_cast<const QLineEdit*>(field);
    if (!edit) return false;
    const QString shown = edit->displayText();
    const auto lowSurrogate = [](QChar c) { return c.isLowSurrogate(); };
    if (std::none_of(shown.begin(), shown.end(), lowSurrogate)) return false;
    // Each two-unit character has one low surrogate, so those before the position are subtracted:
    // with one such character between "a" and "b", unit 3 becomes 3 - 1 = 2. Zero and negative
    // positions, such as the -1 of no selection, pass unchanged.
    const auto chars = [&](int units) {
        if (units <= 0) return units;
        const QStringView before = QStringView(shown).left(units);
        return int(before.size() - std::count_if(before.begin(), before.end(), lowSurrogate));
    };
    switch (event->type()) {
        case QAccessible::TextInserted: {
            auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
            QAccessibleTextInsertEvent told(field, chars(e->changePosition()), e->textInserted());
            told.setCursorPosition(chars(e->cursorPosition()));
            tell(&told);
            return true;
        }
        case QAccessible::TextRemoved: {
            auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
            QAccessibleTextRemoveEvent told(field, chars(e->changePosition()), e->textRemoved());
            told.setCursorPosition(chars(e->cursorPosition()));
            tell(&told);
            return true;
        }
        case QAccessible::TextUpdated: {
            auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
            QAccessibleTextUpdateEvent told(field, chars(e->changePosition()), e->textRemoved(),
                                            e->textInserted());
            told.setCursorPosition(chars(e->cursorPosition()));
            tell(&told);
            return true;
        }
        case QAccessible::TextSelectionChanged: {
            auto* e = static_cast<QAccessibleTextSelectionEvent*>(event);
            QAccessibleTextSelectionEvent told(field, chars(e->selectionStart()),
                                               chars(e->selectionEnd()));
            told.setCursorPosition(chars(e->cursorPosition()));
            tell(&told);
            return true;
        }
        case QAccessible::TextCaretMoved: {
            QAccessibleTextCursorEvent told(
                field, chars(static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition()));
            tell(&told);
            return true;
        }
        default: return false;
    }
}

void relay(QAccessibleEvent* event) {
    // An event without a widget, or for an unmarked one, goes on untouched.
    auto* field = qobject_cast<QWidget*>(event->object());
    if (!field || !field->property(kField).toBool()) {
        tell(event);
        return;
    }
    switch (event->type()) {
        case QAccessible::TextSelectionChanged:
        case QAccessible::TextCaretMoved:
            // The event itself is dropped and only the waiting bit kept: however many arrive,
            // release reads the field afresh and tells one selection and one caret.
            if (const int held = field->property(kHeld).toInt()) {
                field->setProperty(kHeld, held | kWaiting);
                return;
            }
            // Outside a hold, a field without the focus has its caret and selection events
            // dropped, though its text events still go on.
            if (!field->hasFocus()) return;
            break;
        case QAccessible::TextInserted:
        case QAccessible::TextRemoved:
        case QAccessible::TextUpdated:
            if (field->property(kTextExpected).toBool())
                field->setProperty(kTextExpected, QVariant());  // the change signalled before
            else
                field->setProperty(kTextTold, true);
            break;
        default: break;
    }
    if (!toldInCharacters(field, event)) tell(event);
    // Only after the focus event has gone out, so that the reader hears of the field before its
    // selection and caret.
    if (event->type() == QAccessible::Focus && field->property(kHeld).isValid()) release(field);
}

}  // namespace

void relayFieldEvents(QWidget* field) {
    // Installed once for all fields: a second installation would return the relay itself as
    // previousHandler, and tell would then call it for ever.
    [[maybe_unused]] static const bool installed = [] {
        previousHandler = QAccessible::installUpdateHandler(relay);
        return true;
    }();
    field->setProperty(kField, true);
}

void holdUntilFocusTold(QWidget* field) {
    field->setProperty(kHeld, kHolding);
    // Ends the hold in the event loop's next turn if no focus event has done so by then. With the
    // field as context, the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, field, [field] {
        if (field->property(kHeld).isValid()) release(field);
    });
}

namespace {
// Keeps a window's accessible description until the window is first deactivated, then clears it
// and removes itself. Deletion is deferred because the filter is still running, and the event goes
// on to the window.
class DescribedOnce : public QObject {
  public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowDeactivate) {
            watched->removeEventFilter(this);
            static_cast<QWidget*>(watched)->setAccessibleDescription(QString());
            deleteLater();
        }
        return false;
    }
};
}  // namespace

void describeOnFirstActivation(QWidget* window) {
    window->installEventFilter(new DescribedOnce(window));
}

// Holds for the life of this object; the field must outlive it, as the destructor releases through
// the plain pointer.
HeldSelection::HeldSelection(QWidget* field) : field_(field) {
    field_->setProperty(kHeld, kHolding);
}

HeldSelection::~HeldSelection() { release(field_); }

// Reading clears the mark, so a second call gives false until another unexpected text event
// passes.
bool takeTextChangeTold(QObject* field) {
    const bool told = field->property(kTextTold).toBool();
    field->setProperty(kTextTold, QVariant());
    return told;
}

// A flag, not a count: two calls before a text event still cover just one event.
void expectTextChangeTold(QObject* field) { field->setProperty(kTextExpected, true); }

}  // namespace platform
