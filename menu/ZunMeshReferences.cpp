/*
 * Drives the avatar's attachments and poses on request from the scene, passing most calls on to
 * the pet, shield or animation component when its reference is set. Start hides the pet,
 * subscribes to the show and hide events of PetsManager and then applies the current state once.
 * The glow works on the renderers registered in myMeshes, so a mesh outside that list is not lit.
 * The online poses are tweens on this object's own transform.
 */
#include "menu/ZunMeshReferences.h"

#include "core/state/GlobalData.h"
#include "core/state/PetsManager.h"
#include "core/state/PowerupManager.h"
#include "gameplay/ShieldMeshReference.h"
#include "menu/AnimZunMenu.h"
#include "menu/PetController.h"
#include "platform/anim/Tween.h"

namespace game {

namespace {

// False as well when there is no manager or no current pet, so the show and hide calls then leave
// the pet object as it is.
bool PetEsBasico() {
    PetsManager* pets = PetsManager::Instance();
    return pets && pets->CurrentPet() && *pets->CurrentPet() == PetsManager::kBasic;
}

}  // namespace

void ZunMeshReferences::Start() {
    // Hidden first because ShowCurrentPet can just switch the object on: with another pet than the
    // basic one, it has to stay off.
    if (PetController* p = pet.Get()) p->gameObject()->SetActive(false);
    show_ = platform::ScopedListener<>(PetsManager::OnShowPet, [this] { ShowCurrentPet(); });
    hide_ = platform::ScopedListener<>(PetsManager::OnHidePet, [this] { HideCurrentPet(); });
    ShowCurrentPet();
    CheckTrophies();
}

void ZunMeshReferences::OnDestroy() {
    // The listeners capture this and hang on static events, so they are dropped here before the
    // object goes away.
    show_.Reset();
    hide_.Reset();
    platform::ReleaseSingleton(instance_, this);
}

void ZunMeshReferences::CheckTrophies() {
    if (platform::GameObject* t = trophy.Get()) t->SetActive(GlobalData::Trophies() > 0 && !GlobalData::TrophyHidden());
}

void ZunMeshReferences::ShowCurrentPet() {
    if (PetController* p = pet.Get(); p && PetEsBasico()) p->gameObject()->SetActive(true);
}

void ZunMeshReferences::HideCurrentPet() {
    if (PetController* p = pet.Get(); p && PetEsBasico()) p->gameObject()->SetActive(false);
}

void ZunMeshReferences::LosePet(float timeToStop) {
    if (PetController* p = pet.Get()) p->Lose(timeToStop);
}

void ZunMeshReferences::RevivePet() {
    if (PetController* p = pet.Get()) p->Revive();
}

void ZunMeshReferences::CelebrateCurrentPet() {
    if (PetController* p = pet.Get()) p->DoCelebrateAnimation();
}

void ZunMeshReferences::SpinCurrentPet() {
    if (PetController* p = pet.Get()) p->DoSpinAnimation();
}

void ZunMeshReferences::MakeCurrentPetSad() {
    if (PetController* p = pet.Get()) p->DoLoseAnimation();
}

void ZunMeshReferences::ActiveGlow() {
    for (const Renderer& r : myMeshes)
        if (platform::SkinnedMeshRenderer* m = r.Get(); m && m->enabled()) {
            m->material()->SetColor(platform::SkinnedMeshRenderer::kGlowColor, colorVortakuZun);
            m->material()->SetFloat(platform::SkinnedMeshRenderer::kGlowPower, 1.5f);
        }
}

// Black ends the glow; the power stays at 1.5, and ActiveGlow sets both values again.
void ZunMeshReferences::DeactiveGlow() {
    for (const Renderer& r : myMeshes)
        if (platform::SkinnedMeshRenderer* m = r.Get(); m && m->enabled())
            m->material()->SetColor(platform::SkinnedMeshRenderer::kGlowColor, platform::Color::Black());
}

void ZunMeshReferences::SetShieldActive(bool active) {
    ShieldMeshReference* bubble = shield.Get();
    PowerupManager* stock = PowerupManager::Instance();
    // Passing false leaves the bubble as it is. Showing it takes a bubble in the scene and a
    // shield power-up whose active flag is set.
    if (!active || !bubble || !stock || !stock->Shield() || !stock->Shield()->active) return;
    bubble->gameObject()->SetActive(true);
    bubble->OnActive();
}

void ZunMeshReferences::SetDamageShield() {
    if (ShieldMeshReference* bubble = shield.Get()) bubble->OnGetDamage();
}

void ZunMeshReferences::MoveToVotePosition() {
    platform::GameObject* lugar = onlinePosition.Get();
    if (!lugar) return;
    // Move and turn share the same half second and easing, so the avatar arrives already facing
    // its final way.
    platform::Tweens::Move(transform(), lugar->transform().position(), 0.5f).SetEase(platform::Ease::OutQuad);
    platform::Tweens::RotateEuler(transform(), {0, -30, 0}, 0.5f).SetEase(platform::Ease::OutQuad);
}

void ZunMeshReferences::StartFightAnimation() {
    platform::Tweens::RotateEuler(transform(), {0, -60, 0}, 0.15f).SetEase(platform::Ease::OutQuad);
    if (AnimZunMenu* a = anim.Get()) a->AnimarPelea();
}

void ZunMeshReferences::AnimarIdleOnline() {
    if (AnimZunMenu* a = anim.Get()) a->AnimarIdleOnline();
}

}  // namespace game
