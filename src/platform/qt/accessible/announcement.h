// A notice for a screen reader, for a change away from the focus that a
// sighted user sees at a glance (the next worker after a press of the
// button): an object of the window with the notification role, shown anew
// for each notice, that holds the notice as a text of its own. A reader
// speaks a notification as it is shown ("notification. Rusna, 1553"), and
// puts the texts it holds on the braille display and into its list of
// notifications. Nothing of it is drawn, it takes no input and never has the
// focus.
#pragma once

#include <QAccessibleWidget>
#include <QString>
#include <QWidget>

class QLabel;

namespace platform {

class Announcement : public QWidget {
    Q_OBJECT
  public:
    explicit Announcement(QWidget* window);

    // Shows the notice, also when it repeats the last one.
    void announce(const QString& notice);
    // The last notice, empty before the first.
    QString notice() const;

  private:
    QLabel* text_;  // the notice, a child without a place on the screen
};

// The notification as a screen reader reads it: no name and no description
// of its own (a reader builds the braille message from the texts inside a
// notification and leaves out a text its name already holds), and no place
// on the screen. Its one child is the notice, a label that labels nothing.
class AccessibleAnnouncement : public QAccessibleWidget {
  public:
    explicit AccessibleAnnouncement(Announcement* announcement);

    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
};

}  // namespace platform
