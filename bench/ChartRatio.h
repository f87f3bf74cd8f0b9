#pragma once
// Times one frame of a small and of a huge chart the same way and reports their
// ratio: the cost of a frame must not grow with the chart.
#include <benchmark/benchmark.h>

#include <chrono>

template <class Scene>  // Scene(int notes), with Frame()
void MeasureChartRatio(benchmark::State& state, int frames) {
    auto time = [frames](int notes) {
        Scene scene(notes);
        for (int i = 0; i < 600; ++i) scene.Frame();
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) scene.Frame();
        return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() / frames;
    };
    double small = 0, large = 0;
    for (auto _ : state) {
        small = time(400);
        large = time(100000);
    }
    state.counters["ns_400"] = small;
    state.counters["ns_100000"] = large;
    state.counters["ratio"] = large / small;
}
