// The avatar in a level, from the first scene: dressed as in the menu, with
// its trophy, the shield bubble of an equipped shield, the glow of the top
// bonus tier (also reached by playing a dense chart with the rail keys), and
// the pet circling it, stopping when the level is lost and going on after the
// revive.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <string>

#include "core/state/GlobalData.h"
#include "core/state/MngSkin.h"
#include "core/state/PowerupManager.h"
#include "gameplay/ShieldMeshReference.h"
#include "platform/serial/Json.h"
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

// The first level's chart made dense enough for the top bonus tier: notes
// every half second, round the four rails. The catalogue's chart comes back
// after the test.
class ChartDenso {
public:
    ChartDenso(CampaniaData::NivelDeCampania& nivel, int notas) : nivel_(nivel), antes_(nivel.jsonNivel) {
        const std::string* base = nivel.NivelJson();
        std::optional<platform::Json> j = base ? platform::ParseJson(*base, "chart") : std::nullopt;
        if (!j) return;
        platform::Json lista = platform::Json::array();
        for (int i = 0; i < notas; ++i)
            lista.push_back({{"posicionNormalizada", 0.125 + 0.25 * (i % 4)},
                             {"segundo", 2.0 + 0.5 * i},
                             {"duracion", 0.0},
                             {"contVibracion", 0},
                             {"contEfectoParticulas", 0}});
        (*j)["cantRielesBase"] = 4;
        (*j)["notasLevel"] = lista;
        nivel.jsonNivel = platform::JsonPretty(*j);
    }
    ~ChartDenso() { nivel_.jsonNivel = antes_; }

private:
    CampaniaData::NivelDeCampania& nivel_;
    std::optional<std::string> antes_;
};

class GlowByPlayTest : public RoadFixture {
protected:
    // The notes already played: their second has gone by.
    static std::set<size_t> Played(MngGameplay* gp) {
        std::set<size_t> out;
        for (size_t i = 0; i < gp->notas->size(); ++i)
            if ((*gp->notas)[i]->segundo < gp->Tiempo() + 0.25) out.insert(i);
        return out;
    }
    // Plays the dense chart by keys up to the top bonus tier, then lets a note go.
    void PlayToTheTopTier(GraphicsQuality quality, bool glows) {
        ControlSliderNiveles* carrusel = Boot();
        ASSERT_NE(carrusel, nullptr);
        QualityManager::currentSettings = quality;
        BotonDeNivel* card = Focused(carrusel);
        ASSERT_TRUE(card && card->Nivel());
        ChartDenso denso(*card->Nivel(), 60);
        MngGameplay* gp = StartFocusedLevel(carrusel);
        ASSERT_NE(gp, nullptr);
        ASSERT_EQ(gp->notas->size(), 60u);
        ZunMeshReferences* rig = ZunMeshReferences::Singleton();
        ASSERT_NE(rig, nullptr);
        auto lit = [&] {
            int n = 0;
            for (const auto& r : rig->myMeshes)
                if (r && r->enabled() &&
                    r->sharedMaterial->GetColor(platform::SkinnedMeshRenderer::kGlowColor) == rig->colorVortakuZun)
                    ++n;
            return n;
        };
        const auto& tiers = GlobalData::PuntosCombosEtc()->comboBonus;
        ASSERT_GE(tiers.size(), 4u);
        MngVidaYPuntos* score = gp->GetMngVidaYPuntos();

        // One tier short of the top the rig is dark; the note that reaches the top lights it.
        Play(gp, {}, 60 * 60, [&] { return score->Bonus() == &tiers[2]; });
        ASSERT_EQ(score->Bonus(), &tiers[2]);
        EXPECT_EQ(lit(), 0);
        Play(gp, Played(gp), 60 * 60, [&] { return score->Bonus() == &tiers[3]; });
        ASSERT_EQ(score->Bonus(), &tiers[3]);
        EXPECT_EQ(score->Combo(), tiers[3].comboMinimo);
        EXPECT_EQ(score->cuentaMiss, 0);
        if (glows)
            EXPECT_GE(lit(), 3);
        else
            EXPECT_EQ(lit(), 0);

        // The next note let go breaks the combo, and the glow goes with it.
        std::set<size_t> skip = Played(gp);
        skip.insert(skip.size());
        Play(gp, skip, 60 * 60, [&] { return score->cuentaMiss > 0; });
        EXPECT_EQ(score->cuentaMiss, 1);
        EXPECT_EQ(score->Bonus(), &tiers[0]);
        EXPECT_EQ(lit(), 0);
    }
};

TEST_F(GlowByPlayTest, PlayedUpToTheTopBonusTierTheRigGlowsUntilAMissBreaksTheCombo) {
    PlayToTheTopTier(GraphicsQuality::Medium, true);
}

TEST_F(GlowByPlayTest, AtLowQualityTheTopBonusTierLeavesTheRigDark) { PlayToTheTopTier(GraphicsQuality::Low, false); }

}  // namespace
}  // namespace boottest
