#include "services/PostProcessManager.h"

namespace game {

void PostProcessManager::Awake() {
    // The newest song scene's manager takes over, even before the old one is gone.
    instance_ = this;
    if (!_profile) _profile = &platform::PostProcessProfile::Main();
}

void PostProcessManager::Start() {
    _grading = profileHasGrading ? _profile : nullptr;
    _depthOfField = profileHasDepthOfField ? _profile : nullptr;
}

void PostProcessManager::SetDepthOfField(bool value) {
    if (_depthOfField) _depthOfField->depthOfField = value;
}

void PostProcessManager::SetGradient(float value) {
    if (!_grading) return;
    gradient_.Kill();
    platform::PostProcessProfile* p = _grading;
    p->colorAdjustments = true;
    gradient_ = platform::Tweens::To([p] { return p->saturation; }, [p](float v) { p->saturation = v; }, value,
                                     kGradientSeconds);
}

void PostProcessManager::OnDestroy() {
    gradient_.Kill();
    SetDepthOfField(false);
    if (_grading) _grading->saturation = 0;
    // Only when still the current one: a newer scene's manager may have taken over.
    platform::ReleaseSingleton(instance_, this);
}

}  // namespace game
