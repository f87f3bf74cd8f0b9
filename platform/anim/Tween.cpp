/*
 * Runs value tweens as records in one process-wide list: a facade call builds a core holding a
 * start reader and a setter, the list owns it, and the caller gets a weak handle. The engine's
 * frame hook steps the list, and for each live tween it adds the frame time, takes off the delay,
 * eases the fraction and calls the setter, then the callbacks. Ending a tween from anywhere only
 * raises its killed flag, and the next step drops it from the list. User code runs inside a guard,
 * so one throwing tween doesn't stop the rest.
 */
#include "platform/anim/Tween.h"

#include <cmath>
#include <limits>
#include <variant>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace platform {

namespace detail {

// Everything about one tween. Killed is one-way: nothing here clears it, so an ended tween can't
// be revived through its handle.
struct TweenCore {
    float duration = 0;
    float delay = 0;
    // Plays in all; negative means without end.
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    bool unscaled = false;
    bool paused = false;
    bool killed = false;
    bool started = false;
    // Counts from creation and includes the delay, but not paused frames.
    double elapsed = 0;
    std::function<void()> start;        // reads the start value
    std::function<void(float)> apply;   // sets the value at an eased fraction
    std::function<void()> onUpdate, onComplete;
    // Tells a tween that never had a target from one whose target has since gone; the reference
    // alone reads empty in both cases.
    bool hasTarget = false;
    Ref<GameObject> target;
    // Monostate means no id. The number 5 and the string "5" are different ids.
    std::variant<std::monostate, int, std::string> id;
};

}  // namespace detail

namespace {

using detail::TweenCore;

struct TweenSystem {
    std::vector<std::shared_ptr<TweenCore>> tweens;
    int hookedGeneration = 0;
};

TweenSystem& System() {
    static TweenSystem system;
    return system;
}

// Runs user code of a tween; what it throws ends that tween alone.
template <class F>
void Guarded(TweenCore& t, F&& f) {
    // Nothing escapes from here, so StepAll goes on to the next tween and still reaches its
    // cleanup.
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error("Exception in a tween callback: {0}", e.what());
        t.killed = true;
    } catch (...) {
        Log::Error("Exception in a tween callback: {0}", "unknown exception");
        t.killed = true;
    }
}

bool TargetGone(const TweenCore& t) { return t.hasTarget && !t.target; }

void StartIfNeeded(TweenCore& t) {
    if (t.started) return;
    // Set before the reader runs, so a reader that completes this same tween doesn't start it a
    // second time.
    t.started = true;
    if (t.start) t.start();
}

// Where a finished tween rests: an even number of yoyo plays ends at the start.
float EndFraction(const TweenCore& t) {
    bool backAtStart = t.loopType == LoopType::Yoyo && t.loops > 0 && t.loops % 2 == 0;
    return backAtStart ? 0.0f : 1.0f;
}

// Jumps to the resting value, skipping any delay and time left. The flag goes up before user code
// runs, so a nested Kill finds the tween already ended and completion runs once. The per-frame
// update callback isn't called on this path.
void Complete(TweenCore& t) {
    if (t.killed) return;
    t.killed = true;
    if (TargetGone(t)) return;
    Guarded(t, [&] {
        // A tween completed during its delay hasn't read its start yet, and a yoyo with an even
        // count needs that value to come to rest on it.
        StartIfNeeded(t);
        t.apply(Evaluate(t.ease, EndFraction(t)));
        if (t.onComplete) t.onComplete();
    });
}

