/*
 * Runs the game frame by frame for the one engine that may exist at a time. Step advances the
 * clocks, then calls component callbacks, routines, delayed calls, posted calls and hooks in a
 * fixed order, and ends with queued destruction and any scene change. The engine owns the objects;
 * the lists of components and pending starts hold plain pointers, which destruction sets to null
 * and Compact removes. Stopping or cancelling only sets a flag, and the entry is swept out later
 * by the loop that runs its list.
 */
#include "platform/engine/Engine.h"

#include <algorithm>
#include <stdexcept>

namespace platform {

Time::State Time::s{};

// One coroutine and its owner. hasOwner tells a routine started without an owner, which runs on,
// from one whose owner has gone, which must end; the owner reference is empty in both cases. The
// coroutine frame behind handle is freed by RunRoutines or the engine's destructor, not when
// finished is set.
struct Engine::RoutineState {
    int id;
    Ref<Component> owner;
    bool hasOwner;
    Routine::Handle handle;
    bool finished = false;
};

// A call waiting for its time. due is a moment on the scaled or the unscaled clock, as unscaled
// says, and cancelled also marks a call that has already been taken to run.
struct Engine::Delayed {
    int id;
    Ref<Component> owner;
    bool hasOwner;
    std::function<void()> call;
    double due;
    bool unscaled;
    bool cancelled = false;
};

namespace detail {
int CurrentFrame() { return Time::frameCount(); }
bool InEndOfFramePhase() {
    Engine* e = Engine::CurrentOrNull();
    return e && e->inEndOfFrame_;
}
double GameTime() { return Time::timeAsDouble(); }
double RealTime() { return Time::realtimeSinceStartupAsDouble(); }

// Gives the child its parent's owner, so both end with the same component. The child runs at once
// up to its first wait; the result is 0 if it finished in that time.
int StartChildRoutine(Routine::Handle parent, Routine child) {
    Engine& e = Engine::Current();
    Component* owner = nullptr;
    bool hasOwner = false;
    for (auto& st : e.routines_)
        if (st->id == parent.promise().stateId) {
            owner = st->owner.Get();
            hasOwner = st->hasOwner;
        }
    return e.AdoptRoutine(owner, hasOwner, child.Release());
}
}  // namespace detail

Engine::Engine() : generation_(++generations_) {
    if (current_) throw std::logic_error("only one engine may run at a time");
    current_ = this;
    Time::s = Time::State{};
}

Engine::~Engine() {
    // Everything goes, persistent objects too, with their callbacks.
    for (auto& o : objects_)
        if (!o->parent_) QueueDestroy(o.get());
    // Runs while current_ still points here, so OnDisable and OnDestroy callbacks can reach the
    // engine and its clocks.
    ProcessDestroyQueue();
    // Destroying the owners only marked their routines as finished, so the coroutine frames are
    // still there to free.
    for (auto& st : routines_)
        if (st->handle) st->handle.destroy();
    routines_.clear();
    delayed_.clear();
    for (auto& hook : shutdownHooks_) hook();
    objects_.clear();
    current_ = nullptr;
    Time::s = Time::State{};
}

Engine& Engine::Current() {
    if (!current_) throw std::logic_error("no engine is running");
    return *current_;
}

void Engine::ReportException(const Component* c, const char* callback, const char* what) {
    std::string who = c ? c->TypeName() : std::string("engine");
    std::string where = c && c->gameObject() ? c->gameObject()->name() : std::string();
    Log::Error("Exception in {0}.{1} (object '{2}'): {3}", who, callback, where, what);
}

// --- objects and lifecycle ---------------------------------------------------

GameObject* Engine::AddObject(const std::string& name, GameObject* parent, bool active) {
    objects_.push_back(std::unique_ptr<GameObject>(new GameObject(name, sceneSerial_)));
    // Each object has its own allocation, so this pointer stays good when objects_ grows.
    GameObject* o = objects_.back().get();
    o->activeSelf_ = active;
    if (parent) o->SetParent(parent);
    return o;
}

GameObject* Engine::FindObject(const std::string& name, bool includeInactive) const {
    for (const auto& o : objects_)
        if (!o->destroyQueued_ && o->name_ == name && (includeInactive || o->activeInHierarchy()))
            return o.get();
    return nullptr;
}

std::vector<GameObject*> Engine::RootObjects() const {
    std::vector<GameObject*> out;
    for (const auto& o : objects_)
        if (!o->parent_ && !o->destroyQueued_) out.push_back(o.get());
    return out;
}

void Engine::RegisterComponent(Component* c) { behaviours_.push_back(c); }

// Brings a component to life: Awake once, even if it is disabled, then OnEnable if it is active,
// then a place in the queue for Start. awoken_ is set before the callback, so a nested activation
// from inside Awake does not call it again.
void Engine::ActivateComponent(Component* c) {
    Ref<Component> alive(c);
    if (!c->awoken_) {
        c->awoken_ = true;
        Guard(c, "Awake", [c] { c->Awake(); });
    }
    // Awake may have destroyed, disabled or deactivated the component, so its state is read
    // afresh, and the reference is tested before c is used.
    if (!alive || c->destroyQueued_ || !c->enabled_ || !c->owner_->activeInHierarchy()) return;
    Guard(c, "OnEnable", [c] { c->OnEnable(); });
    if (!c->started_ && alive) pendingStart_.push_back(c);
}

// A component that has not had Awake gets no OnDisable either.
void Engine::DeactivateComponent(Component* c) {
    if (!c->awoken_) return;
    Guard(c, "OnDisable", [c] { c->OnDisable(); });
}

void Engine::HierarchyActiveChanged(GameObject* root, bool nowActive) {
    // Children whose own flag is off do not change with their parent.
    std::vector<GameObject*> changed;
    std::function<void(GameObject*)> walk = [&](GameObject* o) {
        changed.push_back(o);
        for (GameObject* c : o->children_)
            if (c->activeSelf_) walk(c);
    };
    walk(root);
    // The affected objects were gathered before the first callback, so a callback that changes the
    // hierarchy does not disturb the walk.
    for (GameObject* o : changed) {
        Ref<GameObject> alive(o);
        // Copied as references, because a callback may add or remove components of this same
        // object while the loop runs.
        std::vector<Ref<Component>> comps;
        for (auto& c : o->components_) comps.emplace_back(c.get());
        for (auto& ref : comps) {
            Component* c = ref.Get();
            if (!c || c->destroyQueued_ || !alive) continue;
            if (nowActive) {
                ActivateComponent(c);
            } else {
                if (c->enabled_) DeactivateComponent(c);
                // Routines end with their object's active state even when the component itself is
                // disabled. Delayed calls are left alone and still fire while the object is
                // inactive.
                StopRoutinesOf(c);
            }
        }
    }
}

// Marks an object, its components and everything below it, the parent ahead of its children.
// Nothing is freed yet, but the flag already hides them from FindObject and from the update loops,
// and a second request returns at once.
void Engine::QueueDestroy(GameObject* o) {
    if (o->destroyQueued_) return;
    o->destroyQueued_ = true;
    for (auto& c : o->components_) c->destroyQueued_ = true;
    destroyObjects_.push_back(o);
    for (GameObject* child : o->children_) QueueDestroy(child);
}

void Engine::QueueDestroy(Component* c) {
    if (c->destroyQueued_) return;
    c->destroyQueued_ = true;
    destroyComponents_.push_back(c);
}

void Engine::ProcessDestroyQueue() {
    // OnDestroy may destroy more; bounded so a bad loop cannot hang the frame.
    for (int round = 0; round < 64 && (!destroyObjects_.empty() || !destroyComponents_.empty());
         ++round) {
        // Taken into a local list, so what OnDestroy queues during this round goes to the next
        // one. Anything left after the last round stays queued for the next call.
        auto comps = std::move(destroyComponents_);
        destroyComponents_.clear();
        // Single components go before whole objects. One that was queued by itself and whose
        // object was queued afterwards is off the object's list by the time the object is handled,
        // so it gets its callbacks once.
        for (Component* c : comps) DestroyComponentNow(c);
        auto objs = std::move(destroyObjects_);
        destroyObjects_.clear();
        // Callbacks first for the whole batch, then free, so children are intact
        // while their parent's OnDestroy runs.
        for (GameObject* o : objs) {
            bool wasActive = o->activeInHierarchy();
            for (auto& c : o->components_) {
                if (wasActive && c->enabled_) DeactivateComponent(c.get());
                StopRoutinesOf(c.get());
                CancelDelayedCallsOf(c.get());
            }
        }
        for (GameObject* o : objs)
            for (auto& c : o->components_)
                if (c->awoken_) Guard(c.get(), "OnDestroy", [&] { c->OnDestroy(); });
        for (GameObject* o : objs) DestroyObjectNow(o);
    }
    Compact();
}

void Engine::DestroyComponentNow(Component* c) {
    GameObject* o = c->owner_;
    if (c->awoken_ && c->enabled_ && o->activeInHierarchy()) DeactivateComponent(c);
    StopRoutinesOf(c);
    CancelDelayedCallsOf(c);
    if (c->awoken_) Guard(c, "OnDestroy", [c] { c->OnDestroy(); });
    // The slot becomes null instead of being erased, so the other entries keep their index until
    // Compact sweeps the list.
    std::replace(behaviours_.begin(), behaviours_.end(), c, static_cast<Component*>(nullptr));
    std::replace(pendingStart_.begin(), pendingStart_.end(), c, static_cast<Component*>(nullptr));
    auto& list = o->components_;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == c) {
            list.erase(it);
            break;
        }
}

