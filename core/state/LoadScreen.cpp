/*
 * Start chooses between two coroutines by logosShowed, a static flag that outlives the scene:
 * LoadGame sets it, and LoadMenu runs once it is set. The logo tween stands between Start and
 * LoadGame, so the wait for SaveManager::initialized begins only when the fade has ended. MngLoad
 * instead polls an asynchronous load once a frame.
 */
#include "core/state/LoadScreen.h"

#include <algorithm>

#include "core/state/SaveManager.h"
#include "platform/engine/Engine.h"
#include "services/LanguageManager.h"
#include "services/TransicionManager.h"

namespace game {

void LoadScreen::Start() {
    if (logosShowed) {
        ShowLoadingText();
        StartCoroutine(LoadMenu());
        return;
    }
    // With fewer than two logos, or an empty second slot, there is nothing to fade and loading
    // starts at once.
    platform::Image* logo = _logos.size() > 1 ? _logos[1].Get() : nullptr;
    if (!logo) {
        ShowLoadingText();
        StartCoroutine(LoadGame());
        return;
    }
    platform::Ref<platform::Image> fading(logo);
    platform::Ref<LoadScreen> self(this);
    // The second Yoyo loop plays the first backwards, so alpha goes from 0 to 1 and back to 0
    // before OnComplete starts the load.
    fade_ = platform::Tweens::Value(0.f, 1.f, kLogoFadeSeconds,
                                    [fading](float a) {
                                        if (platform::Image* img = fading.Get()) img->color.a = a;
                                    })
                .SetEase(platform::Ease::InOutQuad)
                .SetLoops(2, platform::LoopType::Yoyo)
                .OnComplete([self] {
                    if (!self) return;
                    self->ShowLoadingText();
                    self->StartCoroutine(self->LoadGame());
                });
}

void LoadScreen::ShowLoadingText() {
    platform::Text* label = textLoading.Get();
    if (!label) return;
    label->text = LanguageManager::Trad("loading_data");
    label->gameObject()->SetActive(true);
}

platform::Routine LoadScreen::LoadGame() {
    while (!SaveManager::initialized) co_await platform::EndOfFrame{};
    // Set only after the save is ready, so a screen destroyed during the wait leaves the logos to
    // be shown again.
    logosShowed = true;
    TransicionManager::IniciarTransicion(TransicionManager::MENU_SCENE_NAME, 0, true);
}

platform::Routine LoadScreen::LoadMenu() {
    co_await platform::WaitForSeconds{kRestartSeconds};
    platform::Engine::Current().LoadScene(TransicionManager::MENU_SCENE_NAME);
}

void LoadMainMenu::Start() {
    Invoke([] { platform::Engine::Current().LoadScene(TransicionManager::MENU_SCENE_NAME); }, 2.0f);
}

platform::Routine MngLoad::AsynchronousLoad(std::string scene) {
    co_await platform::NextFrame{};
    std::shared_ptr<platform::AsyncOperation> load = platform::Engine::Current().LoadSceneAsync(scene);
    if (!load) co_return;
    // The new scene replaces this one once done, ending this routine.
    while (!load->isDone()) {
        // Progress is scaled so that 0.9 fills the slider: 0.45 shows as half, and anything above
        // 0.9 is clamped to 1.
        if (platform::Slider* s = slider.Get()) s->SetValue(std::clamp(load->progress() / 0.9f, 0.f, 1.f));
        co_await platform::NextFrame{};
    }
}

}  // namespace game
