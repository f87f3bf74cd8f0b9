/*
 * Converts between screen pixels and world space for a perspective view, and finds where a ray
 * meets a plane. The two camera conversions undo each other and share the same tangent and aspect,
 * so they must change together.
 */
#include "gameplay/GameCamera.h"

#include <cmath>

namespace game {

using platform::Vector3;

std::optional<float> Plane::Raycast(const Ray& ray) const {
    float along = Vector3::Dot(ray.direction, normal);
    if (std::fabs(along) < 1e-6f) return std::nullopt;
    // Solves dot(origin + enter * direction, normal) + distance = 0 for enter.
    float enter = -(Vector3::Dot(ray.origin, normal) + distance) / along;
    if (enter < 0) return std::nullopt;
    return enter;
}

Ray GameCamera::ScreenPointToRay(platform::Vector2 screen) const {
    float tanHalf = std::tan(fieldOfView * platform::kDeg2Rad * 0.5f);
    float aspect = pixelWidth / pixelHeight;
    // Pixel 0 becomes -1 and pixelWidth becomes 1, so 640 of 1280 gives 0.
    float nx = 2 * screen.x / pixelWidth - 1;
    float ny = 2 * screen.y / pixelHeight - 1;
    Vector3 local{nx * tanHalf * aspect, ny * tanHalf, 1};
    const platform::Transform& t = gameObject()->transform();
    return {t.position(), t.TransformDirection(local).Normalized()};
}

Vector3 GameCamera::WorldToScreenPoint(Vector3 world) const {
    const platform::Transform& t = gameObject()->transform();
    Vector3 local = t.InverseTransformDirection(world - t.position());
    float tanHalf = std::tan(fieldOfView * platform::kDeg2Rad * 0.5f);
    float aspect = pixelWidth / pixelHeight;
    float nx = local.x / (local.z * tanHalf * aspect);
    float ny = local.y / (local.z * tanHalf);
    return {(nx + 1) * 0.5f * pixelWidth, (ny + 1) * 0.5f * pixelHeight, local.z};
}

}  // namespace game
