/*
 * Moves and animates the pet in one of two modes, which Start picks once by whether a MngGameplay
 * exists. In game, Update chases a point circling the avatar. In the menu it switches between
 * stepping aside from the avatar and returning to the spot, while a chain of Invoke calls plays
 * idle animations in turn. Both modes travel at _actualMovementSpeed, which Lose winds down
 * through Update and Revive restores.
 */
#include "menu/PetController.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "gameplay/MngGameplay.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"

namespace game {

namespace {

// The pet's face is its -z side, as the avatar's.
platform::Quaternion Facing(platform::Vector3 dir) {
    // Both components are negated because yaw 0 faces -z: a direction of {0, 0, -1} gives 0
    // degrees, and {1, 0, 0} gives -90.
    float deg = std::atan2(-dir.x, -dir.z) * 180.0f / std::numbers::pi_v<float>;
    return platform::Quaternion::Euler({0, deg, 0});
}

}  // namespace

void PetController::Start() {
    _mainCamera = platform::Camera::main();
    _animationIds = {DanceId, WinkId, SpinId};
    _inGame = MngGameplay::Singleton() != nullptr;
    _actualMovementSpeed = _movementSpeed;
    // Read before the pet is moved to its spot, so the retreat point lies 0.35 above where the
    // scene placed it.
    posAtAvoid = transform().position() + platform::Vector3{0, 0.35f, 0};
    // In game the idle chain is never started from here, and the spot is not used.
    if (_inGame) return;
    if (platform::Camera* cam = _mainCamera.Get()) LookAlong(cam->transform().position() - transform().position(), 1);
    if (platform::GameObject* spot = _mySpot.Get()) transform().SetPosition(spot->transform().position());
    ScheduleNext();
}

void PetController::ScheduleNext() {
    // The range may be entered in either order; the distribution needs its lower bound first. The
    // defaults give a delay between 4 and 8.
    float lo = std::min(_animationTimerRange.x, _animationTimerRange.y);
    float hi = std::max(_animationTimerRange.x, _animationTimerRange.y);
    float delay = std::uniform_real_distribution<float>(lo, hi)(platform::Random::Generator());
    Invoke([this] { StartRandomAnimation(); }, delay);
}

void PetController::StartRandomAnimation() {
    // A turn that falls while the pet is stepping aside is skipped without advancing the count, so
    // the same animation comes up next time. With three ids the index runs 0, 1, 2, 0.
    if (!_avoidingPlayer && !_animationIds.empty()) {
        Trigger(_animationIds[static_cast<size_t>(_animationCount) % _animationIds.size()]);
        _animationCount = (_animationCount + 1) % static_cast<int>(_animationIds.size());
        _animating = true;
        Invoke([this] { OnStopAnimation(); }, 1);
    }
    // Outside the condition, so a skipped turn does not end the chain.
    ScheduleNext();
}

void PetController::OnStopAnimation() { _animating = false; }

void PetController::Trigger(const std::string& id) {
    if (platform::Animator* a = _animator.Get()) a->SetTrigger(id);
}

void PetController::LookAlong(platform::Vector3 dir, float factor) {
    // Dropping the height keeps the pet upright; what is left can be near zero when the target is
    // straight above, and then there is no heading to turn to.
    dir.y = 0;
    if (dir.Magnitude() < 1e-5f) return;
    transform().localRotation =
        platform::Quaternion::Slerp(transform().localRotation, Facing(dir), std::clamp(factor, 0.0f, 1.0f));
}

void PetController::Update() {
    const float dt = platform::Time::deltaTime();
    if (_slowingDown) {
        _actualMovementSpeed -= _slowDownRate;
        if (_actualMovementSpeed <= 0) {
            _actualMovementSpeed = 0;
            _slowingDown = false;
        }
    }
    platform::GameObject* avatar = _pointToAvoid.Get();
    platform::Camera* cam = _mainCamera.Get();
    if (_inGame) {
        _timer += dt;
        // The angle is in radians, as sin and cos below take it.
        _angle = _timer * _actualMovementSpeed;
        if (cam) LookAlong(cam->transform().position() - transform().position(), 1);
        if (!avatar) return;
        const platform::Vector3 a = avatar->transform().position();
        // Centred on the avatar whatever the orbit's radius.
        const platform::Vector3 target{a.x + _orbitDistance * std::sin(_angle),
                                       a.y + _amplitude * std::sin(platform::Time::time() * _frequency),
                                       a.z + _orbitDistance * std::cos(_angle)};
        if (_animating) return;
        const platform::Vector3 pos = transform().position();
        const platform::Vector3 to = target - pos;
        const float step = _actualMovementSpeed * dt;
        // Landing on the target when it is within one step prevents overshoot, and also keeps a
        // zero-length vector away from Normalized.
        transform().SetPosition(to.Magnitude() <= step ? target : pos + to.Normalized() * step);
        return;
    }
    const platform::Vector3 pos = transform().position();
    // Without an avatar the distance is huge, so avoidance never begins and one under way ends.
    _distance = avatar ? (pos - avatar->transform().position()).Magnitude() : 1e9f;
    _lookDirection = cam ? cam->transform().position() - pos : platform::Vector3{0, 0, -1};
    if (_avoidingPlayer) {
        platform::Vector3 to = posAtAvoid - pos;
        _direction = to.Magnitude() < 0.00001f ? platform::Vector3{} : to.Normalized();
        if (to.Magnitude() > 0.1f) transform().SetPosition(pos + _direction * (_actualMovementSpeed * dt));
        // Avoidance starts below _minDistance (0.3 by default) but ends only above 0.4, so at 0.35
        // the pet keeps its current state instead of flickering between the two.
        if (_distance > 0.4f) {
            _avoidingPlayer = false;
            _hasToReturnToSpot = true;
        }
    } else {
        _avoidingPlayer = _distance < _minDistance;
        if (_hasToReturnToSpot)
            if (platform::GameObject* spot = _mySpot.Get()) {
                platform::Vector3 to = spot->transform().position() - pos;
                const float step = _actualMovementSpeed * dt;
                transform().SetPosition(to.Magnitude() <= step ? spot->transform().position()
                                                               : pos + to.Normalized() * step);
                if ((spot->transform().position() - transform().position()).Magnitude() < 0.05f)
                    _hasToReturnToSpot = false;
            }
    }
    // The factor grows with frame time and doubles while avoiding: at 0.02 s and speed 5 it is
    // 0.1, or 0.2. LookAlong clamps it to 1 on a long frame.
    LookAlong(_lookDirection, dt * _lookAtSpeed * (_avoidingPlayer ? 2 : 1));
}

void PetController::Lose(float time) {
    _slowingDown = true;
    // A zero or negative time makes the rate the full speed, so the next Update stops the pet at
    // once.
    _slowDownRate = time > 0 ? _movementSpeed / time : _movementSpeed;
    Trigger(LoseId);
    if (platform::Animator* a = _animator.Get()) a->SetBool(StayInLoseId, true);
}

void PetController::Revive() {
    if (platform::Animator* a = _animator.Get()) a->SetBool(StayInLoseId, false);
    // The slowdown must be cancelled too, or Update would go on lowering the restored speed.
    _slowingDown = false;
    _actualMovementSpeed = _movementSpeed;
}

void PetController::DoCelebrateAnimation() { Trigger(CelebrateId); }
void PetController::DoSpinAnimation() { Trigger(SpinId); }
void PetController::DoLoseAnimation() { Trigger(LoseId); }

}  // namespace game
