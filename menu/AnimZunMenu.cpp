/*
 * Keeps the avatar moving by answering each animation state with a trigger for the next one. A
 * state hook on the animator finds the driver among its parents: an idle that begins fires the
 * next fun trigger, and a fun that begins fires the next idle. A touch breaks into this cycle with
 * the "interrupt" flag, which the next idle or fun state clears. The lists and their positions are
 * static, so a new driver goes on where the last one stopped.
 */
#include "menu/AnimZunMenu.h"

#include <algorithm>

#include "menu/ZunMeshReferences.h"
#include "online/RoomServiceManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"

namespace game {

namespace {

const std::vector<std::string> kNames{"ola", "ninja", "grulla", "hora", "mano", "vuelta", "aplauso"};
const std::vector<std::string> kIdles{"idle_basic", "idle_cruza", "idle_cintura"};

// From `desde` on: each position swaps with one drawn from it to the end.
void Mezclar(std::vector<std::string>& v, size_t desde) {
    if (v.size() < 2) return;
    for (size_t i = desde; i + 1 < v.size(); ++i) {
        // With the seven names and desde 1, i runs from 1 to 5 and j is drawn from i up, so entry
        // 0 is not moved.
        int j = platform::Random::Range(static_cast<int>(i), static_cast<int>(v.size()));
        std::swap(v[i], v[static_cast<size_t>(j)]);
    }
}

// Fires the entry at indice and steps on, back to 0 after the last: three idles give 0, 1, 2, 0.
// An index outside the list restarts at 0, and without an animator or entries the position does
// not move.
void Siguiente(platform::Animator* a, const std::vector<std::string>& lista, int& indice) {
    if (!a || lista.empty()) return;
    if (indice < 0 || indice >= static_cast<int>(lista.size())) indice = 0;
    a->SetTrigger(lista[static_cast<size_t>(indice)]);
    indice = (indice + 1) % static_cast<int>(lista.size());
}

AnimZunMenu* DriverDe(platform::Animator& a) { return a.GetComponentInParent<AnimZunMenu>(); }

bool Lleva(const std::vector<std::string>& estados, const platform::AnimatorStateInfo& info) {
    return std::any_of(estados.begin(), estados.end(), [&](const std::string& e) { return info.IsName(e); });
}

}  // namespace

// Clearing hasSaluted makes the next Awake that claims the singleton shuffle again.
void AnimZunMenu::ReiniciarCorrida() {
    hasSaluted = false;
    animationNames = kNames;
    animationIdles = kIdles;
    animationFestejos = {"festejo"};
    indiceAnimNames = indiceAnimIdles = indiceAnimFestejos = 0;
}

void AnimZunMenu::Awake() {
    // A second driver removes only itself, never the object it shares.
    if (!platform::ClaimSingleton(instance_, this, false)) return;
    if (!enabled()) return;
    // Only the first enabled driver of a run shuffles; later ones keep the order and positions
    // they find.
    if (!hasSaluted) {
        hasSaluted = true;
        indiceAnimNames = indiceAnimIdles = indiceAnimFestejos = 0;
        Mezclar(animationNames, 1);  // the greeting stays first
        Mezclar(animationIdles, 0);
    }
    animator = gameObject()->GetComponentInChildren<platform::Animator>(true);
}

// The name tells which state has begun, not what is fired: an idle asks for the next fun, and
// OnStartAnimFun does the reverse.
void AnimZunMenu::OnStartAnimIdle() {
    if (platform::Animator* a = animator.Get()) {
        a->SetBool("interrupt", false);
        StartAnimFun();
    }
}

void AnimZunMenu::OnStartAnimFun() {
    if (platform::Animator* a = animator.Get()) {
        a->SetBool("interrupt", false);
        StartAnimIdle();
    }
}

// Drops triggers still waiting from before the extra state. goToBasic then fires the next idle in
// the shuffled list, which need not be "idle_basic".
void AnimZunMenu::StartAnimExtra(bool goToBasic) {
    if (!animator) return;
    ResetAllTriggers();
    if (goToBasic) StartAnimIdle();
}

void AnimZunMenu::StartAnimFun() { Siguiente(animator.Get(), animationNames, indiceAnimNames); }
void AnimZunMenu::StartAnimIdle() { Siguiente(animator.Get(), animationIdles, indiceAnimIdles); }

void AnimZunMenu::ResetAllTriggers() {
    platform::Animator* a = animator.Get();
    if (!a) return;
    // Only triggers are cleared; bools such as "interrupt" and "online_bool" keep their values.
    for (const platform::AnimatorParameter& p : a->parameters())
        if (p.type == platform::AnimatorParameterType::Trigger) a->ResetTrigger(p.name);
}

// With another player in the room the avatar is left as it is; otherwise this acts just like a
// touch.
void AnimZunMenu::VolverAIdle() {
    if (RoomServiceManager* room = RoomServiceManager::Instance(); room && room->otherPlayer) return;
    ZunTocado();
}

void AnimZunMenu::ZunTocado() {
    platform::Animator* a = animator.Get();
    if (!a) return;
    // The reset comes first, or it would wipe the trigger that StartAnimFun sets below.
    ResetAllTriggers();
    a->SetBool("interrupt", true);
    StartAnimFun();
}

void AnimZunMenu::Festejar() {
    if (!animator) return;
    // Logged before Siguiente moves the index on, so the line names the trigger about to fire.
    platform::Log::Message("{0}: {1}", kLogFestejo,
                           animationFestejos.empty() ? std::string() : animationFestejos[static_cast<size_t>(
                                                           indiceAnimFestejos % static_cast<int>(animationFestejos.size()))]);
    Siguiente(animator.Get(), animationFestejos, indiceAnimFestejos);
    if (ZunMeshReferences* rig = ZunMeshReferences::Singleton()) rig->CelebrateCurrentPet();
}

void AnimZunMenu::AnimarPelea() {
    platform::Animator* a = animator.Get();
    if (!a) return;
    ResetAllTriggers();
    a->SetTrigger("pelea");
}

void AnimZunMenu::AnimarDisparo() {
    if (platform::Animator* a = animator.Get()) a->SetTrigger("disparo");
}

void AnimZunMenu::AnimarIdleOnline() {
    platform::Animator* a = animator.Get();
    if (!a) return;
    ResetAllTriggers();
    a->SetTrigger("idle_online");
    a->SetBool("online_bool", true);
}

void AnimZunMenu::AnimarVestuario() {
    if (platform::Animator* a = animator.Get()) a->SetTrigger("vestuario");
}

void OnAnimIdle::OnStateEnter(platform::Animator& a, const platform::AnimatorStateInfo& info) {
    if (!Lleva(estados, info)) return;
    if (AnimZunMenu* d = DriverDe(a)) d->OnStartAnimIdle();
}

void OnAnimFun::OnStateEnter(platform::Animator& a, const platform::AnimatorStateInfo& info) {
    if (!Lleva(estados, info)) return;
    if (AnimZunMenu* d = DriverDe(a)) d->OnStartAnimFun();
}

void OnAnimExtra::OnStateEnter(platform::Animator& a, const platform::AnimatorStateInfo& info) {
    // The first entry that matches decides goToBasic; later entries with the same name are not
    // read.
    for (const Estado& e : estados)
        if (info.IsName(e.nombre)) {
            if (AnimZunMenu* d = DriverDe(a)) d->StartAnimExtra(e.goToBasic);
            return;
        }
}

}  // namespace game
