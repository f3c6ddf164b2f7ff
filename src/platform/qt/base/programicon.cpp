/*
 * Holds one shared icon in a function-local static, null until one is given.
 */
#include "platform/qt/base/programicon.h"

namespace platform {

namespace {

QIcon& given() {
    static QIcon icon;
    return icon;
}

}  // namespace

QIcon programIcon() { return given(); }

void setProgramIcon(const QIcon& icon) { given() = icon; }

}  // namespace platform
