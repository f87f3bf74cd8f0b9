#pragma once
// The reward chest of the results screen: a campaign level's one-time rewards
// or a won challenge's reward, handed out one by one. Each reward is granted
// exactly once: the hand-out starts once, a reward leaves the list as it is
// granted, and the popup closes and reports once.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/content/Premiodata.h"
#include "platform/anim/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"

namespace game {

class UIPuntajeFinal;

class PopPremioExtra : public platform::Component {
public:
    template <class T>
    using Ref = platform::Ref<T>;

    Ref<platform::Image> thumbPremio;
    Ref<platform::Text> textPremio;
    std::string spOro = "oro", spGema = "gema", spEscudo = "escudo";
    Ref<platform::Text> textTitle, textExplanation, buttonText;
    Ref<platform::Animator> anim;
    Ref<UIPuntajeFinal> uiPuntajeFinal;
    Ref<platform::GameObject> _continueBg, _continueButton, _doubleButton, _doubleRewardImage, _doubleRewardText;
    // Slots: an image with a child amount text.
    std::vector<Ref<platform::GameObject>> rewardsObject;
    // 0: a campaign level's, 1: a challenge's.
    std::array<Ref<platform::GameObject>, 2> skipButtons;
    std::array<Ref<platform::Text>, 2> skipText;
    Ref<platform::GameObject> buttonsContainer;
    bool isRopa = false;
    bool _canDouble = false;
    std::vector<Premiodata> currentRewards;
    // Every reward was handed out.
    bool opened = false;
    int multiplier = 1;
    // Times the popup was shown on this screen (at most once).
    int mostrado = 0;

    void Show(bool canDouble = false);
    // The watch-video button.
    void ButtonReward();
    void Open();
    void NotDuplicate();
    void GiveRewardOrContinue();
    void OnEndReward();
    // A tap on the chest while handing out: the next reward, or the close.
    void Siguiente();

    bool Repartiendo() const { return repartiendo_; }
    bool Cerrado() const { return cerrado_; }
    bool EsperandoVideo() const { return esperandoVideo_; }

protected:
    void Awake() override { wantsUpdate_ = wantsLateUpdate_ = false; }

private:
    bool SoloUnaRopa() const;
    void Entregar(const Premiodata& p, bool mostrar);
    void Empezar();

    bool repartiendo_ = false;
    bool cerrado_ = false;
    bool esperandoVideo_ = false;
};

}  // namespace game
