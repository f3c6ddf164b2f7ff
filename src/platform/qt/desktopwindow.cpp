/*
 * Prepares a top-level window while it is still hidden: activateWhenShown acts on the next Show
 * event and would miss one already sent, and layOutBeforeShow needs the size that placeWindow
 * sets.
 */
#include "platform/qt/desktopwindow.h"

#include "platform/qt/application.h"
#include "platform/qt/closekey.h"
#include "platform/qt/icontext.h"
#include "platform/qt/scrollinview.h"
#include "platform/qt/windowactivation.h"
#include "platform/qt/windowplacement.h"

namespace platform {

void setUpOnDesktop(QWidget* window, QRect frame, QScrollArea* clientArea) {
    placeWindow(window, frame);
    layOutBeforeShow(clientArea);  // at the size the placement gave the window
    activateWhenShown(window);
    closeOnAltF4(window);
    setIconText(window, applicationTitle());
    keepFocusInView(clientArea);
}

}  // namespace platform
