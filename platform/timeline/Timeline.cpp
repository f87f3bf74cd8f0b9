/*
 * One engine hook steps the registered timelines each frame: Frame moves the time on while
 * playing, then Evaluate compares it with each target's clip and calls start, SetTime or stop.
 * Timelines register in Awake and leave in OnDestroy. Callbacks may change both lists while they
 * are being walked, so a destroyed timeline leaves a null slot during stepping, and removed
 * targets are only marked until busy_ is back to 0.
 */
#include "platform/timeline/Timeline.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace platform {

namespace {

// Every awake timeline, served by one frame hook per engine. A timeline
// destroyed while the hook runs leaves a null slot, dropped afterwards.
struct TimelineRegistry {
    std::vector<Timeline*> live;
    // The engine generation that has the hooks; a different one means they must be added again.
    int hookedGeneration = 0;
    bool stepping = false;
};

TimelineRegistry& Registry() {
    static TimelineRegistry registry;
    return registry;
}

// Keeps removals of targets waiting while their callbacks run, exceptions included.
struct BusyScope {
    // A depth rather than a flag, because a callback may call Evaluate or Stop again and the inner
    // call must not free the outer one to compact.
    int& depth;
    explicit BusyScope(int& d) : depth(d) { ++depth; }
    ~BusyScope() { --depth; }
};

}  // namespace

Timeline::Timeline() {
    wantsUpdate_ = false;
    wantsLateUpdate_ = false;
}

void Timeline::Awake() {
    TimelineRegistry& reg = Registry();
    Engine& engine = Engine::Current();
    if (engine.Generation() != reg.hookedGeneration) {
        reg.hookedGeneration = engine.Generation();
        // Pointers registered under the earlier generation must not be stepped by the new one.
        reg.live.clear();
        engine.AddHook(FramePhase::Timeline, [] { FrameAll(); });
        engine.AddShutdownHook([] { Registry().live.clear(); });
    }
    reg.live.push_back(this);
}

void Timeline::OnDestroy() {
    auto& live = Registry().live;
    auto it = std::find(live.begin(), live.end(), this);
    if (it == live.end()) return;
    // Erasing here would shift the later slots under FrameAll's index and make it skip a timeline.
    if (Registry().stepping)
        *it = nullptr;
    else
        live.erase(it);
}

void Timeline::FrameAll() {
    TimelineRegistry& reg = Registry();
    reg.stepping = true;
    // The count is taken once, so a timeline that wakes during the loop is first stepped in the
    // next frame. Indexing stays valid when push_back reallocates.
    size_t count = reg.live.size();
    for (size_t i = 0; i < count; ++i) {
        Timeline* t = reg.live[i];
        if (!t || !t->isActiveAndEnabled()) continue;
        try {
            t->Frame();
        } catch (const std::exception& e) {
            Log::Error("Exception in the timeline of '{0}': {1}", t->gameObject()->name(), e.what());
        }
    }
    reg.stepping = false;
    std::erase(reg.live, nullptr);
}

void Timeline::Frame() {
    if (state_ == PlayState::Playing) Advance();
    // A paused timeline is still evaluated, so a time set while paused reaches the targets. The
    // state is read again because Advance may just have stopped it.
    if (state_ != PlayState::Stopped) Evaluate();
}

void Timeline::Advance() {
    // With an audio clock, speed and frame time do not count, and a time set by hand lasts only
    // until the next advance.
    double next = audioClock ? audioClock() : time_ + Time::deltaTime() * speed_;
    next = std::max(next, 0.0);
    if (next >= duration_) {
        switch (wrapMode_) {
            case WrapMode::Hold:
                // The state stays Playing, so the end time is pushed again each frame.
                next = duration_;
                break;
            case WrapMode::Loop:
                // Keeps the overshoot: at duration 10, a next of 10.5 becomes 0.5. A zero duration
                // gives 0, since fmod by zero is NaN.
                next = duration_ > 0 ? std::fmod(next, duration_) : 0;
                break;
            case WrapMode::None:
                // The end is shown once, then the timeline stops there.
                time_ = duration_;
                Evaluate();
                // Set before the callbacks, so a listener of stopped can call Play. The return
                // below then keeps the time that Play set to 0.
                state_ = PlayState::Stopped;
                StopTargets();
                stopped.Invoke();
                return;
        }
    }
    time_ = next;
}

