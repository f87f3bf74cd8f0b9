/*
 * Steps the engine by one fixed time step per frame, calling the optional hook first with the
 * count of frames already run, and starts no further frame once the engine asks to quit.
 */
#include "platform/front/headless/HeadlessRunner.h"

namespace platform {

void HeadlessRunner::OneFrame() {
    if (beforeFrame_) beforeFrame_(frames_);
    engine_.Step(step_);
    ++frames_;
}

void HeadlessRunner::RunFrames(int frames) {
    for (int i = 0; i < frames && !engine_.QuitRequested(); ++i) OneFrame();
}

bool HeadlessRunner::RunUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        if (engine_.QuitRequested()) return false;
        OneFrame();
    }
    return done();
}

}  // namespace platform
