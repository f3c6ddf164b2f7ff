#include "platform/qt/accessible/accessibleevents.h"

#include <algorithm>
#include <memory>

#include <QAccessible>
#include <QLineEdit>
#include <QObject>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include "platform/qt/accessible/accessibleedit.h"

namespace platform {

namespace {

// The relay's marks on a field, as properties, so that they end with it.
constexpr char kField[] = "platform_relayedField";       // bool
constexpr char kHeld[] = "platform_eventsHeld";          // int: 1 held, 3 with events waiting
constexpr char kTextTold[] = "platform_textChangeTold";  // bool
constexpr char kTextExpected[] = "platform_textChangeExpected";  // bool

constexpr int kHolding = 1;
constexpr int kWaiting = 2;

QAccessible::UpdateHandler previousHandler = nullptr;
void relay(QAccessibleEvent* event);

// Hands the event on to whatever came before the relay: the bridge, or a
// test's recorder.
void tell(QAccessibleEvent* event) {
    QAccessible::installUpdateHandler(previousHandler);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(relay);
}

// The held events of the field, told as the field now is: its selection, then
// its caret; nothing once the focus has gone on.
void release(QWidget* field) {
    const int held = field->property(kHeld).toInt();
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
    tell(&selection);
    QAccessibleTextCursorEvent caret(field, text->cursorPosition());
    tell(&caret);
}

// The field's event in characters (code points), as a screen reader counts,
// in place of the toolkit's UTF-16 units: the same kind of event, for the
// same change, with its positions converted; nothing for an event without
// positions. The toolkit tells an insertion before the text holds it, its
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

void relay(QAccessibleEvent* event) {
    auto* field = qobject_cast<QWidget*>(event->object());
    if (!field || !field->property(kField).toBool()) {
        tell(event);
        return;
    }
    switch (event->type()) {
        case QAccessible::TextSelectionChanged:
        case QAccessible::TextCaretMoved:
            if (const int held = field->property(kHeld).toInt()) {
                field->setProperty(kHeld, held | kWaiting);
                return;
            }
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
    if (event->type() == QAccessible::Focus && field->property(kHeld).isValid()) release(field);
}

}  // namespace

void relayFieldEvents(QWidget* field) {
    [[maybe_unused]] static const bool installed = [] {
        previousHandler = QAccessible::installUpdateHandler(relay);
        return true;
    }();
    field->setProperty(kField, true);
}

void holdUntilFocusTold(QWidget* field) {
    field->setProperty(kHeld, kHolding);
    QTimer::singleShot(0, field, [field] {
        if (field->property(kHeld).isValid()) release(field);
    });
}

HeldSelection::HeldSelection(QWidget* field) : field_(field) {
    field_->setProperty(kHeld, kHolding);
}

HeldSelection::~HeldSelection() { release(field_); }

bool takeTextChangeTold(QObject* field) {
    const bool told = field->property(kTextTold).toBool();
    field->setProperty(kTextTold, QVariant());
    return told;
}

void expectTextChangeTold(QObject* field) { field->setProperty(kTextExpected, true); }

}  // namespace platform
