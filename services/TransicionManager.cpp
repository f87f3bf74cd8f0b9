/*
 * Changes scene behind a cover, one transition at a time. IniciarTransicion validates the request
 * and starts the Transicion routine, which blocks the screen, plays the entry animation, loads the
 * scene, plays the exit animation and raises the closing event. `bloqueada` turns further requests
 * away until Finish clears it, and Update watches for a routine that died before getting there.
 */
#include "services/TransicionManager.h"

#include "backend/AdManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "services/AudioManager.h"
#include "services/LanguageManager.h"

namespace game {

using platform::Log;

void TransicionManager::Awake() {
    // A duplicate leaves here, before its root would be made to outlive the scene.
    if (!platform::ClaimSingleton(singleton_, this)) return;
    platform::DontDestroyOnLoad(gameObject()->root());
}

void TransicionManager::OnDestroy() {
    // A transition cut short must not leave the game blocked.
    if (singleton_ == this && routine_) {
        routine_ = 0;
        bloqueada = false;
        ao.reset();
    }
    platform::ReleaseSingleton(singleton_, this);
}

void TransicionManager::IniciarTransicion(const std::string& sceneToGo, float delay, bool /*doSpecialFadeOut*/) {
    if (bloqueada) return;
    hasToUploadText = true;
    // Done before the checks, so even a request refused below leaves the game at normal speed.
    platform::Time::SetTimeScale(1);
    TransicionManager* t = singleton_;
    if (!t || !t->isActiveAndEnabled()) {
        Log::Error("TransicionManager: no hay instancia activa, no se cambia a la escena {0}", sceneToGo);
        return;
    }
    platform::Engine* engine = platform::Engine::CurrentOrNull();
    if (!engine || !engine->HasScene(sceneToGo)) {
        Log::Error("TransicionManager: la escena {0} no existe", sceneToGo);
        return;
    }
    // Taken only once the checks have passed: no routine would be there to release it after an
    // early return.
    bloqueada = true;
    t->routine_ = t->StartCoroutine(t->Transicion(sceneToGo, delay));
}

void TransicionManager::Update() {
    if (hasToUploadText) {
        hasToUploadText = false;
        if (platform::Text* label = loadingText.Get()) label->text = LanguageManager::Trad("loading");
    }
    // A routine that ended abnormally (it threw) still releases the game.
    if (routine_ && !platform::Engine::Current().IsRoutineRunning(routine_)) {
        Log::Error("TransicionManager: la transicion termino sin llegar al final");
        Finish();
    }
}

void TransicionManager::ShowCover(bool show) {
    if (platform::GameObject* cont = contAnimation.Get()) cont->SetActive(show);
    if (platform::Animator* anim = animator.Get()) anim->SetEnabled(show);
}

// Shared by the normal end, a failed load and the recovery in Update. Clearing routine_ matters,
// as Update would otherwise take the finished routine for one that broke off.
void TransicionManager::Finish() {
    ShowCover(false);
    if (platform::Image* block = blockingImg.Get()) block->SetEnabled(false);
    routine_ = 0;
    ao.reset();
    bloqueada = false;
}

// Waits until the state has played through once (normalizedTime above 1), another state has
// replaced it, or the animator is gone or disabled. The limit counts unscaled time, so a time
// scale of 0 cannot stretch it. `state` is taken by value because the routine outlives the call
// that made it.
platform::Routine TransicionManager::WaitAnimation(std::string state) {
    const double giveUp = platform::Time::unscaledTimeAsDouble() + kAnimationTimeout;
    while (true) {
        platform::Animator* anim = animator.Get();
        if (!anim || !anim->isActiveAndEnabled()) co_return;
        platform::AnimatorStateInfo info = anim->GetCurrentAnimatorStateInfo(0);
        if (!info.IsName(state) || info.normalizedTime > 1) co_return;
        if (platform::Time::unscaledTimeAsDouble() >= giveUp) {
            Log::Warning("TransicionManager: la animacion {0} no termina, se sigue sin ella", state);
            co_return;
        }
        co_await platform::NextFrame{};
    }
}

platform::Routine TransicionManager::Transicion(std::string sceneToGo, float delay) {
    ShowCover(false);
    if (platform::Image* block = blockingImg.Get()) block->SetEnabled(true);
    if (AdManager* ads = AdManager::Instance()) ads->DestroyBanner();
    co_await platform::WaitForSeconds{delay};

    // Only an animation started by this run is waited for: a disabled
    // animator never advances.
    if (animator && !animInicia.empty()) {
        if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound(AudioId::TransicionIn);
        ShowCover(true);
        animator->Play(animInicia);
        // Gives the animator a frame to enter the state; if it still reported another one,
        // WaitAnimation would return at once.
        co_await platform::NextFrame{};
        co_await WaitAnimation(animInicia);
    }

    if (AudioManager* audio = AudioManager::Instance())
        audio->MainMenuOff(sceneToGo != MENU_SCENE_NAME && sceneToGo != LOAD_SCENE_NAME);

    ao = platform::Engine::Current().LoadSceneAsync(sceneToGo);
    // Finish has to run here, or the block would stay on with no scene coming.
    if (!ao) {
        Log::Error("TransicionManager: no se pudo cargar la escena {0}", sceneToGo);
        Finish();
        co_return;
    }
    // Holds the loaded scene back until progress reaches 0.9 and kHoldSeconds have passed.
    ao->allowSceneActivation = false;
    // A shared copy of its own keeps the operation alive for this routine even if `ao` is reset
    // meanwhile.
    std::shared_ptr<platform::AsyncOperation> load = ao;
    while (load->progress() < 0.9f) co_await platform::NextFrame{};
    // Unused assets are freed by their owners (shared pointers); nothing to release here.
    co_await platform::WaitForSeconds{kHoldSeconds};
    load->allowSceneActivation = true;
    while (!load->isDone()) co_await platform::NextFrame{};

    // The animator is tested again because the scene change may have removed it.
    if (animator && !animTermina.empty()) {
        if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound(AudioId::TransicionOut);
        ShowCover(true);
        animator->Play(animTermina);
        co_await platform::NextFrame{};
        co_await WaitAnimation(animTermina);
    }
    co_await platform::WaitForSeconds{kEndSeconds};

    // Released before the event, so a listener may start the next transition.
    Finish();
    // Raised only after a completed transition; a failed load or the recovery in Update ends
    // without it.
    alTerminarTransicion.Invoke();
}

}  // namespace game
