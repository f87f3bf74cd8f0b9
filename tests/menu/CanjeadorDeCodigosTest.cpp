/*
 * Exercises code redemption against a small table of test codes: matching, gifts, notices,
 * analytics, saved state and the online unlock. The fixture installs the table in GlobalData, then
 * starts a menu object with the save manager, the popup layer and the redeemer. Each test types
 * codes through Canjear and checks its result, with wallet, notices or the redeemed IDs read back
 * as evidence. Persistence is tested by destroying that object, dropping the save in memory and
 * starting again from disk while the table stays installed. Table, save, wallet and language are
 * static state, so set-up order matters.
 */
#include "menu/CanjeadorDeCodigos.h"

#include <gtest/gtest.h>

#include <memory>

#include "backend/AnalyticsManager.h"
#include "content/scenes/PopupLayerBuilder.h"
#include "core/content/CodesToRedeem.h"
#include "core/content/ContentLoader.h"
#include "core/state/GlobalData.h"
#include "core/state/MngCurrency.h"
#include "core/state/PowerupManager.h"
#include "core/state/SaveManager.h"
#include "menu/UnlockChecker.h"
#include "services/LanguageManager.h"
#include "services/PopupsManager.h"
#include "tests/support/Harness.h"

namespace game {
namespace {

// Test codes of this file only: the table holds their hashes, as content does.
CodesData Entry(std::string id, const std::string& code, TypeOfPremio gift, int cantidad = 0,
                DesbloquearFuncion unlock = DesbloquearFuncion::None) {
    // The outfit name has no parameter here; an entry that gives clothing gets its ropa set
    // afterwards by the caller.
    CodesData c;
    c.ID = std::move(id);
    c.codeHash = CodesToRedeem::HashCodigo(code);
    c.gift = gift;
    c.cantidad = cantidad;
    c.unlockFunc = unlock;
    return c;
}

// Owns the harness and keeps plain pointers to components of the services object. Those pointers
// change at each Arrancar, so a copy taken before Reiniciar must not be used after it.
class CanjeadorTest : public ::testing::Test {
protected:
    std::unique_ptr<testsupport::Harness> h = std::make_unique<testsupport::Harness>();
    CanjeadorDeCodigos* canje = nullptr;
    PopupsManager* popups = nullptr;

