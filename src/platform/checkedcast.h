// The checked class cast: nullptr passes through, an object of another class
// raises EInvalidCast.
#pragma once

#include "platform/exceptions.h"

namespace platform {

template <typename Target, typename Source> Target* checkedCast(Source* object) {
    if (object == nullptr) return nullptr;
    if (auto* target = dynamic_cast<Target*>(object)) return target;
    throw EInvalidCast();
}

}  // namespace platform
