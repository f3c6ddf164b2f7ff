// Which widget gets which accessible interface: the program's one
// accessibility factory, as Qt keeps the factory of its own widgets
// in one place (qaccessiblewidgetfactory.cpp).
//   - every platform::Edit: AccessibleEdit (accessibleedit.h), in any window;
//   - inside a window given to installWindowAccessibility, and inside a
//     message box (a QMessageBox itself, such as the error box): the window
//     (ScreenAccessible with the Window role; AccessibleMessageBox for the
//     box), the labels (AccessibleLabel), the push buttons
//     (AccessibleButton), the scroll area (AccessibleScrollArea) and its
//     scroll bars (AccessibleScrollBar), the box's button row (Grouping), the
//     notice (AccessibleAnnouncement, announcement.h) and the plain widgets
//     (Client), all in screen pixels (screenaccessible.h);
//   - every other widget keeps Qt's interface.
// Installing it also puts the program's guards between the widgets,
// Qt's AT-SPI bridge and the bus: the relay that orders what the edits
// tell (accessibleevents.h), the gate that checks what the bus asks
// (accessibilitygate.h), and the activation retold to a bridge that turns
// on after the window was activated (latebridge.h).
#pragma once

class QWidget;

namespace platform {

// Installs the factory and the guards, once; calling it again changes
// nothing. The program's application installs them at start, as QApplication
// installs Qt's factory; a test on a plain QApplication calls it
// before anything asks for an accessible interface.
void installAccessibility();

// Makes the window and its controls accessible through the program's
// interfaces (and installs them). Call it before anything asks for the
// window's accessible interface (first in the window's constructor).
void installWindowAccessibility(QWidget* window);

}  // namespace platform
