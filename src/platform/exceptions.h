// The run-time's exceptions. Each carries the message that the error box shows
// (without the final full stop, which the box adds).
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

class Exception : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A result too large for its destination format.
class EOverflow : public Exception {
  public:
    EOverflow() : Exception("Floating point overflow") {}
};

// A checked class cast applied to an object of another class.
class EInvalidCast : public Exception {
  public:
    EInvalidCast() : Exception("Invalid class typecast") {}
};

}  // namespace platform
