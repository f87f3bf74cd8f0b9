#pragma once
// The song scene's post-processing: the depth of field that blurs the stage
// during a pause and after a loss, and the saturation that greys it out.
#include "platform/anim/Tween.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Quality.h"

namespace game {

class PostProcessManager : public platform::Component {
public:
    static constexpr float kGradientSeconds = 1.5f;

    static PostProcessManager* Instance() { return instance_; }

    PostProcessManager() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    void SetDepthOfField(bool value);
    // Eases the saturation to `value` in 1.5 s; a new call takes over from the
    // one under way.
    void SetGradient(float value);
    // After a quality change; nothing on screen changes.
    void CheckPostProcessState() {}

    // Scene values: the profile (the window's own when unset) and which
    // settings it carries.
    platform::PostProcessProfile* _profile = nullptr;
    bool profileHasGrading = true;
    bool profileHasDepthOfField = true;

    bool HasGrading() const { return _grading != nullptr; }
    bool HasDepthOfField() const { return _depthOfField != nullptr; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    platform::PostProcessProfile* _grading = nullptr;
    platform::PostProcessProfile* _depthOfField = nullptr;
    platform::Tween gradient_;
    static inline PostProcessManager* instance_ = nullptr;
};

}  // namespace game
