// What the running game holds: booted from the first scene with stored
// settings, the menu and then, by a tap on the carousel, a campaign level hold
// every service, screen part and stage reaction, each wired to what it needs.
#include <gtest/gtest.h>

#include <set>

#include <algorithm>
#include <cmath>

#include "backend/ServerTimeManager.h"
#include "gameplay/ArcoRenderer.h"
#include "gameplay/CameraShake.h"
#include "gameplay/ControlAnimPorCombo.h"
#include "gameplay/EfectosParticulasNotas.h"
#include "gameplay/EventoPorVida.h"
#include "gameplay/GameRielesRenderer.h"
#include "gameplay/NoteHit.h"
#include "gameplay/UIGameplay.h"
#include "gameplay/ShieldMeshReference.h"
#include "gameplay/TextCongrats.h"
#include "gameplay/TubosAnimatorController.h"
#include "gameplay/VelmarinoMaterialManager.h"
#include "gameplay/Vortaku_VFX.h"
#include "menu/AnnouncementsManager.h"
#include "menu/BotonCambiarGemas.h"
#include "menu/DailyRewardManager.h"
#include "menu/MenuButtons.h"
#include "menu/UICosasGratis.h"
#include "menu/UnlockChecker.h"
#include "menu/ZunMeshReferences.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/Quality.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "core/state/SaveData.h"
#include "platform/store/Files.h"
#include "platform/store/Preferences.h"
#include "services/AnchoRielesManager.h"
#include "services/CurrencyFXManager.h"
#include "services/LanguageManager.h"
#include "services/PostProcessManager.h"
#include "services/QualityManager.h"
#include "services/SingletonObject.h"
#include "services/TzVibrationManager.h"
#include "tests/content/scenes/RoadFixture.h"
#include "tests/content/scenes/SceneComponents.h"