    void SetUp() override {
        LanguageManager::currentLang = "en";
        LanguageManager::LoadTable();
        auto t = std::make_shared<CodesToRedeem>();
        // Order matters twice: "oro" comes before "oro_bis", which shares its code, and the
        // clothing entry stays last because the line after the list reaches it through back().
        t->data = {Entry("oro", "PRUEBA-ORO", TypeOfPremio::Oro, 100),
                   Entry("oro_bis", "PRUEBA-ORO", TypeOfPremio::Gema, 7),
                   Entry("gemas", "Gem&Test", TypeOfPremio::Gema, 15),
                   Entry(UnlockChecker::kOnlineId, "ONLINE-T", TypeOfPremio::None, 0, DesbloquearFuncion::Online),
                   Entry("nada", "NADA-T", TypeOfPremio::None),
                   Entry("escudos", "ESCUDO-T", TypeOfPremio::Escudo, 2),
                   Entry("ropa_falta", "ROPA-T", TypeOfPremio::Ropa)};
        // Names an outfit that the catalogue lacks, so this gift is known but cannot be delivered.
        t->data.back().ropa = "no_such_item";
        t->CheckRemoteValue();
        GlobalData::SetCodesToRedeem(t);
        Arrancar();
        MngCurrency::LoadData();
        // Empties the event log last, so that Log()[0] in a test is the first event of its own
        // redemptions.
        AnalyticsManager::ClearLog();
    }
    void TearDown() override {
        h.reset();
        // The table is held by GlobalData and not by the harness, so it has to be cleared
        // separately or it would remain for whatever runs next in the process.
        GlobalData::SetCodesToRedeem(nullptr);
    }
    // A menu start on the save that is on disk.
    void Arrancar() {
        // The object is also kept in servicios, because Reiniciar needs it to take the whole menu
        // down.
        platform::GameObject* o = servicios = platform::GameObject::Create("Servicios");
        o->AddComponent<SaveManager>();
        popups = BuildPopupLayer(o);
        canje = o->AddComponent<CanjeadorDeCodigos>();
        h->Frames(1);
    }
    // A restart of the app: the scene goes, the save is read again from disk.
    void Reiniciar() {
        platform::Destroy(servicios);
        // Tests create the unlock checker on an object of its own, so destroying servicios does
        // not remove it.
        if (UnlockChecker* u = UnlockChecker::Instance()) platform::Destroy(u->gameObject());
        h->Frames(1);
        SaveManager::save.reset();
        // Zeroing the coins in memory means that a balance seen after the restart can only come
        // from LoadData. Gems are not zeroed here, so a test of saved gems would need the same
        // step.
        MngCurrency::Monedas(0);
        Arrancar();
        MngCurrency::LoadData();
    }
    platform::GameObject* servicios = nullptr;
    std::string UltimoAviso() const { return h->Notices().empty() ? "" : h->Notices().back().text; }
    // The reference points into the current save. Call this again after Reiniciar, which resets
    // that save, instead of holding on to the result.
    const std::vector<std::string>& Canjeados() const { return SaveManager::save->codesData.codesID; }
};

using R = CanjeadorDeCodigos::Resultado;

// The cases run in order on one save, so the balances are running totals: 100 coins from the first
// valid code remain through the rest, and the 15 gems are added to them. The trailing space in the
// first case makes it invalid, which shows that typed text is not trimmed.
TEST_F(CanjeadorTest, TypedTextMatchesByUpperCaseOnlyAndTheFirstEntryWins) {
    struct {
        const char* typed;
        R result;
        int monedas;
        int gemas;
    } cases[] = {{"prueba-oro ", R::Invalido, 0, 0}, {"", R::Invalido, 0, 0},       {"otra", R::Invalido, 0, 0},
                 {"prueba-oro", R::Canjeado, 100, 0}, {"PRUEBA-ORO", R::Usado, 100, 0}, {"gem&TEST", R::Canjeado, 100, 15}};
    for (auto c : cases) {
        // Counted before the call so that every attempt, refused or not, is held to exactly one
        // new notice.
        size_t avisos = h->Notices().size();
        EXPECT_EQ(canje->Canjear(c.typed), c.result) << c.typed;
        EXPECT_EQ(MngCurrency::Monedas(), c.monedas) << c.typed;
        // "oro_bis" would give 7 gems for the same code. Gems stay at 0 even on the second try, so
        // a used first entry does not fall through to the next one.
        EXPECT_EQ(MngCurrency::Gemas(), c.gemas) << c.typed << ": the duplicate entry is never reached";
        ASSERT_EQ(h->Notices().size(), avisos + 1) << c.typed;
        // A null key stands for a successful redemption, whose text depends on the gift; the loop
        // then checks only the animation.
        const char* key = c.result == R::Invalido ? "invalid_code" : c.result == R::Usado ? "used_code" : nullptr;
        if (key) {
            EXPECT_EQ(UltimoAviso(), LanguageManager::Trad(key)) << c.typed;
            EXPECT_EQ(h->Notices().back().anim, "activar_message_gral");
        } else {
            EXPECT_EQ(h->Notices().back().anim, "activar_message_coin");
        }
    }
    EXPECT_EQ(UltimoAviso(), LanguageManager::Trad("you_obtained") + "15 " + LanguageManager::Trad("gems"));
    // The save records entry IDs and not the typed codes, in order of redemption, and refused
    // attempts add nothing.
    EXPECT_EQ(Canjeados(), (std::vector<std::string>{"oro", "gemas"}));
    // Stops the test here if events are missing, since the next lines index the log directly.
    ASSERT_GE(AnalyticsManager::Log().size(), 2u);
    EXPECT_EQ(AnalyticsManager::Log()[0].name, "Monedas_canjeadas");
    EXPECT_EQ(AnalyticsManager::Log()[0].Param("OroValue"), "100");
    EXPECT_EQ(AnalyticsManager::Log()[1].Param("GemasValue"), "15");
}

TEST_F(CanjeadorTest, RedeemedCodesAndGoldAreOnDiskAcrossARestart) {
    canje->CheckCode();  // no field wired: nothing happens
    EXPECT_TRUE(h->Notices().empty());
    EXPECT_EQ(canje->Canjear("PRUEBA-ORO"), R::Canjeado);
    Reiniciar();
    // The wallet was set to 0 during the restart, so 100 proves that the gold was written to disk.
    EXPECT_EQ(MngCurrency::Monedas(), 100);
    // Typed in lower case this time: the used check goes by the entry, so another spelling does
    // not earn the gift twice.
    EXPECT_EQ(canje->Canjear("prueba-oro"), R::Usado);
    EXPECT_EQ(MngCurrency::Monedas(), 100);
}

TEST_F(CanjeadorTest, GiftsThatCannotBeDeliveredLeaveTheCodeUnused) {
    // A code with neither gift nor unlock, an outfit not in the catalogue and
    // shields with no stock to take them.
    for (const char* typed : {"NADA-T", "ROPA-T", "ESCUDO-T"}) {
        EXPECT_EQ(canje->Canjear(typed), R::Invalido) << typed;
        EXPECT_EQ(UltimoAviso(), LanguageManager::Trad("invalid_code")) << typed;
    }
    // Had a refused code been recorded, the shield code below would come back as used instead of
    // redeemed.
    EXPECT_TRUE(Canjeados().empty());
    // Now there is a stock to take shields, the one thing that changes between the refused attempt
    // and the accepted one.
    PowerupManager* stock = platform::GameObject::Create("Powerups")->AddComponent<PowerupManager>();
    h->Frames(2);
    EXPECT_EQ(canje->Canjear("escudo-t"), R::Canjeado);
    EXPECT_EQ(stock->Amount(), 2);
    EXPECT_EQ(UltimoAviso(), LanguageManager::Trad("you_obtained") + "2 " + LanguageManager::Trad("shields"));
    EXPECT_EQ(Canjeados(), std::vector<std::string>{"escudos"});
}

TEST_F(CanjeadorTest, OnlineCodeRaisesTheUnlockNowAndAtEveryLaterStart) {
    int raised = 0;
    UnlockChecker* u = platform::GameObject::Create("Unlock")->AddComponent<UnlockChecker>();
    // Connected before the first frame, so an unlock raised while the checker starts would be
    // counted too.
    u->onlineUnlock.AddListener([&] { ++raised; });
    h->Frames(1);
    EXPECT_EQ(raised, 0) << "nothing redeemed yet";
    EXPECT_EQ(canje->Canjear("online-t"), R::Canjeado);
    // No frame runs between Canjear and this check, so the event has to be raised within the call.
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(UltimoAviso(), LanguageManager::Trad("you_obtained") + LanguageManager::Trad("battle_mode"));
    EXPECT_EQ(AnalyticsManager::Log().back().name, "Canjeado_battle_mode");

    Reiniciar();
    // Confirms that the old checker is gone, so the unlock counted below comes from a newly
    // started one.
    EXPECT_EQ(UnlockChecker::Instance(), nullptr);
    int again = 0;
    u = platform::GameObject::Create("Unlock")->AddComponent<UnlockChecker>();
    u->onlineUnlock.AddListener([&] { ++again; });
    h->Frames(1);
    EXPECT_EQ(again, 1);
}

// The authored table's online entry, redeemed, unlocks the online mode again at
// the next start: the id the table stores is the one the start looks for.
TEST_F(CanjeadorTest, TheAuthoredOnlineCodeUnlocksAgainAfterARestart) {
    std::optional<platform::Json> j = ContentLoader::Load("codes");
    ASSERT_TRUE(j);
    auto authored = std::make_shared<CodesToRedeem>(CodesToRedeem::FromJson(*j));
    CodesData* online = nullptr;
    // The pointer refers to an element of authored->data, so the vector must not grow or be
    // reordered while it is in use. If several entries match, the last one is taken.
    for (CodesData& c : authored->data)
        if (c.gift == TypeOfPremio::None && c.unlockFunc == DesbloquearFuncion::Online) online = &c;
    ASSERT_NE(online, nullptr) << "the table has a code that unlocks the online mode";
    // The real code is a secret of the content; this test types its own.
    online->codeHash = CodesToRedeem::HashCodigo("ONLINE-AUTHORED");
    // Runs after the hash is replaced and before the table is installed, the same order as in
    // SetUp.
    authored->CheckRemoteValue();
    GlobalData::SetCodesToRedeem(authored);

    // Unlike the previous test, no unlock checker has been created yet: the code is still
    // accepted, and the unlock is first seen at the later start.
    EXPECT_EQ(canje->Canjear("online-authored"), R::Canjeado);
    EXPECT_EQ(UltimoAviso(), LanguageManager::Trad("you_obtained") + LanguageManager::Trad("battle_mode"));
    Reiniciar();
    int raised = 0;
    UnlockChecker* u = platform::GameObject::Create("Unlock")->AddComponent<UnlockChecker>();
    u->onlineUnlock.AddListener([&] { ++raised; });
    h->Frames(1);
    EXPECT_EQ(raised, 1);
}

}  // namespace
}  // namespace game
