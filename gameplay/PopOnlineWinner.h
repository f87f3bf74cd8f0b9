#pragma once
// The online winner's chest: twice the entry cost, in the entry currency. The
// first tap opens it, the second collects; the reward is added once.
#include <string>

#include "platform/anim/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"

namespace game {

class UIPuntajeFinal;

class PopOnlineWinner : public platform::Component {
public:
    template <class T>
    using Ref = platform::Ref<T>;

    Ref<platform::Text> textTitle, textPremio;
    std::string spOro = "oro", spGema = "gema";
    Ref<platform::Image> rewardImage;
    Ref<UIPuntajeFinal> uiPuntajeFinal;
    bool open = false;
    bool hidden = false;
    Ref<platform::Animator> anim;
    int rewardAmount = 0;

    void Show();
    void Touch();
    void Open();
    void Hide();
    void EndHiding();

protected:
    void Awake() override { wantsUpdate_ = wantsLateUpdate_ = false; }

private:
    bool cerrado_ = false;
};

}  // namespace game
