#include "platform/qt/accessibleevents.h"

#include <QAccessible>
#include <QEvent>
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
    tell(event);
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
