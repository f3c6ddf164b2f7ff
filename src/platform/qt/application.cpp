/*
 * Sets up the application's name, icon, title and regional settings in its constructor, and passes
 * every event through the held-key handling on its way to the toolkit. The title is worked out
 * once and kept.
 */
#include "platform/qt/application.h"

#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QResource>

#include "platform/qt/regional.h"

namespace platform {

namespace {

constexpr qsizetype kMaxTitleLength = 63;

// The window icon: renderings of data/veltrano.svg as raw RGBA pixels, so that
// no image reader or format plugin is loaded at start.
QIcon programIcon() {
    QIcon icon;
    for (int size : {32, 64}) {
        const QByteArray pixels =
            QResource(QStringLiteral(":/veltrano-%1.rgba").arg(size)).uncompressedData();
        // A missing or wrongly sized rendering is left out: 32 pixels square needs exactly 4096
        // bytes, and the image below reads that many unchecked.
        if (pixels.size() != size * size * 4) continue;
        const QImage image(reinterpret_cast<const uchar*>(pixels.constData()), size, size,
                           QImage::Format_RGBA8888);
        icon.addPixmap(QPixmap::fromImage(image));  // copies the pixels
    }
    return icon;
}

}  // namespace

QString applicationTitleOf(const QString& executablePath) {
    QString name = QFileInfo(executablePath).fileName();
    name.truncate(name.indexOf(u'.') < 0 ? name.size() : name.indexOf(u'.'));
    // A name that starts with a dot is empty after the cut, and first(1) below needs at least one
    // character.
    if (name.isEmpty()) return name;
    return (name.first(1) + name.sliced(1).toLower()).left(kMaxTitleLength);
}

QString applicationTitle() {
    // The first call fixes the title for good; one made before the application object exists would
    // keep it empty.
    static const QString title = [] {
        const QString path =
            QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
        return applicationTitleOf(path);
    }();
    return title;
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Veltrano"));
    setDesktopFileName(QStringLiteral("veltrano"));
    setWindowIcon(programIcon());
    decimalSeparator();  // the regional settings are read once, at start
    applicationTitle();
}

int Application::exec() {
    const int code = QApplication::exec();
    // The cast relies on the running instance being an Application, not a plain QApplication.
    static_cast<Application*>(instance())->heldKeys_.giveBack();
    return code;
}

bool Application::notify(QObject* receiver, QEvent* event) {
    return heldKeys_.deliver(receiver, event,
                             [&] { return QApplication::notify(receiver, event); });
}

}  // namespace platform