namespace {

using namespace game;

const DateTime kNow = DateTime::FromCivil(2026, 12, 27, 18, 0, 0);

class PlacedComponentsTest : public boottest::RoadFixture {
protected:
    // A returning player's settings: quality High, haptics on, the widest rails.
    void StoreSettings() {
        platform::Preferences::SetInt("GraphicsQuality", 2);
        platform::Preferences::SetInt("vibrationOn", 1);
        platform::Preferences::SetInt("AnchoIndex", 2);
    }
    ControlSliderNiveles* BootWithClock() {
        LoadFirstScene();
        ScriptClock(kNow);
        return ReachMenu();
    }
    void ExpectTypes(std::initializer_list<const char*> names) {
        const auto types = boottest::ComponentTypes(h->engine());
        for (const char* n : names) EXPECT_TRUE(types.count(n)) << n << " is not in the scene: " << boottest::Describe(types);
    }
    template <class T>
    static bool UnderServicesRoot(T* c) {
        for (platform::GameObject* o = c ? c->gameObject() : nullptr; o; o = o->parent())
            if (o->GetComponent<SingletonObject>()) return true;
        return false;
    }
};

TEST_F(PlacedComponentsTest, MenuHoldsTheServicesTheCalendarTheFreeStuffTheButtonsAndTheExchange) {
    StoreSettings();
    ControlSliderNiveles* carrusel = BootWithClock();
    ASSERT_NE(carrusel, nullptr);
    ExpectTypes({"TzVibrationManager", "QualityManager", "AnchoRielesManager", "DailyRewardManager",
                 "DailyRewardButton", "UICosasGratis", "BotonDeCosasGratis", "CofreCosasGratis", "UnlockChecker",
                 "BtnExteralLink", "BtnOnline", "BtnSettings", "BtnPowerUp", "BtnTrophy",
                 "AnimatorEntradaDeDatosSpray", "BotonCambiarGemas", "AnnouncementsManager", "CurrencyFXManager"});

    // The long-lived services, made once under the services root, read their stored settings.
    EXPECT_TRUE(UnderServicesRoot(TzVibrationManager::Instance()));
    EXPECT_TRUE(UnderServicesRoot(QualityManager::Instance()));
    EXPECT_TRUE(UnderServicesRoot(AnchoRielesManager::Instance()));
    EXPECT_EQ(QualityManager::currentSettings, GraphicsQuality::High);
    EXPECT_EQ(platform::QualitySettings::GetQualityLevel(), 2);
    EXPECT_TRUE(TzVibrationManager::Instance()->VibrationOn());
    EXPECT_EQ(AnchoRielesManager::Instance()->GetCurrent(), "2");

    // The news of a first entry showed (and was closed with its button) with
    // the play controls hidden meanwhile.
    EXPECT_TRUE(newsClosed);
    AnnouncementsManager* news = h->engine().FindObjectOfType<AnnouncementsManager>(true);
    ASSERT_NE(news, nullptr);
    EXPECT_EQ(news->aperturas, 1);
    EXPECT_EQ(news->playThings.Get(), carrusel->gameObject());
    EXPECT_TRUE(carrusel->gameObject()->activeSelf());
    EXPECT_EQ(platform::Preferences::GetInt("updateSarvona", 1), 0);

    // The calendar has its state from the server clock: a new save's first gift is ready.
    DailyRewardManager* daily = DailyRewardManager::Instance();
    ASSERT_NE(daily, nullptr);
    EXPECT_TRUE(ServerTimeManager::Instance()->Online());
    EXPECT_TRUE(daily->timeChecked);
    EXPECT_FALSE(daily->HasToWait());
    ASSERT_EQ(daily->_rewardButtons.size(), 7u);
    EXPECT_TRUE(daily->_rewardButtons[0]->CanGetReward());
    EXPECT_FALSE(daily->_rewardButtons[1]->CanGetReward());
    EXPECT_EQ(daily->_openButtonText->text, LanguageManager::Trad("daily_available"));
    EXPECT_TRUE(daily->_availableIcon->activeSelf());
    // A first entry never offers the gift by itself.
    EXPECT_EQ(daily->aperturas, 0);
    EXPECT_EQ(daily->_rewardButtons[2]->_dayText->text, LanguageManager::Trad("day") + " 3");

    // The free-stuff chain's first slot is claimable once the panel mirrors it.
    ASSERT_NE(h->engine().FindObject("BtnCosasGratis"), nullptr);
    EXPECT_EQ(h->engine().FindObject("BtnCosasGratis")->GetComponent<CofreCosasGratis>()->cofreText->text,
              LanguageManager::Trad("free_stuff_button"));
    Tap(h->engine().FindObject("BtnCosasGratis"));
    UICosasGratis* panel = h->engine().FindObjectOfType<UICosasGratis>();
    ASSERT_NE(panel, nullptr);
    h->Frames(1);
    ASSERT_EQ(panel->rewards.size(), 4u);
    EXPECT_TRUE(panel->rewards[0]->IsActive());
    EXPECT_FALSE(panel->rewards[1]->IsActive());
    EXPECT_EQ(panel->rewards[1]->textBloqueado->text, LanguageManager::Trad("shop_blocked"));
    Tap(panel->gameObject()->FindChild("Panel/Cerrar"));
    EXPECT_FALSE(panel->gameObject()->activeSelf());

    // The home screen's buttons.
    BtnPowerUp* shield = h->engine().FindObjectOfType<BtnPowerUp>();
    ASSERT_NE(shield, nullptr);
    EXPECT_EQ(shield->textAmount->text, "0/" + std::to_string(PowerupManager::Instance()->maxShields));
    EXPECT_EQ(shield->textShield->text, LanguageManager::Trad("shield_disabled"));
    // No trophy, no trophy switch.
    BtnTrophy* trophy = h->engine().FindObjectOfType<BtnTrophy>(true);
    ASSERT_NE(trophy, nullptr);
    EXPECT_FALSE(trophy->gameObject()->activeSelf());
    // Online stays locked without the online code.
    BtnOnline* online = h->engine().FindObjectOfType<BtnOnline>();
    ASSERT_NE(online, nullptr);
    EXPECT_FALSE(online->GetComponent<platform::Button>()->interactable);

    // The shop's exchange buttons show their prices once the shop is shown.
    Tap(h->engine().FindObject("Pestania_menu_tab_shop"));
    h->Seconds(0.5);
    std::vector<BotonCambiarGemas*> exchange = h->engine().FindObjectsOfType<BotonCambiarGemas>(true);
    ASSERT_EQ(exchange.size(), 3u);
    EXPECT_EQ(exchange[1]->gemasText->text, std::to_string(exchange[1]->GemasPrice));
    EXPECT_EQ(exchange[1]->oroText->text, "X" + std::to_string(exchange[1]->OroAmount));
    // Four on the shop screen, two in the settings dialog's footer.
    std::multiset<BtnExteralLink::Link> links;
    for (BtnExteralLink* l : h->engine().FindObjectsOfType<BtnExteralLink>(true)) links.insert(l->linkUrl);
    using L = BtnExteralLink::Link;
    EXPECT_EQ(links, (std::multiset<L>{L::LINK_QUIB, L::LINK_TERMSOFUSE, L::LINK_PRIVACYPOLICY, L::LINK_SPOTIFY,
                                       L::LINK_EVENT, L::LINK_WENDMOOR}));

    // The hub holds the avatar's materials and starts them without a glow.
    MainMenuManager* hub = MainMenuManager::Instance();
    ZunMeshReferences* rig = ZunMeshReferences::Singleton();
    ASSERT_TRUE(hub && rig);
    std::vector<platform::SkinnedMeshRenderer*> partes =
        rig->gameObject()->GetComponentsInChildren<platform::SkinnedMeshRenderer>(true);
    ASSERT_FALSE(partes.empty());
    EXPECT_EQ(hub->zunMaterials.size(), partes.size());
    for (platform::SkinnedMeshRenderer* r : partes) {
        EXPECT_NE(std::find(hub->zunMaterials.begin(), hub->zunMaterials.end(), r->sharedMaterial),
                  hub->zunMaterials.end())
            << r->gameObject()->name();
        EXPECT_TRUE(r->HasOwnMaterial());
    }
    for (const auto& m : hub->zunMaterials)
        EXPECT_EQ(m->GetColor(platform::SkinnedMeshRenderer::kGlowColor), (platform::Color{0, 0, 0, 1}));

    // The flights' pool, hidden until an effect.
    CurrencyFXManager* fx = CurrencyFXManager::Instance();
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->_allCurrency.size(), 14u);
    for (auto& icon : fx->_allCurrency) EXPECT_FALSE(icon->gameObject()->activeSelf());
}

