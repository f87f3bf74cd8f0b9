// The reward chest of a won campaign level, headless from the first scene: the
// chest opens on the video, hands its rewards out one per tap, grants each once
// however fast the taps come, writes the wallet, the outfits and the opened
// chest to "save.dat", and is not offered again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "backend/AdManager.h"
#include "core/content/CampaniaData.h"
#include "core/content/LevelResult.h"
#include "core/content/RopaData.h"
#include "core/state/GlobalData.h"
#include "core/state/MngCurrency.h"
#include "core/state/PowerupManager.h"
#include "core/state/SaveData.h"
#include "core/state/SaveManager.h"
#include "gameplay/PopPremioExtra.h"
#include "gameplay/UIPuntajeFinal.h"
#include "platform/hosted/Ads.h"
#include "platform/store/Files.h"
#include "platform/ui/EventSystem.h"
#include "services/AudioManager.h"
#include "services/LanguageManager.h"
#include "services/PopupMessage.h"
#include "services/PopupsManager.h"
#include "platform/ui/LayoutRebuilder.h"
#include "tests/content/scenes/RoadFixture.h"

namespace {

using namespace game;

class RewardChestRoadTest : public boottest::RoadFixture {
protected:
    SaveData OnDisk() {
        auto bytes = platform::Files::ReadBytes(h->dataDir() / "save.dat");
        EXPECT_TRUE(bytes.has_value());
        std::string why;
        std::optional<SaveData> tree = bytes ? SaveData::FromNrbf(*bytes, &why) : std::nullopt;
        EXPECT_TRUE(tree.has_value()) << why;
        return tree ? *tree : SaveData{};
    }
    static LevelResult StoredOnDisk(const SaveData& s, int indice) {
        if (indice < 0 || static_cast<size_t>(indice) >= s.levelData.levelsResults.size()) return {};
        return LevelResult::FromJsonText(s.levelData.levelsResults[static_cast<size_t>(indice)]);
    }
    static int ShieldsOnDisk(const SaveData& s) {
        int n = 0;
        for (const auto& p : s.powerupData.powerUps)
            if (p.powerUpType == PowerUpType::Shield) n += p.amount;
        return n;
    }
    // Wins the focused level and waits for its chest.
    PopPremioExtra* WinToChest(ControlSliderNiveles* c, UIPuntajeFinal** results) {
        *results = PlayFocusedLevelToResults(c);
        if (!*results) return nullptr;
        PopPremioExtra* chest = (*results)->popPremioExtra.Get();
        EXPECT_NE(chest, nullptr);
        if (!chest) return nullptr;
        EXPECT_TRUE(h->RunUntil([&] { return chest->isActiveAndEnabled(); }, 60 * 10)) << "no chest";
        EXPECT_FALSE((*results)->AnimacionIniciada()) << "the results went on under the chest";
        return chest;
    }
    platform::GameObject* OpenButton(PopPremioExtra* chest) { return chest->buttonsContainer->FindChild("Abrir"); }
    static std::string SlotText(PopPremioExtra* chest, size_t i) {
        return chest->rewardsObject[i]->children().front()->GetComponent<platform::Text>()->text;
    }
};

TEST_F(RewardChestRoadTest, TheAuthoredChestOpensOnTheVideoGrantsItsCoinsOnceAndIsNotOfferedAgain) {
    ControlSliderNiveles* carrusel = Boot();
    ASSERT_NE(carrusel, nullptr);
    CampaniaData::NivelDeCampania* nivel = Focused(carrusel)->Nivel();
    ASSERT_NE(nivel, nullptr);
    ASSERT_TRUE(nivel->HasPremios());
    const int indice = nivel->Indice();
    ASSERT_EQ(nivel->premios[0].premioType, TypeOfPremio::Oro);
    const int gold = nivel->premios[0].cantidad;

    UIPuntajeFinal* results = nullptr;
    PopPremioExtra* chest = WinToChest(carrusel, &results);
    ASSERT_NE(chest, nullptr);
    ASSERT_NE(chest->anim.Get(), nullptr);
    EXPECT_TRUE(chest->anim->GetCurrentAnimatorStateInfo().IsName("cofre_reward"));
    EXPECT_EQ(chest->textTitle->text, LanguageManager::Trad("score_extra"));
    EXPECT_EQ(chest->buttonText->text, LanguageManager::Trad("open"));
    EXPECT_TRUE(chest->skipButtons[0]->activeSelf());
    EXPECT_FALSE(chest->skipButtons[1]->activeSelf());
    EXPECT_EQ(chest->skipText[0]->text, LanguageManager::Trad("continue_without_open"));
    EXPECT_TRUE(chest->rewardsObject[0]->activeSelf());
    EXPECT_EQ(SlotText(chest, 0), std::to_string(gold));
    EXPECT_FALSE(chest->rewardsObject[1]->activeSelf());
    // The one reward sits in the middle, under the chest.
    platform::LayoutRebuilder::RunPending();
    const platform::Rect slot = platform::RectTransform::Of(chest->rewardsObject[0].Get())->ScreenRect();
    const platform::Rect box = platform::RectTransform::Of(chest->thumbPremio->gameObject())->ScreenRect();
    EXPECT_NEAR(slot.x + slot.width / 2, box.x + box.width / 2, 1.0f);

    // The waiting chest sounds its loop once a turn of its animation, and the
    // loop ends with the chest.
    AudioManager* audio = AudioManager::Instance();
    ASSERT_NE(audio, nullptr);
    h->Frames(1);
    const int loops = audio->TimesPlayed(AudioId::CofreLoop);
    EXPECT_GE(loops, 1);
    h->Seconds(2.05);
    EXPECT_EQ(audio->TimesPlayed(AudioId::CofreLoop), loops + 2);

    // Taps on the closed chest give nothing.
    const int wallet = MngCurrency::Monedas();
    TapBurst(chest->gameObject(), 3);
    EXPECT_EQ(MngCurrency::Monedas(), wallet);

    // The open button twice in a frame: one video, one opening, the first reward.
    const int showsBefore = platform::Ads::Embedded().shows;
    TapBurst(OpenButton(chest), 2);
    ASSERT_TRUE(h->RunUntil([&] { return chest->Repartiendo(); }, 60 * 5));
    h->Frames(2);
    EXPECT_EQ(platform::Ads::Embedded().shows, showsBefore + 1);
    EXPECT_EQ(MngCurrency::Monedas(), wallet + gold);
    EXPECT_EQ(chest->textPremio->text, "x" + std::to_string(gold));
    // Opening hides the skip: the chest can no longer be left closed.
    EXPECT_FALSE(chest->skipButtons[0]->activeSelf());
    // The reward handed out plays the chest's opening, which settles back.
    EXPECT_TRUE(chest->anim->GetCurrentAnimatorStateInfo().IsName("open"));
    h->Seconds(0.6);
    EXPECT_TRUE(chest->anim->GetCurrentAnimatorStateInfo().IsName("cofre_reward"));

    // A burst of taps: the close, once.
    TapBurst(chest->gameObject(), 6);
    EXPECT_FALSE(chest->gameObject()->activeSelf());
    EXPECT_TRUE(chest->opened);
    const int loopsAtClose = audio->TimesPlayed(AudioId::CofreLoop);
    EXPECT_EQ(results->RecompensasCerradas(), 1);
    EXPECT_EQ(MngCurrency::Monedas(), wallet + gold);
    ASSERT_TRUE(h->RunUntil([&] { return results->AnimacionIniciada(); }, 60 * 20));
    h->Seconds(1.5);
    EXPECT_EQ(audio->TimesPlayed(AudioId::CofreLoop), loopsAtClose) << "the closed chest still sounds";

    // The opened chest and the wallet are on disk.
    EXPECT_TRUE(LevelResult::CargarData(indice).chestOpened);
    SaveData disk = OnDisk();
    EXPECT_TRUE(StoredOnDisk(disk, indice).chestOpened);
    EXPECT_EQ(disk.currencyData.monedas, wallet + gold);

    const int base = results->cantCoinsToWin;
    carrusel = LeaveResults(results);
    ASSERT_NE(carrusel, nullptr);
    const int afterFirst = MngCurrency::Monedas();
    EXPECT_EQ(afterFirst, wallet + gold + base);

    // The same level again: no chest, no second grant.
    Tap(carrusel->SlotEnPosicion(carrusel->NivelesMostradosTotal() / 2 - 1)->gameObject());
    ASSERT_TRUE(h->RunUntil([&] { return !carrusel->Navegando(); }, 600));
    ASSERT_EQ(GlobalData::NivelDeCampaniaActualIndex(), indice);
    results = WinFocusedLevel(carrusel);
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->popPremioExtra->mostrado, 0);
    const int half = results->cantCoinsToWin;
    carrusel = LeaveResults(results);
    ASSERT_NE(carrusel, nullptr);
    EXPECT_EQ(MngCurrency::Monedas(), afterFirst + half);
}

