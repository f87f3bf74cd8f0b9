#pragma once
// The brand outfit popup: the collaboration brand's outfit sets one at a time,
// each a top and a bottom offered through two garment slots, browsed left and
// right by arrows or drags.
#include <string>
#include <vector>

#include "core/content/RopaData.h"
#include "menu/BotonDeRopa.h"
#include "menu/DragRouter.h"
#include "platform/anim/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/ui/Graphic.h"

namespace game {

struct WendmoorSet {
    std::string zunSprite;  // the avatar wearing the set
    RopaData* topData = nullptr;
    RopaData* botData = nullptr;
};

class WendmoorPopupController : public platform::Component, public IDragReceiver, public platform::IAnimationEventReceiver {
public:
    WendmoorPopupController() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    // Scene values.
    platform::Ref<platform::Animator> anim;
    std::vector<platform::Ref<platform::GameObject>> canvasElements;
    platform::Ref<platform::GameObject> particles;
    std::vector<WendmoorSet> sets;
    platform::Ref<platform::Image> zunImage;
    platform::Ref<BotonDeRopa> topButton;
    platform::Ref<BotonDeRopa> botButton;

    // The set shown: the one at `currentSetIndex` from creation on, empty
    // without sets.
    WendmoorSet currentSet;
    int currentSetIndex = 0;
    bool isMoving = false;

    void GoToLeft();
    void GoToRight();
    void OnDrag(const DragEvent& e) override;
    void OnAnimationLeft();
    void OnAnimationRight();
    void OnAnimationEnd();
    void OnFocus();
    bool OnAnimationEvent(const std::string& functionName, int intParameter) override;

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void ShowSet();
    void Slots(BotonDeRopa::Estado estado);
    void Mover(int dir);
    void TomarSet(int indice);
};

}  // namespace game
