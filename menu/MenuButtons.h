/*
 * Declares components that act on events alone, which is why their constructors turn the per-frame
 * calls off. Public fields are filled in by the scene, and public methods are the entry points for
 * clicks and refreshes. Listener ids stay private, because each component must remove exactly the
 * subscriptions it made.
 */
#pragma once
// Small controls of the menu scene: web links, the online and settings
// buttons, the shield toggle, the trophy switch and the spray title trigger.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/state/PowerupManager.h"
#include "platform/anim/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"

namespace game {

class BtnExteralLink : public platform::Component {
public:
    // The values are positions in arrayLinks, so a new link needs the same place in both; the
    // array's size and its initialiser grow with it.
    enum class Link : int { LINK_QUIB = 0, LINK_DISCORD, LINK_TERMSOFUSE, LINK_PRIVACYPOLICY, LINK_SPOTIFY,
                            LINK_EVENT, LINK_WENDMOOR };
    static inline const std::string LINK_QUIB = "https://social.example.com/featured-artist-store";
    static inline const std::string LINK_DISCORD = "https://chat.example.com/invite/community";
    static inline const std::string LINK_TERMSOFUSE = "https://studio.example.com/terms-of-use";
    static inline const std::string LINK_PRIVACYPOLICY = "https://studio.example.com/privacy-policy";
    static inline const std::string LINK_SPOTIFY = "https://music.example.com/track/featured-artist";
    static inline const std::string LINK_EVENT = "https://tickets.example.com/featured-artist-live";
    static inline const std::string LINK_WENDMOOR = "https://shop.example.com/clothing-brand";

    BtnExteralLink() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    // Every button holds its own copy of the addresses, so changing an entry on one leaves the
    // others as they were.
    std::array<std::string, 7> arrayLinks{LINK_QUIB,  LINK_DISCORD, LINK_TERMSOFUSE, LINK_PRIVACYPOLICY,
                                          LINK_SPOTIFY, LINK_EVENT,  LINK_WENDMOOR};
    Link linkUrl = Link::LINK_QUIB;

    void OpenLink();
};

class BtnOnline : public platform::Component {
public:
    BtnOnline() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }
    void OnClick();
};

class BtnSettings : public platform::Component {
public:
    BtnSettings() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }
    void OnClick();
};

class BtnPowerUp : public platform::Component {
public:
    BtnPowerUp() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    platform::Ref<platform::Text> textAmount;
    platform::Ref<platform::Text> textShadow;
    platform::Ref<platform::Text> textShield;
    std::array<std::string, 2> spIcon{};  // 0 on, 1 off
    platform::Ref<platform::Image> icon;
    // Points at the manager's object and is not owned here. It is null when there is no stock,
    // which makes ToggleButton do nothing.
    Powerup* shield = nullptr;

    void ToggleButton();
    // Redraws the label and icon only; the amount is left as it is.
    void CheckState();
    // The full refresh: shield pointer, amount and label. It runs when a shield is added.
    void CheckUpdates();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void SetAmount();
    void SetLabels(const std::string& key, int sprite);
    // Both ids start at -1, meaning no subscription, and return to it in OnDestroy, so nothing is
    // removed twice.
    int addShieldListener_ = -1;
    int languageListener_ = -1;
};

class BtnTrophy : public platform::Component {
public:
    BtnTrophy() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    platform::Ref<platform::Text> buttonText;

    void OnButton();
    void ChangeText();

protected:
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

private:
    // Set in Start, so it is still -1 if the object is destroyed before that.
    int languageListener_ = -1;
};

class AnimatorEntradaDeDatosSpray : public platform::Component {
public:
    AnimatorEntradaDeDatosSpray() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    platform::Ref<platform::Animator> animator;
    // Filled by the first successful search, and used only when animator is empty.
    platform::Ref<platform::Animator> animatorPropio;

    platform::Animator* Animator();
    // Does nothing, not even the sound, when no animator is found.
    void Animar();
};

}  // namespace game
