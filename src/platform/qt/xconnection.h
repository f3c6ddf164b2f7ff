// The application's connection to its X server, for the few requests that Qt
// does not make itself.
#pragma once

#include <QGuiApplication>

#include <xcb/xcb.h>

namespace platform {

// The X connection, or null when the application does not run on X (the
// offscreen platform, too, answers to Qt's X11 interface, with no connection).
inline xcb_connection_t* xConnection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

}  // namespace platform
