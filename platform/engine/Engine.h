#pragma once
// The engine: owns every scene object, runs the frame in a fixed order, loads
// scenes by name, and steps routines, delayed calls and posted answers.
//
// Frame order: time → (input, fed by the front end before Step) → Start of new
// components, Update → routines, delayed calls, posted answers → tweens →
// timeline → LateUpdate → draw → end-of-frame routines → destruction → scene
// activation.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Time.h"

namespace platform {

enum class FramePhase { Tweens, Timeline, Draw };

// Progress of a background scene load: held at 0.9 until activation is allowed.
class AsyncOperation {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool allowSceneActivation = true;
    const std::string& sceneName() const { return scene_; }

private:
    friend class Engine;
    std::string scene_;
    float progress_ = 0;
    bool done_ = false;
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The running engine; throws when there is none.
    static Engine& Current();
    static Engine* CurrentOrNull() { return current_; }

    // One frame of `realSeconds` of wall time.
    void Step(double realSeconds);
    void RequestQuit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

    // Scenes.
    using SceneBuilder = std::function<void()>;
    void RegisterScene(const std::string& name, SceneBuilder builder);
    bool HasScene(const std::string& name) const { return scenes_.count(name) != 0; }
    // Loads between frames; an unknown name is a logged error and nothing changes.
    bool LoadScene(const std::string& name);
    // Loads right now (used once at start-up, before the first frame).
    bool LoadSceneImmediate(const std::string& name);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    const std::string& ActiveSceneName() const { return activeScene_; }
    Event<const std::string&>& SceneLoaded() { return sceneLoaded_; }

    // Scene queries over every live object, in creation order.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& o : objects_) {
            if (o->destroyQueued_ || (!includeInactive && !o->activeInHierarchy())) continue;
            if (T* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& o : objects_) {
            if (o->destroyQueued_ || (!includeInactive && !o->activeInHierarchy())) continue;
            for (T* t : o->GetComponents<T>()) out.push_back(t);
        }
        return out;
    }
    GameObject* FindObject(const std::string& name, bool includeInactive = false) const;
    std::vector<GameObject*> RootObjects() const;
    size_t ObjectCount() const { return objects_.size(); }

    // Routines and delayed calls; an owner of null makes them run until done.
    int StartRoutine(Component* owner, Routine routine);
    void StopRoutine(int id);
    void StopRoutinesOf(const Component* owner);
    bool IsRoutineRunning(int id) const;
    int DelayedCall(Component* owner, std::function<void()> call, double seconds, bool unscaled);
    void CancelDelayedCall(int id);
    void CancelDelayedCallsOf(const Component* owner);

    // Answers of hosted services: may be posted from any thread, run on the main
    // thread in the next frame.
    void Post(std::function<void()> call);

    // Per-frame hooks of the platform modules (tweens, timeline, drawing).
    int AddHook(FramePhase phase, std::function<void()> hook);
    void RemoveHook(int id);
    // Called once when this engine shuts down, so modules can drop their state.
    void AddShutdownHook(std::function<void()> hook);
    // Distinguishes engines over the life of the process (tests make many).
    int Generation() const { return generation_; }

    void SetApplicationPaused(bool paused);
    void SetApplicationFocus(bool focused);
    // Tells every live component that the application quits.
    void NotifyApplicationQuit();

    // Runs a callback of a component, logging what it throws.
    template <class F>
    bool Guard(const Component* c, const char* callback, F&& f) {
        try {
            f();
            return true;
        } catch (const std::exception& e) {
            ReportException(c, callback, e.what());
        } catch (...) {
            ReportException(c, callback, "unknown exception");
        }
        return false;
    }

private:
    friend class GameObject;
    friend class Component;
    friend void Destroy(GameObject*, float);
    friend void Destroy(Component*, float);
    friend void DontDestroyOnLoad(GameObject*);
    friend int detail::StartChildRoutine(Routine::Handle, Routine);

    struct RoutineState;
    struct Delayed;
    struct Hook {
        int id;
        FramePhase phase;
        std::function<void()> fn;
    };

    void ReportException(const Component* c, const char* callback, const char* what);
    GameObject* AddObject(const std::string& name, GameObject* parent, bool active);
    void RegisterComponent(Component* c);
    void ActivateComponent(Component* c);
    void DeactivateComponent(Component* c);
    void HierarchyActiveChanged(GameObject* root, bool nowActive);
    void QueueDestroy(GameObject* o);
    void QueueDestroy(Component* c);
    void ProcessDestroyQueue();
    void DestroyObjectNow(GameObject* o);
    void DestroyComponentNow(Component* c);
    void Compact();
    void RunStarts();
    void RunRoutines(bool endOfFrame);
    bool RoutineReady(RoutineState& st, bool endOfFrame);
    void ResumeRoutine(RoutineState& st);
    int AdoptRoutine(Component* owner, bool hasOwner, Routine::Handle h);
    void RunDelayedCalls();
    void RunPosted();
    void RunHooks(FramePhase phase);
    void ActivatePendingScene();
    void BuildScene(const std::string& name);

    static inline Engine* current_ = nullptr;
    static inline int generations_ = 0;
    int generation_;
    bool quitRequested_ = false;
    bool inEndOfFrame_ = false;
    int resumeDepth_ = 0;

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> behaviours_;
    std::vector<Component*> pendingStart_;
    std::vector<GameObject*> destroyObjects_;
    std::vector<Component*> destroyComponents_;
    bool needsCompact_ = false;

    std::unordered_map<std::string, SceneBuilder> scenes_;
    std::string activeScene_;
    int sceneSerial_ = 1;
    int buildingScene_ = 0;
    std::string pendingScene_;
    std::shared_ptr<AsyncOperation> pendingAsync_;
    Event<const std::string&> sceneLoaded_;

    std::vector<std::unique_ptr<RoutineState>> routines_;
    int nextRoutineId_ = 1;
    std::vector<std::unique_ptr<Delayed>> delayed_;
    int nextDelayedId_ = 1;
    std::mutex postedMutex_;
    std::vector<std::function<void()>> posted_;
    std::vector<Hook> hooks_;
    int nextHookId_ = 1;
    std::vector<std::function<void()>> shutdownHooks_;

    friend int detail::CurrentFrame();
    friend bool detail::InEndOfFramePhase();
};

}  // namespace platform
