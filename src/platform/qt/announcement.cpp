#include "platform/qt/announcement.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace platform {

namespace {

// The notification role, named by the notice and with no description, so
// that a reader speaks the notice alone after the role.
class AccessibleAnnouncement : public QAccessibleWidget {
  public:
    explicit AccessibleAnnouncement(Announcement* announcement)
        : QAccessibleWidget(announcement, QAccessible::Notification) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return static_cast<Announcement*>(widget())->notice();
        return {};
    }
    QRect rect() const override { return {}; }
};

QAccessibleInterface* accessibleAnnouncementFor(const QString& className, QObject* object) {
    auto* announcement = qobject_cast<Announcement*>(object);
    if (!announcement || className != QLatin1String(Announcement::staticMetaObject.className()))
        return nullptr;
    return new AccessibleAnnouncement(announcement);
}

}  // namespace

Announcement::Announcement(QWidget* window) : QWidget(window) {
    QAccessible::installFactory(accessibleAnnouncementFor);
    setObjectName(QStringLiteral("Announcement"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0);
    hide();
}

void Announcement::announce(const QString& notice) {
    notice_ = notice;
    // Hidden, then shown: each notice is a showing of its own.
    hide();
    show();
}

}  // namespace platform
