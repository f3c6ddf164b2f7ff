// What an accessible text can offer the gate (accessibilitygate.h) for
// Text.GetRangeExtents: the box of a whole range of characters found in one
// pass, where the gate would otherwise ask for each character's box in turn.
// The gate looks for it on the object it is asked about; the accessible side
// implements it and the gate needs to know nothing else of it.
#pragma once

#include <QRect>

namespace platform {

class RangeRect {
  public:
    // The union of the boxes of the characters from start to end (end
    // excluded), in screen pixels; empty for an empty range or one outside
    // the text.
    virtual QRect rangeRect(int startOffset, int endOffset) const = 0;

  protected:
    ~RangeRect() = default;
};

}  // namespace platform
