#include "platform/qt/desktop/windowplacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QWidget>

namespace platform {
namespace {

// The frame's thickness is known only once the window manager has framed the
// window, which moves it. Until then the client takes the whole size; on the
// first move or resize of the shown window with a frame around it, the client
// is shrunk to fit, once. (Asking for the frame costs round trips to the X
// server, so it is asked only then; with no window manager, never.)
class FrameFitter : public QObject {
  public:
    FrameFitter(QWidget* window, const QRect& frame) : QObject(window), frame_(frame) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        auto* window = static_cast<QWidget*>(watched);
        if ((type == QEvent::Move || type == QEvent::Resize) && window->isVisible()) {
            const QRect outer = window->frameGeometry(), inner = window->geometry();
            if (outer != inner) {
                window->removeEventFilter(this);
                window->resize(frame_.width() - (outer.width() - inner.width()),
                               frame_.height() - (outer.height() - inner.height()));
                window->move(frame_.topLeft());
                deleteLater();
            }
        }
        return false;
    }

  private:
    const QRect frame_;
};

// The client area inside the frame that Qt's Wayland plugin draws (its
// "bradient" decoration: 3 pixels on the sides and below, a 30-pixel title
// bar).
QSize clientInToolkitFrame(const QSize& outer) { return outer.shrunkBy(QMargins(3, 30, 3, 3)); }

}  // namespace

void placeWindow(QWidget* window, QRect frame) {
    // On Wayland the client area starts inside Qt's own frame: where Qt draws
    // it, the outer size is right from the first frame on (nothing is left
    // to fit); where the compositor draws its own, nobody learns its size.
    const bool wayland = QGuiApplication::platformName().startsWith(u"wayland");
    window->resize(wayland ? clientInToolkitFrame(frame.size()) : frame.size());
    window->move(frame.topLeft());  // a window's position is its frame's
    window->installEventFilter(new FrameFitter(window, frame));
}

}  // namespace platform
