#pragma once
// The song scene's sequencer: a time that runs while playing, pushed once a frame
// into time-control targets (the highway), after tweens and before LateUpdate.
//
// Headless the time advances by game time × speed. In a window the audio sets
// `audioClock` and the time follows the audio actually mixed.
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/timeline/ITimeControl.h"

namespace platform {

enum class PlayState { Stopped, Paused, Playing };

// What happens at the end: hold there while still playing, stop, or start over.
enum class WrapMode { Hold, None, Loop };

class Timeline : public Component {
public:
    static constexpr double kToEnd = std::numeric_limits<double>::infinity();

    Timeline();

    double time() const { return time_; }
    // Sets the time without evaluating; Evaluate() pushes it.
    void SetTime(double time) { time_ = time; }
    double duration() const { return duration_; }
    void SetDuration(double seconds) { duration_ = seconds; }
    PlayState state() const { return state_; }
    WrapMode wrapMode() const { return wrapMode_; }
    void SetWrapMode(WrapMode mode) { wrapMode_ = mode; }
    double speed() const { return speed_; }
    void SetSpeed(double speed) { speed_ = speed; }

    // From stopped or paused; raises `played`. A timeline stopped at its end
    // starts over.
    void Play();
    void Pause();
    // Plays again after Pause; does nothing otherwise.
    void Resume();
    // Time back to 0; every target inside its clip gets OnControlTimeStop.
    void Stop();
    // Pushes the current time into the targets now.
    void Evaluate();
    // As after a new playable graph: speed back to 1, targets and time kept.
    void RebuildGraph() { speed_ = 1; }

    // A target driven from `start` to `end` seconds of the timeline (both
    // included; kToEnd follows the duration). A target that is a scene object
    // drops out by itself once destroyed; any other must be removed first.
    void AddTimeControlTarget(ITimeControl* target, double start = 0, double end = kToEnd);
    void RemoveTimeControlTarget(ITimeControl* target);

    // Seconds of the song's audio played so far; when set, drives the time while playing.
    std::function<double()> audioClock;

    Event<> played;
    // Raised by Stop(), and at the end in wrap mode None.
    Event<> stopped;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    struct Target {
        ITimeControl* control;
        std::weak_ptr<ObjectLife> life;  // empty when the target is no scene object
        bool isObject;
        double start, end;
        bool inside = false;
        bool removed = false;
    };

    static void FrameAll();
    void Frame();
    void Advance();
    bool Alive(const Target& t) const;
    void StopTargets();
    void Compact();

    double time_ = 0;
    double duration_ = 0;
    double speed_ = 1;
    PlayState state_ = PlayState::Stopped;
    WrapMode wrapMode_ = WrapMode::Hold;
    std::vector<Target> targets_;
    int busy_ = 0;  // target callbacks running; removal waits
};

}  // namespace platform
