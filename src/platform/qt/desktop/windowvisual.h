// Whether Qt can draw a window on the X visual it made the window
// with. Qt paints into an image in the visual's own pixel format,
// and has none for most 8-bit visuals (an X server at a depth of 8 bits, as
// some remote and thin-client sessions still run): its painter never becomes
// active, and the first text caret it draws crashes the program.
#pragma once

#include <QString>

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>

namespace platform {

// What Qt reads of a visual to choose its image format. The masks
// are in the program's byte order.
struct XVisual {
    std::uint8_t depth = 0;
    std::uint8_t visualClass = 0;   // XCB_VISUAL_CLASS_*
    std::uint8_t bitsPerPixel = 0;  // of the server's pixmap format at that depth
    std::uint32_t redMask = 0;
    std::uint32_t blueMask = 0;
};

// Whether Qt has an image format for the visual: 8-bit GrayScale;
// 16 bits a pixel at depth 15 (5-5-5) or 16 (5-6-5); 32 bits a pixel at
// depth 24 or 32 (8 bits of each colour) or 30 (10 bits), red and blue in
// either order.
bool toolkitDraws(const XVisual& visual);

// The line said when Qt cannot draw on the visual, as "Veltrano:
// cannot draw the window on the display's 8-bit PseudoColor visual; run the
// X server at a depth of 16 or 24 bits"; nothing when it can.
std::optional<QString> visualProblem(const QString& program, const XVisual& visual);

// The visual of the X window, as the server describes it; nothing when the
// server cannot be asked (the window is gone).
std::optional<XVisual> windowVisual(xcb_connection_t* connection, xcb_window_t window);

}  // namespace platform
