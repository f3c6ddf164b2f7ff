/*
 * Cuts a title out of the executable's path and caches it.
 */
#include "platform/qt/base/title.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace platform {

namespace {

constexpr qsizetype kMaxTitleLength = 63;

}  // namespace

QString applicationTitleOf(const QString& executablePath) {
    QString name = QFileInfo(executablePath).fileName();
    name.truncate(name.indexOf(u'.') < 0 ? name.size() : name.indexOf(u'.'));
    // Empty for ".bin" or a path ending in a slash; first(1) needs a character.
    if (name.isEmpty()) return name;
    return (name.first(1) + name.sliced(1).toLower()).left(kMaxTitleLength);
}

QString applicationTitle() {
    // A first call before the application object exists fixes an empty title.
    static const QString title = [] {
        const QString path =
            QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
        return applicationTitleOf(path);
    }();
    return title;
}

}  // namespace platform
