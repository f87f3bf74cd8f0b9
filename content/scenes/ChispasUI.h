#pragma once
// A burst of sparks on a canvas, for effects that must show over the UI (the
// stage's particle systems are drawn under it): each time the object is
// switched on, `cuenta` small squares fly out from its centre and fade over
// `vida` seconds; with `repetir` above 0 a new burst follows every `repetir`
// seconds while it stays on. Unscaled time, so a paused game still shows it.
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/ui/Graphic.h"

namespace game {

class ChispasUI : public platform::Component {
public:
    ChispasUI() { wantsLateUpdate_ = false; }
    int cuenta = 12;
    float vida = 0.6f;
    float velocidad = 260;  // canvas units a second
    float tamano = 14;
    float repetir = 0;
    platform::Color color{1, 0.9f, 0.45f, 1};

    // Sparks alive now.
    int Vivas() const;
    // Bursts since the object was last switched on.
    int rafagas = 0;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    struct Chispa {
        platform::Ref<platform::Image> imagen;
        platform::Vector2 direccion;
        float edad = 0;
    };
    void Rafaga();
    std::vector<Chispa> chispas_;
    float desdeRafaga_ = 0;
};

}  // namespace game
