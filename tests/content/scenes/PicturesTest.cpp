// Every picture the game's screens and dialogs show is one the art tool
// draws: no image names a sprite without a drawing (the window would draw a
// box in its place), and no picture's place is left as a blank white box.
// Then the pictures and texts that say what a button does, as drawn.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "content/scenes/SongScene.h"
#include "core/content/SongList.h"
#include "core/state/GlobalData.h"
#include "gameplay/MngGameplay.h"
#include "gameplay/UIGameplay.h"
#include "gameplay/UIPopLose.h"
#include "gameplay/UIPuntajeFinal.h"
#include "gameplay/UiPopPause.h"
#include "menu/BotonDeNivel.h"
#include "menu/ChallengesManager.h"
#include "menu/ControlSelectorRopa.h"
#include "menu/ControlSliderNiveles.h"
#include "menu/MainMenuManager.h"
#include "menu/WendmoorPopupController.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiDrawList.h"
#include "services/PopupLoginAccion.h"
#include "services/PopupPaymethod.h"
#include "services/Sprites.h"
#include "tests/content/scenes/Dibujado.h"
#include "tests/content/scenes/MenuFixture.h"

namespace boottest {
namespace {

using namespace game;

std::string Camino(const platform::GameObject* o) {
    std::string s;
    for (; o; o = o->parent()) s = "/" + o->name() + s;
    return s;
}

class PicturesTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        ChallengesManager::_challengeIndex = 0;
        ChallengesManager::challengesCanvasOppened = false;
    }
    void TearDown() override {
        MenuFixture::TearDown();
        ChallengesManager::_challengeIndex = 0;
        ChallengesManager::challengesCanvasOppened = false;
    }

    // What is on the screen now, and every image of the scene (shown or not):
    // each names a drawn sprite; nothing drawn is a blank white box.
    void ExpectEveryPictureDrawn(const std::string& where) {
        static const std::set<std::string> dibujados(std::begin(sprites::kTodos), std::end(sprites::kTodos));
        ++looked;
        for (const platform::UiDrawItem& item : platform::BuildUiDrawList()) {
            if (item.kind != platform::UiDrawItem::Kind::Image || item.color.a <= 0.01f) continue;
            if (!item.sprite.empty())
                EXPECT_EQ(dibujados.count(item.sprite), 1u)
                    << where << ": " << Camino(item.source) << " shows '" << item.sprite << "', which has no drawing";
            else
                EXPECT_FALSE(item.color.r > 0.97f && item.color.g > 0.97f && item.color.b > 0.97f && item.color.a > 0.5f)
                    << where << ": " << Camino(item.source) << " is a blank white box";
        }
        for (platform::Image* img : h->engine().FindObjectsOfType<platform::Image>(true)) {
            if (img->sprite.empty()) continue;
            EXPECT_EQ(dibujados.count(img->sprite), 1u)
                << where << ": " << Camino(img->gameObject()) << " names '" << img->sprite << "'";
        }
    }
    // Opens each dialog of the popup layer in turn and looks at it.
    void LookAtEveryDialog(const std::string& where) {
        PopupsManager* p = Popups();
        auto look = [&](const std::string& what, const std::function<void()>& open) {
            open();
            h->Seconds(0.3);
            ExpectEveryPictureDrawn(where + ", " + what);
            p->ForceCloseLastPopUp();
            h->Frames(1);
        };
        look("settings", [&] { p->OpenPopUpOptions(); });
        look("a notice", [&] { p->OpenPopUpMessage("?"); });
        look("a reward notice", [&] { p->OpenPopUpMessage("?", {}, true, "activar_message_coin"); });
        look("a wait", [&] { p->OpenPopUpMessage("?", {}, false, "activar_message_sin_boton"); });
        look("a question", [&] { p->OpenPopUpConfirm("?", [] {}); });
        look("the quit question", [&] { p->OpenPopUpConfirmAd("?", [] {}); });
        for (CurrencyType c : {CurrencyType::Oro, CurrencyType::Gemas, CurrencyType::OroGemas})
            look("not enough currency", [&] { p->OpenPopUpShop(c); });
        for (PopupLoginAccion a : {PopupLoginAccion::REGISTER, PopupLoginAccion::LOGIN, PopupLoginAccion::RESETPASS})
            look("the account form", [&] { p->OpenPopupLogin(a); });
        look("online", [&] { p->OpenPopUpOnline(); });
        for (CurrencyType c : {CurrencyType::Oro, CurrencyType::Gemas})
            look("the entry fee", [&] { p->OpenPopupPaymethod("x", [] {}, [] {}, c, 10, true); });
        look("the agreement", [&] { p->OpenPopUpAgreement("", [] {}); });
        look("the contact form", [&] { p->OpenPopUpPlayerData(); });
    }
    int looked = 0;
};

