#pragma once
// Scene transitions. Only what the song scene hears so far; the transition work
// fills in the sequence itself.
#include <string>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"

namespace game {

class TransicionManager : public platform::Component {
public:
    static TransicionManager* Instance() { return instance_; }

    // Raised once the exit animation of a transition has finished.
    platform::Event<> alTerminarTransicion;

    // Starts a transition to a scene. For now the request is only kept in
    // `escenasPedidas` (the scene is not loaded), so callers can be checked.
    static void IniciarTransicion(const std::string& sceneToGo, float delay, bool doSpecialFadeOut) {
        (void)delay;
        (void)doSpecialFadeOut;
        if (instance_) instance_->escenasPedidas.push_back(sceneToGo);
    }
    std::vector<std::string> escenasPedidas;
    // Stand-in: true while a transition runs.
    static inline bool bloqueada = false;

protected:
    void Awake() override { platform::ClaimSingleton(instance_, this); }
    void OnDestroy() override { platform::ReleaseSingleton(instance_, this); }

private:
    static inline TransicionManager* instance_ = nullptr;
};

}  // namespace game
