#include "services/CopiarTransform.h"

namespace game {

using platform::Vector3;

namespace {
// Takes `from` on every axis whose flag (x, then y, then z, from `first`) is clear.
Vector3 Merge(Vector3 own, Vector3 from, int flags, int first) {
    if (!(flags & first)) own.x = from.x;
    if (!(flags & (first << 1))) own.y = from.y;
    if (!(flags & (first << 2))) own.z = from.z;
    return own;
}
}  // namespace

void CopiarTransform::Actualizar() {
    platform::GameObject* target = queTransform.Get();
    if (!target) return;
    platform::Transform& self = transform();
    if ((limites & FreezePosition) != FreezePosition)
        self.SetPosition(Merge(self.position(), target->transform().position(), limites, FreezePositionX));
    if ((limites & FreezeRotation) != FreezeRotation) {
        Vector3 euler = Merge(self.rotation().EulerAngles(), target->transform().rotation().EulerAngles(),
                              limites, FreezeRotationX);
        self.SetRotation(platform::Quaternion::Euler(euler));
    }
}

}  // namespace game
