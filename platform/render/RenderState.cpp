/*
 * Keeps one state for the process and compares engine generations on each call, so the hooks are
 * added once per change of generation.
 */
#include "platform/render/RenderState.h"

#include "platform/engine/Engine.h"

namespace platform::detail {

RenderState& Render() {
    static RenderState state;
    static int boundGeneration = 0;
    Engine* engine = Engine::CurrentOrNull();
    if (engine && engine->Generation() != boundGeneration) {
        boundGeneration = engine->Generation();
        engine->AddHook(FramePhase::Draw, [] {
            RenderState& s = state;
            // The finished list moves to last; the older one, now in current, is emptied for the
            // next frame.
            std::swap(s.last, s.current);
            s.current.Clear();
        });
        engine->AddShutdownHook([] { state = RenderState{}; });
    }
    return state;
}

}  // namespace platform::detail
