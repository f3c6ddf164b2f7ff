// A notice for a screen reader, for a change away from the focus that a
// sighted user sees at a glance (the next worker after a press of the
// button): an object of the window with the notification role, named by the
// notice and shown anew for each one. A reader speaks a notification as it
// is shown ("notification Rusna, 1553"); nothing of it is drawn, it takes
// no input and never has the focus.
#pragma once

#include <QAccessibleWidget>
#include <QString>
#include <QWidget>

namespace platform {

class Announcement : public QWidget {
    Q_OBJECT
  public:
    explicit Announcement(QWidget* window);

    // Shows the notice, also when it repeats the last one.
    void announce(const QString& notice);
    // The last notice, empty before the first.
    QString notice() const { return notice_; }

  private:
    QString notice_;
};

// The notice as a screen reader reads it: the notification role, named by
// the notice, with no description (a reader speaks the role, then the name),
// and no place on the screen.
class AccessibleAnnouncement : public QAccessibleWidget {
  public:
    explicit AccessibleAnnouncement(Announcement* announcement);

    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
};

}  // namespace platform
