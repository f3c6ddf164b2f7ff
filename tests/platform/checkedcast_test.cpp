// The checked class cast: nullptr passes through, an object of the class is
// cast, one of another class raises EInvalidCast.
#include <gtest/gtest.h>

#include "platform/checkedcast.h"

namespace {

struct Base {
    virtual ~Base() = default;
};
struct Derived : Base {};
struct Other : Base {};

TEST(CheckedCast, PassesNullAndMatchingClassRaisesOtherwise) {
    Derived d;
    Other o;
    EXPECT_EQ(platform::checkedCast<Derived>(static_cast<Base*>(nullptr)), nullptr);
    EXPECT_EQ(platform::checkedCast<Derived>(static_cast<Base*>(&d)), &d);
    try {
        platform::checkedCast<Derived>(static_cast<Base*>(&o));
        FAIL() << "no exception";
    } catch (const platform::EInvalidCast& e) {
        EXPECT_STREQ(e.what(), "Invalid class typecast");
    }
}

}  // namespace
