#pragma once
// Tweens: a value eased from where it starts to an end value over some seconds,
// stepped once a frame by the engine (after routines, before the timeline).
//
//   Tweens::Value(1.f, 0.f, 3.f, [&](float k) { director->SetSpeed(k); })
//       .SetEase(Ease::OutCirc).SetUpdate(true).OnComplete([&] { Lose(); });
//
// The handle is weak: it reads inactive once the tween has completed or been
// killed, and keeping it does not keep the tween alive. Callbacks may create and
// kill tweens, KillAll included. A callback that throws is logged and ends its
// tween only.
#include <functional>
#include <memory>
#include <string>

#include "platform/anim/Ease.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"

namespace platform {

enum class LoopType { Restart, Yoyo };

namespace detail {
struct TweenCore;
}

class Tween {
public:
    Tween() = default;

    // Default ease: OutQuad.
    Tween& SetEase(Ease ease);
    // Seconds before the tween starts (read the start value, first update).
    Tween& SetDelay(float seconds);
    // `count` plays in all; -1 loops forever. Yoyo plays every other loop backwards.
    Tween& SetLoops(int count, LoopType type = LoopType::Restart);
    // True: advances by real time, so it runs while the time scale is 0.
    Tween& SetUpdate(bool unscaledTime);
    // After the value is set, every frame the tween runs.
    Tween& OnUpdate(std::function<void()> callback);
    // Once, after the final update with the end value.
    Tween& OnComplete(std::function<void()> callback);
    Tween& SetId(int id);
    Tween& SetId(std::string id);

    void Pause();
    void Play();
    // Ends the tween; with `complete`, it first jumps to its end value and runs
    // its completion callback.
    void Kill(bool complete = false);
    bool IsActive() const;
    bool IsPlaying() const;

    // Made by Tweens.
    explicit Tween(std::weak_ptr<detail::TweenCore> core) : core_(std::move(core)) {}

private:
    std::weak_ptr<detail::TweenCore> core_;
};

class Tweens {
public:
    // From a fixed start value to an end value; `onUpdate` gets each eased value.
    static Tween Value(float from, float to, float duration, std::function<void(float)> onUpdate);
    static Tween Value(Vector2 from, Vector2 to, float duration, std::function<void(Vector2)> onUpdate);
    static Tween Value(Vector3 from, Vector3 to, float duration, std::function<void(Vector3)> onUpdate);
    static Tween Value(Color from, Color to, float duration, std::function<void(Color)> onUpdate);

    // From whatever `get` reads when the tween starts (after its delay).
    static Tween To(std::function<float()> get, std::function<void(float)> set, float to, float duration);
    static Tween To(std::function<Vector2()> get, std::function<void(Vector2)> set, Vector2 to,
                    float duration);
    static Tween To(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 to,
                    float duration);
    static Tween To(std::function<Color()> get, std::function<void(Color)> set, Color to, float duration);

    // Transform tweens end silently when the transform's object is destroyed.
    static Tween Move(Transform& transform, Vector3 to, float duration);
    static Tween MoveLocal(Transform& transform, Vector3 to, float duration);
    static Tween MoveLocalX(Transform& transform, float to, float duration);
    static Tween MoveLocalY(Transform& transform, float to, float duration);
    static Tween MoveLocalZ(Transform& transform, float to, float duration);
    static Tween Scale(Transform& transform, Vector3 to, float duration);
    // Euler angles in degrees, each axis the short way round.
    static Tween RotateEuler(Transform& transform, Vector3 eulerTo, float duration);
    static Tween RotateLocalEuler(Transform& transform, Vector3 eulerTo, float duration);

    // Each returns how many tweens it ended.
    static int KillAll(bool complete = false);
    static int Kill(int id, bool complete = false);
    static int Kill(const std::string& id, bool complete = false);
    static int ActiveCount();
};

}  // namespace platform
