#pragma once
// The avatar's pet. In a menu it rests on its spot, plays an idle animation
// now and then (Dance, Wink, Spin in turn) and steps aside when the avatar
// comes too close; in a song scene it circles the avatar, bobbing, and slows
// to a stop when the level is lost.
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/render/Camera.h"

namespace game {

class PetController : public platform::Component {
public:
    static inline const std::string DanceId = "Dance";
    static inline const std::string WinkId = "Wink";
    static inline const std::string SpinId = "Spin";
    static inline const std::string CelebrateId = "Celebrate";
    static inline const std::string LoseId = "Lose";
    static inline const std::string StayInLoseId = "StayInLose";

    PetController() { wantsLateUpdate_ = false; }

    // Scene values.
    platform::Ref<platform::GameObject> _pointToAvoid;
    platform::Ref<platform::GameObject> _mySpot;
    float _movementSpeed = 0.75f;
    float _lookAtSpeed = 5;
    float _minDistance = 0.3f;
    platform::Vector2 _animationTimerRange{4, 8};
    platform::Ref<platform::Animator> _animator;
    float _orbitDistance = 1;
    float _frequency = 4;
    float _amplitude = 0.5f;

    // Run-time state.
    float _distance = 0;
    bool _avoidingPlayer = false;
    bool _hasToReturnToSpot = false;
    platform::Vector3 _direction{};
    platform::Ref<platform::Camera> _mainCamera;
    platform::Vector3 _lookDirection{};
    bool _inGame = false;
    float _timer = 0;
    float _angle = 0;
    float _actualMovementSpeed = 0;
    bool _slowingDown = false;
    float _slowDownRate = 0;
    std::vector<std::string> _animationIds;
    bool _animating = false;
    int _animationCount = 0;
    platform::Vector3 posAtAvoid{};

    // Slows the pet to a stop: the speed falls by speed / `time` each frame.
    void Lose(float time);
    void Revive();
    void DoCelebrateAnimation();
    void DoSpinAnimation();
    void DoLoseAnimation();
    void StartRandomAnimation();
    void OnStopAnimation();

protected:
    void Start() override;
    void Update() override;

private:
    void Trigger(const std::string& id);
    void ScheduleNext();
    // Turns toward a direction about the vertical axis.
    void LookAlong(platform::Vector3 dir, float factor);
};

}  // namespace game
