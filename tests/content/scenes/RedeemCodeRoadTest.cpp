// Codes redeemed as a player does, from the first scene on: typed into the
// settings dialog's code field and confirmed with its button. The gift lands
// in the wallet or the wardrobe and in "save.dat", the code is remembered so a
// second use is refused, also after the game is started again; the online
// code unlocks the menu's online button at once and at every later start. A
// log-out's fresh save takes the codes again.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "core/content/CodesToRedeem.h"
#include "core/content/ContentLoader.h"
#include "core/content/RopaData.h"
#include "core/state/GlobalData.h"
#include "menu/UnlockChecker.h"
#include "menu/MenuButtons.h"
#include "platform/ui/Selectable.h"
#include "services/UISuperiorManager.h"
#include "tests/content/scenes/AccountFixture.h"
#include "tests/content/scenes/MenuFixture.h"

namespace boottest {
namespace {

using namespace game;

// The code field's steps, on a run without an account or with one.
template <class Base>
class CodeField : public Base {
protected:
    using Base::h;
    void TearDown() override {
        Base::TearDown();
        // The next run reads the authored tables afresh, with nothing owned or swapped in them.
        GlobalData::QuitarCatalogos();
    }
    // The authored table, with the codes of some entries replaced by codes of
    // this test: the authored ones are secrets, kept only as hashes.
    void CodesOfThisTest(const std::map<std::string, std::string>& codeById) {
        std::optional<platform::Json> j = ContentLoader::Load("codes");
        ASSERT_TRUE(j);
        auto table = std::make_shared<CodesToRedeem>(CodesToRedeem::FromJson(*j));
        size_t swapped = 0;
        for (CodesData& c : table->data)
            if (auto it = codeById.find(c.ID); it != codeById.end()) {
                c.codeHash = CodesToRedeem::HashCodigo(it->second);
                ++swapped;
            }
        ASSERT_EQ(swapped, codeById.size()) << "an id is not in the authored table";
        GlobalData::SetCodesToRedeem(table);
    }
    // The field keeps what was typed last: erased with the keyboard first.
    void Redeem(const std::string& typed) {
        this->OpenSettings();
        platform::InputField* field = this->Options()->CodeText.Get();
        ASSERT_NE(field, nullptr);
        this->Tap(field->gameObject());
        while (!field->text().empty()) field->Backspace();
        this->Type(field, typed);
        this->Tap(this->Options()->gameObject()->FindChild("BtnCanjear"));
    }

