#pragma once
// Scene transitions. Only what the song scene hears so far; the transition work
// fills in the sequence itself.
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"

namespace game {

class TransicionManager : public platform::Component {
public:
    static TransicionManager* Instance() { return instance_; }

    // Raised once the exit animation of a transition has finished.
    platform::Event<> alTerminarTransicion;

    // True while a transition runs. Until the transition work lands a request
    // only loads the scene (when it is registered) and remembers its name.
    bool bloqueada = false;
    std::string escenaPedida;
    void IniciarTransicion(const std::string& scene, float /*delay*/ = 0) {
        escenaPedida = scene;
        if (auto* e = platform::Engine::CurrentOrNull(); e && e->HasScene(scene)) e->LoadScene(scene);
    }

protected:
    void Awake() override { platform::ClaimSingleton(instance_, this); }
    void OnDestroy() override { platform::ReleaseSingleton(instance_, this); }

private:
    static inline TransicionManager* instance_ = nullptr;
};

}  // namespace game
