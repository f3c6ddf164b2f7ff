#include "platform/qt/accessible/latebridge.h"

#include <QAccessible>
#include <QApplication>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "platform/qt/bus/accessibilitygate.h"

namespace platform {

namespace {

// Tells the bridge that the window is active, with the message Qt sends
// for a window that the window system activates (the bridge's
// windowActivated slot, atspiadaptor.cpp; compare after an upgrade), then
// the focus as Qt tells it when a control takes it.
void retell(QWidget* window) {
    if (QObject* bridge = accessibilityBridge()) {
        QMetaObject::invokeMethod(bridge, "windowActivated", Qt::DirectConnection,
                                  Q_ARG(QObject*, window), Q_ARG(bool, true));
    }
    QWidget* focus = window->focusWidget();
    if (!focus || !focus->hasFocus()) return;
    QAccessibleEvent event(focus, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

// Qt tells its activation observers as the bridge turns on, before the
// bridge has made its objects and registered the program: a window active
// at that moment was activated before, and untold. It is told once the call
// that turns the bridge on has returned, if it is still active then.
class ActivationRetold : public QAccessible::ActivationObserver {
  public:
    void accessibilityActiveChanged(bool active) override {
        if (!active) return;
        QPointer<QWidget> window = QApplication::activeWindow();
        if (!window) return;
        QTimer::singleShot(0, window, [window] {
            if (window && window == QApplication::activeWindow() && QAccessible::isActive())
                retell(window);
        });
    }
};

}  // namespace

void retellActivationWhenBridgeTurnsOn() {
    static ActivationRetold observer;
    [[maybe_unused]] static const bool installed = [] {
        QAccessible::installActivationObserver(&observer);
        return true;
    }();
}

}  // namespace platform
