/*
 * Measures the engine's own cost per frame with a thousand objects, first through component
 * updates that do nothing, then through coroutines resumed frame by frame. The scene is built
 * before the timed loop, and each Step counts as a thousand items, so the item rate reads as
 * updates or resumes per second.
 */
#include <benchmark/benchmark.h>

#include "platform/engine/Engine.h"

using namespace platform;

namespace {

class Empty : public Component {
protected:
    // A compiler barrier that emits no work of its own but keeps the body from being treated as
    // empty.
    void Update() override { benchmark::ClobberMemory(); }
};

// One frame of 1,000 active components whose updates do nothing.
void BM_FrameOfThousandComponents(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < 1000; ++i) GameObject::Create("o")->AddComponent<Empty>();
    // One untimed step keeps the components' first frame out of the measurement.
    engine.Step(1.0 / 60);
    for (auto _ : state) engine.Step(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FrameOfThousandComponents);

class Ticker : public Component {
public:
    Routine Loop() {
        // Never finishes, so the number of live routines stays at 1,000 for the whole run.
        for (;;) co_await NextFrame{};
    }
};

// 1,000 routines each resumed once a frame.
void BM_RoutineSteps(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < 1000; ++i) {
        auto* t = GameObject::Create("t")->AddComponent<Ticker>();
        t->StartCoroutine(t->Loop());
    }
    for (auto _ : state) engine.Step(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_RoutineSteps);

}  // namespace
