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
constexpr char kTextTold[] = "platform_textChangeTold";  // bool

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

// A position in the field's shown text, counted in UTF-16 units as the
// toolkit counts, in characters (code points) as a screen reader counts.
int inCharacters(const QWidget* field, int units) {
    const auto* edit = qobject_cast<const QLineEdit*>(field);
    if (!edit || units <= 0) return units;
    const QString shown = edit->displayText();
    const QStringView before = QStringView(shown).left(units);
    return int(before.size() - std::count_if(before.begin(), before.end(),
                                             [](QChar c) { return c.isLowSurrogate(); }));
}

// The field's event with its positions in characters, when any of them
// differs; told in place of the event. Whether it was told.
bool toldInCharacters(QWidget* field, QAccessibleEvent* event) {
    switch (event->type()) {
        case QAccessible::TextInserted: {
            auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
            const int at = inCharacters(field, e->changePosition());
            const int caret = inCharacters(field, e->cursorPosition());
            if (at == e->changePosition() && caret == e->cursorPosition()) return false;
            QAccessibleTextInsertEvent told(field, at, e->textInserted());
            told.setCursorPosition(caret);
            tell(&told);
            return true;
        }
        case QAccessible::TextRemoved: {
            auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
            const int at = inCharacters(field, e->changePosition());
            const int caret = inCharacters(field, e->cursorPosition());
            if (at == e->changePosition() && caret == e->cursorPosition()) return false;
            QAccessibleTextRemoveEvent told(field, at, e->textRemoved());
            told.setCursorPosition(caret);
            tell(&told);
            return true;
        }
        case QAccessible::TextUpdated: {
            auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
            const int at = inCharacters(field, e->changePosition());
            const int caret = inCharacters(field, e->cursorPosition());
            if (at == e->changePosition() && caret == e->cursorPosition()) return false;
            QAccessibleTextUpdateEvent told(field, at, e->textRemoved(), e->textInserted());
            told.setCursorPosition(caret);
            tell(&told);
            return true;
        }
        case QAccessible::TextCaretMoved: {
            auto* e = static_cast<QAccessibleTextCursorEvent*>(event);
            const int caret = inCharacters(field, e->cursorPosition());
            if (caret == e->cursorPosition()) return false;
            QAccessibleTextCursorEvent told(field, caret);
            tell(&told);
            return true;
        }
        case QAccessible::TextSelectionChanged: {
            auto* e = static_cast<QAccessibleTextSelectionEvent*>(event);
            const int start = inCharacters(field, e->selectionStart());
            const int end = inCharacters(field, e->selectionEnd());
            const int caret = inCharacters(field, e->cursorPosition());
            if (start == e->selectionStart() && end == e->selectionEnd() &&
                caret == e->cursorPosition())
                return false;
            QAccessibleTextSelectionEvent told(field, start, end);
            told.setCursorPosition(caret);
            tell(&told);
            return true;
        }
        default: return false;
    }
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
        case QAccessible::TextUpdated: field->setProperty(kTextTold, true); break;
        default: break;
    }
    if (!toldInCharacters(field, event)) tell(event);
    if (event->type() == QAccessible::Focus && field->property(kHeld).isValid()) release(field);
}

}  // namespace

void relayFieldEvents(QWidget* field) {
    static const bool installed = [] {
        previousHandler = QAccessible::installUpdateHandler(relay);
        return true;
    }();
    (void)installed;
    field->setProperty(kField, true);
}

void holdUntilFocusTold(QWidget* field) {
    field->setProperty(kHeld, kHolding);
    QTimer::singleShot(0, field, [field] {
        if (field->property(kHeld).isValid()) release(field);
    });
}

namespace {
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

HeldSelection::HeldSelection(QWidget* field) : field_(field) {
    field_->setProperty(kHeld, kHolding);
}

HeldSelection::~HeldSelection() { release(field_); }

bool takeTextChangeTold(QObject* field) {
    const bool told = field->property(kTextTold).toBool();
    field->setProperty(kTextTold, QVariant());
    return told;
}

}  // namespace platform