TEST_F(PlacedComponentsTest, ASavedOnlineCodeUnlocksTheOnlineButtonWhichLikeSettingsOpensOnlyWhatExists) {
    SaveData tree;
    tree.codesData.codesID = {UnlockChecker::kOnlineId};
    ASSERT_TRUE(platform::Files::WriteBytes(h->dataDir() / "save.dat", tree.ToNrbf()));
    ASSERT_NE(Boot(), nullptr);
    BtnOnline* online = h->engine().FindObjectOfType<BtnOnline>();
    ASSERT_NE(online, nullptr);
    EXPECT_TRUE(online->GetComponent<platform::Button>()->interactable);
    EXPECT_FALSE(online->gameObject()->FindChild("Candado")->activeSelf());

    // Online opens the online dialog, whose close button closes it again.
    PopupsManager* popups = PopupsManager::Instance();
    Tap(h->engine().FindObject("BtnOnline"));
    PopupBase* dialog = popups->GetPopup(PopupName::ONLINE);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isOpened);
    EXPECT_TRUE(popups->_closePopUpImage->enabled());
    h->Seconds(PopupsManager::kCloseLockSeconds);
    Tap(dialog->gameObject()->FindChild("Cerrar"));
    EXPECT_FALSE(dialog->isOpened);
    EXPECT_FALSE(popups->PopUpOpened());
    // Settings opens its dialog over the dimmer; its close button leaves the menu clear.
    Tap(h->engine().FindObject("BtnSettings"));
    PopupBase* ajustes = popups->GetPopup(PopupName::OPTIONS);
    ASSERT_TRUE(ajustes && ajustes->isOpened);
    EXPECT_TRUE(popups->_closePopUpImage->enabled());
    Tap(ajustes->gameObject()->FindChild("CerrarAjustes"));
    EXPECT_FALSE(popups->PopUpOpened());
    EXPECT_FALSE(popups->_closePopUpImage->enabled());
    // The title sprays itself in when tapped.
    platform::GameObject* title = h->engine().FindObject("Titulo");
    ASSERT_NE(title, nullptr);
    Tap(title);
    h->Frames(1);
    EXPECT_TRUE(title->GetComponent<platform::Animator>()->GetCurrentAnimatorStateInfo().IsName("Spray"));
}

