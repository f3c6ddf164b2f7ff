#include "platform/qt/icontext.h"

#include <QEvent>
#include <QWidget>

#include <cstdlib>

#include "platform/qt/xconnection.h"

namespace platform {
namespace {

// Sets WM_ICON_NAME on the window's X window whenever one is made for it.
class IconNameOnX : public QObject {
  public:
    // The property's type is asked for now and its answer read when the X
    // window is there, so that the answer does not have to be waited for.
    IconNameOnX(QWidget* window, xcb_connection_t* connection, const QString& text)
        : QObject(window), connection_(connection), name_(text.toUtf8()),
          utf8Asked_(xcb_intern_atom(connection, 0, sizeof kUtf8 - 1, kUtf8)) {
        xcb_flush(connection_);
        if (window->internalWinId()) apply(window->internalWinId());
    }
    ~IconNameOnX() override {
        if (!utf8Known_) xcb_discard_reply(connection_, utf8Asked_.sequence);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WinIdChange) {
            if (const WId id = static_cast<QWidget*>(watched)->internalWinId()) apply(id);
        }
        return false;
    }

  private:
    static constexpr char kUtf8[] = "UTF8_STRING";

    void apply(WId id) {
        if (!utf8Known_) {
            utf8Known_ = true;
            if (xcb_intern_atom_reply_t* utf8 =
                    xcb_intern_atom_reply(connection_, utf8Asked_, nullptr)) {
                utf8_ = utf8->atom;
                std::free(utf8);
            }
        }
        if (utf8_ == XCB_NONE) return;
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(id),
                            XCB_ATOM_WM_ICON_NAME, utf8_, 8, static_cast<uint32_t>(name_.size()),
                            name_.constData());
        xcb_flush(connection_);
    }

    xcb_connection_t* const connection_;
    const QByteArray name_;
    const xcb_intern_atom_cookie_t utf8Asked_;
    bool utf8Known_ = false;
    xcb_atom_t utf8_ = XCB_NONE;
};

}  // namespace

void setIconText(QWidget* window, const QString& text) {
    window->setWindowIconText(text);
    if (xcb_connection_t* connection = xConnection()) {
        window->installEventFilter(new IconNameOnX(window, connection, text));
    }
}

}  // namespace platform
