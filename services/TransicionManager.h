#pragma once
// Scene transitions. Only what the song scene hears so far; the transition work
// fills in the sequence itself.
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"

namespace game {

class TransicionManager : public platform::Component {
public:
    static TransicionManager* Instance() { return instance_; }

    // Raised once the exit animation of a transition has finished.
    platform::Event<> alTerminarTransicion;

protected:
    void Awake() override { platform::ClaimSingleton(instance_, this); }
    void OnDestroy() override { platform::ReleaseSingleton(instance_, this); }

private:
    static inline TransicionManager* instance_ = nullptr;
};

}  // namespace game
