#include "platform/qt/desktop/windowactivation.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include "platform/qt/desktop/xconnection.h"

namespace platform {
namespace {

// The window that the WINDOW-typed property names, or none (also when the
// window that should carry it no longer exists).
xcb_window_t windowProperty(xcb_connection_t* connection, xcb_window_t window,
                            xcb_atom_t property) {
    const auto reply =
        awaitReply(connection, xcb_get_property_reply,
                   xcb_get_property(connection, 0, window, property, XCB_ATOM_WINDOW, 0, 1));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4)
        return XCB_NONE;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

// The running window manager's check window: a window manager (EWMH) names
// on the root a window of its own that names itself in the same property; a
// window manager that has gone leaves a name that no longer leads back. None
// when no window manager runs.
xcb_window_t windowManagerCheck(xcb_connection_t* connection, xcb_window_t window) {
    // Both questions go out before either answer is awaited: one wait, not two.
    const xcb_query_tree_cookie_t treeAsked = xcb_query_tree(connection, window);
    AskedAtom checkAtom(connection, "_NET_SUPPORTING_WM_CHECK", AskedAtom::Make::OnlyIfExists);
    const auto tree = awaitReply(connection, xcb_query_tree_reply, treeAsked);
    const xcb_atom_t atom = checkAtom.atom();
    if (!tree || atom == XCB_NONE) return XCB_NONE;
    const xcb_window_t check = windowProperty(connection, tree->root, atom);
    return check != XCB_NONE && windowProperty(connection, check, atom) == check ? check : XCB_NONE;
}

void focus(xcb_connection_t* connection, QWindow* window) {
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT,
                        static_cast<xcb_window_t>(window->winId()), XCB_CURRENT_TIME);
    xcb_flush(connection);
}

// Gives the X input focus to the window once it is on the screen (before
// that the server refuses it). Qt sees the focus arrive and activates the
// window, which focuses its first control. (Qt's own activation would ask a
// window manager whenever the root still announces one, as after a crash.)
class FocusWhenExposed : public QObject {
  public:
    FocusWhenExposed(QWindow* window, xcb_connection_t* connection)
        : QObject(window), connection_(connection) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = static_cast<QWindow*>(watched);
        if (event->type() != QEvent::Expose || !window->isExposed()) return false;
        window->removeEventFilter(this);
        deleteLater();
        focus(connection_, window);
        return false;
    }

  private:
    xcb_connection_t* const connection_;
};

// Watches the window manager's check window. When it is destroyed, the
// window manager has gone: nobody hands out the keyboard any more, and the
// X server has moved the focus off the window as it took the window out of
// the manager's frame. If the focus is then on no window (or follows the
// pointer), the window takes it, as on an X server with no window manager;
// it is active again and takes Alt+F4 (closekey.h). A window manager that
// comes later hands out the keyboard itself.
class FocusWhenManagerGoes : public QObject, public QAbstractNativeEventFilter {
  public:
    FocusWhenManagerGoes(QWindow* window, xcb_connection_t* connection, xcb_window_t check)
        : QObject(window), window_(window), connection_(connection), check_(check) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~FocusWhenManagerGoes() override {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    // Selects the check window's destruction; false when it is gone already.
    bool watch() {
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        const Reply<xcb_generic_error_t> error(xcb_request_check(
            connection_,
            xcb_change_window_attributes_checked(connection_, check_, XCB_CW_EVENT_MASK, &mask)));
        return !error;
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY ||
            reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window != check_)
            return false;
        const auto focused =
            awaitReply(connection_, xcb_get_input_focus_reply, xcb_get_input_focus(connection_));
        if (focused && focusIsNowhere(focused->focus)) focus(connection_, window_);
        deleteLater();
        return false;
    }

  private:
    bool focusIsNowhere(xcb_window_t focused) const {
        if (focused == XCB_NONE || focused == XCB_INPUT_FOCUS_POINTER_ROOT) return true;
        const auto tree =
            awaitReply(connection_, xcb_query_tree_reply, xcb_query_tree(connection_, focused));
        return tree && tree->root == focused;
    }

    QWindow* const window_;
    xcb_connection_t* const connection_;
    const xcb_window_t check_;
};

// On the first show (the native window exists by then, not yet mapped),
// looks for a window manager once: with none the window takes the focus when
// it is exposed, with one when that one goes.
class FocusWhenShown : public QObject {
  public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show) return false;
        auto* widget = static_cast<QWidget*>(watched);
        widget->removeEventFilter(this);
        deleteLater();
        xcb_connection_t* connection = xConnection();
        QWindow* window = widget->windowHandle();
        if (!connection || !window) return false;
        const xcb_window_t check = windowManagerCheck(connection, window->winId());
        if (check != XCB_NONE) {
            auto* watcher = new FocusWhenManagerGoes(window, connection, check);
            if (watcher->watch()) return false;
            delete watcher;  // it went in between
        }
        window->installEventFilter(new FocusWhenExposed(window, connection));
        return false;
    }
};

}  // namespace

void activateWhenShown(QWidget* window) { window->installEventFilter(new FocusWhenShown(window)); }

}  // namespace platform
