// The avatar in a level, from the first scene: dressed as in the menu, with
// its trophy, the shield bubble of an equipped shield, the glow of the top
// bonus tier, and the pet circling it, stopping when the level is lost and
// going on after the revive.
#include <gtest/gtest.h>

#include <cmath>

#include "core/state/GlobalData.h"
#include "core/state/MngSkin.h"
#include "core/state/PowerupManager.h"
#include "gameplay/ShieldMeshReference.h"
#include "menu/PetController.h"
#include "menu/SkinUpdater.h"
#include "menu/ZunMeshReferences.h"
#include "services/QualityManager.h"
#include "tests/content/scenes/RoadFixture.h"

namespace boottest {
namespace {

using Cat = RopaData::Categoria;
using AvatarInLevelTest = RoadFixture;

float Horizontal(platform::Vector3 a, platform::Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

TEST_F(AvatarInLevelTest, TheRigShowsItsOutfitTrophyShieldAndGlowAndThePetCirclesIt) {
    ControlSliderNiveles* carrusel = Boot();
    ASSERT_NE(carrusel, nullptr);
    QualityManager::currentSettings = GraphicsQuality::Medium;
    GlobalData::Trophies(1);
    MngSkin::CambiarRopa(GlobalData::RopaList()->Buscar("hair_blue"), true, true);
    PowerupManager::Instance()->AddShield(3);
    PowerupManager::Instance()->EquipShield();

    MngGameplay* gp = StartFocusedLevel(carrusel);
    ASSERT_NE(gp, nullptr);
    ZunMeshReferences* rig = ZunMeshReferences::Singleton();
    ASSERT_NE(rig, nullptr);
    ASSERT_NE(rig->gameObject()->parent(), nullptr);
    EXPECT_EQ(rig->gameObject()->parent()->name(), "Escenario") << "the song scene's own rig";
    h->Seconds(0.5);

    // The outfit of the menu, the trophy beside it.
    bool pelo = false;
    for (SkinUpdater* u : h->engine().FindObjectsOfType<SkinUpdater>())
        if (u->categoria == Cat::Hair)
            for (const auto& r : u->meshRenderersChilds) pelo = pelo || (r->enabled() && r->sharedMesh->name == "mesh_hair_blue");
    EXPECT_TRUE(pelo);
    EXPECT_TRUE(rig->trophy->activeSelf());

    // The bubble of a full set of three shields, round the avatar.
    ShieldMeshReference* bubble = rig->shield.Get();
    ASSERT_NE(bubble, nullptr);
    EXPECT_TRUE(bubble->gameObject()->activeInHierarchy());
    EXPECT_EQ(bubble->mesh->GetColor("_fresnelColor"), bubble->color[2]);
    EXPECT_EQ(bubble->transform().position(), rig->transform().position());

    // The pet circles the avatar at its orbit's distance.
    PetController* pet = rig->pet.Get();
    ASSERT_TRUE(pet && pet->gameObject()->activeInHierarchy());
    EXPECT_TRUE(pet->_inGame);
    h->Seconds(2);
    const platform::Vector3 a = pet->transform().position();
    EXPECT_NEAR(Horizontal(a, rig->transform().position()), pet->_orbitDistance, 0.05f);
    h->Seconds(0.5);
    EXPECT_GT((pet->transform().position() - a).Magnitude(), 0.05f) << "it moves on round";

    // The top bonus tier lights every mesh that is on.
    const auto& tiers = GlobalData::PuntosCombosEtc()->comboBonus;
    ASSERT_GE(tiers.size(), 4u);
    gp->UiGameplay()->AlVariarBonus(&tiers[2], &tiers[3]);
    int lit = 0;
    for (const auto& r : rig->myMeshes)
        if (r && r->enabled() && r->sharedMaterial->GetColor(platform::SkinnedMeshRenderer::kGlowColor) == rig->colorVortakuZun)
            ++lit;
    EXPECT_GE(lit, 3);
    gp->UiGameplay()->AlVariarBonus(&tiers[3], &tiers[0]);
    for (const auto& r : rig->myMeshes)
        EXPECT_EQ(r->sharedMaterial->GetColor(platform::SkinnedMeshRenderer::kGlowColor), platform::Color::Black());

    // The first note missed takes a shield; the bubble shows the two left, and goes with the win.
    Play(gp, {0});
    EXPECT_TRUE(gp->Ganaste());
    EXPECT_EQ(PowerupManager::Instance()->Equipados(), 2);
    EXPECT_EQ(bubble->mesh->GetColor("_fresnelColor"), bubble->color[1]);
    h->Seconds(1);
    EXPECT_FALSE(bubble->gameObject()->activeSelf()) << "the bubble goes with the win";
}

TEST_F(AvatarInLevelTest, ThePetStopsWhenTheLevelIsLostAndGoesOnAfterTheRevive) {
    ControlSliderNiveles* carrusel = Boot();
    ASSERT_NE(carrusel, nullptr);
    MngGameplay* gp = StartFocusedLevel(carrusel);
    ASSERT_NE(gp, nullptr);
    PetController* pet = ZunMeshReferences::Singleton()->pet.Get();
    ASSERT_NE(pet, nullptr);
    EXPECT_FALSE(ZunMeshReferences::Singleton()->shield->gameObject()->activeSelf()) << "no shield equipped";
    UIPopLose* lose = LoseLevel(gp);
    ASSERT_TRUE(lose && lose->isOpened);
    EXPECT_EQ(pet->_actualMovementSpeed, 0);
    EXPECT_TRUE(pet->_animator->GetBool(PetController::StayInLoseId));
    ASSERT_EQ(lose->EstadoActual(), UIPopLose::Estado::Oferta);
    Tap(lose->btnRevivir->gameObject());
    AnswerNotice();
    EXPECT_FALSE(pet->_animator->GetBool(PetController::StayInLoseId));
    EXPECT_EQ(pet->_actualMovementSpeed, pet->_movementSpeed);
}

}  // namespace
}  // namespace boottest
