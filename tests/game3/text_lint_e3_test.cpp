// The text lint over episode three's own pages: the ordering notice.
#include <gtest/gtest.h>

#include "game/frontend/screens.h"
#include "tests/game/text_lint.h"

namespace {

TEST(TextLintE3, OrderingNoticeFitsItsFrame) { EXPECT_TRUE(text_lint::PageFits(orderingPage)); }

}  // namespace
