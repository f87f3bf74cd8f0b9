/*
 * Runs timelines on simulated frames and checks their time, state, events and the calls their
 * targets receive. Engine.Step advances the game by 1/60 s, and a playing or paused timeline then
 * pushes its time to its targets through SetTime, with a start call before the first push and a
 * stop call when the target is left. Probe records these calls in order. The fixture registers one
 * probe for the whole length of a ten second timeline, and tests add clips, clocks or further
 * timelines. Play, Pause, Resume and Stop change the state, while Timeline::SetTime pushes nothing
 * until an evaluation.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/timeline/Timeline.h"

using namespace platform;

namespace {

// Records what the timeline tells it.
class Probe : public ITimeControl {
public:
    void OnControlTimeStart() override { journal.push_back("start"); }
    void OnControlTimeStop() override { journal.push_back("stop"); }
    void SetTime(double time) override {
        // The time is recorded before the hook runs, so a target that removes itself in the hook
        // still counts this push.
        times.push_back(time);
        if (onSetTime) onSetTime();
    }
    // -1 means nothing has been pushed yet; it cannot be mistaken for a real time, since those
    // start at 0.
    double last() const { return times.empty() ? -1 : times.back(); }

    std::vector<std::string> journal;
    std::vector<double> times;
    std::function<void()> onSetTime;
};

// A target that is itself a scene object.
class ProbeComponent : public Component, public Probe {};

class TimelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        timeline = GameObject::Create("director")->AddComponent<Timeline>();
        timeline->SetDuration(10);
        timeline->AddTimeControlTarget(&probe);
        timeline->played.AddListener([this] { ++playedCount; });
        timeline->stopped.AddListener([this] { ++stoppedCount; });
    }
    // Thirty frames make half a second of game time at time scale 1.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(1.0 / 60);
    }

    Engine engine;
    Timeline* timeline = nullptr;
    Probe probe;
    int playedCount = 0, stoppedCount = 0;
};

TEST_F(TimelineTest, PlayingPushesGameTimeTimesSpeed) {
    struct Case {
        double speed;
        float timeScale;
        double expected;  // after 30 frames of 1/60 s
    };
    // The expected time is 30/60 s times speed times time scale, so the last case gives 0.5 * 1 *
    // 0.5 = 0.25.
    for (Case c : {Case{1, 1, 0.5}, Case{0.5, 1, 0.25}, Case{2, 1, 1.0}, Case{1, 0.5f, 0.25}}) {
        SCOPED_TRACE(c.speed);
        Time::SetTimeScale(c.timeScale);
        // Stop rewinds to 0 so that the cases do not add up; on the first round, before any Play,
        // it has nothing to undo.
        timeline->Stop();
        probe.times.clear();
        timeline->SetSpeed(c.speed);
        timeline->Play();
        Frames(30);
        EXPECT_NEAR(timeline->time(), c.expected, 1e-5);
        EXPECT_NEAR(probe.last(), c.expected, 1e-5);
        EXPECT_EQ(probe.times.size(), 30u);  // once a frame
    }
}

TEST_F(TimelineTest, HoldsAtTheEndWhilePlaying) {
    timeline->SetDuration(0.5);
    timeline->Play();
    // One second of frames runs well past the 0.5 s end. With the wrap mode left at its default,
    // the time is held there and no stop is sent.
    Frames(60);
    EXPECT_DOUBLE_EQ(timeline->time(), 0.5);
    EXPECT_DOUBLE_EQ(probe.last(), 0.5);
    EXPECT_EQ(timeline->state(), PlayState::Playing);
    EXPECT_EQ(stoppedCount, 0);
    EXPECT_EQ(probe.journal, std::vector<std::string>{"start"});
}

TEST_F(TimelineTest, WrapNoneStopsAtTheEndAndPlaysAgainFromTheStart) {
    timeline->SetDuration(0.5);
    timeline->SetWrapMode(WrapMode::None);
    timeline->Play();
    double timeWhenStopped = -1;
    // The time is read inside the event because the listener must still see the end, 0.5.
    timeline->stopped.AddListener([&] { timeWhenStopped = timeline->time(); });
    Frames(60);
    EXPECT_EQ(stoppedCount, 1);
    EXPECT_DOUBLE_EQ(timeWhenStopped, 0.5);
    EXPECT_DOUBLE_EQ(probe.last(), 0.5);  // the end is shown before stopping
    EXPECT_EQ(probe.journal, (std::vector<std::string>{"start", "stop"}));
    EXPECT_EQ(timeline->state(), PlayState::Stopped);

    timeline->Play();
    // Play starts over from 0, so a single frame leads to 1/60 rather than staying at the end.
    Frames(1);
    EXPECT_NEAR(timeline->time(), 1.0 / 60, 1e-6);
}

TEST_F(TimelineTest, LoopWrapsTheTime) {
    timeline->SetDuration(0.5);
    timeline->SetWrapMode(WrapMode::Loop);
    timeline->Play();
    // 45 frames are 0.75 s; taking off one length of 0.5 leaves 0.25.
    Frames(45);
    EXPECT_NEAR(timeline->time(), 0.25, 1e-5);
    EXPECT_EQ(timeline->state(), PlayState::Playing);
    EXPECT_EQ(stoppedCount, 0);
}

TEST_F(TimelineTest, PauseFreezesTimeButKeepsEvaluating) {
    timeline->Play();
    Frames(30);
    timeline->Pause();
    size_t pushes = probe.times.size();
    Frames(30);
    EXPECT_NEAR(timeline->time(), 0.5, 1e-5);
    EXPECT_EQ(timeline->state(), PlayState::Paused);
    // A paused timeline still pushes its unchanged time once a frame, so targets keep being
    // refreshed.
    EXPECT_EQ(probe.times.size(), pushes + 30);
    EXPECT_NEAR(probe.last(), 0.5, 1e-5);

    timeline->Resume();
    Frames(30);
    EXPECT_NEAR(timeline->time(), 1.0, 1e-5);
    // Resume raises played a second time, yet the target gets no new start.
    EXPECT_EQ(playedCount, 2);
    EXPECT_EQ(probe.journal, std::vector<std::string>{"start"});  // pausing is no stop
}

TEST_F(TimelineTest, StopResetsTimeAndNotifiesOnce) {
    timeline->Play();
    timeline->Play();  // already playing: nothing
    Frames(30);
    timeline->Stop();
    timeline->Stop();
    // Counted after Stop, so only pushes from the following frames could change the number.
    size_t pushes = probe.times.size();
    Frames(30);
    EXPECT_EQ(timeline->time(), 0);
    EXPECT_EQ(timeline->state(), PlayState::Stopped);
    EXPECT_EQ(probe.times.size(), pushes);  // a stopped timeline is not evaluated
    EXPECT_EQ(probe.journal, (std::vector<std::string>{"start", "stop"}));
    EXPECT_EQ(playedCount, 1);
    EXPECT_EQ(stoppedCount, 1);
}

TEST_F(TimelineTest, SetTimeWaitsForEvaluate) {
    timeline->SetTime(3);
    EXPECT_TRUE(probe.times.empty());
    // Evaluate works on a timeline that was never played, and it sends start before the first
    // time.
    timeline->Evaluate();
    EXPECT_EQ(probe.times, std::vector<double>{3});
    EXPECT_EQ(probe.journal, std::vector<std::string>{"start"});
}

TEST_F(TimelineTest, ClipsStartAndStopTheirTargets) {
    Probe clipped;
    // The two numbers are the start and end of the clip in timeline seconds. The target receives
    // time counted from the clip start, so 1.33 s on the timeline arrives as 0.33.
    timeline->AddTimeControlTarget(&clipped, 1, 2);
    timeline->Play();
    Frames(50);  // ~0.83 s: not yet inside
    EXPECT_TRUE(clipped.journal.empty());
    Frames(30);
    ASSERT_EQ(clipped.journal, std::vector<std::string>{"start"});
    EXPECT_GE(clipped.times.front(), 0);  // local to the clip
    // The first push comes on the first frame inside the clip, so it is less than one frame past
    // its start; the small margin absorbs rounding.
    EXPECT_LT(clipped.times.front(), 1.0 / 60 + 1e-6);
    Frames(70);  // past 2 s
    EXPECT_EQ(clipped.journal, (std::vector<std::string>{"start", "stop"}));
    for (double t : clipped.times) EXPECT_LE(t, 1.0);
    // Outside its clip a target gets no pushes at all.
    size_t pushes = clipped.times.size();
    Frames(10);
    EXPECT_EQ(clipped.times.size(), pushes);

    // Seeking into the clip by hand, then stopping.
    timeline->SetTime(1.5);
    // The timeline has passed the clip, so evaluating at 1.5 enters it again with a new start.
    // Stop then sends the matching stop, because the target is still active.
    timeline->Evaluate();
    EXPECT_DOUBLE_EQ(clipped.last(), 0.5);
    timeline->Stop();
    EXPECT_EQ(clipped.journal, (std::vector<std::string>{"start", "stop", "start", "stop"}));
}

TEST_F(TimelineTest, AnAudioClockDrivesTheTime) {
    double clock = 0;
    // The clock replaces accumulated game time, and its value is used as it is: 1.25 stays 1.25
    // and is not halved by the speed.
    timeline->audioClock = [&] { return clock; };
    timeline->SetSpeed(0.5);  // the clock already accounts for speed
    timeline->Play();
    clock = 1.25;
    Frames(1);
    EXPECT_DOUBLE_EQ(timeline->time(), 1.25);
    EXPECT_DOUBLE_EQ(probe.last(), 1.25);
    Frames(10);
    EXPECT_DOUBLE_EQ(timeline->time(), 1.25);  // the audio did not move
    // The clock is past the ten second length, so the time is cut to 10.
    clock = 12;
    Frames(1);
    EXPECT_DOUBLE_EQ(timeline->time(), 10);  // held at the end
    timeline->Pause();
    // While paused the clock is ignored, even when it jumps back.
    clock = 3;
    Frames(1);
    EXPECT_DOUBLE_EQ(timeline->time(), 10);
}

TEST_F(TimelineTest, RebuildGraphResetsSpeedAndKeepsTargets) {
    timeline->SetSpeed(0);
    timeline->Play();
    Frames(5);
    EXPECT_EQ(timeline->time(), 0);
    // Rebuilding keeps the timeline playing and the probe registered. The six frames after it run
    // at speed 1 and give 0.1 s with no second Play.
    timeline->RebuildGraph();
    EXPECT_EQ(timeline->speed(), 1);
    Frames(6);
    EXPECT_NEAR(probe.last(), 0.1, 1e-5);
}

TEST_F(TimelineTest, TargetsMayGoAwayAtAnyTime) {
    // Removed from inside its own callback.
    Probe leaving;
    timeline->AddTimeControlTarget(&leaving);
    // The target list changes while it is being walked; the probe must still get its push in that
    // frame.
    leaving.onSetTime = [&] { timeline->RemoveTimeControlTarget(&leaving); };
    // A scene object destroyed without unregistering.
    auto* highway = GameObject::Create("highway")->AddComponent<ProbeComponent>();
    timeline->AddTimeControlTarget(highway);
    timeline->Play();
    Frames(2);
    EXPECT_EQ(leaving.times.size(), 1u);
    // Read before Destroy, since the highway pointer must not be used afterwards.
    EXPECT_EQ(highway->times.size(), 2u);
    Destroy(highway->gameObject());
    Frames(10);
    timeline->Stop();
    EXPECT_EQ(leaving.times.size(), 1u);
    // Two frames plus ten: neither departure cost the remaining target a push.
    EXPECT_EQ(probe.times.size(), 12u);
}

TEST_F(TimelineTest, ADestroyedTimelineLeavesTheOthersRunning) {
    auto* other = GameObject::Create("other")->AddComponent<Timeline>();
    other->SetDuration(10);
    Probe second;
    other->AddTimeControlTarget(&second);
    timeline->Play();
    other->Play();
    Frames(3);
    Destroy(timeline->gameObject());
    Frames(3);
    // Taken a few frames after Destroy, so the test does not depend on the exact frame in which
    // the object goes away.
    size_t pushes = probe.times.size();
    Frames(3);
    EXPECT_EQ(probe.times.size(), pushes);
    // The other timeline ran through all three groups of three frames.
    EXPECT_EQ(second.times.size(), 9u);
    EXPECT_NEAR(other->time(), 9.0 / 60, 1e-5);
}

TEST_F(TimelineTest, AThrowingTargetIsLoggedAndTheFrameGoesOn) {
    LogCapture log;
    struct Bad : Probe {
        void SetTime(double) override { throw std::runtime_error("no highway"); }
    } bad;
    Timeline* other = GameObject::Create("other")->AddComponent<Timeline>();
    other->SetDuration(1);
    other->AddTimeControlTarget(&bad);
    other->Play();
    timeline->Play();
    Frames(2);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no highway"));
    // The exception in the other timeline's target does not cost this one a push in either frame.
    EXPECT_EQ(probe.times.size(), 2u);
    // The local target dies at the end of this scope, before the fixture's engine, so it is
    // unregistered first.
    other->RemoveTimeControlTarget(&bad);
}

}  // namespace
