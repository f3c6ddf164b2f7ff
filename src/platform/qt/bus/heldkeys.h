// Key events that the AT-SPI bridge still holds for the screen reader when
// the event loop ends.
//
// While a screen reader listens to keys, Qt's AT-SPI bridge
// (QSpiApplicationAdaptor, an application-wide event filter) takes each key
// event out of delivery, asks the screen reader through the accessibility
// registry whether it consumes the key (a D-Bus call that the bridge gives
// 100 ms), and posts a copy of the event to its receiver once the answer, or
// the time-out, comes. The Alt of Alt+F4 is still held when the close ends
// the event loop: with no loop to take the answer, the copy is never posted,
// and the bridge, destroyed with the application, does not free it
// (AddressSanitizer's leak check then fails the program's exit). So the
// program takes those answers before it tears Qt down.
#pragma once

#include <QElapsedTimer>
#include <QEvent>
#include <QObject>

namespace platform {

class HeldKeys : public QObject {
  public:
    // The longest the bridge takes to give a key back: its 100 ms for the
    // answer, and time for the answer to reach the main thread on a busy
    // machine.
    static constexpr int kGiveBackMs = 500;

    // Delivers an event to its receiver through deliverIt() (the
    // application's own delivery) and notes the keys held on the way: a
    // spontaneous key event (from the window system) that an application
    // event filter kept from its receiver, and the copies that come back
    // (posted, so not spontaneous). A key sent while another is delivered
    // (the window passing it on, or a key in a message box that a key's
    // handler opened) is not counted.
    template <class Deliver> bool deliver(QObject* receiver, QEvent* event, Deliver&& deliverIt);

    // While accessibility is active, runs the event loop until the bridge
    // has given back every key it holds, at most kGiveBackMs after it took
    // the last one. A key the screen reader consumes never comes back.
    void giveBack();

  protected:
    // Installed on the receiver for the key's delivery: the receiver's own
    // filters run after the application's, so this sees the key only if no
    // application filter kept it.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    static bool isKey(const QEvent* event);
    // Whether the bridge may still hold a key.
    bool pending() const;
    void noteHeld();
    void noteGivenBack();

    bool delivering_ = false;
    bool reached_ = false;
    int held_ = 0;
    QElapsedTimer sinceHeld_;
};

template <class Deliver>
bool HeldKeys::deliver(QObject* receiver, QEvent* event, Deliver&& deliverIt) {
    // A key goes to the window first, which passes it on to the focused
    // control; the bridge takes it, and gives it back, at the window.
    if (!isKey(event) || delivering_) return deliverIt();
    delivering_ = true;
    const bool spontaneous = event->spontaneous();
    reached_ = false;
    if (spontaneous) receiver->installEventFilter(this);
    const bool result = deliverIt();
    if (spontaneous) {
        receiver->removeEventFilter(this);
        if (!reached_) noteHeld();
    } else {
        noteGivenBack();
    }
    delivering_ = false;
    return result;
}

}  // namespace platform
