// Start-up time and memory of a windowed program on an X server without a
// window manager: the time from exec to the map of its first top-level
// window, the time to its first frame (the window's pixels show the drawn
// controls), and its peak resident set once that frame is there.
//
// Usage: startup_probe RUNS SETTLE_MS PROGRAM [ARGS...]
// Prints one JSON object:
//   {"startup_ms": [...], "first_frame_ms": [...], "peak_rss_kib": [...]}.
#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

long peakResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

// Waits for a MapNotify of a child of the root window; the window, or 0 on
// timeout or when the program ends first (exitStatus is then its wait status).
xcb_window_t waitForMap(xcb_connection_t* c, pid_t pid,
                        std::chrono::steady_clock::time_point deadline, int& exitStatus) {
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, &exitStatus, WNOHANG) == pid) return 0;
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            xcb_window_t mapped = 0;
            if ((e->response_type & 0x7F) == XCB_MAP_NOTIFY) {
                mapped = reinterpret_cast<xcb_map_notify_event_t*>(e)->window;
            }
            std::free(e);
            if (mapped) return mapped;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return 0;
}

// Whether the window's pixels show drawn controls: text and frames give many
// distinct colours, an unpainted window one or two.
bool painted(xcb_connection_t* c, xcb_window_t w) {
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0, 321, 129, ~0u), nullptr);
    if (!image) return false;
    const auto* pixels = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image));
    const int n = xcb_get_image_data_length(image) / 4;
    uint32_t seen[8];
    int distinct = 0;
    for (int i = 0; i < n && distinct < 8; ++i) {
        bool known = false;
        for (int k = 0; k < distinct; ++k) known = known || seen[k] == (pixels[i] & 0xFFFFFF);
        if (!known) seen[distinct++] = pixels[i] & 0xFFFFFF;
    }
    std::free(image);
    return distinct >= 8;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s RUNS SETTLE_MS PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const int settleMs = std::atoi(argv[2]);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr, "startup_probe: cannot connect to the X server (DISPLAY=%s)\n",
                     display ? display : "");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    std::vector<double> startup, firstFrame;
    std::vector<long> rss;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            execv(argv[3], argv + 3);
            _exit(127);
        }
        const auto since = [&] {
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                             start)
                .count();
        };
        int exitStatus = -1;
        const xcb_window_t window =
            waitForMap(c, pid, start + std::chrono::seconds(30), exitStatus);
        if (!window) {
            if (exitStatus == -1) {
                std::fprintf(stderr, "startup_probe: %s mapped no window in 30 s\n", argv[3]);
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            } else {
                std::fprintf(stderr, "startup_probe: %s ended before it mapped a window (%s %d)\n",
                             argv[3], WIFEXITED(exitStatus) ? "exit code" : "signal",
                             WIFEXITED(exitStatus) ? WEXITSTATUS(exitStatus)
                                                   : WTERMSIG(exitStatus));
            }
            return 1;
        }
        startup.push_back(since());
        while (!painted(c, window) && since() < 30'000)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        firstFrame.push_back(since());
        std::this_thread::sleep_for(
            std::chrono::milliseconds(settleMs));  // settled after the first frame
        rss.push_back(peakResidentKiB(pid));
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        // Drain the unmap and destroy notifications of this run.
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) std::free(e);
    }
    std::printf("{\"startup_ms\": [");
    for (size_t i = 0; i < startup.size(); ++i) std::printf("%s%.3f", i ? ", " : "", startup[i]);
    std::printf("], \"first_frame_ms\": [");
    for (size_t i = 0; i < firstFrame.size(); ++i)
        std::printf("%s%.3f", i ? ", " : "", firstFrame[i]);
    std::printf("], \"peak_rss_kib\": [");
    for (size_t i = 0; i < rss.size(); ++i) std::printf("%s%ld", i ? ", " : "", rss[i]);
    std::printf("]}\n");
    xcb_disconnect(c);
    return 0;
}