void Timeline::Play() {
    if (state_ == PlayState::Playing) return;
    // Only a stopped timeline rewinds; one paused at its end continues from there.
    if (state_ == PlayState::Stopped && time_ >= duration_) time_ = 0;
    state_ = PlayState::Playing;
    played.Invoke();
}

void Timeline::Pause() {
    if (state_ == PlayState::Playing) state_ = PlayState::Paused;
}

void Timeline::Resume() {
    // Goes through Play, so played is raised again.
    if (state_ == PlayState::Paused) Play();
}

void Timeline::Stop() {
    // Stopping twice still rewinds and stops targets entered by a manual Evaluate, but raises
    // stopped only once.
    bool wasRunning = state_ != PlayState::Stopped;
    state_ = PlayState::Stopped;
    time_ = 0;
    StopTargets();
    if (wasRunning) stopped.Invoke();
}

bool Timeline::Alive(const Target& t) const {
    if (t.removed) return false;
    if (!t.isObject) return true;
    // The life record is checked without touching the target pointer, which may already dangle.
    auto life = t.life.lock();
    return life && life->alive;
}

void Timeline::Evaluate() {
    {
        BusyScope busy(busy_);
        // By index: a callback may add targets.
        size_t count = targets_.size();
        for (size_t i = 0; i < count; ++i) {
            if (!Alive(targets_[i])) continue;
            // Caps an open end: with start 2, end kToEnd and duration 10, time 5 pushes 3 and the
            // clip ends at 10.
            double end = std::min(targets_[i].end, duration_);
            bool inside = time_ >= targets_[i].start && time_ <= end;
            if (inside) {
                if (!targets_[i].inside) {
                    // Marked before the call, so a nested Evaluate does not start the target
                    // twice.
                    targets_[i].inside = true;
                    targets_[i].control->OnControlTimeStart();
                    // The start callback may have removed or destroyed this target.
                    if (!Alive(targets_[i])) continue;
                }
                targets_[i].control->SetTime(time_ - targets_[i].start);
            } else if (targets_[i].inside) {
                targets_[i].inside = false;
                targets_[i].control->OnControlTimeStop();
            }
        }
    }
    Compact();
}

void Timeline::StopTargets() {
    {
        BusyScope busy(busy_);
        size_t count = targets_.size();
        for (size_t i = 0; i < count; ++i) {
            if (!targets_[i].inside) continue;
            // Cleared for a destroyed target too, though only a living one is called.
            targets_[i].inside = false;
            if (Alive(targets_[i])) targets_[i].control->OnControlTimeStop();
        }
    }
    Compact();
}

void Timeline::AddTimeControlTarget(ITimeControl* target, double start, double end) {
    if (!target) return;
    for (Target& t : targets_)
        if (t.control == target && !t.removed) {
            // Adding a target again changes just its range; whether it counts as inside is settled
            // at the next Evaluate.
            t.start = start;
            t.end = end;
            return;
        }
    Target t{target, {}, false, start, end};
    // Finds out at run time whether the target is also a scene object, whose destruction can then
    // be noticed.
    if (auto* object = dynamic_cast<Object*>(target)) {
        t.isObject = true;
        t.life = object->Life();
    }
    targets_.push_back(std::move(t));
}

void Timeline::RemoveTimeControlTarget(ITimeControl* target) {
    // Marking works even inside a callback. A removed target gets no OnControlTimeStop, even if
    // the time is in its clip.
    for (Target& t : targets_)
        if (t.control == target) t.removed = true;
    Compact();
}

void Timeline::Compact() {
    if (busy_ > 0) return;
    std::erase_if(targets_, [this](const Target& t) { return !Alive(t); });
}

}  // namespace platform
