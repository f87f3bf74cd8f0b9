#pragma once
// The top-ten popup of the results screen: the new leaderboard position, with
// a medal for the first three. A tap closes it; it reports once.
#include <string>

#include "platform/anim/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"

namespace game {

class UIPuntajeFinal;

class PopRanking : public platform::Component {
public:
    template <class T>
    using Ref = platform::Ref<T>;

    Ref<platform::Image> thumbMedal;
    std::string spriteFirst = "medalla_oro", spriteSecond = "medalla_plata", spriteThird = "medalla_bronce";
    Ref<platform::Text> textTitle, textRanking;
    Ref<UIPuntajeFinal> uiPuntajeFinal;
    bool open = false;
    bool hidden = false;
    Ref<platform::Animator> anim;
    int rankMostrado = 0;

    // `position` is 1-based.
    void Show(int position);
    void Touch();
    void Hide();
    void Open();
    void EndHiding();

protected:
    void Awake() override;
};

}  // namespace game
