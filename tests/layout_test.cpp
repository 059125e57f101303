// Scaling from the 1024 x 768 design to the real screen: truncated, never rounded.
#include <gtest/gtest.h>

#include "core/layout.h"

namespace {

TEST(Scale, TruncatesTheProductsOfSinglePrecisionFactors) {
    layout.scaleX = 1280 * 0.0009765625f;
    layout.scaleY = 1024 / 768.0f;
    EXPECT_EQ(SX(84), 105);
    EXPECT_EQ(SY(425), 566);  // 566.67
    EXPECT_EQ(SX(340), 425);
    EXPECT_EQ(SY(95), 126);   // 126.67
    layout.scaleX = layout.scaleY = 1.0f;
    EXPECT_EQ(SX(595), 595);
    EXPECT_EQ(SY(767), 767);
    layout = LayoutState{};
}

}  // namespace
