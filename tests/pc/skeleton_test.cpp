/*
 * Pins u16 and u32 to 2 and 4 bytes at compile time.
 */
#include <gtest/gtest.h>

#include "platform/types.h"

TEST(Skeleton, WidthsAreExact) { static_assert(sizeof(u16) == 2 && sizeof(u32) == 4); SUCCEED(); }
