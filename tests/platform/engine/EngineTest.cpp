/*
 * Drives the engine in fixed steps and compares what components, routines, scene loads and events
 * did with expected lists. Components append their callbacks to a journal reached through a
 * file-level pointer, which the fixture aims at its own vector while a test runs; routines record
 * into their host's own list instead. The expected lists are in call order, so a change in the
 * engine's phase order fails a comparison even when the same calls are made. Objects are made by
 * static calls that name no engine, while the fixture's engine member is alive.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"

using namespace platform;

namespace {

// Borrowed from the running fixture, not owned. While it is null, Note drops what it is given.
std::vector<std::string>* gJournal = nullptr;

void Note(const std::string& s) {
    if (gJournal) gJournal->push_back(s);
}

class Recorder : public Component {
public:
    // Set through the callback of AddComponentWith, which has to run before Awake: the first
    // journal entry is expected to read "a.Awake", not "r.Awake".
    std::string tag = "r";
    int updates = 0;

protected:
    void Awake() override { Note(tag + ".Awake"); }
    void OnEnable() override { Note(tag + ".OnEnable"); }
    void Start() override { Note(tag + ".Start"); }
    void Update() override {
        ++updates;
        Note(tag + ".Update");
    }
    void LateUpdate() override { Note(tag + ".LateUpdate"); }
    void OnDisable() override { Note(tag + ".OnDisable"); }
    void OnDestroy() override { Note(tag + ".OnDestroy"); }
};

// Makes a new recorder during its first update.
class Spawner : public Component {
protected:
    void Update() override {
        // Without this guard each later frame would add one more recorder, and the journal
        // expected for the second frame would not hold.
        if (done) return;
        done = true;
        GameObject::Create("spawned")->AddComponentWith<Recorder>([](Recorder& r) { r.tag = "b"; });
    }
    bool done = false;
};

// Throws on every update, not just the first, so a test can count one logged error per frame.
class Thrower : public Component {
protected:
    void Update() override { throw std::runtime_error("boom"); }
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { gJournal = &journal; }
    // The engine member is destroyed after TearDown, so callbacks that run during its destruction
    // find a null pointer and record nothing.
    void TearDown() override { gJournal = nullptr; }
    void Frames(int n) {
        // The step length is fixed, so frames convert to seconds: 30 frames are 0.5 s at time
        // scale 1.
        for (int i = 0; i < n; ++i) engine.Step(1.0 / 60);
    }
    // Declared before engine and therefore destroyed after it.
    std::vector<std::string> journal;
    Engine engine;
};

TEST_F(EngineTest, LifecycleOrderIncludingObjectsMadeDuringAFrame) {
    GameObject* a = GameObject::Create("a");
    a->AddComponentWith<Recorder>([](Recorder& r) { r.tag = "a"; });
    a->AddComponent<Spawner>();
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));

    journal.clear();
    Frames(1);  // the spawned recorder wakes at once, starts next frame
    // b has no LateUpdate in this frame: a component that has not started yet is left out of the
    // late pass too.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Start", "a.Update", "b.Awake", "b.OnEnable",
                                                 "a.LateUpdate"}));
    journal.clear();
    Frames(1);
    // b.Update comes before a.LateUpdate, so late updates are a pass of their own after the
    // updates and do not follow object by object.
    EXPECT_EQ(journal, (std::vector<std::string>{"b.Start", "a.Update", "b.Update", "a.LateUpdate",
                                                 "b.LateUpdate"}));
    journal.clear();
    // Switching off and on again gives OnDisable and OnEnable but no second Start, as the list
    // below shows.
    a->SetActive(false);
    a->SetActive(true);
    Destroy(a);
    EXPECT_TRUE(a->IsAlive());  // destruction waits for the end of the frame
    // a is enabled again when it is destroyed, so a second OnDisable comes before OnDestroy, both
    // after b's late update.
    Frames(1);
    // An object waiting for destruction gets no more updates.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.OnDisable", "a.OnEnable", "b.Update",
                                                 "b.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(EngineTest, InactiveObjectWakesOnFirstActivationAndChildrenFollowParent) {
    GameObject* parent = GameObject::Create("p", nullptr, false);
    GameObject* child = GameObject::Create("c", parent);
    // The child's own flag is on, yet the inactive parent holds back even Awake, so the journal
    // stays empty through a whole frame.
    child->AddComponentWith<Recorder>([](Recorder& r) { r.tag = "c"; });
    EXPECT_TRUE(journal.empty());
    Frames(1);
    EXPECT_TRUE(journal.empty());
    parent->SetActive(true);
    Frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"c.Awake", "c.OnEnable", "c.Start", "c.Update",
                                                 "c.LateUpdate"}));
    journal.clear();
    child->SetActive(false);
    parent->SetActive(false);
    parent->SetActive(true);  // child stays off: its own flag is off
    // A single entry: switching the parent off finds the child already disabled, and switching it
    // on does not enable it.
    EXPECT_EQ(journal, (std::vector<std::string>{"c.OnDisable"}));
}

class Service : public Component {
public:
    // Static, so it outlasts one test's engine; the test destroys the holder before it ends and
    // checks that the pointer is null again.
    static inline Service* Instance = nullptr;

protected:
    void Awake() override { ClaimSingleton(Instance, this); }
    void OnDestroy() override { ReleaseSingleton(Instance, this); }
};

TEST_F(EngineTest, SecondSingletonRemovesItsObject) {
    GameObject* first = GameObject::Create("first");
    Service* s1 = first->AddComponent<Service>();
    // Held in a Ref because the object is gone after the next frame, when a plain pointer could no
    // longer be examined.
    Ref<GameObject> second(GameObject::Create("second"));
    second->AddComponent<Service>();
    Frames(1);
    // The second service's object has been destroyed by now, so its ReleaseSingleton must leave a
    // pointer held by another instance alone.
    EXPECT_EQ(Service::Instance, s1);
    EXPECT_FALSE(second);
    Destroy(first);
    Frames(1);
    EXPECT_EQ(Service::Instance, nullptr);
}

TEST_F(EngineTest, WeakReferencesReadEmptyAfterDestruction) {
    GameObject* o = GameObject::Create("o");
    Ref<GameObject> objRef(o);
    Ref<Recorder> compRef(o->AddComponent<Recorder>());
    // Converting to a Ref of the base type keeps following the same component, so both must empty
    // together when it is destroyed.
    Ref<Component> base = compRef;
    Destroy(compRef.Get());
    Frames(1);
    EXPECT_TRUE(objRef);
    EXPECT_FALSE(compRef);
    EXPECT_FALSE(base);
    EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
    Destroy(o);
    Frames(1);
    EXPECT_FALSE(objRef);
    // Using an empty Ref throws instead of reaching into a destroyed object.
    EXPECT_THROW(objRef->name(), std::logic_error);
}

TEST_F(EngineTest, ExceptionInOneComponentIsLoggedAndOthersRun) {
    LogCapture log;
    GameObject* o = GameObject::Create("stage");
    o->AddComponent<Thrower>();
    // Added after the thrower on the same object, so it would miss its updates if the exception
    // ended the pass.
    Recorder* r = o->AddComponent<Recorder>();
    Frames(3);
    EXPECT_EQ(r->updates, 3);
    // Three frames give three errors: the thrower stays in the update pass after failing.
    EXPECT_EQ(log.Count(LogLevel::Error), 3);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Thrower.Update"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "boom"));
}

TEST_F(EngineTest, QueriesFollowHierarchyOrder) {
    GameObject* root = GameObject::Create("root");
    GameObject* a = GameObject::Create("a", root);
    GameObject* a1 = GameObject::Create("a1", a);
    GameObject* b = GameObject::Create("b", root, false);
    // The recorders are added in the reverse of hierarchy order, so a result in creation order
    // would fail the comparisons below.
    Recorder* rb = b->AddComponent<Recorder>();
    Recorder* ra1 = a1->AddComponent<Recorder>();
    Recorder* rr = root->AddComponent<Recorder>();
    // b is inactive, so its recorder appears only when the call is passed true.
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>(), (std::vector<Recorder*>{rr, ra1}));
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>(true), (std::vector<Recorder*>{rr, ra1, rb}));
    // The search upwards begins at the object itself; a has no recorder, so from there it goes on
    // to root.
    EXPECT_EQ(a1->GetComponentInParent<Recorder>(), ra1);
    EXPECT_EQ(a->GetComponentInParent<Recorder>(), rr);
    EXPECT_EQ(engine.FindObjectOfType<Recorder>(), rr);
    EXPECT_EQ(root->FindChild("a/a1"), a1);
    EXPECT_EQ(root->FindChild("a/zz"), nullptr);
    // Offsets add up along the parents: (1,0,0) under (0,2,0) gives (1,2,0). The parent moves
    // after the child, so the child's position must take in later changes above it.
    a1->transform().localPosition = {1, 0, 0};
    a->transform().localPosition = {0, 2, 0};
    EXPECT_EQ(a1->transform().position(), (Vector3{1, 2, 0}));
}

// --- routines ---

class RoutineHost : public Component {
public:
    std::vector<std::string> steps;
    Routine Frames() {
        steps.push_back("begin:" + std::to_string(Time::frameCount()));
        co_await NextFrame{};
        steps.push_back("next:" + std::to_string(Time::frameCount()));
        co_await EndOfFrame{};
        steps.push_back("eof:" + std::to_string(Time::frameCount()));
    }
    Routine Seconds(double s, bool real) {
        if (real)
            co_await WaitForSecondsRealtime{s};
        else
            co_await WaitForSeconds{s};
        steps.push_back("after:" + std::to_string(Time::frameCount()));
    }
    // Takes a pointer because the flag changes during the wait; a bool would be copied into the
    // coroutine's frame and keep its first value. The flag must outlive the wait.
    Routine Until(const bool* flag) {
        co_await WaitUntil{[flag] { return *flag; }};
        steps.push_back("until");
    }
    Routine Child() {
        co_await NextFrame{};
        steps.push_back("child");
    }
    Routine Parent() {
        co_await Child();
        steps.push_back("parent");
    }
    Routine Throws() {
        co_await NextFrame{};
        throw std::runtime_error("routine broke");
    }
    // Has no end of its own, so it runs until something outside stops it.
    Routine Forever() {
        for (;;) {
            co_await NextFrame{};
            steps.push_back("tick");
        }
    }
};

TEST_F(EngineTest, RoutineWaitsForFramesAndEndOfFrame) {
    auto* h = GameObject::Create("h")->AddComponent<RoutineHost>();
    Frames(1);
    h->StartCoroutine(h->Frames());
    // The body runs up to its first co_await inside StartCoroutine, so "begin" is there before
    // another frame has passed.
    EXPECT_EQ(h->steps, (std::vector<std::string>{"begin:1"}));
    Frames(1);
    EXPECT_EQ(h->steps, (std::vector<std::string>{"begin:1", "next:2", "eof:2"}));
}

TEST_F(EngineTest, GameSecondsFreezeAtTimeScaleZeroRealSecondsDoNot) {
    auto* h = GameObject::Create("h")->AddComponent<RoutineHost>();
    h->StartCoroutine(h->Seconds(0.5, false));
    auto* r = GameObject::Create("r")->AddComponent<RoutineHost>();
    r->StartCoroutine(r->Seconds(0.5, true));
    Time::SetTimeScale(0);
    // 60 steps make one unscaled second, twice what r waits for, while h gains no game time at
    // all.
    Frames(60);
    EXPECT_TRUE(h->steps.empty());
    EXPECT_EQ(r->steps.size(), 1u);
    Time::SetTimeScale(1);
    // 29 steps are about 0.483 s and the two after them reach about 0.517 s, which keeps both
    // checks clear of rounding at exactly 0.5 s.
    Frames(29);
    EXPECT_TRUE(h->steps.empty());
    Frames(2);
    EXPECT_EQ(h->steps.size(), 1u);
}

TEST_F(EngineTest, RoutinesEndWithTheirOwnerAndChildrenRunToTheEnd) {
    GameObject* o = GameObject::Create("o");
    auto* h = o->AddComponent<RoutineHost>();
    int id = h->StartCoroutine(h->Forever());
    h->StartCoroutine(h->Parent());
    Frames(2);
    // "parent" follows "child" before the second "tick": the awaiting routine goes on in the frame
    // its child ends, without losing another one.
    EXPECT_EQ(h->steps, (std::vector<std::string>{"tick", "child", "parent", "tick"}));
    EXPECT_TRUE(engine.IsRoutineRunning(id));
    o->SetActive(false);
    Frames(1);
    EXPECT_FALSE(engine.IsRoutineRunning(id));
    o->SetActive(true);
    // A new routine after reactivation, so the checks below cover destruction and not the
    // deactivation already tested.
    id = h->StartCoroutine(h->Forever());
    Ref<RoutineHost> ref(h);
    Destroy(o);
    Frames(2);
    EXPECT_FALSE(engine.IsRoutineRunning(id));
    EXPECT_FALSE(ref);
}

TEST_F(EngineTest, ThrowingRoutineIsLoggedAndEnded) {
    LogCapture log;
    auto* h = GameObject::Create("h")->AddComponent<RoutineHost>();
    int id = h->StartCoroutine(h->Throws());
    // The throw comes after a wait, so it surfaces while the engine steps and not in
    // StartCoroutine.
    Frames(2);
    EXPECT_FALSE(engine.IsRoutineRunning(id));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "routine broke"));
}

TEST_F(EngineTest, PredicateAndDelayedCalls) {
    auto* h = GameObject::Create("h")->AddComponent<RoutineHost>();
    bool flag = false;
    h->StartCoroutine(h->Until(&flag));
    int fired = 0, unscaledFired = 0;
    h->Invoke([&] { ++fired; }, 0.25f);
    h->Invoke([&] { ++unscaledFired; }, 0.25f, true);
    // Due at 0.1 s, well within the test; had the cancel failed, fired would end at 101.
    int cancelled = h->Invoke([&] { fired += 100; }, 0.1f);
    h->CancelInvoke(cancelled);
    Frames(5);
    EXPECT_TRUE(h->steps.empty());
    flag = true;
    Time::SetTimeScale(0);
    // Unscaled time reaches 25 steps, about 0.417 s, past the 0.25 s delay; game time stays at the
    // first 5 steps. The WaitUntil predicate is still polled at time scale 0.
    Frames(20);
    EXPECT_EQ(h->steps, (std::vector<std::string>{"until"}));
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(unscaledFired, 1);
    Time::SetTimeScale(1);
    // 5 steps before the freeze and 10 now make 0.25 s of game time, exactly the delay, so the
    // call is due in the frame that reaches it.
    Frames(10);
    EXPECT_EQ(fired, 1);
}

// --- scenes ---

TEST_F(EngineTest, SceneLoadsReplaceObjectsAndKeepPersistentOnes) {
    int builtB = 0;
    engine.RegisterScene("A", [] {
        GameObject::Create("inA")->AddComponent<Recorder>();
        GameObject* keep = GameObject::Create("keeper");
        DontDestroyOnLoad(keep);
        // Not marked itself and added after the mark: it survives the load through its parent.
        GameObject::Create("keptChild", keep);
    });
    engine.RegisterScene("B", [&] { ++builtB; GameObject::Create("inB"); });
    ASSERT_TRUE(engine.LoadSceneImmediate("A"));
    Ref<GameObject> inA(engine.FindObject("inA"));
    ASSERT_TRUE(engine.LoadScene("B"));
    EXPECT_TRUE(inA);  // between frames, not at once
    Frames(1);
    EXPECT_FALSE(inA);
    EXPECT_EQ(builtB, 1);
    EXPECT_NE(engine.FindObject("keeper"), nullptr);
    EXPECT_NE(engine.FindObject("keptChild"), nullptr);
    EXPECT_NE(engine.FindObject("inB"), nullptr);
    EXPECT_EQ(engine.ActiveSceneName(), "B");
}

TEST_F(EngineTest, BackgroundLoadHoldsAtNinetyPercentUntilAllowed) {
    engine.RegisterScene("Menu", [] { GameObject::Create("menu"); });
    auto op = engine.LoadSceneAsync("Menu");
    ASSERT_TRUE(op);
    op->allowSceneActivation = false;
    // Many frames pass, yet the scene's builder has not run: progress stops at 0.9 until
    // activation is allowed.
    Frames(30);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(engine.FindObject("menu"), nullptr);
    op->allowSceneActivation = true;
    Frames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_NE(engine.FindObject("menu"), nullptr);
}

TEST_F(EngineTest, UnknownSceneIsAnErrorAndNothingChanges) {
    LogCapture log;
    engine.RegisterScene("A", [] { GameObject::Create("inA"); });
    engine.LoadSceneImmediate("A");
    EXPECT_FALSE(engine.LoadScene("Nowhere"));
    EXPECT_EQ(engine.LoadSceneAsync("Nowhere"), nullptr);
    // Gives a load that had been queued despite the error time to take effect and show up below.
    Frames(3);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Nowhere"));
    EXPECT_EQ(engine.ActiveSceneName(), "A");
    EXPECT_NE(engine.FindObject("inA"), nullptr);
}

TEST(EventTest, ListenersChangedDuringRaiseAreSafe) {
    Event<int> ev;
    std::vector<std::string> calls;
    // Captured by reference because the id is known only after the first listener has been
    // registered.
    int second = 0;
    ev.AddListener([&](int v) {
        calls.push_back("first" + std::to_string(v));
        ev.RemoveListener(second);
        ev.AddListener([&](int w) { calls.push_back("late" + std::to_string(w)); });
    });
    second = ev.AddListener([&](int) { calls.push_back("second"); });
    // The first listener removes the second, which must then be skipped in this same raise; the
    // one it adds is heard from the next raise on. The second raise adds another, again unheard,
    // and removes an id that is already gone.
    ev.Invoke(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first1"}));
    calls.clear();
    ev.Invoke(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first2", "late2"}));
}

}  // namespace
