#pragma once
// Designer events on life changes: healed, hurt, or hurt by more than a wrong tap.
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

namespace game {

class MngGameplay;
class MngVidaYPuntos;

class EventoPorVida : public platform::Component {
public:
    EventoPorVida() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }
    platform::Ref<MngGameplay> gameplay;  // MngGameplay::Singleton() when unset
    platform::Event<> AlCurar, AlLastimar, AlLastimarFull;
    int ultimaVida = 0;

    MngGameplay* Gameplay() const;
    void AlVariarVida(int v);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    platform::Ref<MngVidaYPuntos> fuente_;
    int listener_ = 0;
};

}  // namespace game
