// The accessible objects of the program's window, each placed in the
// screen's pixels (screenpixels.h): under a scaling desktop a magnifier or a
// screen reader's mouse review then points at what is drawn. What they say
// is what Qt's own interfaces say for the same widgets: roles,
// names, descriptions, states, relations, actions and child order.
//
// The program's accessibility factory (accessiblefactory.h) says which
// widget gets which of them.
#pragma once

#include <QAccessibleWidget>

class QAbstractScrollArea;
class QLabel;
class QMessageBox;
class QPushButton;
class QScrollBar;

namespace platform {

// A reader reads a window's description whenever the window is activated,
// also after each message box it showed. The window keeps its description
// until it is first deactivated: read on the first visit, not on every
// return.
void describeOnFirstActivation(QWidget* window);

// A widget as QAccessibleWidget presents it, with its extents and its hit
// test in screen pixels.
class ScreenAccessible : public QAccessibleWidget {
  public:
    explicit ScreenAccessible(QWidget* widget, QAccessible::Role role = QAccessible::Client);

    // Empty while the widget is hidden.
    QRect rect() const override;
    // The first child shown under the screen pixel (x, y).
    QAccessibleInterface* childAt(int x, int y) const override;
};

// A scroll area: its children are the viewport, then the scroll bars'
// containers and the corner widget while they show.
class AccessibleScrollArea : public ScreenAccessible {
  public:
    explicit AccessibleScrollArea(QAbstractScrollArea* area);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

  private:
    QWidgetList children() const;
};

// A scroll bar: its value is the bar's position, between its minimum and
// maximum in steps of its single step; setting the value scrolls.
class AccessibleScrollBar : public ScreenAccessible, public QAccessibleValueInterface {
  public:
    explicit AccessibleScrollBar(QScrollBar* bar);

    QString text(QAccessible::Text t) const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

  private:
    QScrollBar* bar() const;
};

// A message box: named by its title (by its text when it has none), its
// value is its text, its help the informative text.
class AccessibleMessageBox : public ScreenAccessible {
  public:
    explicit AccessibleMessageBox(QMessageBox* box);

    QString text(QAccessible::Text t) const override;

  private:
    QMessageBox* box() const;
};

// A label: read-only static text named by its caption (the mnemonic's '&'
// dropped when it has a buddy), the label for its buddy. A label showing a
// picture (the box's icon) is a graphic, and its image's place and size are
// in screen pixels too (at the label's corner).
class AccessibleLabel : public ScreenAccessible, public QAccessibleImageInterface {
  public:
    explicit AccessibleLabel(QLabel* label);

    QAccessible::Role role() const override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match = QAccessible::AllRelations) const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QString imageDescription() const override;
    QSize imageSize() const override;
    QPoint imagePosition() const override;

  private:
    QLabel* label() const;
};

// A push button: named by its text, pressed, default, focusable and focused
// as the button is; its press action clicks it.
class AccessibleButton : public ScreenAccessible {
  public:
    explicit AccessibleButton(QPushButton* button);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

  private:
    QPushButton* button() const;
};

}  // namespace platform
