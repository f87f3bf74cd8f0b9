/*
 * Checks the easing functions as plain maps from progress to value: first the ends, for each enum
 * value in a range, then one or two points inside for most of the kinds.
 */
#include <gtest/gtest.h>

#include "platform/anim/Ease.h"

using namespace platform;

namespace {

TEST(EaseTest, EveryEaseRunsFromZeroToOne) {
    // Walks the enum by number, so the eases must stay contiguous, and one added after InOutBounce
    // isn't covered until this bound moves.
    for (int i = static_cast<int>(Ease::Linear); i <= static_cast<int>(Ease::InOutBounce); ++i) {
        Ease e = static_cast<Ease>(i);
        EXPECT_NEAR(Evaluate(e, 0), 0, 1e-5) << "ease " << i;
        EXPECT_NEAR(Evaluate(e, 1), 1, 1e-5) << "ease " << i;
        // Outside the range it holds at the ends.
        EXPECT_NEAR(Evaluate(e, -0.5f), 0, 1e-5) << "ease " << i;
        EXPECT_NEAR(Evaluate(e, 1.5f), 1, 1e-5) << "ease " << i;
    }
}

TEST(EaseTest, KnownValuesInBetween) {
    struct Case {
        Ease ease;
        float t, expected;
    };
    // Values may leave 0 to 1 in between, as Back and Elastic do, so only the input is clamped.
    // Kinds of a family check each other: InBounce at 0.5 is 1 - 0.765625 = 0.234375, and
    // InOutBounce at 0.25 is half of that, 0.1171875.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},        {Ease::InSine, 0.5f, 0.29289f},
        {Ease::OutSine, 0.5f, 0.70711f},   {Ease::InOutSine, 0.25f, 0.14645f},
        {Ease::InQuad, 0.5f, 0.25f},       {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},  {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},     {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.75f, 0.9375f}, {Ease::OutQuart, 0.5f, 0.9375f},
        {Ease::InQuint, 0.5f, 0.03125f},   {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},   {Ease::InCirc, 0.5f, 0.13397f},
        {Ease::OutCirc, 0.5f, 0.86603f},   {Ease::InOutCirc, 0.25f, 0.06699f},
        {Ease::InBack, 0.5f, -0.08770f},   {Ease::OutBack, 0.5f, 1.08770f},
        {Ease::InOutBack, 0.25f, -0.09968f}, {Ease::InElastic, 0.5f, -0.015625f},
        {Ease::OutElastic, 0.5f, 1.015625f}, {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InBounce, 0.5f, 0.234375f}, {Ease::InOutBounce, 0.25f, 0.1171875f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-4)
            << "ease " << static_cast<int>(c.ease) << " at " << c.t;
}

}  // namespace