TEST_F(PlacedComponentsTest, LevelHoldsThePostProcessTheEffectsTheStageReactionsAndTheFlights) {
    StoreSettings();
    ControlSliderNiveles* carrusel = BootWithClock();
    ASSERT_NE(carrusel, nullptr);
    MngGameplay* gp = StartFocusedLevel(carrusel);
    ASSERT_NE(gp, nullptr);
    ExpectTypes({"PostProcessManager", "CameraShake", "EfectosParticulasNotas", "CosoParaQueTengaCoroutine",
                 "UIEfectosPrecisionNota", "TubosAnimatorController", "ShieldMeshReference", "ControlAnimPorCombo",
                 "EventoPorVida", "Vortaku_VFX", "VelmarinoMaterialManager", "NoteHit", "TextCongrats", "UILight",
                 "ArcoRenderer", "CurrencyFXManager", "ZunMeshReferences", "PopObjetivo", "TimelineNotasRenderer"});
    // The services of the first scene are still the same ones.
    EXPECT_EQ(h->engine().FindObjectsOfType<QualityManager>(true).size(), 1u);

    // Post-processing on the window's profile; the shake on the main camera.
    PostProcessManager* pp = PostProcessManager::Instance();
    ASSERT_NE(pp, nullptr);
    EXPECT_EQ(pp->_profile, &platform::PostProcessProfile::Main());
    EXPECT_TRUE(pp->HasGrading());
    EXPECT_TRUE(pp->HasDepthOfField());
    ASSERT_NE(platform::Camera::main(), nullptr);
    EXPECT_EQ(gp->cameraShake.Get(), platform::Camera::main()->GetComponent<CameraShake>());

    // The stored rail width ("2") sets the band, and the highway lays its rails in it.
    EXPECT_FLOAT_EQ(gp->anchoTotal, 0.8f);
    GameRielesRenderer* highway = gp->GetGameRielesRenderer();
    ASSERT_NE(highway, nullptr);
    EXPECT_FLOAT_EQ(highway->AnchoTotal(), 0.8f);
    h->Frames(1);
    float left = 1e9f, right = -1e9f;
    for (const auto& e : platform::DrawList::LastFrame().entries())
        if (e.material == "riel") {
            const float x = e.matrix.MultiplyPoint3x4({0, 0, 0}).x;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    const int rails = gp->CantidadSeccionesRiel();
    ASSERT_GT(rails, 1);
    const float prop = highway->espacioProporcionalEntreRieles;
    EXPECT_NEAR(left, GameRielesRenderer::XDeRiel(0.8f, prop, rails, 0), 1e-3);
    EXPECT_NEAR(right, GameRielesRenderer::XDeRiel(0.8f, prop, rails, rails - 1), 1e-3);

    // The stage follows the stored quality; the effects have their run-time helpers.
    VelmarinoMaterialManager* floor = h->engine().FindObjectOfType<VelmarinoMaterialManager>();
    ASSERT_NE(floor, nullptr);
    ASSERT_NE(floor->mesh, nullptr);
    EXPECT_EQ(floor->mesh->shader, floor->shaderHighSpecs);
    EfectosParticulasNotas* effects = h->engine().FindObjectOfType<EfectosParticulasNotas>();
    ASSERT_NE(effects, nullptr);
    EXPECT_EQ(effects->gameRielesRenderer.Get(), highway);

    // Tubes pair by pair, the avatar's shield bubble, the combo and life
    // listeners, the follower, the arcs drawn.
    TubosAnimatorController* tubes = h->engine().FindObjectOfType<TubosAnimatorController>();
    ASSERT_NE(tubes, nullptr);
    EXPECT_EQ(tubes->rightAnimators.size(), 4u);
    EXPECT_EQ(tubes->leftAnimators.size(), 4u);
    ZunMeshReferences* rig = ZunMeshReferences::Singleton();
    ASSERT_NE(rig, nullptr);
    ASSERT_NE(rig->shield.Get(), nullptr);
    EXPECT_EQ(rig->shield->ZunTransform.Get(), rig->gameObject());
    EXPECT_EQ(rig->shield->color.size(), 3u);
    EXPECT_EQ(h->engine().FindObjectOfType<ControlAnimPorCombo>()->Gameplay(), gp);
    EXPECT_EQ(h->engine().FindObjectOfType<EventoPorVida>()->Gameplay(), gp);
    EXPECT_EQ(h->engine().FindObjectOfType<Vortaku_VFX>()->target.Get(), rig->gameObject());
    EXPECT_NE(h->engine().FindObjectOfType<NoteHit>()->noteAnim.Get(), nullptr);
    ASSERT_NE(h->engine().FindObjectOfType<TextCongrats>(true), nullptr);
    EXPECT_NE(h->engine().FindObjectOfType<TextCongrats>(true)->textMsg.Get(), nullptr);
    EXPECT_EQ(h->engine().FindObjectsOfType<ArcoRenderer>().size(), 2u);
    const auto& entries = platform::DrawList::LastFrame().entries();
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(), [](const auto& e) { return e.material == "arco"; }), 2);
    EXPECT_NE(CurrencyFXManager::Instance(), nullptr);

    // The objective panel's text, and the note renderer on the song's timeline.
    UIGameplay* hud = gp->UiGameplay();
    ASSERT_NE(hud, nullptr);
    PopObjetivo* pop = h->engine().FindObjectOfType<PopObjetivo>(true);
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->gameObject(), hud->contObjetivo.Get());
    EXPECT_EQ(pop->textObjetivo.Get(), hud->textObjetivo.Get());
    ASSERT_NE(gp->director.Get(), nullptr);
    EXPECT_NE(gp->director->GetComponent<TimelineNotasRenderer>(), nullptr);

    // The song's progress shows under the score as the song goes; it takes no drag.
    platform::Slider* progreso = hud->sliderCancionPlay.Get();
    ASSERT_NE(progreso, nullptr);
    EXPECT_NE(progreso, hud->sliderCancionEdit.Get());
    EXPECT_TRUE(progreso->gameObject()->activeInHierarchy());
    EXPECT_FALSE(progreso->interactable);
    h->Seconds(1);
    EXPECT_GT(gp->TiempoNormalizado(), 0);
    EXPECT_NEAR(progreso->value(), gp->TiempoNormalizado(), 1e-6);
}

