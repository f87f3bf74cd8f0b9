#pragma once
// The persistent root of the long-lived services of the first scene; a later
// copy (a restart through the first scene) removes itself with its children.
#include "platform/engine/GameObject.h"

namespace game {

class SingletonObject : public platform::Component {
public:
    static SingletonObject* Instance() { return instance_; }

    SingletonObject() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

protected:
    void Awake() override {
        if (platform::ClaimSingleton(instance_, this)) platform::DontDestroyOnLoad(gameObject()->root());
    }
    void OnDestroy() override { platform::ReleaseSingleton(instance_, this); }

private:
    static inline SingletonObject* instance_ = nullptr;
};

}  // namespace game
