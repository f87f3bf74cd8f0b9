/*
 * Builds a pool of icons once and reuses it for each effect. DoEffect resets the icons, places
 * each near the manager's point, picks its sprite and target, and starts two tweens in turn: a
 * burst outwards, then a flight to the target, after which the icon hides itself. Manager and
 * icons draw from one random generator, so the order of draws is part of what makes an effect
 * repeatable.
 */
#include "services/CurrencyFXManager.h"

#include "platform/ui/RectTransform.h"
#include "services/AudioManager.h"
#include "services/UISuperiorManager.h"

namespace game {

using platform::GameObject;
using platform::RectTransform;
using platform::Vector2;

void CurrencyFXObject::Awake() {
    if (!myImage) myImage = GetComponent<platform::Image>();
}

void CurrencyFXObject::SetDisable() {
    mySequence.Kill();
    mySequence = {};
    gameObject()->SetActive(false);
}

// The icon must be placed before this call, because its anchored position gives both the start and
// the direction of the burst.
void CurrencyFXObject::SetEnable(GameObject* target, const platform::AnimationCurve& Appear,
                                 const platform::AnimationCurve& MoveTo, float timeToAppear,
                                 float timeToMove, float delay) {
    mySequence.Kill();
    RectTransform* rt = RectTransform::Of(gameObject());
    // The offset from the manager, so icons spread outwards from its point.
    const Vector2 from = rt->anchoredPosition;
    const float length = from.Magnitude();
    // An icon exactly on the manager's point has no direction and ends its burst there. Otherwise
    // (3, 4) has length 5 and direction (0.6, 0.8), and a distance of 100 ends the burst at (60,
    // 80).
    const Vector2 direction = length < 0.00001f ? Vector2{} : from / length;
    const float distance = std::uniform_real_distribution<float>(50, 150)(*random);
    const Vector2 burstTo = direction * distance;

    // Stays empty without a target: the flight then runs its full time without moving the icon,
    // and still hides it at the end.
    std::optional<Vector2> targetScreen;
    if (target) targetScreen = RectTransform::Of(target)->ScreenPosition();

    platform::Ref<CurrencyFXObject> self(this);
    platform::Ref<RectTransform> rect(rt);
    // Runs when the burst completes and stores its tween in the same mySequence, so SetDisable
    // stops whichever step is under way.
    auto fly = [self, rect, targetScreen, MoveTo, timeToMove, delay] {
        CurrencyFXObject* icon = self.Get();
        if (!icon) return;
        // Shared storage, because the update callback's own captures are const and the start must
        // last from its first call to its last.
        auto start = std::make_shared<std::optional<Vector2>>();
        icon->mySequence =
            platform::Tweens::Value(0.f, 1.f, timeToMove,
                                    [rect, start, targetScreen, MoveTo](float k) {
                                        RectTransform* r = rect.Get();
                                        if (!r || !targetScreen) return;
                                        // Read when the flight begins, after the delay.
                                        if (!*start) *start = r->ScreenPosition();
                                        const float e = MoveTo.Evaluate(k);
                                        // With e at 0.5, a flight from (100, 200) to (300, 600) is
                                        // at (200, 400); a curve value above 1 overshoots the
                                        // target.
                                        r->SetScreenPosition(**start + (*targetScreen - **start) * e);
                                    })
                .SetEase(platform::Ease::Linear)
                .SetDelay(delay)
                .OnComplete([self] {
                    if (CurrencyFXObject* i = self.Get()) {
                        i->mySequence = {};
                        i->gameObject()->SetActive(false);
                    }
                });
    };
    mySequence = platform::Tweens::Value(0.f, 1.f, timeToAppear,
                                         [rect, from, burstTo, Appear](float k) {
                                             if (RectTransform* r = rect.Get())
                                                 r->anchoredPosition = from + (burstTo - from) * Appear.Evaluate(k);
                                         })
                     .SetEase(platform::Ease::Linear)
                     .OnComplete(fly);
}

void CurrencyFXManager::Awake() {
    // A manager that does not get the singleton creates no icons.
    if (!platform::ClaimSingleton(instance_, this, false)) return;
    for (int i = 0; i < _amountToInstance; ++i) {
        GameObject* copy = _currency.Instantiate(gameObject(), false);
        RectTransform::Of(copy);
        auto* icon = copy->GetComponent<CurrencyFXObject>();
        if (!icon) icon = copy->AddComponent<CurrencyFXObject>();
        // A hidden copy has not woken yet.
        if (!icon->myImage) icon->myImage = copy->GetComponent<platform::Image>();
        // Replaces the icon's own generator. Seed the shared one in place: giving the manager a
        // new pointer after this leaves the icons on the old one.
        icon->random = random;
        _allCurrency.emplace_back(icon);
    }
}

// Index 0 selects the oro target and any other index the gemas one. Null when neither the scene
// nor the bar supplies an object, which SetEnable accepts.
GameObject* CurrencyFXManager::Target(int index) const {
    if (GameObject* t = (index == 0 ? targetOro : targetGemas).Get()) return t;
    if (UISuperiorManager* bar = UISuperiorManager::Instance()) {
        platform::Text* counter = (index == 0 ? bar->oroText : bar->gemasText).Get();
        if (counter) return counter->gameObject();
    }
    return nullptr;
}

void CurrencyFXManager::DoEffect() {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound(AudioId::JuntarMonedas);
    // Icons still moving from an earlier effect are stopped and hidden first, so every burst
    // starts afresh.
    for (auto& icon : _allCurrency)
        if (icon) icon->SetDisable();
    if (_allCurrency.empty()) return;

    std::uniform_real_distribution<float> offset(-25, 25);
    std::bernoulli_distribution coin;
    for (auto& ref : _allCurrency) {
        CurrencyFXObject* icon = ref.Get();
        if (!icon) continue;
        // At most 25 on each axis puts an icon within about 35 of the manager's point, inside the
        // shortest burst distance of 50, so bursts lead outwards.
        const float x = offset(*random);
        const float y = offset(*random);
        RectTransform::Of(icon->gameObject())->anchoredPosition = {x, y};
        int index;
        switch (currentCurrency) {
            case CurrencyType::Oro: index = 0; break;
            case CurrencyType::Gemas: index = 1; break;
            case CurrencyType::OroGemas: index = coin(*random) ? 1 : 0; break;
            default: continue;  // no icon for it
        }
        if (icon->myImage) icon->myImage->sprite = currencySprites[static_cast<size_t>(index)];
        icon->gameObject()->SetActive(true);
        icon->SetEnable(Target(index), Appear, MoveTo, timeToAppear, timeToMove, delay);
    }
}

}  // namespace game