void Advance(TweenCore& t, double dt) {
    // Checked before any closure runs, because the transform tweens hold plain references into the
    // target's object.
    if (TargetGone(t)) {
        t.killed = true;
        return;
    }
    t.elapsed += dt;
    double played = t.elapsed - t.delay;
    // Still in the delay, so the start value stays unread. Time beyond the delay isn't lost: with
    // a 0.5 s delay and 0.53 s elapsed, the first play begins 0.03 s in.
    if (played < 0) return;
    Guarded(t, [&] {
        StartIfNeeded(t);
        // A duration of 0 or less gives a total of 0 even for endless loops, so the tween finishes
        // on its first step after the delay and the divisions by duration below are never reached.
        double total = t.duration <= 0 ? 0
                       : t.loops < 0  ? std::numeric_limits<double>::infinity()
                                      : double(t.duration) * t.loops;
        bool finished = played >= total;
        float fraction = EndFraction(t);
        if (!finished) {
            // For a 2 s yoyo of 3 plays with 3.5 s played, loop is 1 and the fraction 0.75; loop 1
            // is odd, so it is mirrored to 0.25.
            double loop = std::floor(played / t.duration);
            fraction = static_cast<float>((played - loop * t.duration) / t.duration);
            if (t.loopType == LoopType::Yoyo && std::fmod(loop, 2.0) != 0) fraction = 1 - fraction;
        }
        t.apply(Evaluate(t.ease, fraction));
        // The setter is user code and may have killed this tween, in which case no further
        // callback is due.
        if (t.killed) return;
        if (t.onUpdate) t.onUpdate();
        if (t.killed || !finished) return;
        // Raised before the completion callback, so the handle already reads inactive there and a
        // KillAll from inside it passes this tween by.
        t.killed = true;
        if (t.onComplete) t.onComplete();
    });
}

void StepAll() {
    auto& list = System().tweens;
    // Read once, so all tweens in this step advance by the same frame times.
    float scaled = Time::deltaTime(), unscaled = Time::unscaledDeltaTime();
    // Tweens made during the step start next frame; killed ones are dropped
    // only here, so the pointers stay valid while callbacks run.
    size_t count = list.size();
    // Goes by index because a callback that makes a tween appends to this list, which may
    // reallocate it and would invalidate iterators.
    for (size_t i = 0; i < count; ++i) {
        TweenCore* t = list[i].get();
        if (t->killed || t->paused) continue;
        Advance(*t, t->unscaled ? unscaled : scaled);
    }
    std::erase_if(list, [](const std::shared_ptr<TweenCore>& t) { return t->killed; });
}

// Called for each new tween, but registers the hooks once per engine generation; a later engine
// with another generation gets its own. With no current engine the tween is just queued, and a
// later call can still hook it.
void HookEngine() {
    Engine* engine = Engine::CurrentOrNull();
    TweenSystem& sys = System();
    if (!engine || engine->Generation() == sys.hookedGeneration) return;
    sys.hookedGeneration = engine->Generation();
    engine->AddHook(FramePhase::Tweens, [] { StepAll(); });
    // Drops the tweens without completing them, so no completion callback runs at shutdown.
    engine->AddShutdownHook([] { System().tweens.clear(); });
}

Tween Add(std::shared_ptr<TweenCore> core, float duration, GameObject* target) {
    HookEngine();
    core->duration = duration;
    if (target) {
        core->hasTarget = true;
        core->target.Reset(target);
    }
    // The list's copy is the lasting owner, since the returned handle is weak.
    System().tweens.push_back(core);
    return Tween(core);
}

template <class T>
T LerpUnclamped(T a, T b, float k) {
    // The factor may leave 0 to 1 so that overshooting eases show: from 0 to 10 at 1.1 gives 11.
    return a + (b - a) * k;
}
template <>
Color LerpUnclamped(Color a, Color b, float k) {
    return Color::Lerp(a, b, k);
}

// The one shape of every tween: read the start at start, then set a blend of
// start and end. `aim` may move the end once the start is known.
template <class T>
Tween Make(std::function<T()> get, std::function<void(T)> set, T to, float duration,
           GameObject* target = nullptr, T (*aim)(T from, T to) = nullptr) {
    // Shared by both closures: start writes the ends that apply reads later, so each can't hold a
    // copy of its own.
    struct Ends {
        T from{}, to{};
    };
    auto ends = std::make_shared<Ends>(Ends{T{}, to});
    auto core = std::make_shared<TweenCore>();
    core->start = [ends, get = std::move(get), aim] {
        ends->from = get();
        // Runs after the start is read, since the corrected end depends on it.
        if (aim) ends->to = aim(ends->from, ends->to);
    };
    core->apply = [ends, set = std::move(set)](float k) { set(LerpUnclamped(ends->from, ends->to, k)); };
    return Add(std::move(core), duration, target);
}

