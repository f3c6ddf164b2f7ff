#include "platform/application.h"

#include <QFileInfo>
#include <QIcon>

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
    // PNG renderings of the SVG icon: they need no SVG plugin at start.
    QIcon icon;
    icon.addFile(QStringLiteral(":/veltrano-32.png"));
    icon.addFile(QStringLiteral(":/veltrano-64.png"));
    setWindowIcon(icon);
    decimalSeparator();  // the regional settings are read once, at start
    applicationTitle();
}

}  // namespace platform