// A level with an objective: its panel fades in over two seconds as play starts.
TEST_F(PlacedComponentsTest, TheObjectivePanelFadesInAsTheLevelStarts) {
    ControlSliderNiveles* carrusel = Boot();
    ASSERT_NE(carrusel, nullptr);
    // The first level asks for a combo here.
    CampaniaData::NivelDeCampania* nivel = Focused(carrusel)->Nivel();
    ASSERT_NE(nivel, nullptr);
    nivel->objetivo = TypeOfObjective::ComboMayor;
    nivel->objetivoCantidad = 5;
    MngGameplay* gp = StartFocusedLevel(carrusel);
    ASSERT_NE(gp, nullptr);
    ASSERT_NE(GlobalData::CurrentObjective(), TypeOfObjective::None);
    UIGameplay* hud = gp->UiGameplay();
    ASSERT_TRUE(h->RunUntil([&] { return hud->estadoObjetivo == "Start"; }, 60 * 5));
    ASSERT_TRUE(hud->contObjetivo->activeInHierarchy());
    ASSERT_FALSE(hud->textsToFade.empty());
    h->Frames(2);
    EXPECT_LT(hud->textObjetivo->color.a, 0.2f);
    EXPECT_LT(hud->bgObjetivo->color.a, 0.2f);
    h->Seconds(1);
    EXPECT_GT(hud->textObjetivo->color.a, 0.3f);
    EXPECT_LT(hud->textObjetivo->color.a, 0.8f);
    h->Seconds(1.1);
    for (const auto& t : hud->textsToFade) EXPECT_FLOAT_EQ(t->color.a, 1);
    EXPECT_FLOAT_EQ(hud->bgObjetivo->color.a, 1);
}

}  // namespace
