/*
 * Checks the life of a tween from creation to its end by completion, kill, a throwing callback or
 * a destroyed target. A tween is set up through chained calls on the handle and then moves only
 * when the engine steps, so the tests alternate between setting up, stepping and looking at what
 * the setters and callbacks recorded. The handle stays usable after the tween has ended and
 * reports it as inactive. Active tweens belong to the engine, which is why a fresh one starts with
 * none.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/anim/Tween.h"
#include "platform/engine/Engine.h"

using namespace platform;

namespace {

class TweenTest : public ::testing::Test {
protected:
    void Frames(int n) {
        // A fixed step of 1/60 s turns durations into frame counts: 0.5 s is 30 frames.
        for (int i = 0; i < n; ++i) engine.Step(1.0 / 60);
    }
    Engine engine;
};

TEST_F(TweenTest, RunsToTheEndAndCompletesOnceWithTheEndValue) {
    std::vector<float> seen;
    int completions = 0;
    float valueAtCompletion = -1;
    Tween t = Tweens::Value(0.f, 10.f, 0.5f, [&](float v) { seen.push_back(v); })
                  .SetEase(Ease::Linear)
                  .OnComplete([&] {
                      ++completions;
                      // Copies the last value the setter got, which shows that the end value is
                      // written before OnComplete runs.
                      valueAtCompletion = seen.back();
                  });
    // 15 of 30 frames with a linear ease: half of 10.
    Frames(15);
    EXPECT_NEAR(seen.back(), 5.f, 0.01f);
    EXPECT_TRUE(t.IsActive());
    EXPECT_TRUE(t.IsPlaying());
    Frames(60);
    EXPECT_EQ(completions, 1);
    EXPECT_FLOAT_EQ(valueAtCompletion, 10.f);
    EXPECT_FLOAT_EQ(seen.back(), 10.f);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_LE(seen.size(), 31u);  // nothing after the end
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, DelayWaitsAndReadsTheStartValueWhenItStarts) {
    auto* go = GameObject::Create("box");
    Transform& tr = go->transform();
    int updates = 0;
    Tweens::MoveLocal(tr, {10, 0, 0}, 0.5f).SetEase(Ease::Linear).SetDelay(0.5f).OnUpdate([&] { ++updates; });
    // 25 frames are less than the 30 of the delay, so neither the position nor OnUpdate may be
    // touched yet.
    Frames(25);
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(tr.localPosition, Vector3(0, 0, 0));
    tr.localPosition = {4, 0, 0};  // moved before the tween starts
    Frames(20);                     // 0.25 s into the tween
    EXPECT_GT(updates, 0);
    // Half of the way from the new start: 4 + 6 * 0.5 = 7. A start value read at creation would
    // give 5 instead.
    EXPECT_NEAR(tr.localPosition.x, 4 + (10 - 4) * 0.25f / 0.5f, 0.15f);
    Frames(30);
    EXPECT_FLOAT_EQ(tr.localPosition.x, 10);
}

TEST_F(TweenTest, LoopsRestartAndYoyo) {
    struct Case {
        LoopType type;
        int loops;
        // Restart with 3 loops jumps back twice, giving 4 changes. Yoyo with 2 loops turns once
        // and ends at the start, and with 3 it turns twice and ends at 1.
        int expectedTurns;  // changes of direction; a jump back to the start is two
        float end;
    };
    for (Case c : {Case{LoopType::Restart, 3, 4, 1.f}, Case{LoopType::Yoyo, 2, 1, 0.f},
                   Case{LoopType::Yoyo, 3, 2, 1.f}}) {
        std::vector<float> seen;
        int completions = 0;
        Tweens::Value(0.f, 1.f, 0.25f, [&](float v) { seen.push_back(v); })
            .SetEase(Ease::Linear)
            .SetLoops(c.loops, c.type)
            .OnComplete([&] { ++completions; });
        // One loop of 0.25 s is 15 frames; the 5 spare frames show that nothing runs on after the
        // last loop.
        Frames(15 * c.loops + 5);
        int turns = 0;
        // Two neighbouring steps with opposite signs have a negative product. A step of zero makes
        // it 0 and isn't counted.
        for (size_t i = 2; i < seen.size(); ++i)
            if ((seen[i] - seen[i - 1]) * (seen[i - 1] - seen[i - 2]) < 0) ++turns;
        SCOPED_TRACE(c.loops);
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(turns, c.expectedTurns);
        EXPECT_FLOAT_EQ(seen.back(), c.end);
    }
}

TEST_F(TweenTest, InfiniteLoopsRunUntilKilled) {
    int completions = 0;
    Tween t = Tweens::Value(0.f, 1.f, 0.1f, [](float) {}).SetLoops(-1).OnComplete([&] { ++completions; });
    // 5 s, or about 50 loops of 0.1 s.
    Frames(300);
    EXPECT_TRUE(t.IsActive());
    // A plain Kill ends the tween without calling OnComplete.
    t.Kill();
    Frames(1);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(completions, 0);
}

TEST_F(TweenTest, UnscaledTweensRunWhileTheTimeScaleIsZero) {
    float scaled = -1, unscaled = -1;
    Tween a = Tweens::Value(0.f, 1.f, 0.5f, [&](float v) { scaled = v; }).SetEase(Ease::Linear);
    Tween b = Tweens::Value(0.f, 1.f, 0.5f, [&](float v) { unscaled = v; }).SetEase(Ease::Linear).SetUpdate(true);
    Time::SetTimeScale(0);
    Frames(40);
    // Started at -1, so 0 shows that the scaled tween did write its start value and then stood
    // still.
    EXPECT_FLOAT_EQ(scaled, 0);
    EXPECT_TRUE(a.IsActive());
    EXPECT_FLOAT_EQ(unscaled, 1);
    EXPECT_FALSE(b.IsActive());
    // The held tween goes on from its start; 40 frames cover its 30.
    Time::SetTimeScale(1);
    Frames(40);
    EXPECT_FLOAT_EQ(scaled, 1);
}

TEST_F(TweenTest, PauseHoldsATweenWhereItIs) {
    float value = 0;
    Tween t = Tweens::Value(0.f, 1.f, 0.5f, [&](float v) { value = v; }).SetEase(Ease::Linear);
    Frames(15);
    t.Pause();
    float held = value;
    Frames(30);
    EXPECT_FLOAT_EQ(value, held);
    EXPECT_TRUE(t.IsActive());
    EXPECT_FALSE(t.IsPlaying());
    t.Play();
    // Only 15 frames of the tween are left, since the pause doesn't count towards its time.
    Frames(30);
    EXPECT_FLOAT_EQ(value, 1);
}

TEST_F(TweenTest, KillAllFromInsideACallback) {
    int others = 0, fresh = 0;
    Tweens::Value(0.f, 1.f, 1.f, [](float) {}).OnUpdate([&] {
        // Also kills the tween whose callback is running, so this body runs once and makes a
        // single new tween.
        Tweens::KillAll();
        // Made after the kill: it lives on.
        Tweens::Value(0.f, 1.f, 0.1f, [&](float) { ++fresh; });
    });
    Tween b = Tweens::Value(0.f, 1.f, 1.f, [&](float) { ++others; });
    Tween c = Tweens::Value(0.f, 1.f, 1.f, [&](float) { ++others; });
    Frames(1);
    // The killing tween was made first and is stepped first; the other two must be skipped in that
    // same frame, though they were alive when it began.
    EXPECT_EQ(others, 0);
    EXPECT_FALSE(b.IsActive());
    EXPECT_FALSE(c.IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 1);
    // The new tween lasts 0.1 s, 6 frames, so it has finished by now.
    Frames(10);
    EXPECT_GT(fresh, 0);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEnd) {
    float value = 0;
    int completions = 0;
    Tween t = Tweens::Value(0.f, 8.f, 1.f, [&](float v) { value = v; }).OnComplete([&] { ++completions; });
    // Adds 100 so that a completion of the wrong tween can't pass for one of the right one.
    Tween plain = Tweens::Value(0.f, 8.f, 1.f, [](float) {}).OnComplete([&] { completions += 100; });
    Frames(5);
    t.Kill(true);
    // The second call finds the tween already ended and must not complete it again.
    t.Kill(true);
    plain.Kill();
    Frames(5);
    EXPECT_FLOAT_EQ(value, 8);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, KillByIdEndsOnlyThatGroup) {
    Tween a = Tweens::Value(0.f, 1.f, 1.f, [](float) {}).SetId(7);
    Tween b = Tweens::Value(0.f, 1.f, 1.f, [](float) {}).SetId("hud");
    Tween c = Tweens::Value(0.f, 1.f, 1.f, [](float) {}).SetId("hud");
    Tween d = Tweens::Value(0.f, 1.f, 1.f, [](float) {});
    // Kill returns how many tweens it ended. Ids may be numbers or text, and a tween without an id
    // belongs to no group.
    EXPECT_EQ(Tweens::Kill("hud"), 2);
    EXPECT_EQ(Tweens::Kill(8), 0);
    EXPECT_TRUE(a.IsActive());
    EXPECT_FALSE(b.IsActive());
    EXPECT_FALSE(c.IsActive());
    EXPECT_TRUE(d.IsActive());
    EXPECT_EQ(Tweens::Kill(7), 1);
    EXPECT_EQ(Tweens::ActiveCount(), 1);
}

TEST_F(TweenTest, AThrowingCallbackIsLoggedAndEndsOnlyItsTween) {
    LogCapture log;
    int completions = 0;
    Tween bad = Tweens::Value(0.f, 1.f, 0.2f, [](float) { throw std::runtime_error("bad setter"); })
                    .OnComplete([&] { completions += 100; });
    Tween good = Tweens::Value(0.f, 1.f, 0.2f, [](float) {}).OnComplete([&] { ++completions; });
    Frames(30);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "bad setter"));
    // The setter would throw again on each later frame; a single error shows that the tween ended
    // at the first throw.
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_FALSE(bad.IsActive());
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, ADestroyedTargetEndsItsTweenSilently) {
    LogCapture log;
    auto* go = GameObject::Create("doomed");
    int completions = 0;
    // The tween would last 60 frames, so it is still running when its target goes away after about
    // 10.
    Tween t = Tweens::Scale(go->transform(), {2, 2, 2}, 1.f).OnComplete([&] { ++completions; });
    Frames(10);
    Destroy(go);
    Frames(1);  // destruction happens at the end of the frame
    Frames(60);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(TweenTest, TransformHelpersMoveWhatTheySay) {
    auto* parent = GameObject::Create("parent");
    parent->transform().localPosition = {100, 0, 0};
    auto* child = GameObject::Create("child", parent);
    Transform& tr = child->transform();
    tr.localPosition = {1, 2, 3};

    // Only y is driven; x and z keep the values they had. 20 frames are more than the 12 of 0.2 s.
    Tweens::MoveLocalY(tr, 5, 0.2f);
    Frames(20);
    EXPECT_EQ(tr.localPosition, Vector3(1, 5, 3));

    Tweens::Move(tr, {0, 0, 0}, 0.2f);  // world: local ends at -parent
    Frames(20);
    EXPECT_NEAR(tr.localPosition.x, -100, 1e-3);
    EXPECT_NEAR(tr.position().Magnitude(), 0, 1e-3);

    Tweens::Scale(tr, {3, 3, 3}, 0.2f);
    Frames(20);
    EXPECT_EQ(tr.localScale, Vector3(3, 3, 3));

    // 350° to 10° goes through 0°, not back through 180°.
    tr.localRotation = Quaternion::Euler({0, 350, 0});
    Tweens::RotateLocalEuler(tr, {0, 10, 0}, 0.2f).SetEase(Ease::Linear);
    // 6 of 12 frames is halfway, right around 0°, where the angle may read as just under 360 or
    // just over 0. Hence the two-sided check.
    Frames(6);
    float y = tr.localRotation.EulerAngles().y;
    EXPECT_TRUE(y > 350 || y < 10) << y;
    Frames(20);
    EXPECT_NEAR(tr.localRotation.EulerAngles().y, 10, 1e-2);
}

TEST(TweenEnginesTest, EachEngineStepsItsOwnTweens) {
    int first = 0, second = 0;
    {
        // The inner scope destroys this engine while its 10 s tween is still running. The tween
        // must not show up in the next engine's count or be stepped by it, so first stays at 1.
        Engine engine;
        Tweens::Value(0.f, 1.f, 10.f, [&](float) { ++first; });
        engine.Step(1.0 / 60);
    }
    Engine engine;
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    Tweens::Value(0.f, 1.f, 10.f, [&](float) { ++second; });
    engine.Step(1.0 / 60);
    engine.Step(1.0 / 60);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}

}  // namespace