void Engine::DestroyObjectNow(GameObject* o) {
    for (auto& c : o->components_) {
        std::replace(behaviours_.begin(), behaviours_.end(), c.get(), static_cast<Component*>(nullptr));
        std::replace(pendingStart_.begin(), pendingStart_.end(), c.get(),
                     static_cast<Component*>(nullptr));
    }
    if (o->parent_ && !o->parent_->destroyQueued_) {
        auto& siblings = o->parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), o), siblings.end());
    }
    for (GameObject* child : o->children_) child->parent_ = nullptr;
    // Leaves an empty slot in objects_; needsCompact_ tells Compact to close the gaps after the
    // batch.
    for (auto& obj : objects_)
        if (obj.get() == o) {
            obj.reset();
            break;
        }
    needsCompact_ = true;
}

void Engine::Compact() {
    behaviours_.erase(std::remove(behaviours_.begin(), behaviours_.end(), nullptr), behaviours_.end());
    pendingStart_.erase(std::remove(pendingStart_.begin(), pendingStart_.end(), nullptr),
                        pendingStart_.end());
    if (needsCompact_) {
        objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
        needsCompact_ = false;
    }
}

// --- the frame ---------------------------------------------------------------

void Engine::RunStarts() {
    // Components that wake during a Start get theirs in the next frame.
    std::vector<Component*> batch;
    batch.swap(pendingStart_);
    for (Component*& c : batch) {
        if (!c) continue;
        // A component switched off and on again before its Start is queued twice; started_ drops
        // the second entry.
        if (c->started_ || c->destroyQueued_) continue;
        if (!c->isActiveAndEnabled()) continue;  // waits for its next OnEnable
        c->started_ = true;
        Component* self = c;
        Guard(self, "Start", [self] { self->Start(); });
    }
}