TEST_F(PicturesTest, EveryScreenAndDialogShowsOnlyDrawnPictures) {
    LoadFirstScene();
    h->Seconds(1);
    ExpectEveryPictureDrawn("the boot screen");
    ControlSliderNiveles* carrusel = ReachMenu();
    ASSERT_NE(carrusel, nullptr);
    static const char* const kTabs[] = {"menu_tab_shop", "menu_tab_wardrobe", "menu_tab_home", "menu_tab_challenges",
                                        "menu_tab_rankings"};
    for (const char* tab : kTabs) {
        Tap(Find(std::string("Pestania_") + tab));
        h->Seconds(0.6);
        ExpectEveryPictureDrawn(tab);
    }
    LookAtEveryDialog("the menu");

    // The wardrobe's categories and the brand's popup.
    Tap(Find("Pestania_menu_tab_wardrobe"));
    h->Seconds(0.6);
    for (const char* tab : {"wardrobe_top", "wardrobe_bot", "wardrobe_feet", "wardrobe_face", "wardrobe_hair"}) {
        Tap(Find(std::string("Tab_") + tab));
        h->Seconds(0.6);
        ExpectEveryPictureDrawn(tab);
    }
    Tap(Find("BtnMarca"));
    h->Seconds(0.6);
    ExpectEveryPictureDrawn("the brand popup");
    Tap(Find("PopupMarca")->FindChild("Panel/Cerrar"));

    // The challenges screen, each challenge in the middle in turn.
    Tap(Find("Pestania_menu_tab_challenges"));
    h->Seconds(0.5);
    Tap(Find("AbrirDesafios"));
    ChallengesManager* desafios = ChallengesManager::Instance();
    ASSERT_TRUE(h->RunUntil([&] { return desafios->IsOpen() && desafios->Initialized(); }, 60 * 3));
    for (int i = 0; i < GlobalData::ChallengeCount(); ++i) {
        ExpectEveryPictureDrawn("challenge " + std::to_string(i));
        desafios->Navigate(-1);
        ASSERT_TRUE(h->RunUntil([&] { return !desafios->Navigating(); }, 60 * 3));
    }
    Tap(Find("Desafios")->FindChild("Fondo/Atras"));
    h->Seconds(0.5);

    // A level: the HUD, the pause dialog, the results and their popups.
    Tap(Find("Pestania_menu_tab_home"));
    h->Seconds(1);  // the home screen slides in
    carrusel = ReachMenu();
    ASSERT_NE(carrusel, nullptr);
    MngGameplay* gp = StartFocusedLevel(carrusel);
    ASSERT_NE(gp, nullptr);
    h->Seconds(1);
    ExpectEveryPictureDrawn("a level");
    h->TapKey(platform::KeyCode::Escape);
    h->Seconds(0.5);
    ExpectEveryPictureDrawn("the pause dialog");
    LookAtEveryDialog("a level");
    h->TapKey(platform::KeyCode::Escape);
    h->Seconds(0.5);
    UIPuntajeFinal* results = PlayToResults(gp);
    ASSERT_NE(results, nullptr);
    PopPremioExtra* chest = results->popPremioExtra.Get();
    ASSERT_TRUE(h->RunUntil([&] { return chest && chest->isActiveAndEnabled(); }, 60 * 40)) << "the first win's chest";
    ExpectEveryPictureDrawn("the reward chest");
    EXPECT_TRUE(DibujadoBajo(chest->buttonsContainer.Get()).Muestra(sprites::kVideo)) << "the chest opens with a video";
    Tap(chest->skipButtons[0].Get());
    ASSERT_TRUE(h->RunUntil([&] { return results->AnimacionIniciada(); }, 60 * 40));
    h->Seconds(3);
    ExpectEveryPictureDrawn("the results");

    // Every song's own scene, as built, a second in.
    for (int i = 0; i < GlobalData::Songs()->Count(); ++i) {
        const std::string scene = SongScene::Nombre(*GlobalData::Songs()->Item(i));
        ASSERT_TRUE(h->LoadNow(scene)) << scene;
        h->Seconds(1);
        ExpectEveryPictureDrawn(scene);
    }
    EXPECT_GT(looked, 40);
}

