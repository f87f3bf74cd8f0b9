#pragma once
// Runs the engine without a window at a fixed time step.
#include <functional>

#include "platform/engine/Engine.h"

namespace platform {

class HeadlessRunner {
public:
    explicit HeadlessRunner(Engine& engine, double stepSeconds = 1.0 / 60.0)
        : engine_(engine), step_(stepSeconds) {}

    // Called before each frame, to feed scripted input.
    void SetBeforeFrame(std::function<void(int frame)> hook) { beforeFrame_ = std::move(hook); }
    void RunFrames(int frames);
    // Runs until `done` holds or `maxFrames` passed; true when it held.
    bool RunUntil(const std::function<bool()>& done, int maxFrames);
    double StepSeconds() const { return step_; }
    int FramesRun() const { return frames_; }

private:
    void OneFrame();
    Engine& engine_;
    double step_;
    int frames_ = 0;
    std::function<void(int)> beforeFrame_;
};

}  // namespace platform
