/*
 * Runs one state machine on an object. values_ holds the live parameter values at the same
 * positions as the controller's parameter list, and state_ points into the controller, which
 * controller_ keeps alive. Play, EnsureState and TakeTransition all enter a state through
 * ChangeState, while SetController only clears it. Event receivers and hooks may call Play or
 * SetController in the middle of a step, so epoch_ grows at each change and the running step stops
 * when it finds a different number.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace platform {
namespace {

constexpr float kShortestLength = 1e-4f;  // a state of no length still ends
constexpr int kMostLoopsPerStep = 64;     // events of a huge step are not all replayed

const char* KindName(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Float: return "Float";
        case AnimatorParameterType::Int: return "Int";
        case AnimatorParameterType::Bool: return "Bool";
        case AnimatorParameterType::Trigger: return "Trigger";
    }
    return "?";
}

// Not symmetric: GetBool and SetBool accept a trigger, but SetTrigger and ResetTrigger refuse a
// bool.
bool Fits(AnimatorParameterType have, AnimatorParameterType want) {
    // A trigger reads like a bool.
    return have == want || (want == AnimatorParameterType::Bool && have == AnimatorParameterType::Trigger);
}

}  // namespace

bool AnimatorStateInfo::IsName(const std::string& stateName) const {
    static const std::string kLayerPrefix = "Base Layer.";
    return stateName == name || (stateName.size() == kLayerPrefix.size() + name.size() &&
                                 stateName.compare(0, kLayerPrefix.size(), kLayerPrefix) == 0 &&
                                 stateName.compare(kLayerPrefix.size(), std::string::npos, name) == 0);
}

// The controller's parameters must all be added before this call, since values_ is sized here and
// one index later serves both lists. No exit hook runs for the dropped state; the next EnsureState
// enters the new default.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    values_.clear();
    if (controller_)
        for (const AnimatorParameter& p : controller_->parameters())
            values_.push_back({p.defaultFloat, p.defaultInt, p.type == AnimatorParameterType::Bool && p.defaultBool});
    state_ = nullptr;
    time_ = 0;
    ++epoch_;
}

int Animator::Index(const std::string& name) const {
    if (!controller_) return -1;
    const auto& params = controller_->parameters();
    for (size_t i = 0; i < params.size(); ++i)
        if (params[i].name == name) return static_cast<int>(i);
    return -1;
}

// Shared gate of the setters and getters: a null return has already been logged, so setters do
// nothing and getters answer false or 0.
const Animator::Value* Animator::Find(const std::string& name, AnimatorParameterType type, const char* op) const {
    int i = Index(name);
    if (i < 0) {
        Log::Warning("Animator.{0}: parameter '{1}' does not exist on '{2}'", op, name,
                     gameObject() ? gameObject()->name() : std::string());
        return nullptr;
    }
    AnimatorParameterType have = controller_->parameters()[i].type;
    if (!Fits(have, type)) {
        Log::Warning("Animator.{0}: parameter '{1}' is a {2}, not a {3}", op, name, KindName(have), KindName(type));
        return nullptr;
    }
    return &values_[i];
}

Animator::Value* Animator::Find(const std::string& name, AnimatorParameterType type, const char* op) {
    return const_cast<Value*>(static_cast<const Animator*>(this)->Find(name, type, op));
}

void Animator::SetTrigger(const std::string& name) {
    if (Value* v = Find(name, AnimatorParameterType::Trigger, "SetTrigger")) v->b = true;
}
void Animator::ResetTrigger(const std::string& name) {
    if (Value* v = Find(name, AnimatorParameterType::Trigger, "ResetTrigger")) v->b = false;
}
void Animator::SetBool(const std::string& name, bool value) {
    if (Value* v = Find(name, AnimatorParameterType::Bool, "SetBool")) v->b = value;
}
bool Animator::GetBool(const std::string& name) const {
    const Value* v = Find(name, AnimatorParameterType::Bool, "GetBool");
    return v && v->b;
}
void Animator::SetInteger(const std::string& name, int value) {
    if (Value* v = Find(name, AnimatorParameterType::Int, "SetInteger")) v->i = value;
}
int Animator::GetInteger(const std::string& name) const {
    const Value* v = Find(name, AnimatorParameterType::Int, "GetInteger");
    return v ? v->i : 0;
}
void Animator::SetFloat(const std::string& name, float value) {
    if (Value* v = Find(name, AnimatorParameterType::Float, "SetFloat")) v->f = value;
}
float Animator::GetFloat(const std::string& name) const {
    const Value* v = Find(name, AnimatorParameterType::Float, "GetFloat");
    return v ? v->f : 0;
}

std::vector<AnimatorParameter> Animator::parameters() const {
    if (!controller_) return {};
    return {controller_->parameters().begin(), controller_->parameters().end()};
}

int Animator::parameterCount() const { return controller_ ? static_cast<int>(controller_->parameters().size()) : 0; }

bool Animator::HasState(const std::string& stateName, int layer) const {
    return (layer == 0 || layer == -1) && controller_ && controller_->FindState(stateName);
}

// The state already playing is not skipped: playing it again runs its exit and enter hooks and
// resets its time.
void Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
    const AnimatorStateDef* s = HasState(stateName, layer) ? controller_->FindState(stateName) : nullptr;
    if (!s) {
        Log::Warning("Animator.Play: state '{0}' not found on '{1}'", stateName,
                     gameObject() ? gameObject()->name() : std::string());
        return;
    }
    ChangeState(s, normalizedTime);
}

// Time over length, not wrapped: 3 s into a 2 s state gives 1.5. A zero length counts as 0.0001 s,
// so a 0.016 s step already reads about 160, past an exit time of 1.
float Animator::Normalized() const {
    return state_ ? time_ / std::max(state_->length, kShortestLength) : 0;
}

AnimatorStateInfo Animator::Info() const {
    if (!state_) return {};
    return {state_->name, Normalized(), state_->length, state_->loop};
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (layer != 0 && layer != -1) Log::Warning("Animator: there is only layer 0, not {0}", layer);
    // Asking before the first step reports the default state at time 0 without entering it, so no
    // hook runs.
    if (state_ || !controller_) return Info();
    const AnimatorStateDef* d = controller_->DefaultState();  // not started yet
    return d ? AnimatorStateInfo{d->name, 0, d->length, d->loop} : AnimatorStateInfo{};
}

// Collects references first, as a hook may add or remove components during the walk, and looks
// each one up again just before its call. Whether a hook is enabled is tested only while
// collecting.
template <class F>
void Animator::ForEachHook(F&& f) {
    std::vector<Ref<Component>> hooks;
    for (IStateHook* h : gameObject()->GetComponents<IStateHook>())
        if (auto* c = dynamic_cast<Component*>(h); c && c->enabled()) hooks.emplace_back(c);
    for (const Ref<Component>& ref : hooks)
        if (Component* c = ref.Get()) Engine::Current().Guard(c, "state hook", [&] { f(*dynamic_cast<IStateHook*>(c)); });
}

void Animator::ChangeState(const AnimatorStateDef* state, float normalizedTime) {
    // Exit hooks still see the old state as current; state_, time_ and epoch_ change before the
    // enter hooks run.
    if (state_) {
        AnimatorStateInfo old = Info();
        ForEachHook([&](IStateHook& h) { h.OnStateExit(*this, old); });
    }
    state_ = state;
    time_ = normalizedTime * std::max(state->length, kShortestLength);
    ++epoch_;
    AnimatorStateInfo now = Info();
    ForEachHook([&](IStateHook& h) { h.OnStateEnter(*this, now); });
}

void Animator::EnsureState() {
    if (state_ || !controller_) return;
    if (const AnimatorStateDef* d = controller_->DefaultState()) ChangeState(d, 0);
}

void Animator::Start() { EnsureState(); }

void Animator::Update() {
    Advance(updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

// With seconds 0.1, speed 2 and a state speed of 0.5, the state moves on 0.1 s. At most one
// transition is taken per step and its target starts at 0, so time past the exit is not carried
// over.
void Animator::Advance(float seconds) {
    // Covers a step made by hand before Start, and the first step after SetController cleared the
    // state.
    EnsureState();
    if (!state_) return;
    int epoch = epoch_;
    float from = Normalized();
    time_ += seconds * speed * state_->speed;
    FireEvents(from, Normalized());
    if (epoch != epoch_ || !state_) return;  // an event played another state
    AnimatorStateInfo info = Info();
    ForEachHook([&](IStateHook& h) { h.OnStateUpdate(*this, info); });
    // An update hook may have switched the state or cleared it, and TakeTransition reads state_
    // without a null check.
    if (epoch != epoch_) return;
    TakeTransition();
}

// Events whose time lies in [from, to): each is sent once as the time passes it,
// and once a loop in looping states.
void Animator::FireEvents(float from, float to) {
    if (state_->events.empty() || to <= from) return;
    const AnimatorStateDef* state = state_;
    int epoch = epoch_;
    // Whole loops touched by the step. Going from 0.9 to 1.2 covers loops 0 and 1, so an event at
    // 0.1 is tried at 0.1 and 1.1, and only 1.1 is in range. A state that does not loop tries loop
    // 0 alone.
    int first = state->loop ? static_cast<int>(std::floor(from)) : 0;
    int last = state->loop ? static_cast<int>(std::floor(to)) : 0;
    // Drops the oldest loops of a long step: going from 0 to 100 begins at loop 36.
    first = std::max(first, last - kMostLoopsPerStep);
    for (int k = first; k <= last; ++k)
        for (const AnimationEventDef& e : state->events) {
            float at = static_cast<float>(k) + e.normalizedTime;
            if (at < from || at >= to) continue;
            SendEvent(e);
            // A receiver that set a new controller may have freed the events being walked, so
            // nothing more is read from them.
            if (epoch != epoch_) return;
        }
}

void Animator::SendEvent(const AnimationEventDef& e) {
    std::vector<Ref<Component>> receivers;
    for (IAnimationEventReceiver* r : gameObject()->GetComponents<IAnimationEventReceiver>())
        if (auto* c = dynamic_cast<Component*>(r)) receivers.emplace_back(c);
    bool handled = false;
    for (const Ref<Component>& ref : receivers)
        if (Component* c = ref.Get())
            Engine::Current().Guard(c, "OnAnimationEvent", [&] {
                // The call stands left of the "or", so an earlier success cannot short-circuit it
                // and later receivers still get the event.
                handled = dynamic_cast<IAnimationEventReceiver*>(c)->OnAnimationEvent(e.functionName, e.intParameter) ||
                          handled;
            });
    if (!handled)
        Log::Warning("AnimationEvent '{0}' on state '{1}' of '{2}' has no receiver", e.functionName,
                     state_ ? state_->name : std::string(), gameObject()->name());
}

// An unknown parameter, or a mode that does not suit the parameter's type, makes the condition
// false and so blocks its transition.
bool Animator::ConditionHolds(const AnimatorCondition& c) const {
    int i = Index(c.parameter);
    if (i < 0) return false;
    const Value& v = values_[i];
    switch (controller_->parameters()[i].type) {
        case AnimatorParameterType::Trigger:
        case AnimatorParameterType::Bool:
            return c.mode == ConditionMode::If ? v.b : c.mode == ConditionMode::IfNot ? !v.b : false;
        case AnimatorParameterType::Int:
            switch (c.mode) {
                case ConditionMode::Equals: return v.i == static_cast<int>(c.threshold);
                case ConditionMode::NotEqual: return v.i != static_cast<int>(c.threshold);
                case ConditionMode::Greater: return static_cast<float>(v.i) > c.threshold;
                case ConditionMode::Less: return static_cast<float>(v.i) < c.threshold;
                default: return false;
            }
        case AnimatorParameterType::Float:
            switch (c.mode) {
                case ConditionMode::Greater: return v.f > c.threshold;
                case ConditionMode::Less: return v.f < c.threshold;
                case ConditionMode::Equals: return v.f == c.threshold;
                case ConditionMode::NotEqual: return v.f != c.threshold;
                default: return false;
            }
    }
    return false;
}

void Animator::TakeTransition() {
    const auto& all = controller_->transitions();
    for (int pass = 0; pass < 2; ++pass)  // any state first
        for (const AnimatorTransition& t : all) {
            bool fromAny = t.from.empty();
            if (fromAny != (pass == 0)) continue;
            if (!fromAny && t.from != state_->name) continue;
            // Without this, an any-state transition on a lasting condition, such as an int staying
            // equal to 0, would re-enter its own target on each step.
            if (fromAny && t.to == state_->name && !t.canTransitionToSelf) continue;
            const AnimatorStateDef* target = controller_->FindState(t.to);
            if (!target) continue;
            // With no conditions the wait applies even if hasExitTime is false. Normalized time
            // keeps growing in loops, so an exit time of 0.5 stays satisfied from then on instead
            // of once per loop.
            if ((t.hasExitTime || t.conditions.empty()) && Normalized() < t.exitTime) continue;
            if (!std::all_of(t.conditions.begin(), t.conditions.end(),
                             [&](const AnimatorCondition& c) { return ConditionHolds(c); }))
                continue;
            // Triggers are cleared before ChangeState so that one set again by its hooks survives,
            // and because those hooks may replace the controller that owns t. Index cannot give -1
            // here, since each condition has just held.
            for (const AnimatorCondition& c : t.conditions) {
                int i = Index(c.parameter);
                if (controller_->parameters()[i].type == AnimatorParameterType::Trigger) values_[i].b = false;
            }
            ChangeState(target, 0);
            return;
        }
}

}  // namespace platform
