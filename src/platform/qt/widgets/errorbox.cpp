/*
 * Blocks in a nested event loop until the box is closed, so other events are still handled before
 * showException returns.
 */
#include "platform/qt/widgets/errorbox.h"

#include <QMessageBox>

#include "platform/qt/base/title.h"

namespace platform {

void showException(const std::string& message) {
    QMessageBox box(QMessageBox::Critical, applicationTitle(),
                    QString::fromStdString(message) + u'.', QMessageBox::Ok);
    box.setObjectName(QStringLiteral("ExceptionBox"));
    box.exec();
}

}  // namespace platform
