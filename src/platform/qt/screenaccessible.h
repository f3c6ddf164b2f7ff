// The accessible objects of the program's window, each placed in the
// screen's pixels (screenpixels.h): under a scaling desktop a magnifier or a
// screen reader's mouse review then points at what is drawn. What they say
// is what the toolkit's own interfaces say for the same widgets: roles,
// names, descriptions, states, relations, actions and child order.
//
// One accessibility factory makes them: for every platform::Edit the edit's
// interface (accessibleedit.h), and, inside a window given to
// installWindowAccessibility, the window (Window role), the scroll area and
// the plain widgets within it (Client role), the labels and the push
// buttons. Other windows (message boxes) keep the toolkit's interfaces.
#pragma once

#include <QAccessibleWidget>

class QAbstractScrollArea;
class QLabel;
class QPushButton;

namespace platform {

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

// A label: read-only static text named by its caption (the mnemonic's '&'
// dropped when it has a buddy), the label for its buddy.
class AccessibleLabel : public ScreenAccessible {
  public:
    explicit AccessibleLabel(QLabel* label);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match = QAccessible::AllRelations) const override;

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

// Makes the window and its controls accessible through these interfaces.
// Call it before anything asks for the window's accessible interface (first
// in the window's constructor).
void installWindowAccessibility(QWidget* window);

// The program's accessibility factory.
QAccessibleInterface* accessibleFor(const QString& className, QObject* object);

}  // namespace platform
