// GoogleTest printers for Qt's geometry types, so that a failure shows
// "x,y wxh" instead of the bytes.
#pragma once

#include <QRect>

#include <ostream>

inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}
