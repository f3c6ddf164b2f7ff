#include "platform/qt/accessible/accessiblefactory.h"

#include <QAccessible>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "platform/qt/accessible/accessibleedit.h"
#include "platform/qt/accessible/announcement.h"
#include "platform/qt/accessible/latebridge.h"
#include "platform/qt/accessible/screenaccessible.h"
#include "platform/qt/bus/accessibilitygate.h"

namespace platform {

namespace {

// Marks a window whose controls the program's interfaces present.
constexpr char kWindowProperty[] = "platform_screenAccessible";

// Whether the program's interfaces present the widget: in a window given to
// installWindowAccessibility, or in a message box (not a subclass of one).
bool inProgramWindow(const QWidget* widget) {
    const QWidget* window = widget->window();
    return window->property(kWindowProperty).toBool() ||
           window->metaObject() == &QMessageBox::staticMetaObject;
}

// The program's edit field (widgets/edit.h), known by its class name as
// qtbase's widget factory knows the widgets it answers for: the widget is
// made above the accessible side and tells it its events.
constexpr char kEditClass[] = "platform::Edit";

// The factory itself.
QAccessibleInterface* accessibleFor(const QString& className, QObject* object) {
    if (className == QLatin1String(kEditClass))
        return new AccessibleEdit(static_cast<QLineEdit*>(object));
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !inProgramWindow(widget)) return nullptr;
    if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isWindow())
        return new AccessibleMessageBox(box);
    if (widget->isWindow()) return new ScreenAccessible(widget, QAccessible::Window);
    // The class asked for is the widget's own or one of its bases: only the
    // widget's own class is answered, so that a subclass keeps Qt's
    // interface for it. The scroll bars' containers, of a class Qt
    // does not know, are asked for as QWidget.
    if (className != QLatin1String(widget->metaObject()->className()) &&
        className != QLatin1String("QWidget"))
        return nullptr;
    if (auto* label = qobject_cast<QLabel*>(widget)) return new AccessibleLabel(label);
    if (auto* button = qobject_cast<QPushButton*>(widget)) return new AccessibleButton(button);
    if (auto* area = qobject_cast<QScrollArea*>(widget)) return new AccessibleScrollArea(area);
    if (auto* bar = qobject_cast<QScrollBar*>(widget)) return new AccessibleScrollBar(bar);
    if (auto* notice = qobject_cast<Announcement*>(widget))
        return new AccessibleAnnouncement(notice);
    if (qobject_cast<QDialogButtonBox*>(widget))
        return new ScreenAccessible(widget, QAccessible::Grouping);
    if (className == QLatin1String("QWidget")) return new ScreenAccessible(widget);
    return nullptr;
}

}  // namespace

void installAccessibility() {
    QAccessible::installFactory(accessibleFor);  // the same factory twice is installed once
    guardAccessibilityBus();
    retellActivationWhenBridgeTurnsOn();
}

void installWindowAccessibility(QWidget* window) {
    window->setProperty(kWindowProperty, true);
    installAccessibility();
}

}  // namespace platform
