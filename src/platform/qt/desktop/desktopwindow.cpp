/*
 * Applies one desktop behaviour after another to a window before it is shown; the placement comes
 * before the layout, which reads the size it left.
 */
#include "platform/qt/desktop/desktopwindow.h"

#include <QIcon>
#include <QWidget>

#include "platform/qt/base/programicon.h"
#include "platform/qt/base/title.h"
#include "platform/qt/desktop/closekey.h"
#include "platform/qt/desktop/icontext.h"
#include "platform/qt/desktop/scrollinview.h"
#include "platform/qt/desktop/windowactivation.h"
#include "platform/qt/desktop/windowplacement.h"

namespace platform {

void setUpOnDesktop(QWidget* window, QRect frame, QScrollArea* clientArea) {
    if (const QIcon icon = programIcon(); !icon.isNull()) window->setWindowIcon(icon);
    placeWindow(window, frame);
    layOutBeforeShow(clientArea);  // at the size the placement gave the window
    // Acts on the window's first show event, so it has to be installed before that event arrives.
    activateWhenShown(window);
    closeOnAltF4(window);
    setIconText(window, applicationTitle());
    keepFocusInView(clientArea);
}

}  // namespace platform
