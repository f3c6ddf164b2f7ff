#include "platform/qt/accessible/announcement.h"

#include <QLabel>

namespace platform {

Announcement::Announcement(QWidget* window) : QWidget(window), text_(new QLabel(this)) {
    setObjectName(QStringLiteral("Announcement"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0);
    text_->setObjectName(QStringLiteral("AnnouncementText"));
    text_->setTextFormat(Qt::PlainText);
    text_->setGeometry(0, 0, 0, 0);
    hide();
}

void Announcement::announce(const QString& notice) {
    // Hidden, then shown with the new text: each notice is a showing of its
    // own, and a reader that looks inside finds the text already there.
    hide();
    text_->setText(notice);
    show();
}

QString Announcement::notice() const { return text_->text(); }

AccessibleAnnouncement::AccessibleAnnouncement(Announcement* announcement)
    : QAccessibleWidget(announcement, QAccessible::Notification) {}

QString AccessibleAnnouncement::text(QAccessible::Text) const { return {}; }

QRect AccessibleAnnouncement::rect() const { return {}; }

}  // namespace platform
