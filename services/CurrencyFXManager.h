#pragma once
// The reward effect: a burst of coin or gem icons around a point of the screen
// that then fly to the matching counter of the top bar. The wallet is changed by
// the caller; this only shows it.
#include <array>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/content/CurrencyType.h"
#include "platform/anim/AnimationCurve.h"
#include "platform/anim/Tween.h"
#include "platform/ui/Graphic.h"
#include "services/ObjectTemplate.h"

namespace game {

// One icon of the pool: hidden, bursting, flying, hidden again.
class CurrencyFXObject : public platform::Component {
public:
    CurrencyFXObject() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    platform::Ref<platform::Image> myImage;
    // The running step of the icon's sequence, or none.
    platform::Tween mySequence;
    // Shared with the manager, so one seed fixes a whole effect.
    std::shared_ptr<std::mt19937> random = std::make_shared<std::mt19937>(std::random_device{}());

    // Bursts out from the manager along the icon's offset, then flies to the
    // target's screen position as it is now.
    void SetEnable(platform::GameObject* target, const platform::AnimationCurve& Appear,
                   const platform::AnimationCurve& MoveTo, float timeToAppear, float timeToMove, float delay);
    void SetDisable();

protected:
    void Awake() override;
    void OnDestroy() override { mySequence.Kill(); }
};

class CurrencyFXManager : public platform::Component {
public:
    static CurrencyFXManager* Instance() { return instance_; }

    CurrencyFXManager() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    ObjectTemplate _currency;
    int _amountToInstance = 0;
    std::array<std::string, 2> currencySprites{};
    platform::Ref<platform::GameObject> targetOro;
    platform::Ref<platform::GameObject> targetGemas;
    platform::AnimationCurve Appear = platform::AnimationCurve::Linear(0, 0, 1, 1);
    platform::AnimationCurve MoveTo = platform::AnimationCurve::Linear(0, 0, 1, 1);
    float timeToAppear = 0.3f;
    float timeToMove = 0.6f;
    float delay = 0.2f;
    std::vector<platform::Ref<CurrencyFXObject>> _allCurrency;
    CurrencyType currentCurrency = CurrencyType::Oro;

    // Seed it to make an effect repeatable; the icons share it.
    std::shared_ptr<std::mt19937> random = std::make_shared<std::mt19937>(std::random_device{}());

    void DoEffect();

protected:
    void Awake() override;
    void OnDestroy() override { platform::ReleaseSingleton(instance_, this); }

private:
    // The scene's target, or else the top bar's counter.
    platform::GameObject* Target(int index) const;

    static inline CurrencyFXManager* instance_ = nullptr;
};

}  // namespace game
