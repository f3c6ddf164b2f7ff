/*
 * Answers Qt's accessibility queries for scroll areas, scroll bars, message boxes, labels and
 * buttons. A shared base turns a widget's rectangle into screen pixels for its extents, and a
 * screen pixel into the widget's own coordinates for the hit test; the subclasses add role, text,
 * state and actions, and pass what they don't handle to it. Apart from the signals registered in
 * constructors, nothing is cached: each answer is read from the live widget, which the accessors
 * cast back to the type the constructor took. Separately, a one-time event filter clears a
 * window's description.
 */
#include "platform/qt/accessible/screenaccessible.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>

#include "platform/qt/base/screenpixels.h"

namespace platform {

namespace {

// A caption without its mnemonic markers: "&Name" reads "Name", "&&" reads "&".
// What Qt's qt_accStripAmp (qaccessiblewidget.cpp) does; compare
// after an upgrade.
QString withoutMnemonic(const QString& caption) {
    QString plain;
    plain.reserve(caption.size());
    // An '&' is dropped and the character after it is taken as it stands, so a doubled one leaves
    // one: "Save && &Close" becomes "Save & Close".
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            // A lone '&' at the very end has no character to mark: it is dropped, and the loop
            // ends before reading past the caption.
            if (++i == caption.size()) break;
        }
        plain += caption[i];
    }
    return plain;
}

// Takes the window's description away as the window is first deactivated.
class DescribedOnce : public QObject {
  public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowDeactivate) {
            // Off before the description is cleared, so a later deactivation no longer comes here
            // and a description set afterwards stays.
            watched->removeEventFilter(this);
            static_cast<QWidget*>(watched)->setAccessibleDescription(QString());
            // Deferred, because this object's own eventFilter is still running.
            deleteLater();
        }
        // The event is only watched: the window still handles its deactivation.
        return false;
    }
};

}  // namespace

void describeOnFirstActivation(QWidget* window) {
    // The window owns the filter, so one that is never deactivated takes it along when destroyed.
    window->installEventFilter(new DescribedOnce(window));
}

ScreenAccessible::ScreenAccessible(QWidget* widget, QAccessible::Role role)
    : QAccessibleWidget(widget, role) {}

QRect ScreenAccessible::rect() const {
    const QWidget* w = widget();
    return w->isVisible() ? screenRect(w, w->rect()) : QRect();
}

// Goes through the virtual childCount() and child(), so a subclass that lists its own children, as
// the scroll area does, is hit-tested on that list. Only direct children are tried, in child
// order: where two overlap, the earlier wins. Null when the point is on none of them, even if it
// lies on this widget.
QAccessibleInterface* ScreenAccessible::childAt(int x, int y) const {
    const QPoint pixel(x, y);
    for (int i = 0; i < childCount(); ++i) {
        QAccessibleInterface* c = child(i);
        if (!c || !c->isValid()) continue;
        // A child widget is hit in its own coordinates, whatever system its
        // interface reports in.
        const auto* w = qobject_cast<const QWidget*>(c->object());
        // Visibility is asked separately because a hidden widget keeps its size and would still
        // contain the point. A child that is no widget is tested by the rectangle it reports,
        // which must then be in screen pixels.
        if (w ? w->isVisible() && w->rect().contains(widgetPointAt(w, pixel))
              : c->rect().contains(pixel))
            return c;
    }
    return nullptr;
}

AccessibleScrollArea::AccessibleScrollArea(QAbstractScrollArea* area)
    : ScreenAccessible(area, QAccessible::Client) {}

// As QAccessibleAbstractScrollArea::accessibleChildren (complexwidgets.cpp);
// compare after an upgrade.
QWidgetList AccessibleScrollArea::children() const {
    // The list is built anew at each call, so an index holds only until a bar or the corner shows
    // or hides: with both bars shown the vertical one's container is at 2, with the horizontal one
    // hidden at 1.
    const auto* area = static_cast<const QAbstractScrollArea*>(widget());
    QWidgetList list;
    if (QWidget* viewport = area->viewport()) list.append(viewport);
    for (const QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()}) {
        // The bar's container is listed, not the bar itself; a bar placed directly in the area has
        // no container and is left out, as the area is not its own child.
        if (bar && bar->isVisible() && bar->parentWidget() != area)
            list.append(bar->parentWidget());
    }
    if (QWidget* corner = area->cornerWidget(); corner && corner->isVisible()) list.append(corner);
    return list;
}

int AccessibleScrollArea::childCount() const { return int(children().size()); }

