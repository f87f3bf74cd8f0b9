#pragma once
// The boot screens. LoadScreen, in "LoadScene": the first time in a run it fades
// the logos, waits for the save and goes to the menu through the transition;
// after a restart it opens the menu after 2 s. LoadMainMenu and MngLoad serve
// other loading setups.
#include <string>
#include <vector>

#include "platform/anim/Tween.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace game {

class LoadScreen : public platform::Component {
public:
    static constexpr float kLogoFadeSeconds = 1.2f;
    static constexpr float kRestartSeconds = 2.0f;

    LoadScreen() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    // The second logo is the one that fades.
    std::vector<platform::Ref<platform::Image>> _logos;
    platform::Ref<platform::Text> textLoading;
    // True once the logos were shown in this run.
    static inline bool logosShowed = false;

protected:
    void Start() override;
    void OnDestroy() override { fade_.Kill(); }

private:
    void ShowLoadingText();
    platform::Routine LoadGame();
    platform::Routine LoadMenu();
    platform::Tween fade_;
};

// Opens the menu 2 s after it starts.
class LoadMainMenu : public platform::Component {
public:
    LoadMainMenu() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

protected:
    void Start() override;
};

// Loads a scene in the background, showing the progress on a slider.
class MngLoad : public platform::Component {
public:
    MngLoad() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }
    std::string loadEsto = "GameScene";
    platform::Ref<platform::Slider> slider;

protected:
    void Start() override { StartCoroutine(AsynchronousLoad(loadEsto)); }

private:
    platform::Routine AsynchronousLoad(std::string scene);
};

}  // namespace game
