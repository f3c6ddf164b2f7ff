#include "platform/application.h"

#include <QFileInfo>
#include <QIcon>
#include <QPixmap>

#include "platform/regional.h"

namespace platform {

QString applicationTitleOf(const QString& executablePath) {
    QString name = QFileInfo(executablePath).fileName();
    name.truncate(name.indexOf(u'.') < 0 ? name.size() : name.indexOf(u'.'));
    if (name.isEmpty()) return name;
    return name.first(1) + name.sliced(1).toLower();
}

QString applicationTitle() {
    static const QString title = [] {
        const QString path = QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                          : QString();
        return applicationTitleOf(path).left(63);
    }();
    return title;
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Veltrano"));
    setDesktopFileName(QStringLiteral("veltrano"));
    // PNG renderings of the SVG icon, read as PNG: no image plugin is loaded
    // or probed for the format at start.
    QIcon icon;
    icon.addPixmap(QPixmap(QStringLiteral(":/veltrano-32.png"), "PNG"));
    icon.addPixmap(QPixmap(QStringLiteral(":/veltrano-64.png"), "PNG"));
    setWindowIcon(icon);
    decimalSeparator();  // the regional settings are read once, at start
    applicationTitle();
}

}  // namespace platform