QAccessibleInterface* AccessibleScrollArea::child(int index) const {
    const QWidgetList list = children();
    return index >= 0 && index < list.size() ? QAccessible::queryAccessibleInterface(list[index])
                                             : nullptr;
}

int AccessibleScrollArea::indexOfChild(const QAccessibleInterface* child) const {
    if (!child || !child->object()) return -1;
    // An object that is no widget casts to null, and a widget that is not listed at the moment is
    // not found: both give -1.
    return int(children().indexOf(qobject_cast<QWidget*>(child->object())));
}

// Value, its range and its controlling signal as QAccessibleScrollBar
// (rangecontrols.cpp) gives them; compare after an upgrade.
AccessibleScrollBar::AccessibleScrollBar(QScrollBar* bar)
    : ScreenAccessible(bar, QAccessible::ScrollBar) {
    // Objects connected to this signal are reported among the bar's relations as controlled by it.
    addControllingSignal(QStringLiteral("valueChanged(int)"));
}

QScrollBar* AccessibleScrollBar::bar() const { return static_cast<QScrollBar*>(widget()); }

QString AccessibleScrollBar::text(QAccessible::Text t) const {
    if (t == QAccessible::Value) return QString::number(bar()->value());
    return ScreenAccessible::text(t);
}

void* AccessibleScrollBar::interface_cast(QAccessible::InterfaceType type) {
    // The cast matters: the value interface is a second base at its own place in the object, and a
    // plain this, returned as void*, would point to the wrong one.
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return ScreenAccessible::interface_cast(type);
}

QVariant AccessibleScrollBar::currentValue() const { return bar()->value(); }

void AccessibleScrollBar::setCurrentValue(const QVariant& value) {
    // A value that doesn't convert counts as 0, so a bar from 10 to 50 then goes to 10.
    bar()->setValue(value.toInt());  // held between minimum and maximum by the bar
}

QVariant AccessibleScrollBar::maximumValue() const { return bar()->maximum(); }

QVariant AccessibleScrollBar::minimumValue() const { return bar()->minimum(); }

QVariant AccessibleScrollBar::minimumStepSize() const { return bar()->singleStep(); }

AccessibleMessageBox::AccessibleMessageBox(QMessageBox* box)
    : ScreenAccessible(box, QAccessible::AlertMessage) {}

QMessageBox* AccessibleMessageBox::box() const { return static_cast<QMessageBox*>(widget()); }

// As QAccessibleMessageBox::text (simplewidgets.cpp); compare after an
// upgrade.
QString AccessibleMessageBox::text(QAccessible::Text t) const {
    switch (t) {
        case QAccessible::Name: {
            const QString title = ScreenAccessible::text(t);
            return title.isEmpty() ? box()->text() : title;
        }
        case QAccessible::Value: return box()->text();
        // Only the name has a substitute: without informative text the help is empty, and the base
        // class is not asked.
        case QAccessible::Help: return box()->informativeText();
        default: return ScreenAccessible::text(t);
    }
}

AccessibleLabel::AccessibleLabel(QLabel* label)
    : ScreenAccessible(label, QAccessible::StaticText) {}

QLabel* AccessibleLabel::label() const { return static_cast<QLabel*>(widget()); }

QAccessible::Role AccessibleLabel::role() const {
    // Decided at each call, so the role follows a picture set or removed later; the role given to
    // the constructor is not used here.
    return label()->pixmap().isNull() ? QAccessible::StaticText : QAccessible::Graphic;
}

void* AccessibleLabel::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ImageInterface) return static_cast<QAccessibleImageInterface*>(this);
    return ScreenAccessible::interface_cast(type);
}

QString AccessibleLabel::imageDescription() const { return label()->toolTip(); }

QSize AccessibleLabel::imageSize() const {
    // The size in the label's coordinates comes first, since screenRect scales from those: a 64 by
    // 64 pixmap with a device pixel ratio of 2 counts as 32 by 32.
    const QSize size = label()->pixmap().deviceIndependentSize().toSize();
    return screenRect(label(), QRect(QPoint(0, 0), size)).size();
}

QPoint AccessibleLabel::imagePosition() const {
    // A hidden label also gives (0, 0), since its rect() is empty.
    return label()->pixmap().isNull() ? QPoint() : rect().topLeft();
}

