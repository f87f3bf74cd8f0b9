#pragma once
// The scene's camera as the level needs it: a perspective view along the
// object's forward axis, screen points in pixels from the bottom-left corner, and
// rays through them. Stands in until the platform renderer's camera is here.
#include <optional>

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"

namespace game {

struct Ray {
    platform::Vector3 origin;
    platform::Vector3 direction;  // unit length
    platform::Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct Plane {
    platform::Vector3 normal;  // unit length
    float distance = 0;        // of the origin, along -normal
    Plane(platform::Vector3 inNormal, platform::Vector3 inPoint)
        : normal(inNormal.Normalized()), distance(-platform::Vector3::Dot(normal, inPoint)) {}
    // The distance along the ray to the plane; none when the ray runs parallel to
    // it or points away from it.
    std::optional<float> Raycast(const Ray& ray) const;
};

class GameCamera : public platform::Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    float pixelWidth = 1280;
    float pixelHeight = 720;

    Ray ScreenPointToRay(platform::Vector2 screen) const;
    // Pixels, and the depth along the view in z (negative behind the camera).
    platform::Vector3 WorldToScreenPoint(platform::Vector3 world) const;

protected:
    void Awake() override { wantsUpdate_ = wantsLateUpdate_ = false; }
};

}  // namespace game
