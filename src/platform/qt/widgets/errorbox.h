// Runs an event handler and shows any exception that escapes it in a modal
// message box: the message followed by ".", captioned with the application's
// title, with a stop icon and an OK button. The program then goes on; no
// exception crosses Qt's event loop.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace platform {

void showException(const std::string& message);

template <typename Handler> void guardEvent(Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& e) {
        showException(e.what());
    } catch (...) {
        showException("Unknown exception");
    }
}

}  // namespace platform