// The name as QAccessibleDisplay::text (simplewidgets.cpp) gives a label's;
// compare after an upgrade.
QString AccessibleLabel::text(QAccessible::Text t) const {
    QString str;
    if (t == QAccessible::Name) {
        // A name set for accessibility is used as it is, with neither markup nor '&' removed.
        str = label()->accessibleName();
        if (str.isEmpty()) {
            str = label()->text();
            // Markup is removed only where the label would draw it as such: "<b>Total</b>" reads
            // "Total" under AutoText, but keeps its tags under PlainText.
            if (label()->textFormat() == Qt::RichText ||
                (label()->textFormat() == Qt::AutoText && Qt::mightBeRichText(str))) {
                QTextDocument document;
                document.setHtml(str);
                str = document.toPlainText();
            }
            // Without a buddy a label draws '&' literally, so "Salt & Pepper" must keep it; with
            // one, "&Name" reads "Name".
            if (label()->buddy()) str = withoutMnemonic(str);
        }
    }
    return str.isEmpty() ? ScreenAccessible::text(t) : str;
}

QAccessible::State AccessibleLabel::state() const {
    QAccessible::State state = ScreenAccessible::state();
    state.readOnly = true;
    return state;
}

QList<std::pair<QAccessibleInterface*, QAccessible::Relation>>
AccessibleLabel::relations(QAccessible::Relation match) const {
    auto related = ScreenAccessible::relations(match);
    if (match & QAccessible::Labelled) {
        // A label without a buddy gets no interface here and adds nothing to the base class's
        // relations.
        if (QAccessibleInterface* buddy = QAccessible::queryAccessibleInterface(label()->buddy()))
            related.push_back({buddy, QAccessible::Labelled});
    }
    return related;
}

AccessibleButton::AccessibleButton(QPushButton* button)
    : ScreenAccessible(button, QAccessible::Button) {
    // Chosen once, as the interface is made, whereas state() and actionNames() ask the button
    // again at each call.
    addControllingSignal(button->isCheckable() ? QStringLiteral("toggled(bool)")
                                               : QStringLiteral("clicked()"));
}

QPushButton* AccessibleButton::button() const { return static_cast<QPushButton*>(widget()); }

// Name and accelerator as QAccessibleButton::text (simplewidgets.cpp) gives
// them; state and actions below follow the same class. Compare after an
// upgrade.
QString AccessibleButton::text(QAccessible::Text t) const {
    QString str;
    switch (t) {
        case QAccessible::Accelerator:
            // Being the default goes before the mnemonic: a default "&OK" reports the Enter key,
            // otherwise the shortcut of its O. With no mnemonic the sequence is empty, and the
            // base class answers at the end.
            if (button()->isDefault())
                str = QKeySequence(Qt::Key_Enter).toString(QKeySequence::NativeText);
            else
                str = QKeySequence::mnemonic(button()->text()).toString(QKeySequence::NativeText);
            break;
        case QAccessible::Name:
            str = button()->accessibleName();
            if (str.isEmpty()) str = withoutMnemonic(button()->text());
            break;
        default: break;
    }
    return str.isEmpty() ? ScreenAccessible::text(t) : str;
}

QAccessible::State AccessibleButton::state() const {
    QAccessible::State state = ScreenAccessible::state();
    state.checkable = button()->isCheckable();
    state.checked = button()->isChecked();
    // Also true for the moment that the press action holds the button down.
    state.pressed = button()->isDown();
    state.defaultButton = button()->isDefault();
    state.hasPopup = button()->menu() != nullptr;
    return state;
}

QStringList AccessibleButton::actionNames() const {
    QStringList names;
    // A checkable button offers toggling in place of pressing, though doAction accepts either name
    // for it.
    if (button()->isEnabled()) names << (button()->isCheckable() ? toggleAction() : pressAction());
    return names << ScreenAccessible::actionNames();
}

void AccessibleButton::doAction(const QString& actionName) {
    if (!button()->isEnabled()) return;
    // The click itself follows from a timer, so this returns before the slots connected to
    // clicked() run. Toggling takes effect at once and emits toggled(), not clicked().
    if (actionName == pressAction())
        button()->animateClick();  // drawn pressed for a moment, as a click shows
    else if (actionName == toggleAction())
        button()->toggle();
    else
        ScreenAccessible::doAction(actionName);
}

QStringList AccessibleButton::keyBindingsForAction(const QString& actionName) const {
    // The button's own shortcut even when it is the default, unlike the accelerator in text().
    // With no shortcut the list holds one empty string; for other actions it is empty.
    if (actionName == pressAction()) return {button()->shortcut().toString()};
    return {};
}

}  // namespace platform
