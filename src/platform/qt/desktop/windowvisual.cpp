/*
 * Reads the pixel layout of an X window's visual and decides whether Qt can paint in it.
 * windowVisual asks the server only for the window's visual id and looks up the rest in the
 * connection's set-up data. visualProblem puts such a record through toolkitDraws and words a
 * refusal as one line. Nothing is kept between calls.
 */
#include "platform/qt/desktop/windowvisual.h"

#include <QtEndian>

#include <utility>

#include "platform/qt/desktop/xconnection.h"

namespace platform {

namespace {

// Green is not compared, as XVisual does not carry it. With 0xff0000 and 0xff, both RGB and BGR
// layouts pass.
bool hasMasks(const XVisual& visual, std::uint32_t red, std::uint32_t blue) {
    return (visual.redMask == red && visual.blueMask == blue) ||
           (visual.redMask == blue && visual.blueMask == red);
}

// A value outside the six X classes still gives readable text: 9 becomes "class 9".
QString className(std::uint8_t visualClass) {
    switch (visualClass) {
        case XCB_VISUAL_CLASS_STATIC_GRAY: return QStringLiteral("StaticGray");
        case XCB_VISUAL_CLASS_GRAY_SCALE: return QStringLiteral("GrayScale");
        case XCB_VISUAL_CLASS_STATIC_COLOR: return QStringLiteral("StaticColor");
        case XCB_VISUAL_CLASS_PSEUDO_COLOR: return QStringLiteral("PseudoColor");
        case XCB_VISUAL_CLASS_TRUE_COLOR: return QStringLiteral("TrueColor");
        case XCB_VISUAL_CLASS_DIRECT_COLOR: return QStringLiteral("DirectColor");
        default: return QStringLiteral("class %1").arg(visualClass);
    }
}

}  // namespace

bool toolkitDraws(const XVisual& visual) {
    // At depth 8 the class alone decides; masks and bitsPerPixel are not looked at.
    if (visual.depth == 8) return visual.visualClass == XCB_VISUAL_CLASS_GRAY_SCALE;
    if (visual.bitsPerPixel == 16) {
        // Both layouts fill 16 bits and share the mask 0x1f, so the depth and the other mask
        // (0xf800 or 0x7c00) tell them apart.
        return (visual.depth == 16 && hasMasks(visual, 0xf800, 0x1f)) ||
               (visual.depth == 15 && hasMasks(visual, 0x7c00, 0x1f));
    }
    // Depth 24 packed into 24 bits a pixel ends here, as does a bitsPerPixel left at 0.
    if (visual.bitsPerPixel != 32) return false;
    switch (visual.depth) {
        case 24:
        case 32: return hasMasks(visual, 0xff0000, 0xff);
        case 30: return hasMasks(visual, 0x3ff00000, 0x3ff);
        default: return false;
    }
}

std::optional<QString> visualProblem(const QString& program, const XVisual& visual) {
    if (toolkitDraws(visual)) return std::nullopt;
    return QStringLiteral("%1: cannot draw the window on the display's %2-bit %3 visual; run the "
                          "X server at a depth of 16 or 24 bits")
        .arg(program)
        .arg(visual.depth)
        .arg(className(visual.visualClass));
}

std::optional<XVisual> windowVisual(xcb_connection_t* connection, xcb_window_t window) {
    const auto attributes = awaitReply(connection, xcb_get_window_attributes_reply,
                                       xcb_get_window_attributes(connection, window));
    if (!attributes) return std::nullopt;
    // The connection's set-up lists every screen's visuals by depth, and the
    // pixmap formats: no further request.
    const xcb_setup_t* setup = xcb_get_setup(connection);
    for (auto screen = xcb_setup_roots_iterator(setup); screen.rem; xcb_screen_next(&screen)) {
        // A visual's entry does not name its own depth; it is known only from the list that holds
        // the entry, hence the nested loops.
        for (auto depth = xcb_screen_allowed_depths_iterator(screen.data); depth.rem;
             xcb_depth_next(&depth)) {
            for (auto type = xcb_depth_visuals_iterator(depth.data); type.rem;
                 xcb_visualtype_next(&type)) {
                if (type.data->visual_id != attributes->visual) continue;
                XVisual visual;
                visual.depth = depth.data->depth;
                visual.visualClass = type.data->_class;
                visual.redMask = type.data->red_mask;
                visual.blueMask = type.data->blue_mask;
                // A server of the other byte order: its pixels read with the
                // masks swapped, as Qt reads them.
                if (setup->image_byte_order != (Q_BYTE_ORDER == Q_LITTLE_ENDIAN
                                                    ? XCB_IMAGE_ORDER_LSB_FIRST
                                                    : XCB_IMAGE_ORDER_MSB_FIRST)) {
                    visual.redMask = qbswap(visual.redMask);
                    visual.blueMask = qbswap(visual.blueMask);
                }
                // Pixel size belongs to the depth, not to the visual: depth 24 may be stored in 32
                // bits. If no format has this depth, bitsPerPixel stays 0 and toolkitDraws refuses
                // all but 8-bit GrayScale.
                for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem;
                     xcb_format_next(&format)) {
                    if (format.data->depth == visual.depth)
                        visual.bitsPerPixel = format.data->bits_per_pixel;
                }
                return visual;
            }
        }
    }
    // Reached when no screen lists the window's visual id.
    return std::nullopt;
}

}  // namespace platform
