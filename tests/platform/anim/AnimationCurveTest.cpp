/*
 * Checks how a keyframe curve is built and sampled. Curves come from the factories, from a key
 * list or from AddKey, and Evaluate then reads them between the keys, on them and outside their
 * range.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/anim/AnimationCurve.h"

using namespace platform;

namespace {

TEST(AnimationCurveTest, FactoriesAndClampingOutsideTheRange) {
    struct Case {
        AnimationCurve curve;
        float time, expected;
    };
    // The eased curve is 3t² - 2t³, so 0.1 gives 0.03 - 0.002 = 0.028. A curve without keys gives
    // 0, and one with a single key gives that key's value at a time before it.
    const Case cases[] = {
        {AnimationCurve::Linear(0, 0, 2, 10), 0.5f, 2.5f},
        {AnimationCurve::Linear(0, 0, 2, 10), -1, 0},
        {AnimationCurve::Linear(0, 0, 2, 10), 5, 10},
        {AnimationCurve::EaseInOut(0, 0, 1, 1), 0.5f, 0.5f},
        {AnimationCurve::EaseInOut(0, 0, 1, 1), 0.1f, 0.028f},  // slow start
        {AnimationCurve::EaseInOut(0, 0, 1, 1), 0.9f, 0.972f},  // slow stop
        {AnimationCurve::Constant(0, 1, 3), 0.7f, 3},
        {AnimationCurve(), 0.5f, 0},
        {AnimationCurve({{1, 4, 0, 0}}), 0, 4},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.time), c.expected, 1e-4) << c.time;
}

TEST(AnimationCurveTest, HermiteSegmentsFollowTheTangents) {
    // Rises with slope 2 out of the first key and arrives flat at the second.
    AnimationCurve curve({{0, 0, 0, 2}, {1, 1, 0, 0}});
    // A small step turns two samples into a slope, measured just after the first key and just
    // before the last.
    float h = 1e-3f;
    EXPECT_NEAR((curve.Evaluate(h) - curve.Evaluate(0)) / h, 2, 0.01f);
    EXPECT_NEAR((curve.Evaluate(1) - curve.Evaluate(1 - h)) / h, 0, 0.01f);
    // h10 * slope + h01 at s = 0.5: 0.125 * 2 + 0.5.
    EXPECT_NEAR(curve.Evaluate(0.5f), 0.75f, 1e-5);
}

TEST(AnimationCurveTest, KeysStayInTimeOrderAndInfiniteTangentsStep) {
    AnimationCurve curve;
    curve.AddKey(2, 20);
    // AddKey returns the index where the key landed: time 0 goes in front of time 2, and time 1
    // then lands between them.
    EXPECT_EQ(curve.AddKey(0, 0), 0);
    EXPECT_EQ(curve.AddKey(Keyframe{1, 10, 0, std::numeric_limits<float>::infinity()}), 1);
    ASSERT_EQ(curve.length(), 3);
    EXPECT_FLOAT_EQ(curve.keys()[2].time, 2);
    EXPECT_FLOAT_EQ(curve.Evaluate(1.5f), 10);  // held until the next key
    EXPECT_FLOAT_EQ(curve.Evaluate(2), 20);
}

}  // namespace