template <class T>
Tween MakeValue(T from, T to, float duration, std::function<void(T)> onUpdate) {
    // The reader returns a constant, so the start is fixed at creation. The callback passed here
    // becomes the setter, apart from the one set by Tween::OnUpdate.
    return Make<T>([from] { return from; }, std::move(onUpdate), to, duration);
}

// Moves the end to within half a turn of the start on each axis. From 350 to 10 the difference is
// -340, which wraps to 20, so the tween runs from 350 to 370 instead of back through 180.
Vector3 ShortWay(Vector3 from, Vector3 to) {
    auto wrap = [](float d) { return d - 360.0f * std::round(d / 360.0f); };
    return from + Vector3{wrap(to.x - from.x), wrap(to.y - from.y), wrap(to.z - from.z)};
}

Tween MoveAxis(Transform& tr, int axis, float to, float duration) {
    // Only the one component is read and written, so tweens on different axes of the same
    // transform can run together.
    auto component = [axis](Vector3& v) -> float& { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
    return Make<float>([&tr, component] { return component(tr.localPosition); },
                       [&tr, component](float v) { component(tr.localPosition) = v; }, to, duration,
                       &tr.gameObject());
}

}  // namespace

// --- handle --------------------------------------------------------------------

Tween& Tween::SetEase(Ease ease) {
    // As in the other setters, once the core is gone the lock fails and the call does nothing, so
    // chaining on an old handle does no harm.
    if (auto c = core_.lock()) c->ease = ease;
    return *this;
}
Tween& Tween::SetDelay(float seconds) {
    // Progress is worked out from the delay on each step, so changing it midway shifts the tween
    // in time.
    if (auto c = core_.lock()) c->delay = seconds;
    return *this;
}
Tween& Tween::SetLoops(int count, LoopType type) {
    if (auto c = core_.lock()) {
        // A count of 0 gives a total of 0: the tween ends at its end value on the first step past
        // the delay.
        c->loops = count < 0 ? -1 : count;
        c->loopType = type;
    }
    return *this;
}
Tween& Tween::SetUpdate(bool unscaledTime) {
    if (auto c = core_.lock()) c->unscaled = unscaledTime;
    return *this;
}
Tween& Tween::OnUpdate(std::function<void()> callback) {
    // Replaces an earlier callback; they don't add up.
    if (auto c = core_.lock()) c->onUpdate = std::move(callback);
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> callback) {
    if (auto c = core_.lock()) c->onComplete = std::move(callback);
    return *this;
}
Tween& Tween::SetId(int id) {
    if (auto c = core_.lock()) c->id = id;
    return *this;
}
Tween& Tween::SetId(std::string id) {
    if (auto c = core_.lock()) c->id = std::move(id);
    return *this;
}
void Tween::Pause() {
    // StepAll skips paused tweens, so the delay stands still too. Kill still works on them.
    if (auto c = core_.lock()) c->paused = true;
}
void Tween::Play() {
    if (auto c = core_.lock()) c->paused = false;
}
void Tween::Kill(bool complete) {
    auto c = core_.lock();
    if (!c) return;
    if (complete)
        Complete(*c);
    else
        c->killed = true;
}
bool Tween::IsActive() const {
    auto c = core_.lock();
    // A killed tween stays in the list until the next step, so the lock alone wouldn't show that
    // it ended.
    return c && !c->killed;
}
bool Tween::IsPlaying() const {
    auto c = core_.lock();
    // Also true while the delay is still running.
    return c && !c->killed && !c->paused;
}

// --- facade --------------------------------------------------------------------

Tween Tweens::Value(float from, float to, float duration, std::function<void(float)> onUpdate) {
    return MakeValue(from, to, duration, std::move(onUpdate));
}
Tween Tweens::Value(Vector2 from, Vector2 to, float duration, std::function<void(Vector2)> onUpdate) {
    return MakeValue(from, to, duration, std::move(onUpdate));
}
Tween Tweens::Value(Vector3 from, Vector3 to, float duration, std::function<void(Vector3)> onUpdate) {
    return MakeValue(from, to, duration, std::move(onUpdate));
}
Tween Tweens::Value(Color from, Color to, float duration, std::function<void(Color)> onUpdate) {
    return MakeValue(from, to, duration, std::move(onUpdate));
}