void Engine::Step(double realSeconds) {
    if (realSeconds < 0) realSeconds = 0;
    Time::State& t = Time::s;
    t.frameCount += 1;
    t.realtime += realSeconds;
    // Only the frame delta is capped, so after a long stall realtime moves by the full gap while
    // unscaled and scaled time move by at most kMaximumDeltaTime.
    float unscaled = static_cast<float>(std::min(realSeconds, double(Time::kMaximumDeltaTime)));
    t.unscaledDeltaTime = unscaled;
    t.unscaledTime += unscaled;
    // With timeScale 0.5 a 0.02 s frame moves game time by 0.01 s; with 0, game time stands still
    // while unscaled time goes on.
    t.deltaTime = unscaled * t.timeScale;
    t.time += t.deltaTime;

    RunStarts();
    // The count is fixed and the loop goes by index, because an Update may register components and
    // make the list reallocate. Newcomers have not had Start, so they would be skipped in this
    // frame anyway.
    size_t count = behaviours_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = behaviours_[i];
        if (!c || !c->wantsUpdate_ || !c->started_ || c->destroyQueued_ || !c->isActiveAndEnabled())
            continue;
        Guard(c, "Update", [c] { c->Update(); });
    }

    // Routines, delayed calls and posted calls come after every Update and before the tween and
    // timeline hooks, so LateUpdate sees the results of them all.
    RunRoutines(false);
    RunDelayedCalls();
    RunPosted();
    RunHooks(FramePhase::Tweens);
    RunHooks(FramePhase::Timeline);

    count = behaviours_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = behaviours_[i];
        if (!c || !c->wantsLateUpdate_ || !c->started_ || c->destroyQueued_ ||
            !c->isActiveAndEnabled())
            continue;
        Guard(c, "LateUpdate", [c] { c->LateUpdate(); });
    }

    RunHooks(FramePhase::Draw);
    // Lets InEndOfFramePhase tell code resumed by this pass which part of the frame it is in.
    inEndOfFrame_ = true;
    RunRoutines(true);
    inEndOfFrame_ = false;
    // Destruction waits until the frame's callbacks are done, so objects queued by this Step's own
    // phases can still be reached until here. The scene change follows it.
    ProcessDestroyQueue();
    ActivatePendingScene();
}