    static bool Has(const std::vector<std::string>& ids, const std::string& id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }
    BtnOnline* OnlineButton() {
        platform::Engine& engine = h->engine();
        return engine.FindObjectOfType<BtnOnline>();
    }
    bool OnlineUnlocked() {
        BtnOnline* b = OnlineButton();
        return b && b->GetComponent<platform::Button>()->interactable && !b->gameObject()->FindChild("Candado")->activeSelf();
    }
};

using RedeemCodeRoadTest = CodeField<MenuFixture>;
using RedeemCodeAccountRoadTest = CodeField<AccountFixture>;

// The brand's code is the one code the program knows: it works on the
// authored table as it stands.
TEST_F(RedeemCodeRoadTest, TheBrandCodeGivesItsGarmentOnceEvenAfterARestart) {
    ASSERT_NE(Boot(), nullptr);
    RopaData* garment = GlobalData::RopaList()->Buscar("top_brand");
    ASSERT_NE(garment, nullptr);
    ASSERT_FALSE(garment->Adquirida());

    Redeem("davxmore&silk");  // typed in lower case
    EXPECT_EQ(NoticeText(), LanguageManager::Trad("you_obtained") + LanguageManager::Trad("top_brand") + "\nWend&Moor");
    EXPECT_EQ(LastNoticeStyle(), "activar_message_coin");
    EXPECT_TRUE(garment->Adquirida());
    SaveData disk = OnDisk();
    EXPECT_TRUE(Has(disk.codesData.codesID, "code_marca"));
    EXPECT_TRUE(Has(disk.ropaData.ropasID, "top_brand"));
    AnswerNotice();
    EXPECT_FALSE(Popups()->PopUpOpened()) << "the reward's notice leads nowhere";

    // Again in this run, then after a restart: refused, and nothing changes.
    for (int run = 0; run < 2; ++run) {
        if (run == 1) {
            ASSERT_NE(RestartToMenu([] { GlobalData::QuitarCatalogos(); }), nullptr);
        }
        Redeem("DAVXMORE&SILK");
        EXPECT_EQ(NoticeText(), LanguageManager::Trad("used_code")) << "run " << run;
        EXPECT_EQ(LastNoticeStyle(), "activar_message_gral");
        AnswerNotice();
        EXPECT_FALSE(Shown(PopupName::OPTIONS)) << "a used code does not lead back to the settings";
        disk = OnDisk();
        EXPECT_EQ(std::count(disk.codesData.codesID.begin(), disk.codesData.codesID.end(), "code_marca"), 1);
        EXPECT_TRUE(GlobalData::RopaList()->Buscar("top_brand")->Adquirida());
    }
}

TEST_F(RedeemCodeRoadTest, CurrencyCodesFillTheWalletAndTheSaveOnce) {
    CodesToRedeem tabla = CodesToRedeem::FromJson(*ContentLoader::Load("codes"));
    struct Case {
        const char* id;
        const char* typed;
        const char* unit;
    } cases[] = {{"code_oro_500", "Prueba-Oro", "coins"}, {"code_gemas_25", "prueba-gemas", "gems"}};
    CodesOfThisTest({{"code_oro_500", "PRUEBA-ORO"}, {"code_gemas_25", "PRUEBA-GEMAS"}});
    ASSERT_NE(Boot(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto entry = std::find_if(tabla.data.begin(), tabla.data.end(), [&](const CodesData& d) { return d.ID == c.id; });
        ASSERT_NE(entry, tabla.data.end());
        const int amount = entry->cantidad;
        const bool gold = std::string(c.unit) == "coins";
        const int before = gold ? MngCurrency::Monedas() : MngCurrency::Gemas();

        Redeem(c.typed);
        EXPECT_EQ(NoticeText(), LanguageManager::Trad("you_obtained") + std::to_string(amount) + " " +
                                    LanguageManager::Trad(c.unit));
        EXPECT_EQ(LastNoticeStyle(), "activar_message_coin");
        EXPECT_EQ(gold ? MngCurrency::Monedas() : MngCurrency::Gemas(), before + amount);
        SaveData disk = OnDisk();
        EXPECT_EQ(gold ? disk.currencyData.monedas : disk.currencyData.gemas, before + amount);
        EXPECT_TRUE(Has(disk.codesData.codesID, c.id));
        AnswerNotice();
        h->Seconds(1);
        UISuperiorManager* bar = UISuperiorManager::Instance();
        EXPECT_EQ((gold ? bar->oroText : bar->gemasText)->text, std::to_string(before + amount));

        // The same code once more: refused, the wallet as it was.
        Redeem(c.typed);
        EXPECT_EQ(NoticeText(), LanguageManager::Trad("used_code"));
        EXPECT_EQ(gold ? MngCurrency::Monedas() : MngCurrency::Gemas(), before + amount);
        AnswerNotice();
    }
    // A trailing space is another code.
    Redeem("PRUEBA-ORO ");
    EXPECT_EQ(NoticeText(), LanguageManager::Trad("invalid_code"));
}

TEST_F(RedeemCodeRoadTest, TheOnlineCodeUnlocksTheOnlineButtonAtOnceAndAtEveryLaterStart) {
    CodesOfThisTest({{UnlockChecker::kOnlineId, "PRUEBA-ONLINE"}});
    ASSERT_NE(Boot(), nullptr);
    ASSERT_FALSE(OnlineUnlocked()) << "a fresh install has the online mode locked";
    EXPECT_NE(testsupport::Harness::WhyNotTappable(OnlineButton()->gameObject()), "") << "locked";
    h->TapAt(*testsupport::Harness::ScreenCentre(OnlineButton()->gameObject()));
    EXPECT_EQ(Shown(PopupName::ONLINE), nullptr) << "the locked button opens nothing";

    Redeem("prueba-online");
    EXPECT_EQ(NoticeText(), LanguageManager::Trad("you_obtained") + LanguageManager::Trad("battle_mode"));
    EXPECT_TRUE(OnlineUnlocked()) << "unlocked while the menu is shown";
    EXPECT_TRUE(Has(OnDisk().codesData.codesID, UnlockChecker::kOnlineId));
    AnswerNotice();
    Tap(OnlineButton()->gameObject());
    EXPECT_NE(Shown(PopupName::ONLINE), nullptr) << "the unlocked button opens the online dialog";

    // Started again on the same files: unlocked from the start, and the code used.
    ASSERT_NE(RestartToMenu(), nullptr);
    EXPECT_TRUE(OnlineUnlocked());
    Redeem("PRUEBA-ONLINE");
    EXPECT_EQ(NoticeText(), LanguageManager::Trad("used_code"));
    AnswerNotice();
    Tap(OnlineButton()->gameObject());
    EXPECT_NE(Shown(PopupName::ONLINE), nullptr);
}

// A code is once per save: the fresh save after a log-out takes it again,
// and the online mode is locked on it until then.
TEST_F(RedeemCodeAccountRoadTest, AfterALogOutTheFreshSaveTakesTheCodesAgain) {
    CodesOfThisTest({{UnlockChecker::kOnlineId, "PRUEBA-ONLINE"}});
    ASSERT_NE(Boot(), nullptr);
    RegisterFromMenu();
    const std::string reward = LanguageManager::Trad("you_obtained") + LanguageManager::Trad("top_brand") + "\nWend&Moor";
    auto redeemBoth = [&] {
        Redeem("DAVXMORE&SILK");
        EXPECT_EQ(h->Notices().back().text, reward);
        AnswerNotice();
        Redeem("PRUEBA-ONLINE");
        EXPECT_EQ(h->Notices().back().text, LanguageManager::Trad("you_obtained") + LanguageManager::Trad("battle_mode"));
        AnswerNotice();
        EXPECT_TRUE(GlobalData::RopaList()->Buscar("top_brand")->Adquirida());
        EXPECT_TRUE(OnlineUnlocked());
    };
    redeemBoth();

    OpenSettings();
    Tap(In(Options(), "DeslogueoThings/BtnCerrarSesion"));
    Yes();
    ASSERT_NE(ReachMenu(), nullptr);
    ASSERT_FALSE(Backend()->isLogged);
    SaveData disk = testsupport::SaveOnDisk(h->dataDir());
    EXPECT_TRUE(disk.codesData.codesID.empty()) << "the fresh save has no code";
    EXPECT_FALSE(Has(disk.ropaData.ropasID, "top_brand"));
    EXPECT_FALSE(GlobalData::RopaList()->Buscar("top_brand")->Adquirida()) << "nor the garment";
    EXPECT_FALSE(OnlineUnlocked()) << "nor the online mode";

    redeemBoth();
    disk = testsupport::SaveOnDisk(h->dataDir());
    EXPECT_TRUE(Has(disk.codesData.codesID, "code_marca"));
    EXPECT_TRUE(Has(disk.codesData.codesID, UnlockChecker::kOnlineId));
}

}  // namespace
}  // namespace boottest