Tween Tweens::To(std::function<float()> get, std::function<void(float)> set, float to, float duration) {
    return Make<float>(std::move(get), std::move(set), to, duration);
}
Tween Tweens::To(std::function<Vector2()> get, std::function<void(Vector2)> set, Vector2 to,
                 float duration) {
    return Make<Vector2>(std::move(get), std::move(set), to, duration);
}
Tween Tweens::To(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 to,
                 float duration) {
    return Make<Vector3>(std::move(get), std::move(set), to, duration);
}
Tween Tweens::To(std::function<Color()> get, std::function<void(Color)> set, Color to, float duration) {
    return Make<Color>(std::move(get), std::move(set), to, duration);
}

Tween Tweens::Move(Transform& tr, Vector3 to, float duration) {
    return Make<Vector3>([&tr] { return tr.position(); }, [&tr](Vector3 v) { tr.SetPosition(v); }, to,
                         duration, &tr.gameObject());
}
Tween Tweens::MoveLocal(Transform& tr, Vector3 to, float duration) {
    return Make<Vector3>([&tr] { return tr.localPosition; }, [&tr](Vector3 v) { tr.localPosition = v; },
                         to, duration, &tr.gameObject());
}
Tween Tweens::MoveLocalX(Transform& tr, float to, float duration) { return MoveAxis(tr, 0, to, duration); }
Tween Tweens::MoveLocalY(Transform& tr, float to, float duration) { return MoveAxis(tr, 1, to, duration); }
Tween Tweens::MoveLocalZ(Transform& tr, float to, float duration) { return MoveAxis(tr, 2, to, duration); }
Tween Tweens::Scale(Transform& tr, Vector3 to, float duration) {
    return Make<Vector3>([&tr] { return tr.localScale; }, [&tr](Vector3 v) { tr.localScale = v; }, to,
                         duration, &tr.gameObject());
}
Tween Tweens::RotateEuler(Transform& tr, Vector3 eulerTo, float duration) {
    return Make<Vector3>([&tr] { return tr.rotation().EulerAngles(); },
                         [&tr](Vector3 e) { tr.SetRotation(Quaternion::Euler(e)); }, eulerTo, duration,
                         &tr.gameObject(), ShortWay);
}
Tween Tweens::RotateLocalEuler(Transform& tr, Vector3 eulerTo, float duration) {
    return Make<Vector3>([&tr] { return tr.localRotation.EulerAngles(); },
                         [&tr](Vector3 e) { tr.localRotation = Quaternion::Euler(e); }, eulerTo, duration,
                         &tr.gameObject(), ShortWay);
}

namespace {
template <class Match>
int KillWhere(Match match, bool complete) {
    // A copy: completion callbacks may add tweens or kill others.
    auto snapshot = System().tweens;
    int ended = 0;
    for (auto& t : snapshot) {
        // Tested at each turn because an earlier completion callback may have killed this one,
        // which then isn't counted. Tweens added by such callbacks aren't in the snapshot and
        // survive.
        if (t->killed || !match(*t)) continue;
        ++ended;
        if (complete)
            Complete(*t);
        else
            t->killed = true;
    }
    return ended;
}
}  // namespace

int Tweens::KillAll(bool complete) {
    return KillWhere([](const TweenCore&) { return true; }, complete);
}
int Tweens::Kill(int id, bool complete) {
    return KillWhere(
        [id](const TweenCore& t) {
            // Null when the id is unset or a string, so those tweens never match a number.
            auto* v = std::get_if<int>(&t.id);
            return v && *v == id;
        },
        complete);
}
int Tweens::Kill(const std::string& id, bool complete) {
    return KillWhere(
        [&id](const TweenCore& t) {
            auto* v = std::get_if<std::string>(&t.id);
            return v && *v == id;
        },
        complete);
}
int Tweens::ActiveCount() {
    int n = 0;
    // Skips killed tweens awaiting removal; paused and delayed ones count.
    for (auto& t : System().tweens) n += t->killed ? 0 : 1;
    return n;
}

}  // namespace platform
