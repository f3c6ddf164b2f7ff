/*
 * Carries each notice by hiding and showing an empty child widget, whose accessible object gives
 * the notice as its name.
 */
#include "platform/qt/announcement.h"

namespace platform {

Announcement::Announcement(QWidget* window) : QWidget(window) {
    setObjectName(QStringLiteral("Announcement"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0);
    hide();
}

void Announcement::announce(const QString& notice) {
    // Stored before the widget is shown, so that a reader asking for the name on the showing gets
    // the new notice.
    notice_ = notice;
    // Hidden, then shown: each notice is a showing of its own.
    hide();
    show();
}

AccessibleAnnouncement::AccessibleAnnouncement(Announcement* announcement)
    : QAccessibleWidget(announcement, QAccessible::Notification) {}

QString AccessibleAnnouncement::text(QAccessible::Text t) const {
    return t == QAccessible::Name ? static_cast<Announcement*>(widget())->notice() : QString();
}

QRect AccessibleAnnouncement::rect() const { return {}; }

}  // namespace platform
