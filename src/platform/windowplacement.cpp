#include "platform/windowplacement.h"

#include <QEvent>
#include <QWidget>

namespace platform {
namespace {

// The frame's thickness is known only once the window manager has framed the
// window. Until then the client takes the whole size; on the first move or
// resize with a frame around it, the client is shrunk to fit, once.
class FrameFitter : public QObject {
  public:
    FrameFitter(QWidget* window, const QRect& frame) : QObject(window), frame_(frame) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show) {
            auto* window = static_cast<QWidget*>(watched);
            const QRect outer = window->frameGeometry(), inner = window->geometry();
            if (window->isVisible() && outer != inner) {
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

}  // namespace

void placeWindow(QWidget* window, const QRect& frame) {
    window->resize(frame.size());
    window->move(frame.topLeft());  // a window's position is its frame's
    window->installEventFilter(new FrameFitter(window, frame));
}

}  // namespace platform