// The lose dialog's revive is a video's reward, and its button shows one.
TEST_F(PicturesTest, TheReviveButtonShowsItsVideo) {
    ControlSliderNiveles* carrusel = Boot();
    ASSERT_NE(carrusel, nullptr);
    MngGameplay* gp = StartFocusedLevel(carrusel);
    ASSERT_NE(gp, nullptr);
    UIPopLose* lose = LoseLevel(gp);
    ASSERT_NE(lose, nullptr);
    ASSERT_TRUE(lose->btnRevivir->gameObject()->activeInHierarchy());
    EXPECT_TRUE(DibujadoBajo(lose->btnRevivir->gameObject()).Muestra(sprites::kVideo));
}

// The entry fee's two buttons carry the same label; the coin one shows the
// currency and the price, the other a video.
TEST_F(PicturesTest, TheEntryFeesButtonsSayWhatEachTakes) {
    ASSERT_NE(Boot(), nullptr);
    struct Caso {
        CurrencyType currency;
        const char* sprite;
    };
    for (Caso c : {Caso{CurrencyType::Oro, sprites::kOro}, Caso{CurrencyType::Gemas, sprites::kGemas}}) {
        Popups()->OpenPopupPaymethod("Play now", [] {}, [] {}, c.currency, 40, true);
        h->Frames(1);
        auto* pay = Popups()->Get<PopupPaymethod>(PopupName::PAYMETHOD);
        ASSERT_TRUE(pay && pay->isOpened);
        const Dibujado pagar = DibujadoBajo(pay->gameObject()->FindChild("Pagar"));
        const Dibujado video = DibujadoBajo(pay->gameObject()->FindChild("Video"));
        EXPECT_TRUE(pagar.Dice("Play now") && video.Dice("Play now")) << "the label both share";
        EXPECT_TRUE(pagar.Muestra(c.sprite) && pagar.Dice("40")) << "the price and its currency on the pay button";
        EXPECT_FALSE(pagar.Muestra(sprites::kVideo));
        EXPECT_TRUE(video.Muestra(sprites::kVideo)) << "a video on the video button";
        EXPECT_FALSE(video.Muestra(c.sprite) || video.Dice("40")) << "the video costs nothing";
        Popups()->ForceCloseLastPopUp();
        h->Frames(1);
    }
}

// A locked card's play button is a grey one, and its title and chest are
// greyed by the lock's colour; a playable one's show in their own colours.
TEST_F(PicturesTest, ALockedCardDoesNotShowTheGreenPlayButton) {
    ControlSliderNiveles* carrusel = Boot();
    ASSERT_NE(carrusel, nullptr);
    BotonDeNivel* jugable = Focused(carrusel);
    BotonDeNivel* bloqueada = carrusel->SlotEnPosicion(carrusel->NivelesMostradosTotal() / 2 + 1);
    ASSERT_TRUE(jugable->Jugable());
    ASSERT_FALSE(bloqueada->Jugable()) << "a fresh save has one level to play";
    EXPECT_EQ(jugable->imgPlay->color, platform::Color::White());
    const platform::Color gris = bloqueada->imgPlay->color;
    EXPECT_EQ(gris, bloqueada->bloqueadoRenderer->color);
    EXPECT_LT(gris.r + gris.g + gris.b, 2.4f) << "the locked tint is not white";
    EXPECT_TRUE(DibujadoBajo(bloqueada->bloqueadoRenderer->gameObject()).Muestra(sprites::kCandado));
    // As drawn: the green play button on the playable card only.
    h->Frames(1);
    EXPECT_TRUE(DibujadoBajo(jugable->imgPlay->gameObject()).Muestra(sprites::kJugar));
    EXPECT_FALSE(DibujadoBajo(bloqueada->imgPlay->gameObject()).Muestra(sprites::kJugar));
    EXPECT_TRUE(DibujadoBajo(bloqueada->imgPlay->gameObject()).Muestra(sprites::kJugarBloqueado));
}

}  // namespace
}  // namespace boottest
