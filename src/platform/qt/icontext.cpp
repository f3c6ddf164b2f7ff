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
    IconNameOnX(QWidget* window, xcb_connection_t* connection, const QString& text)
        : QObject(window), connection_(connection), name_(text.toUtf8()) {
        if (window->internalWinId()) apply(window->internalWinId());
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WinIdChange) {
            if (const WId id = static_cast<QWidget*>(watched)->internalWinId()) apply(id);
        }
        return false;
    }

  private:
    void apply(WId id) {
        static constexpr char kUtf8[] = "UTF8_STRING";
        xcb_intern_atom_reply_t* utf8 = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, sizeof kUtf8 - 1, kUtf8), nullptr);
        if (!utf8) return;
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(id),
                            XCB_ATOM_WM_ICON_NAME, utf8->atom, 8,
                            static_cast<uint32_t>(name_.size()), name_.constData());
        xcb_flush(connection_);
        std::free(utf8);
    }

    xcb_connection_t* const connection_;
    const QByteArray name_;
};

}  // namespace

void setIconText(QWidget* window, const QString& text) {
    window->setWindowIconText(text);
    if (xcb_connection_t* connection = xConnection()) {
        window->installEventFilter(new IconNameOnX(window, connection, text));
    }
}

}  // namespace platform
