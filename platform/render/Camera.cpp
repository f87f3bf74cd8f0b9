/*
 * Converts between world positions and screen pixels, and intersects rays with planes.
 * WorldToScreenPoint goes through the view and projection matrices, while the way back scales a
 * camera-space direction and applies the camera's transform. Matrices are rebuilt on each call
 * from the current transform, lens fields and screen size.
 */
#include "platform/render/Camera.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/render/RenderState.h"

namespace platform {

int Screen::width() { return detail::Render().screenWidth; }
int Screen::height() { return detail::Render().screenHeight; }
void Screen::SetSize(int width, int height) {
    auto& s = detail::Render();
    // At least one pixel each way, because aspect() and the screen conversions divide by these.
    s.screenWidth = std::max(1, width);
    s.screenHeight = std::max(1, height);
}

Plane::Plane(Vector3 inNormal, Vector3 inPoint) : normal(inNormal.Normalized()) {
    // Uses the normalized normal: normal (0, 2, 0) through (0, 3, 0) gives distance -3.
    distance = -Vector3::Dot(normal, inPoint);
}

bool Plane::Raycast(const Ray& ray, float& enter) const {
    float along = Vector3::Dot(ray.direction, normal);
    float height = GetDistanceToPoint(ray.origin);
    if (std::fabs(along) < 1e-7f) {
        enter = 0;
        return false;
    }
    // From height 6 straight down, `along` is -1 and `enter` is 6. An origin exactly on the plane
    // yields 0 and counts as no hit.
    enter = -height / along;
    return enter > 0;
}

Camera* Camera::main() {
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) return nullptr;
    Camera* first = nullptr;
    for (Camera* c : engine->FindObjectsOfType<Camera>()) {
        if (!c->enabled()) continue;
        if (c->tag == kMainTag) return c;
        if (!first) first = c;
    }
    return first;
}

float Camera::aspect() const {
    return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
}

namespace {
Matrix4x4 CameraToWorld(const Camera& cam) {
    // Unit scale keeps the object's own scaling out of view distances.
    return Matrix4x4::TRS(cam.transform().position(), cam.transform().rotation(), Vector3::One());
}
// Camera-space direction through a screen point, with z = 1.
Vector3 ScreenDirection(const Camera& cam, Vector3 screen) {
    // At 1280 x 720 and 60 degrees, the middle of the right edge gives about (1.026, 0, 1).
    float nx = screen.x / static_cast<float>(Screen::width()) * 2.0f - 1.0f;
    float ny = screen.y / static_cast<float>(Screen::height()) * 2.0f - 1.0f;
    float tanHalf = std::tan(cam.fieldOfView * kDeg2Rad * 0.5f);
    return {nx * tanHalf * cam.aspect(), ny * tanHalf, 1.0f};
}
}  // namespace

Matrix4x4 Camera::worldToCameraMatrix() const { return CameraToWorld(*this).Inverse(); }

Matrix4x4 Camera::projectionMatrix() const {
    return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Vector3 v = worldToCameraMatrix().MultiplyPoint3x4(world);
    Vector4 clip = projectionMatrix().Multiply({v.x, v.y, v.z, 1});
    if (std::fabs(clip.w) < 1e-12f) return {0, 0, v.z};
    float nx = clip.x / clip.w, ny = clip.y / clip.w;
    return {(nx + 1.0f) * 0.5f * static_cast<float>(Screen::width()),
            (ny + 1.0f) * 0.5f * static_cast<float>(Screen::height()), v.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    // As the direction has z = 1, `screen.z` is depth along the forward axis, matching the z from
    // WorldToScreenPoint.
    return CameraToWorld(*this).MultiplyPoint3x4(ScreenDirection(*this, screen) * screen.z);
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
    Vector3 dir = ScreenDirection(*this, screen);
    Matrix4x4 toWorld = CameraToWorld(*this);
    return Ray(toWorld.MultiplyPoint3x4(dir * nearClipPlane), toWorld.MultiplyVector(dir));
}

}  // namespace platform
