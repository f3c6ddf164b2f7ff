#include "platform/qt/desktop/icontext.h"

#include <QEvent>
#include <QWidget>

#include "platform/qt/desktop/xconnection.h"

namespace platform {
namespace {

// Sets WM_ICON_NAME on the window's X window whenever one is made for it.
class IconNameOnX : public QObject {
  public:
    // The property's type is asked for now and its answer read when the X
    // window is there, so that the answer does not have to be waited for.
    IconNameOnX(QWidget* window, xcb_connection_t* connection, const QString& text)
        : QObject(window), connection_(connection), name_(text.toUtf8()),
          utf8_(connection, "UTF8_STRING", AskedAtom::Make::Yes) {
        xcb_flush(connection_);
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
        const xcb_atom_t utf8 = utf8_.atom();
        if (utf8 == XCB_NONE) return;
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(id),
                            XCB_ATOM_WM_ICON_NAME, utf8, 8, static_cast<uint32_t>(name_.size()),
                            name_.constData());
        xcb_flush(connection_);
    }

    xcb_connection_t* const connection_;
    const QByteArray name_;
    AskedAtom utf8_;
};

}  // namespace

void setIconText(QWidget* window, const QString& text) {
    window->setWindowIconText(text);
    if (xcb_connection_t* connection = xConnection()) {
        window->installEventFilter(new IconNameOnX(window, connection, text));
    }
}

}  // namespace platform
