// The label of the minimised window. Qt hands the window's icon text to the
// desktop as the EWMH name (_NET_WM_ICON_NAME), which taskbars read; window
// managers that follow only the ICCCM (twm and its kin label their icons)
// read WM_ICON_NAME, which Qt 6 leaves unset, so that is set here on X.
#pragma once

#include <QString>

class QWidget;

namespace platform {

// Labels the top-level window's icon (its minimised form) with text.
void setIconText(QWidget* window, const QString& text);

}  // namespace platform