void Engine::RunHooks(FramePhase phase) {
    size_t count = hooks_.size();
    for (size_t i = 0; i < count && i < hooks_.size(); ++i) {
        if (hooks_[i].phase != phase) continue;
        // Works on a copy, because the hook may add or remove hooks and so move or destroy the
        // stored function while it runs. Hooks added now wait for the next pass.
        auto fn = hooks_[i].fn;
        try {
            fn();
        } catch (const std::exception& e) {
            Log::Error("Exception in a frame hook: {0}", e.what());
        }
    }
}

int Engine::AddHook(FramePhase phase, std::function<void()> hook) {
    hooks_.push_back({nextHookId_, phase, std::move(hook)});
    return nextHookId_++;
}

void Engine::RemoveHook(int id) {
    hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [id](const Hook& h) { return h.id == id; }),
                 hooks_.end());
}

void Engine::AddShutdownHook(std::function<void()> hook) { shutdownHooks_.push_back(std::move(hook)); }

void Engine::SetApplicationPaused(bool paused) {
    for (Component* c : FindObjectsOfType<Component>())
        if (c->enabled_ && c->awoken_) Guard(c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
}

void Engine::SetApplicationFocus(bool focused) {
    for (Component* c : FindObjectsOfType<Component>())
        if (c->enabled_ && c->awoken_) Guard(c, "OnApplicationFocus", [&] { c->OnApplicationFocus(focused); });
}

void Engine::NotifyApplicationQuit() {
    for (Component* c : FindObjectsOfType<Component>())
        if (c->enabled_ && c->awoken_) Guard(c, "OnApplicationQuit", [&] { c->OnApplicationQuit(); });
}

// --- routines ----------------------------------------------------------------

int Engine::StartRoutine(Component* owner, Routine routine) {
    // Returns 0 for a refused start, the same value as for a routine that finished before its
    // first wait.
    if (owner && !owner->owner_->activeInHierarchy()) {
        Log::Error("Routine not started: '{0}' is inactive", owner->owner_->name());
        return 0;
    }
    return AdoptRoutine(owner, owner != nullptr, routine.Release());
}

int Engine::AdoptRoutine(Component* owner, bool hasOwner, Routine::Handle h) {
    if (!h) return 0;
    auto st = std::make_unique<RoutineState>();
    st->id = nextRoutineId_++;
    st->owner.Reset(owner);
    st->hasOwner = hasOwner;
    st->handle = h;
    h.promise().stateId = st->id;
    RoutineState* raw = st.get();
    // Listed before its first resume, because a child started from inside the body looks up its
    // parent in routines_ by id. raw stays valid when the list grows, since each state is
    // allocated separately.
    routines_.push_back(std::move(st));
    ResumeRoutine(*raw);
    return raw->finished ? 0 : raw->id;
}

void Engine::ResumeRoutine(RoutineState& st) {
    // Above 0 while a routine body is on the stack; RunRoutines frees no coroutine frame until it
    // is back at 0.
    ++resumeDepth_;
    // Cleared first, so a routine that suspends without setting a wait counts as None and goes on
    // in the next main pass.
    st.handle.promise().wait = WaitState{};
    st.handle.resume();
    --resumeDepth_;
    if (st.handle.done()) {
        st.finished = true;
        // An exception ends this routine alone: it is logged and goes no further, and the routine
        // already counts as finished.
        if (auto err = st.handle.promise().error) {
            std::string who = st.owner ? st.owner->TypeName() : std::string("routine");
            try {
                std::rethrow_exception(err);
            } catch (const std::exception& e) {
                Log::Error("Exception in a routine of {0}: {1}", who, e.what());
            } catch (...) {
                Log::Error("Exception in a routine of {0}", who);
            }
        }
    }
}

// Tells whether a routine's wait is over in this pass. Each frame has a main pass and an
// end-of-frame pass, and most kinds of wait belong to one of them. The frame test keeps a wait
// from ending before the frame it names, even when its time is already up.
bool Engine::RoutineReady(RoutineState& st, bool endOfFrame) {
    WaitState& w = st.handle.promise().wait;
    int frame = Time::frameCount();
    switch (w.kind) {
        case WaitKind::None:
            return !endOfFrame;
        case WaitKind::NextFrame:
            return !endOfFrame && frame >= w.frame;
        case WaitKind::EndOfFrame:
            return endOfFrame && frame >= w.frame;
        case WaitKind::GameSeconds:
            // Measured on scaled time, so a timeScale of 0 holds this wait while a RealSeconds
            // wait goes on.
            return !endOfFrame && frame >= w.frame && Time::timeAsDouble() >= w.until;
        case WaitKind::RealSeconds:
            return !endOfFrame && frame >= w.frame && Time::realtimeSinceStartupAsDouble() >= w.until;
        case WaitKind::Until:
            if (endOfFrame || frame < w.frame) return false;
            try {
                // Asked in the main pass only. An empty predicate keeps the routine waiting, and
                // one that throws ends it.
                return w.predicate && w.predicate();
            } catch (const std::exception& e) {
                Log::Error("Exception in a routine's wait condition: {0}", e.what());
                st.finished = true;
                return false;
            }
        case WaitKind::Child:
            // Open to both passes. A child stands after its parent in the list, so one that
            // finishes in the main pass lets the parent go on in the same frame's end-of-frame
            // pass. An id no longer listed counts as finished.
            return !IsRoutineRunning(w.childId);
    }
    return false;
}

void Engine::RunRoutines(bool endOfFrame) {
    // Routines started during this pass have already run up to their first wait, so they are left
    // for the next pass.
    size_t count = routines_.size();
    for (size_t i = 0; i < count; ++i) {
        RoutineState* st = routines_[i].get();
        if (st->finished) continue;
        if (st->hasOwner) {
            Component* owner = st->owner.Get();
            // An inactive object ends the routine for good, and activating it again does not bring
            // it back. Disabling just the component is not tested here.
            if (!owner || owner->destroyQueued_ || !owner->owner_->activeInHierarchy()) {
                st->finished = true;
                continue;
            }
        }
        // Tested again, because the wait's predicate may itself have stopped this routine.
        if (RoutineReady(*st, endOfFrame) && !st->finished) ResumeRoutine(*st);
    }
    // Destroying a coroutine that is still executing is undefined behaviour, so frames are freed
    // only when no body is on the stack.
    if (resumeDepth_ == 0) {
        auto done = std::remove_if(routines_.begin(), routines_.end(), [](const auto& st) {
            if (!st->finished) return false;
            st->handle.destroy();
            return true;
        });
        routines_.erase(done, routines_.end());
    }
}

void Engine::StopRoutine(int id) {
    // Only marks it, so a routine may stop itself: it runs on to its next wait and is not resumed
    // after that. A parent waiting for it goes on as if it had finished.
    for (auto& st : routines_)
        if (st->id == id) st->finished = true;
}

void Engine::StopRoutinesOf(const Component* owner) {
    for (auto& st : routines_)
        if (st->hasOwner && st->owner.Get() == owner) st->finished = true;
}

bool Engine::IsRoutineRunning(int id) const {
    for (const auto& st : routines_)
        if (st->id == id) return !st->finished;
    return false;
}

// --- delayed calls and posted answers -----------------------------------------

int Engine::DelayedCall(Component* owner, std::function<void()> call, double seconds, bool unscaled) {
    auto d = std::make_unique<Delayed>();
    d->id = nextDelayedId_++;
    d->owner.Reset(owner);
    d->hasOwner = owner != nullptr;
    d->call = std::move(call);
    d->unscaled = unscaled;
    // At game time 10, a delay of 2.5 gives 12.5. The clock is picked once here, and
    // RunDelayedCalls compares against the same one.
    d->due = (unscaled ? Time::unscaledTimeAsDouble() : Time::timeAsDouble()) + seconds;
    delayed_.push_back(std::move(d));
    return delayed_.back()->id;
}

void Engine::CancelDelayedCall(int id) {
    for (auto& d : delayed_)
        if (d->id == id) d->cancelled = true;
}

void Engine::CancelDelayedCallsOf(const Component* owner) {
    for (auto& d : delayed_)
        if (d->hasOwner && d->owner.Get() == owner) d->cancelled = true;
}

void Engine::RunDelayedCalls() {
    // A call added by another delayed call waits for the next frame, even with a delay of 0, so a
    // call that schedules itself again cannot loop here.
    size_t count = delayed_.size();
    for (size_t i = 0; i < count; ++i) {
        Delayed* d = delayed_[i].get();
        if (d->cancelled) continue;
        Component* owner = d->owner.Get();
        if (d->hasOwner && (!owner || owner->destroyQueued_)) {
            d->cancelled = true;
            continue;
        }
        double now = d->unscaled ? Time::unscaledTimeAsDouble() : Time::timeAsDouble();
        if (now < d->due) continue;
        // Marked before it runs, so it cannot fire twice, and moved out so the function does not
        // depend on its entry.
        d->cancelled = true;
        auto call = std::move(d->call);
        Guard(owner, "Invoke", call);
    }
    delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(),
                                  [](const auto& d) { return d->cancelled; }),
                   delayed_.end());
}

