#pragma once
// Scene changes: the screen is covered by an entry animation, the next scene
// loads in the background (held at 90 %), is shown, the exit animation plays
// and the end event is raised. Input is blocked throughout; a request while a
// transition runs is dropped. Lives for the whole run.
#include <memory>
#include <string>

#include "platform/anim/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"

namespace game {

class TransicionManager : public platform::Component {
public:
    static inline const std::string MENU_SCENE_NAME = "MenuScene";
    static inline const std::string LOAD_SCENE_NAME = "LoadScene";
    // Waits after the load reached 90 % and after the exit animation.
    static constexpr float kHoldSeconds = 0.7f;
    static constexpr float kEndSeconds = 0.5f;
    // An animation that does not end in this many real seconds is given up.
    static constexpr float kAnimationTimeout = 10.0f;

    static TransicionManager* Instance() { return singleton_; }
    static TransicionManager* Singleton() { return singleton_; }
    static bool Bloqueado() { return bloqueada; }

    static inline bool bloqueada = false;
    static inline std::shared_ptr<platform::AsyncOperation> ao;
    static inline bool hasToUploadText = false;

    // Starts a transition to `sceneToGo` after `delay` seconds; dropped while
    // one runs. `doSpecialFadeOut` has no effect.
    static void IniciarTransicion(const std::string& sceneToGo, float delay = 0, bool doSpecialFadeOut = false);

    // Scene values.
    std::string animInicia;
    std::string animTermina;
    platform::Ref<platform::Text> loadingText;
    platform::Ref<platform::Animator> animator;
    platform::Ref<platform::GameObject> contAnimation;
    platform::Ref<platform::Image> blockingImg;

    // Raised once at the very end of every transition.
    platform::Event<> alTerminarTransicion;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    platform::Routine Transicion(std::string sceneToGo, float delay);
    // Waits while `state` plays, giving up after kAnimationTimeout.
    platform::Routine WaitAnimation(std::string state);
    void ShowCover(bool show);
    void Finish();

    int routine_ = 0;

    static inline TransicionManager* singleton_ = nullptr;
};

}  // namespace game