TEST_F(RewardChestRoadTest, EveryKindIsGrantedOnceWhateverIsTappedAndSaved) {
    ControlSliderNiveles* carrusel = Boot();
    ASSERT_NE(carrusel, nullptr);
    CampaniaData::NivelDeCampania* nivel = Focused(carrusel)->Nivel();
    ASSERT_NE(nivel, nullptr);
    const int indice = nivel->Indice();
    // The first level's chest holds a gem, an outfit and shields here.
    RopaData* ropa = GlobalData::RopaList()->Buscar("top_neon");
    ASSERT_NE(ropa, nullptr);
    ASSERT_FALSE(ropa->Adquirida());
    nivel->premios = {{{TypeOfPremio::Gema, 5, ""}, {TypeOfPremio::Ropa, 0, "top_neon"}, {TypeOfPremio::Escudo, 2, ""}}};

    UIPuntajeFinal* results = nullptr;
    PopPremioExtra* chest = WinToChest(carrusel, &results);
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(SlotText(chest, 0), "5");
    EXPECT_FALSE(chest->rewardsObject[1]->children().front()->activeSelf()) << "an outfit shows no amount";
    EXPECT_EQ(chest->rewardsObject[1]->GetComponent<platform::Image>()->sprite, ropa->vistaPrevia);
    EXPECT_EQ(SlotText(chest, 2), "2");
    const int gems = MngCurrency::Gemas();
    const int shields = PowerupManager::Instance()->Amount();

    // A cancelled video: a notice, the chest as it was; then the video watched.
    platform::Ads::Embedded().nextOutcome = platform::VideoOutcome::Cancelled;
    Tap(OpenButton(chest));
    ASSERT_TRUE(h->RunUntil([&] {
        auto* m = PopupsManager::Instance()->Get<PopupMessage>(PopupName::MESSAGE);
        return m && m->isOpened;
    }, 60 * 5));
    EXPECT_EQ(h->Notices().back().text, LanguageManager::Trad("shop_video_before"));
    AnswerNotice();
    EXPECT_FALSE(chest->Repartiendo());
    EXPECT_TRUE(chest->isActiveAndEnabled());
    EXPECT_EQ(MngCurrency::Gemas(), gems);
    platform::Ads::Embedded().nextOutcome = platform::VideoOutcome::Finished;
    ASSERT_TRUE(h->RunUntil([&] { return platform::Ads::Embedded().CanShow(AdManager::Instance()->rewardedAd); },
                            60 * 5));
    Tap(OpenButton(chest));
    ASSERT_TRUE(h->RunUntil([&] { return chest->Repartiendo(); }, 60 * 5));
    EXPECT_EQ(MngCurrency::Gemas(), gems + 5);
    EXPECT_EQ(chest->textPremio->text, "x5");

    // The outfit, then a burst of taps through the shields and the close.
    Tap(chest->gameObject());
    EXPECT_TRUE(ropa->Adquirida());
    EXPECT_EQ(chest->textPremio->text, LanguageManager::Trad(ropa->identificadorUnico));
    EXPECT_EQ(chest->thumbPremio->sprite, ropa->vistaPrevia);
    TapBurst(chest->gameObject(), 8);
    EXPECT_FALSE(chest->gameObject()->activeSelf());
    EXPECT_EQ(results->RecompensasCerradas(), 1);
    EXPECT_EQ(MngCurrency::Gemas(), gems + 5);
    EXPECT_EQ(PowerupManager::Instance()->Amount(), shields + 2);
    const auto& owned = SaveManager::save->ropaData.ropasID;
    EXPECT_EQ(std::count(owned.begin(), owned.end(), ropa->ID()), 1);
    ASSERT_TRUE(h->RunUntil([&] { return results->AnimacionIniciada(); }, 60 * 20));

    SaveData disk = OnDisk();
    EXPECT_EQ(disk.currencyData.gemas, gems + 5);
    EXPECT_EQ(std::count(disk.ropaData.ropasID.begin(), disk.ropaData.ropasID.end(), ropa->ID()), 1);
    EXPECT_EQ(ShieldsOnDisk(disk), shields + 2);
    EXPECT_TRUE(StoredOnDisk(disk, indice).chestOpened);
}

