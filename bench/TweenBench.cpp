#include <benchmark/benchmark.h>

#include "platform/anim/Tween.h"
#include "platform/engine/Engine.h"

using namespace platform;

namespace {

// One frame of 1,000 running tweens of a number; they loop, so none ends.
void BM_StepThousandTweens(benchmark::State& state) {
    Engine engine;
    float sink = 0;
    for (int i = 0; i < 1000; ++i)
        Tweens::Value(0.f, 1.f, 1.f + i * 0.001f, [&sink](float v) { sink += v; })
            .SetEase(Ease::InOutSine)
            .SetLoops(-1, LoopType::Yoyo);
    for (auto _ : state) {
        engine.Step(1.0 / 60);
        benchmark::DoNotOptimize(sink);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_StepThousandTweens);

// The same with transform moves, which check their target every frame.
void BM_StepThousandTransformTweens(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < 1000; ++i)
        Tweens::MoveLocal(GameObject::Create("t")->transform(), {1, 2, 3}, 1.f).SetLoops(-1, LoopType::Yoyo);
    for (auto _ : state) engine.Step(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_StepThousandTransformTweens);

}  // namespace
