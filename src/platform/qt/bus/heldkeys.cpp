/*
 * Counts the keys that filters kept from their receivers and, on request, runs the event loop
 * until none is left or kGiveBackMs has passed since the last was held.
 */
#include "platform/qt/bus/heldkeys.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>

namespace platform {

bool HeldKeys::isKey(const QEvent* event) {
    return event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
}

bool HeldKeys::eventFilter(QObject*, QEvent* event) {
    if (isKey(event) && event->spontaneous()) reached_ = true;
    return false;
}

void HeldKeys::noteHeld() {
    ++held_;
    sinceHeld_.start();
}

void HeldKeys::noteGivenBack() {
    // A posted key that was never held must not push the count below zero.
    if (held_ > 0) --held_;
}

bool HeldKeys::pending() const { return held_ > 0 && sinceHeld_.elapsed() < kGiveBackMs; }

void HeldKeys::giveBack() {
    if (!QAccessible::isActive()) return;  // no bridge, nothing held
    while (pending()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace platform