void Engine::Post(std::function<void()> call) {
    // The queue has its own lock so that other threads can hand work to the engine's thread, where
    // RunPosted runs it.
    std::lock_guard<std::mutex> lock(postedMutex_);
    posted_.push_back(std::move(call));
}

void Engine::RunPosted() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(postedMutex_);
        // Taken out in one swap and run without the lock, so a posted call may itself call Post;
        // that one runs in the next frame.
        batch.swap(posted_);
    }
    for (auto& call : batch) Guard(nullptr, "posted answer", call);
}

// --- scenes ------------------------------------------------------------------

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) {
    // Registering a name again replaces its builder.
    scenes_[name] = std::move(builder);
}

bool Engine::LoadScene(const std::string& name) {
    if (!HasScene(name)) {
        Log::Error("Scene '{0}' couldn't be loaded because it has not been registered", name);
        return false;
    }
    // Only noted here and built at the end of Step; of several requests in one frame, the last one
    // counts.
    pendingScene_ = name;
    return true;
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(const std::string& name) {
    if (!HasScene(name)) {
        Log::Error("Scene '{0}' couldn't be loaded because it has not been registered", name);
        return nullptr;
    }
    pendingAsync_ = std::make_shared<AsyncOperation>();
    pendingAsync_->scene_ = name;
    return pendingAsync_;
}

bool Engine::LoadSceneImmediate(const std::string& name) {
    if (!HasScene(name)) {
        Log::Error("Scene '{0}' couldn't be loaded because it has not been registered", name);
        return false;
    }
    // Builds before returning, so non-persistent objects are destroyed now and not at the end of
    // the frame; a caller must not keep pointers to them.
    BuildScene(name);
    return true;
}

void Engine::ActivatePendingScene() {
    if (!pendingScene_.empty()) {
        std::string name;
        // Emptied before the build, so a LoadScene made by the builder is kept for the next frame.
        // An async load waits while a plain one is handled.
        name.swap(pendingScene_);
        BuildScene(name);
        return;
    }
    if (!pendingAsync_) return;
    // Loading takes a few frames; the last tenth waits for permission.
    AsyncOperation& op = *pendingAsync_;
    if (op.progress_ < 0.9f) {
        // From 0 this gives 0.3, 0.6 and 0.9 over three frames; the fourth builds the scene if
        // activation is allowed.
        op.progress_ = std::min(0.9f, op.progress_ + 0.3f);
        return;
    }
    if (!op.allowSceneActivation) return;
    // Keeps the operation alive through the build, with the pending slot already cleared, so a
    // builder may start another async load without losing it. Progress 1 and done are set only
    // after the scene is built.
    auto keep = pendingAsync_;
    pendingAsync_.reset();
    BuildScene(keep->scene_);
    keep->progress_ = 1.0f;
    keep->done_ = true;
}

void Engine::BuildScene(const std::string& name) {
    for (auto& o : objects_)
        if (o && !o->parent_ && !o->IsPersistent()) QueueDestroy(o.get());
    // The old scene is gone, callbacks included, before the serial changes and the builder runs.
    // Only roots were queued, since their children follow them; persistent roots stay.
    ProcessDestroyQueue();
    ++sceneSerial_;
    activeScene_ = name;
    // A copy, so the builder may register scenes, even under its own name, while it runs.
    SceneBuilder builder = scenes_[name];
    try {
        builder();
    } catch (const std::exception& e) {
        Log::Error("Exception while building scene '{0}': {1}", name, e.what());
    }
    // Sent even when the builder threw, so listeners may find a partly built scene.
    sceneLoaded_.Invoke(name);
}

}  // namespace platform
