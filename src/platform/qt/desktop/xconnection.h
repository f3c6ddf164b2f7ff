// The application's connection to its X server, for the few requests that Qt
// does not make itself, and the two ways its answers are read here.
#pragma once

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string_view>

namespace platform {

// The X connection, or null when the application does not run on X (the
// offscreen platform, too, answers to Qt's X11 interface, with no connection).
inline xcb_connection_t* xConnection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// A reply (or an error) from xcb, which the caller frees with free().
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class T> using Reply = std::unique_ptr<T, FreeReply>;

// Waits for the reply to the request whose cookie is given, read with xcb's
// reader for it (xcb_query_tree_reply, ...): null when the request failed. Its
// error is freed here, not passed on to Qt as an event.
template <class T, class Cookie>
Reply<T> awaitReply(xcb_connection_t* connection,
                    T* (*read)(xcb_connection_t*, Cookie, xcb_generic_error_t**), Cookie asked) {
    xcb_generic_error_t* error = nullptr;
    Reply<T> reply(read(connection, asked, &error));
    std::free(error);
    return reply;
}

// An atom asked for by name: the request goes out when it is made and its
// answer is awaited only when the atom is first needed, so that requests sent
// in between share the wait. The answer is never waited for when the atom is
// not needed.
class AskedAtom {
  public:
    enum class Make { Yes, OnlyIfExists };

    AskedAtom(xcb_connection_t* connection, std::string_view name, Make make)
        : connection_(connection),
          asked_(xcb_intern_atom(connection, make == Make::OnlyIfExists,
                                 static_cast<uint16_t>(name.size()), name.data())) {}
    ~AskedAtom() {
        if (!answered_) xcb_discard_reply(connection_, asked_.sequence);
    }
    AskedAtom(const AskedAtom&) = delete;
    AskedAtom& operator=(const AskedAtom&) = delete;

    // The atom, XCB_NONE when the server has none of that name (or failed).
    xcb_atom_t atom() {
        if (!answered_) {
            answered_ = true;
            if (const auto reply = awaitReply(connection_, xcb_intern_atom_reply, asked_))
                atom_ = reply->atom;
        }
        return atom_;
    }

  private:
    xcb_connection_t* const connection_;
    const xcb_intern_atom_cookie_t asked_;
    bool answered_ = false;
    xcb_atom_t atom_ = XCB_NONE;
};

}  // namespace platform
