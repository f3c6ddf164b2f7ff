#include "platform/qt/desktop/closekey.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace platform {

void closeOnAltF4(QWidget* window) {
    // A shortcut, not a key handler: Qt matches shortcuts before it
    // delivers the key, so the AT-SPI bridge, which holds each key event
    // until the screen reader has seen it, does not delay the close.
    auto* close = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), window);
    close->setContext(Qt::WindowShortcut);
    QObject::connect(close, &QShortcut::activated, window, &QWidget::close);
}

}  // namespace platform
