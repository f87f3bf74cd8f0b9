#pragma once
// Cameras, the screen, rays and planes.
//
// Screen positions are in pixels with (0, 0) at the bottom-left corner and y
// growing upward; a screen point's z is the distance in world units in front of
// the camera. Cameras look along their transform's +z with +y up.
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"

namespace platform {

class Screen {
public:
    static int width();
    static int height();
    // Set by the window when it opens or is resized; 1280 x 720 until then.
    static void SetSize(int width, int height);
};

struct Ray {
    Vector3 origin{};
    Vector3 direction{0, 0, 1};  // unit length
    Ray() = default;
    Ray(Vector3 o, Vector3 d) : origin(o), direction(d.Normalized()) {}
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct Plane {
    Vector3 normal{0, 1, 0};
    float distance = 0;  // Dot(normal, p) + distance = 0 on the plane
    Plane() = default;
    Plane(Vector3 inNormal, Vector3 inPoint);
    float GetDistanceToPoint(Vector3 p) const { return Vector3::Dot(normal, p) + distance; }
    // False when the ray runs parallel to the plane (enter = 0) or points away
    // from it (enter is then the negative distance behind the origin).
    bool Raycast(const Ray& ray, float& enter) const;
};

class Camera : public Component {
public:
    static constexpr const char* kMainTag = "MainCamera";
    Camera() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    float focalLength = 50;    // millimetres, for depth of field
    std::string tag = kMainTag;
    int cullingMask = -1;      // bit n draws layer n
    Color backgroundColor{0.08f, 0.08f, 0.12f, 1};
    // A picture behind everything the camera draws, stretched over the screen
    // (a sprite's name); none when empty.
    std::string backgroundSprite;
    int depth = 0;

    // The first enabled camera tagged main, or else the first enabled camera.
    static Camera* main();

    float aspect() const;
    Matrix4x4 worldToCameraMatrix() const;  // camera space: +z forward, +y up
    Matrix4x4 projectionMatrix() const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    // The ray from the near plane through a screen point (its z is ignored).
    Ray ScreenPointToRay(Vector3 screen) const;
    bool DrawsLayer(int layer) const { return layer < 0 || layer > 31 || (cullingMask >> layer) & 1; }

};

}  // namespace platform
