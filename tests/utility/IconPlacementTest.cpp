// Where the minimised dialog draws its icon: (client - icon + 1) / 2 on each
// axis, rounded toward zero, which differs from rounding down once the
// client area is smaller than the icon.
#include <gtest/gtest.h>

#include "IconPlacement.h"

namespace {

struct PlacementCase {
    int clientWidth, clientHeight;
    int iconWidth, iconHeight;
    int x, y;
};

std::ostream &operator<<(std::ostream &os, const PlacementCase &c) {
    return os << "client " << c.clientWidth << "x" << c.clientHeight << ", icon " << c.iconWidth << "x"
              << c.iconHeight;
}

const PlacementCase kPlacements[] = {
    // Client area larger than the icon: the odd pixel goes to the right and below.
    {100, 50, 32, 32, 34, 9},
    {33, 34, 32, 32, 1, 1},
    {35, 36, 32, 32, 2, 2},
    {32, 32, 32, 32, 0, 0},
    // Smaller: rounding down would give -1 for 30, -2 for 28, -16 and -24 for 0.
    {31, 30, 32, 32, 0, 0},
    {29, 28, 32, 32, -1, -1},
    {0, 0, 32, 32, -15, -15},
    {0, 0, 48, 48, -23, -23},
    // The axes are independent: a minimised window's client area may be a strip.
    {160, 0, 32, 32, 64, -15},
    {0, 160, 32, 32, -15, 64},
    {100, 100, 32, 48, 34, 26},
    {100, 100, 48, 32, 26, 34},
};

class IconPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

}  // namespace

TEST_P(IconPlacementTest, CentresTheIconRoundingTowardZero) {
    const PlacementCase &c = GetParam();
    const IconOrigin origin = CentredIconOrigin(c.clientWidth, c.clientHeight, c.iconWidth, c.iconHeight);
    EXPECT_EQ(origin.x, c.x);
    EXPECT_EQ(origin.y, c.y);
}

INSTANTIATE_TEST_SUITE_P(Placements, IconPlacementTest, ::testing::ValuesIn(kPlacements),
                         [](const ::testing::TestParamInfo<PlacementCase> &info) {
                             const PlacementCase &c = info.param;
                             return "Client" + std::to_string(c.clientWidth) + "x" + std::to_string(c.clientHeight) +
                                    "Icon" + std::to_string(c.iconWidth) + "x" + std::to_string(c.iconHeight);
                         });
