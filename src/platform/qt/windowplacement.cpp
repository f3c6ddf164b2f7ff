#include "platform/qt/windowplacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QWidget>
#include <QWindow>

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

// On Wayland, once the shown window is first exposed (the compositor has
// configured it, and with that chosen who draws the frame): without a frame
// of Qt's own, the compositor draws one, or none, of a size no client learns.
// The client area then takes the size it has inside Qt's frame, once.
class ServerFrameFitter : public QObject {
  public:
    ServerFrameFitter(QWidget* widget, const QSize& outer) : QObject(widget), outer_(outer) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = static_cast<QWidget*>(parent());
        if (watched == widget) {
            if (event->type() != QEvent::Show) return false;
            widget->removeEventFilter(this);
            if (QWindow* window = widget->windowHandle()) {
                window->installEventFilter(this);
            } else {
                deleteLater();
            }
        } else if (event->type() == QEvent::Expose) {
            auto* window = static_cast<QWindow*>(watched);
            if (!window->isExposed()) return false;
            window->removeEventFilter(this);
            deleteLater();
            if (window->frameMargins().isNull() && !(window->flags() & Qt::FramelessWindowHint))
                widget->resize(clientInToolkitFrame(outer_));
        }
        return false;
    }

  private:
    const QSize outer_;
};

}  // namespace

void placeWindow(QWidget* window, const QRect& frame) {
    window->resize(frame.size());
    window->move(frame.topLeft());  // a window's position is its frame's
    window->installEventFilter(new FrameFitter(window, frame));
    if (QGuiApplication::platformName().startsWith(u"wayland"))
        window->installEventFilter(new ServerFrameFitter(window, frame.size()));
}

QSize clientInToolkitFrame(const QSize& outer) { return outer.shrunkBy(QMargins(3, 30, 3, 3)); }

}  // namespace platform
