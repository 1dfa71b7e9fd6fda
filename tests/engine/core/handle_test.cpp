/*
 * Checks that a handle reads as null once its object is destroyed, and stays null when a new
 * object of the same type may occupy the same memory.
 */
#include "engine/core/handle.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Thing : eng::Object {
    int value = 7;
};

TEST(Handle, ReadsNullOnceTargetIsDestroyedEvenWhenSlotIsReused) {
    auto a = std::make_unique<Thing>();
    eng::Handle<Thing> h = a.get();
    ASSERT_TRUE(h);
    EXPECT_EQ(h->value, 7);
    a.reset();
    EXPECT_FALSE(h);
    auto b = std::make_unique<Thing>(); // likely takes the freed slot
    EXPECT_FALSE(h);
    EXPECT_EQ(h.get(), nullptr);
    eng::Handle<Thing> none;
    EXPECT_FALSE(none);
}

} // namespace
