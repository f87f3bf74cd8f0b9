#pragma once
// The free-stuff panel of the menu, its slot buttons and the entry button's
// label. They mirror the long-lived chain every frame.
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "services/IText.h"

namespace game {

// Declared ahead because button and panel refer to each other.
class UICosasGratis;

class BotonDeCosasGratis : public platform::Component, public IText {
public:
    BotonDeCosasGratis() {
        // No frame calls are needed here: the panel's Update drives the buttons.
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    // The claim notice's text, from the slot's amounts.
    static std::string RewardText(int oro, int gemas, int escudos, bool adBlock);
    // The slot's description on its card, one line per part ("+100 coins").
    static std::string Descripcion(int oro, int gemas, int escudos, bool adBlock);
    // The analytics label of a slot.
    static std::string Label(int oro, int gemas, bool adBlock);

    void OnButton();
    // Grants the slot and moves the chain on in the same save.
    void OnReward();
    bool SetActiveNext();
    void UpdateState(bool claimable);
    void SetActive(bool animate);
    void SetDeactivate(bool animate);
    bool IsActive() const { return state == "active"; }
    void ChangeText() override;

    int rewardOro = 0;
    int rewardGemas = 0;
    int rewardEscudos = 0;
    bool AdBlock = false;
    platform::Ref<platform::GameObject> contActivo;
    platform::Ref<platform::GameObject> contInactivo;
    std::vector<platform::Ref<platform::Graphic>> myImages;
    std::vector<platform::Ref<platform::Text>> textMesh;
    platform::Ref<UICosasGratis> uiCosasGratis;
    platform::Ref<platform::Text> textBloqueado;
    platform::Ref<platform::Text> textObtener;
    // The slot's description, kept in the language in force.
    platform::Ref<platform::Text> textPremio;
    platform::Ref<platform::Image> flechita;
    // Sprite names given to flechita for the active and the inactive state.
    std::string spFlechitaOn;
    std::string spFlechitaOff;
    platform::Ref<platform::Animator> anim;
    // "active", "inactive", or empty until the first UpdateState; while it is empty, IsActive is
    // false and presses are ignored.
    std::string state;
    // Opacity of an inactive slot; an active one uses 1.
    float alphaValue = 0.5f;

protected:
    void Start() override { StartTexts(); }
    void OnDestroy() override { StopTexts(); }

private:
    void Fade(float alpha);
};

class UICosasGratis : public platform::Component {
public:
    UICosasGratis() { wantsLateUpdate_ = false; }

    // Advances the chain and refreshes the panel; false when it could not move.
    bool SetActiveNext();
    // Claims the first claimable slot.
    void ActiveFirstAvailable();
    void UpdateThings();

    // Matched by position with the manager's rewards, so both lists must keep the same order.
    std::vector<platform::Ref<BotonDeCosasGratis>> rewards;
    platform::Ref<platform::Text> restartText;

protected:
    void Update() override { UpdateThings(); }
};

class CofreCosasGratis : public platform::Component, public IText {
public:
    CofreCosasGratis() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }
    void ChangeText() override;
    platform::Ref<platform::Text> cofreText;

protected:
    void Start() override { StartTexts(); }
    void OnDestroy() override { StopTexts(); }
};

}  // namespace game
