#pragma once
// Gameplay post-processing. The display-settings work drives the real profile;
// for now it keeps the last values asked for.
#include "platform/engine/GameObject.h"

namespace game {

class PostProcessManager : public platform::Component {
public:
    static PostProcessManager* Instance() { return instance_; }

    void SetDepthOfField(bool on) { depthOfField = on; }
    void SetGradient(int value) { gradient = value; }
    // After a quality change; nothing on screen changes yet.
    void CheckPostProcessState() {}

    bool depthOfField = false;
    int gradient = 0;

protected:
    void Awake() override { platform::ClaimSingleton(instance_, this); }
    void OnDestroy() override { platform::ReleaseSingleton(instance_, this); }

private:
    static inline PostProcessManager* instance_ = nullptr;
};

}  // namespace game
