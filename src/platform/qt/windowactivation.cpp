#include "platform/qt/windowactivation.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <memory>

#include "platform/qt/xconnection.h"

namespace platform {
namespace {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class T> using Reply = std::unique_ptr<T, FreeReply>;

// The window that the WINDOW-typed property names, or none (also when the
// window that should carry it no longer exists).
xcb_window_t windowProperty(xcb_connection_t* connection, xcb_window_t window,
                            xcb_atom_t property) {
    xcb_generic_error_t* error = nullptr;
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_WINDOW, 0, 1),
        &error));
    std::free(error);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4)
        return XCB_NONE;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

// A running window manager (EWMH) names on the root a window of its own that
// names itself in the same property; a window manager that has gone leaves a
// name that no longer leads back.
bool windowManagerRuns(xcb_connection_t* connection, xcb_window_t window) {
    // Both questions go out before either answer is awaited: one wait, not two.
    static constexpr char kCheck[] = "_NET_SUPPORTING_WM_CHECK";
    const xcb_query_tree_cookie_t treeAsked = xcb_query_tree(connection, window);
    const xcb_intern_atom_cookie_t atomAsked =
        xcb_intern_atom(connection, 1, sizeof kCheck - 1, kCheck);
    const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, treeAsked, nullptr));
    const Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(connection, atomAsked, nullptr));
    if (!tree || !atom || atom->atom == XCB_NONE) return false;
    const xcb_window_t check = windowProperty(connection, tree->root, atom->atom);
    return check != XCB_NONE && windowProperty(connection, check, atom->atom) == check;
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
        xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_PARENT,
                            static_cast<xcb_window_t>(window->winId()), XCB_CURRENT_TIME);
        xcb_flush(connection_);
        return false;
    }

  private:
    xcb_connection_t* const connection_;
};

// On the first show (the native window exists by then, not yet mapped),
// looks for a window manager once.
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
        if (connection && window && !windowManagerRuns(connection, window->winId())) {
            window->installEventFilter(new FocusWhenExposed(window, connection));
        }
        return false;
    }
};

}  // namespace

void activateWhenShown(QWidget* window) { window->installEventFilter(new FocusWhenShown(window)); }

}  // namespace platform
