#pragma once
// The menu avatar's animation driver. The avatar alternates idle poses with
// short "fun" animations: state hooks on the animator tell the driver when an
// idle, fun or extra state begins, and it fires the next trigger of the other
// list. The lists' shuffled order and positions last for the whole run.
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

namespace game {

class AnimZunMenu : public platform::Component {
public:
    static AnimZunMenu* Instance() { return instance_; }

    static inline bool hasSaluted = false;
    static inline std::vector<std::string> animationNames{"ola", "ninja", "grulla", "hora", "mano", "vuelta", "aplauso"};
    static inline std::vector<std::string> animationIdles{"idle_basic", "idle_cruza", "idle_cintura"};
    static inline std::vector<std::string> animationFestejos{"festejo"};
    static inline int indiceAnimNames = 0, indiceAnimIdles = 0, indiceAnimFestejos = 0;
    static constexpr const char* kLogFestejo = "Zun festeja";

    AnimZunMenu() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    platform::Ref<platform::Animator> animator;

    void OnStartAnimIdle();
    void OnStartAnimFun();
    void StartAnimExtra(bool goToBasic);
    void StartAnimFun();
    void StartAnimIdle();
    void ResetAllTriggers();
    void VolverAIdle();
    void ZunTocado();
    void Festejar();
    void AnimarPelea();
    void AnimarDisparo();
    void AnimarIdleOnline();
    void AnimarVestuario();

    // The lists back in their first order, as at the start of a run (tests).
    static void ReiniciarCorrida();

protected:
    void Awake() override;
    void OnDestroy() override { platform::ReleaseSingleton(instance_, this); }

private:
    static inline AnimZunMenu* instance_ = nullptr;
};

// State hooks of the avatar's animation graph: each sits on the animator's
// object and runs when one of the states it carries begins.
class OnAnimIdle : public platform::Component, public platform::IStateHook {
public:
    OnAnimIdle() { wantsUpdate_ = wantsLateUpdate_ = false; }
    std::vector<std::string> estados;
    void OnStateEnter(platform::Animator& a, const platform::AnimatorStateInfo& info) override;
};

class OnAnimFun : public platform::Component, public platform::IStateHook {
public:
    OnAnimFun() { wantsUpdate_ = wantsLateUpdate_ = false; }
    std::vector<std::string> estados;
    void OnStateEnter(platform::Animator& a, const platform::AnimatorStateInfo& info) override;
};

class OnAnimExtra : public platform::Component, public platform::IStateHook {
public:
    OnAnimExtra() { wantsUpdate_ = wantsLateUpdate_ = false; }
    struct Estado {
        std::string nombre;
        bool goToBasic = false;
    };
    std::vector<Estado> estados;
    void OnStateEnter(platform::Animator& a, const platform::AnimatorStateInfo& info) override;
};

}  // namespace game
