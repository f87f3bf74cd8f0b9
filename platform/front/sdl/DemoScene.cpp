/*
 * Registers a scene holding a camera and one object whose component draws everything from code.
 * The component builds its meshes and material colours once in Awake; LateUpdate then reads two
 * keys, advances the animation and submits the meshes and texts again each frame. The keys change
 * the shared post-processing profile rather than the scene's own objects, so their effect is seen
 * when the frame is drawn.
 */
#include "platform/front/sdl/DemoScene.h"

#include <cmath>
#include <string>

#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/Quality.h"

namespace platform {

namespace {

class DemoDrawer : public Component {
protected:
    void Awake() override {
        wantsUpdate_ = false;
        box_ = Mesh::Box();
        quad_ = Mesh::Quad();
        cap_ = Mesh::NoteCap();
        body_ = Mesh::NoteBody();
        const Color colors[] = {{0.9f, 0.2f, 0.2f, 1}, {0.2f, 0.8f, 0.3f, 1}, {0.2f, 0.4f, 0.95f, 1},
                                {0.95f, 0.85f, 0.2f, 1}};
        for (int i = 0; i < 4; ++i) {
            quads_[i].name = "quad" + std::to_string(i);
            quads_[i].SetColor(kBaseColor, colors[i]);
        }
        boxMat_.SetColor(kBaseColor, {1, 0.55f, 0.1f, 1});
        rail_.SetColor(kBaseColor, {0.3f, 0.3f, 0.38f, 1});
        note_.SetColor(kBaseColor, {0.35f, 0.85f, 1, 1});
        red_.SetColor(kBaseColor, {1, 0.15f, 0.2f, 1});
    }

    void LateUpdate() override {
        // G greys the picture out and back, B blurs it and back, as a loss and a pause do.
        PostProcessProfile& post = PostProcessProfile::Main();
        if (Input::GetKeyDown(KeyCode::G)) {
            post.colorAdjustments = true;
            // Any negative saturation counts as grey and goes back to 0; otherwise it drops to
            // -100. The adjustments stay switched on after the first press, and the saturation
            // alone flips.
            post.saturation = post.saturation < 0 ? 0 : -100;
        }
        if (Input::GetKeyDown(KeyCode::B)) post.depthOfField = !post.depthOfField;
        // Scaling by the frame's time keeps the turn at 50 degrees a second at any frame rate, so
        // a full turn takes 7.2 seconds.
        angle_ += 50 * Time::deltaTime();
        Graphics::DrawMesh(box_, Matrix4x4::TRS({0, 1.6f, 4}, Quaternion::Euler({angle_ * 0.6f, angle_, 0}), {1.4f, 1.4f, 1.4f}),
                           &boxMat_);
        // A backdrop of four quads, the two on the right turned a little.
        for (int i = 0; i < 4; ++i) {
            // The centres fall at -4.5, -1.5, 1.5 and 4.5, and the yaw below gives -18, -6, 6 and
            // 18 degrees.
            float x = -4.5f + 3 * i;
            Graphics::DrawMesh(quad_, Matrix4x4::TRS({x, 2.5f, 9}, Quaternion::Euler({0, (i - 1.5f) * 12, 0}), {2.4f, 2.4f, 1}),
                               &quads_[i]);
        }
        // Four rails on the floor with notes running toward the camera.
        const float w = 0.7f, gap = 0.05f;
        for (int r = 0; r < 4; ++r) {
            // Rails are 0.75 apart and centred on 0: -1.125, -0.375, 0.375 and 1.125.
            float x = (r - 1.5f) * (w + gap);
            Graphics::DrawMesh(body_, Matrix4x4::TRS({x, 0, -1}, Quaternion::Identity(), {w, 0.05f, 8}), &rail_);
            // Notes move 2 units a second from z 6 to almost -1, then wrap, a loop of 3.5 seconds.
            // The 1.3 per rail staggers them: at time 0 rail 2 stands at 3.4.
            float z = 6 - std::fmod(Time::time() * 2 + r * 1.3f, 7.0f);
            Matrix4x4 head = Matrix4x4::TRS({x, 0.05f, z}, Quaternion::Identity(), {w * 0.95f, 0.1f, w * 0.95f});
            Graphics::DrawMesh(cap_, head, r == 2 ? &red_ : &note_);
            Graphics::DrawMesh(body_, Matrix4x4::TRS({x, 0.05f, z}, Quaternion::Identity(), {w * 0.95f, 0.1f, 0.8f}),
                               r == 2 ? &red_ : &note_);
            // The same cap turned half round closes the far end; its 0.8 offset must match the
            // body's length.
            Graphics::DrawMesh(cap_, Matrix4x4::TRS({x, 0.05f, z + 0.8f}, Quaternion::Euler({0, 180, 0}),
                                                    {w * 0.95f, 0.1f, w * 0.95f}),
                               r == 2 ? &red_ : &note_);
        }
        float top = static_cast<float>(Screen::height());
        // Text y is counted up from the bottom, so in a 720 pixel high window this line sits at
        // 700.
        Graphics::DrawText(24, top - 20, "zunquenzo window demo", 32, Color::White());
        Graphics::DrawText(24, top - 64, "frame " + std::to_string(Time::frameCount()) + "   G grey   B blur", 20,
                           {0.8f, 0.9f, 1, 1});
    }

private:
    Mesh box_, quad_, cap_, body_;
    Material boxMat_{"box"}, rail_{"rail"}, note_{"note"}, red_{"locked"};
    Material quads_[4];
    float angle_ = 25;
};

}  // namespace

void RegisterDemoScene(Engine& engine) {
    engine.RegisterScene(kDemoScene, [] {
        GameObject* cam = GameObject::Create("Main Camera");
        cam->transform().localPosition = {0, 3.2f, -4.5f};
        cam->transform().localRotation = Quaternion::Euler({22, 0, 0});
        cam->AddComponent<Camera>();
        GameObject::Create("Demo")->AddComponent<DemoDrawer>();
    });
}

}  // namespace platform
