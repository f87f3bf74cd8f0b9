/*
 * Recomputes the object's place on the camera ray at each late update or manual call; without both
 * objects and a main camera it stays put.
 */
#include "services/ExtrapoladorDePosicion.h"

#include "platform/render/Camera.h"

namespace game {

using platform::Vector3;

void ExtrapoladorDePosicion::Actualizar() {
    platform::GameObject* o = origen.Get();
    platform::GameObject* p = proyeccion.Get();
    platform::Camera* camera = platform::Camera::main();
    if (!o || !p || !camera) return;
    const Vector3 C = camera->transform().position();
    const Vector3 O = o->transform().position();
    const Vector3 toP = p->transform().position() - C;
    const float length = toP.Magnitude();
    // With proyeccion on the camera there is no direction, and the object lands on the camera
    // itself.
    const Vector3 direction = length <= 0.00001f ? Vector3{} : toP / length;
    // Only the distance to origen counts: 10 units from the camera, with distancia at 15, gives 25
    // units along the ray.
    transform().SetPosition(C + direction * ((C - O).Magnitude() + distancia));
}

}  // namespace game
