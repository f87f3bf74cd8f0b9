// The window's frame cap: presents that return at once make the loop wait for
// the display's rate; presents that wait for the display add no wait of their own.
#include "platform/front/FramePacer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using platform::FramePacer;

TEST(FramePacer, WaitsOnlyWhenPresentsComeBackFasterThanTheDisplay) {
    EXPECT_DOUBLE_EQ(FramePacer(0).period(), 1.0 / 60);  // unknown rate
    EXPECT_DOUBLE_EQ(FramePacer(144).period(), 1.0 / 144);
    struct Case {
        double present;  // seconds each present takes
        bool pacing;
    };
    for (Case c : {Case{0.0, true}, Case{0.002, true}, Case{1.0 / 60, false}, Case{0.012, false}}) {
        FramePacer p(60);
        for (int i = 0; i < 30; ++i) p.Presented(c.present);
        EXPECT_EQ(p.pacing(), c.pacing) << c.present;
    }
    // Vsync that stops waiting (a minimised window) brings the cap back.
    FramePacer p(60);
    for (int i = 0; i < 60; ++i) p.Presented(1.0 / 60);
    ASSERT_FALSE(p.pacing());
    for (int i = 0; i < 60; ++i) p.Presented(0);
    EXPECT_TRUE(p.pacing());
}

TEST(FramePacer, PacedFramesFollowTheDisplaysRateNotWholeMilliseconds) {
    // 240 Hz: a period of 4.1667 ms, which whole-millisecond sleeps would make 4 or 5.
    FramePacer p(240);
    p.WaitForNextFrame();
    auto start = FramePacer::Clock::now();
    const int frames = 24;
    for (int i = 0; i < frames; ++i) p.WaitForNextFrame();
    double took = std::chrono::duration<double>(FramePacer::Clock::now() - start).count();
    EXPECT_GE(took, frames * p.period() - 1e-4);
}

}  // namespace