// Closing the chest part-way through (the skip it had before opening, or any
// other close) hands out what is left and counts the chest as opened, so
// nothing is granted twice at the next win.
TEST_F(RewardChestRoadTest, AChestClosedPartWayGrantsTheRestOnceAndCountsAsOpened) {
    ControlSliderNiveles* carrusel = Boot();
    ASSERT_NE(carrusel, nullptr);
    CampaniaData::NivelDeCampania* nivel = Focused(carrusel)->Nivel();
    ASSERT_NE(nivel, nullptr);
    const int indice = nivel->Indice();
    nivel->premios = {{{TypeOfPremio::Oro, 100, ""}, {TypeOfPremio::Gema, 5, ""}, {TypeOfPremio::Escudo, 1, ""}}};
    UIPuntajeFinal* results = nullptr;
    PopPremioExtra* chest = WinToChest(carrusel, &results);
    ASSERT_NE(chest, nullptr);
    const int coins = MngCurrency::Monedas(), gems = MngCurrency::Gemas();
    const int shields = PowerupManager::Instance()->Amount();
    Tap(OpenButton(chest));
    ASSERT_TRUE(h->RunUntil([&] { return chest->Repartiendo(); }, 60 * 5));
    EXPECT_EQ(MngCurrency::Monedas(), coins + 100);
    chest->OnEndReward();
    chest->OnEndReward();
    EXPECT_TRUE(chest->opened);
    EXPECT_EQ(results->RecompensasCerradas(), 1);
    EXPECT_EQ(MngCurrency::Monedas(), coins + 100);
    EXPECT_EQ(MngCurrency::Gemas(), gems + 5);
    EXPECT_EQ(PowerupManager::Instance()->Amount(), shields + 1);
    EXPECT_TRUE(LevelResult::CargarData(indice).chestOpened);
    EXPECT_TRUE(StoredOnDisk(OnDisk(), indice).chestOpened);
}

}  // namespace
