/*
 * Gives static read access to one shared set of frame clocks, which the friend class Engine can
 * write directly; outside code can change only the time scale.
 */
#pragma once
// Frame time, as the engine advances it once per frame.
namespace platform {

class Time {
public:
    static float deltaTime() { return s.deltaTime; }
    static float unscaledDeltaTime() { return s.unscaledDeltaTime; }
    // Clocks are kept as doubles and narrowed on reading, since a float loses fine steps as the
    // total grows.
    static float time() { return static_cast<float>(s.time); }
    static double timeAsDouble() { return s.time; }
    static float unscaledTime() { return static_cast<float>(s.unscaledTime); }
    static double unscaledTimeAsDouble() { return s.unscaledTime; }
    static float realtimeSinceStartup() { return static_cast<float>(s.realtime); }
    static double realtimeSinceStartupAsDouble() { return s.realtime; }
    static float timeScale() { return s.timeScale; }
    // A negative scale is stored as 0, so the scale never asks time to run backwards.
    static void SetTimeScale(float scale) { s.timeScale = scale < 0 ? 0 : scale; }
    static int frameCount() { return s.frameCount; }
    static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;

private:
    friend class Engine;
    struct State {
        float deltaTime = 0, unscaledDeltaTime = 0, timeScale = 1;
        double time = 0, unscaledTime = 0, realtime = 0;
        int frameCount = 0;
    };
    static State s;
};

}  // namespace platform
