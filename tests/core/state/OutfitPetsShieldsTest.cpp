// The other owners of save sections on the headless engine: outfit ownership
// and the equipped outfit, pets, and the shield stock.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "tests/core/state/StateFixture.h"

namespace game::statetest {
namespace {

using Cat = RopaData::Categoria;

// Runs the owners of outfits, pets and shields against a real save file and checks both sides of
// each change: the live object and the tree that OnDisk reads back. A test that needs a particular
// save writes it before Boot, because the managers load from it at the start. Later changes go
// through RopaData, MngSkin, PetsManager or PowerupManager. Olvidar and RestartWith bring back the
// state just after a load, which shows what is rebuilt from the save. Item throws on an unknown
// id, so a misspelled one stops the test with its name.
RopaData& Item(const std::string& id) {
    RopaData* r = GlobalData::RopaList()->Buscar(id);
    if (!r) throw std::logic_error("no item " + id);
    return *r;
}

// Counts in the live save tree, not on disk. A count is used because a yes or no would hide a
// duplicate entry.
long Copias(const std::string& id) {
    const auto& ids = SaveManager::save->ropaData.ropasID;
    return std::count(ids.begin(), ids.end(), id);
}

using OutfitTest = StateTest;

TEST_F(OutfitTest, TheCatalogueHasEveryCategoryTheDefaultsAndEveryKindOfPrice) {
    Boot();
    const RopaList& ropa = *GlobalData::RopaList();
    // Indexed by the category value, so the order has to stay that of the enum: top, bottom, feet,
    // face, hair.
    const std::array<const char*, 5> defaults = {"top_basic", "bot_basic", "feet_basic", "face_empty", "face_hair_gris"};
    bool soloOro = false, soloGemas = false, ambas = false, gratis = false, noDisponible = false;
    for (int c = 0; c < RopaData::kCategorias; ++c) {
        const auto& lista = ropa.Item(static_cast<Cat>(c));
        EXPECT_GE(lista.size(), 4u) << c;
        EXPECT_EQ(lista.front()->ID(), defaults[static_cast<size_t>(c)]);
        for (const auto& r : lista) {
            EXPECT_EQ(r->categoria, static_cast<Cat>(c));
            EXPECT_FALSE(r->nombreVisible.empty()) << r->ID();
            // Each flag stays set once one item matches. The four price flags split the items by
            // which of the two prices is above zero, so a catalogue without one of the kinds fails
            // at the end.
            soloOro |= r->precioMonedas > 0 && r->precioGemas == 0;
            soloGemas |= r->precioMonedas == 0 && r->precioGemas > 0;
            ambas |= r->precioMonedas > 0 && r->precioGemas > 0;
            gratis |= r->precioMonedas == 0 && r->precioGemas == 0;
            noDisponible |= !r->disponible;
        }
    }
    EXPECT_TRUE(soloOro && soloGemas && ambas && gratis && noDisponible);
    // Every outfit the content grants is in the catalogue.
    for (int i = 0; i < GlobalData::CampaniaCount(); ++i)
        for (const Premiodata& p : GlobalData::Campania()->Item(i)->Premios())
            if (p.premioType == TypeOfPremio::Ropa) {
                EXPECT_TRUE(ropa.Buscar(p.ropa)) << p.ropa;
            }
    for (int i = 0; i < GlobalData::ChallengeCount(); ++i)
        for (const Premiodata* p : {&GlobalData::GetChallenge(i)->FirstTimeReward(), &GlobalData::GetChallenge(i)->SecondTimeReward()})
            if (p->premioType == TypeOfPremio::Ropa) {
                EXPECT_TRUE(ropa.Buscar(p->ropa)) << p->ropa;
            }
}

TEST_F(OutfitTest, OwningIsASetAndFreeItemsAreAlwaysOwned) {
    Boot();
    RopaData& camisa = Item("top_stripes");
    EXPECT_TRUE(Item("top_basic").Adquirida());
    EXPECT_FALSE(camisa.Adquirida());

    // The file time is taken before the call; if it is the same afterwards, the call did not
    // rewrite the save.
    auto escrito = std::filesystem::last_write_time(h->dataDir() / "save.dat");
    camisa.Adquirida(false);  // not listed: nothing written
    EXPECT_EQ(std::filesystem::last_write_time(h->dataDir() / "save.dat"), escrito);
    EXPECT_EQ(OnDisk().ropaData.ropasID, std::vector<std::string>{});

    camisa.Adquirida(true);
    camisa.Adquirida(true);
    // The second call must find the id already listed, so two purchases leave one entry.
    EXPECT_EQ(Copias("top_stripes"), 1);
    EXPECT_TRUE(camisa.Adquirida());
    EXPECT_EQ(OnDisk().ropaData.ropasID, std::vector<std::string>{"top_stripes"});

    // An older save may hold copies; one "not owned" removes them all.
    Tree().ropaData.ropasID = {"top_stripes", "hair_blue", "top_stripes"};
    camisa.Adquirida(false);
    EXPECT_FALSE(camisa.Adquirida());
    // Both copies of top_stripes go and hair_blue stays: removal is by id and leaves the rest of
    // the list alone.
    EXPECT_EQ(OnDisk().ropaData.ropasID, std::vector<std::string>{"hair_blue"});
}

TEST_F(OutfitTest, EquippingSavesAndAnnouncesWhileAPreviewOnlyAnnounces) {
    Boot();
    std::vector<std::string> avisos;
    MngSkin::AlCambiarRopa().AddListener([&](RopaData* r) { avisos.push_back(r->ID()); });
    EXPECT_EQ(MngSkin::PrendaActual(Cat::Hair)->ID(), "face_hair_gris");
    EXPECT_EQ(avisos.size(), 5u);  // the first use builds the outfit, one category at a time

    avisos.clear();
    // Both flags are false for a preview and true for a real equip. The preview leaves the worn
    // item and the saved one as they were.
    MngSkin::CambiarRopa(&Item("hair_pink"), false, false);
    EXPECT_EQ(MngSkin::PrendaActual(Cat::Hair)->ID(), "face_hair_gris");
    // Slot 4 of the saved array is the hair category.
    EXPECT_EQ(OnDisk().ropaData.ropaEquipadaPorCategoria[4], "face_hair_gris");
    MngSkin::CambiarRopa("hair_pink", Cat::Hair, true, true);
    EXPECT_EQ(MngSkin::PrendaActual(Cat::Hair)->ID(), "hair_pink");
    EXPECT_EQ(OnDisk().ropaData.ropaEquipadaPorCategoria[4], "hair_pink");
    // One notice came from the preview and one from the equip, so a listener can't tell the two
    // apart by the item it receives.
    EXPECT_EQ(avisos, (std::vector<std::string>{"hair_pink", "hair_pink"}));
    // A null item is ignored even with both flags set: the count stays at 2.
    MngSkin::CambiarRopa(nullptr, true, true);
    EXPECT_EQ(avisos.size(), 2u);
}

TEST_F(OutfitTest, SavedIdsTheCatalogueLacksFallBackToTheFirstItemAndStayInTheSave) {
    SaveData tree;
    // Slot 0 holds an id the catalogue lacks and slot 3 an empty one. They are treated differently
    // on disk: the empty slot is filled in, while the unknown id is kept although another item is
    // worn.
    tree.ropaData.ropaEquipadaPorCategoria = {"gone_top", "bot_cargo", "feet_sandals", "", "hair_blue"};
    tree.ropaData.ropasID = {"gone_top", "bot_cargo"};
    WriteSave(tree);
    Boot();
    EXPECT_EQ(MngSkin::PrendaActual(Cat::Top)->ID(), "top_basic");
    EXPECT_EQ(MngSkin::PrendaActual(Cat::Bot)->ID(), "bot_cargo");
    // An empty id equips the category's first item and stores it; the unknown id stays.
    EXPECT_EQ(MngSkin::PrendaActual(Cat::Face)->ID(), "face_empty");
    auto guardado = OnDisk().ropaData;
    EXPECT_EQ(guardado.ropaEquipadaPorCategoria[3], "face_empty");
    EXPECT_EQ(guardado.ropaEquipadaPorCategoria[0], "gone_top");
    // The owned list keeps gone_top as well; loading does not prune ids it can't resolve.
    EXPECT_EQ(guardado.ropasID, tree.ropaData.ropasID);

    // An item without a display name is not worn.
    Item("hair_gold").nombreVisible.clear();
    EXPECT_EQ(GlobalData::RopaList()->Item("hair_gold", Cat::Hair)->ID(), "face_hair_gris");
    // Looked up in its own category only.
    EXPECT_EQ(GlobalData::RopaList()->Item("bot_cargo", Cat::Top)->ID(), "top_basic");
}

// After a restart the equipped map is built from the save on first use, also when
// that first use is an equip: the other four categories keep what was saved.
TEST_F(OutfitTest, TheFirstEquipAfterARestartKeepsTheOtherSavedCategories) {
    SaveData tree;
    // None of these is its category's default, so a map built from the defaults would show up in
    // every slot but the one equipped below.
    tree.ropaData.ropaEquipadaPorCategoria = {"top_neon", "bot_cargo", "feet_sandals", "face_glasses", "hair_blue"};
    WriteSave(tree);
    Boot();
    MngSkin::Olvidar();  // as after a load of the save tree
    // This is the first use since Olvidar, so the map must be filled from the save before the new
    // top goes in. Otherwise the other four slots would be missing or overwritten.
    MngSkin::CambiarRopa(&Item("top_stripes"), true, true);
    const std::array<const char*, 5> puestos = {"top_stripes", "bot_cargo", "feet_sandals", "face_glasses", "hair_blue"};
    for (int c = 0; c < RopaData::kCategorias; ++c) {
        RopaData* prenda = MngSkin::PrendaActual(static_cast<Cat>(c));
        ASSERT_NE(prenda, nullptr) << c;
        EXPECT_EQ(prenda->ID(), puestos[static_cast<size_t>(c)]);
        // The disk is checked too, since an equip saves and could store wrong values for the slots
        // it did not touch.
        EXPECT_EQ(OnDisk().ropaData.ropaEquipadaPorCategoria[static_cast<size_t>(c)], puestos[static_cast<size_t>(c)]);
    }

    // A preview as the first use builds nothing and changes nothing.
    MngSkin::Olvidar();
    MngSkin::CambiarRopa(&Item("hair_pink"), false, false);
    // The map is built only here, from the save, so the previewed hair_pink leaves no trace.
    EXPECT_EQ(MngSkin::PrendaActual(Cat::Hair)->ID(), "hair_blue");
    EXPECT_EQ(MngSkin::PrendaActual(Cat::Top)->ID(), "top_stripes");
}

TEST_F(OutfitTest, AnEmptyCategoryEquipsNothingAndTheOthersStillWork) {
    // Bottom, feet and face are absent from the text and become empty lists. Each lookup in them
    // has to give null, as there is no first item to fall back to.
    auto ropa = std::make_shared<RopaList>(RopaList::FromJson(platform::Json::parse(R"({
        "ropaTop": [{"identificadorUnico": "t1", "nombreVisible": "T1"}],
        "ropaHair": [{"name": "h1", "nombreVisible": "H1", "precioGemas": 3}]
    })")));
    GlobalData::SetRopaList(ropa);
    Boot();
    EXPECT_EQ(MngSkin::PrendaActual(Cat::Top)->ID(), "t1");
    EXPECT_EQ(MngSkin::PrendaActual(Cat::Bot), nullptr);
    EXPECT_EQ(ropa->Item("x", Cat::Feet), nullptr);
    EXPECT_EQ(ropa->Item("h1", Cat::Hair)->ID(), "h1");  // the asset name when the id is empty
    // Its price of 3 gems keeps it from counting as owned, unlike an item that is free in both
    // currencies.
    EXPECT_FALSE(ropa->Item("h1", Cat::Hair)->Adquirida());
}

using PetsTest = StateTest;

TEST_F(PetsTest, TheBasicPetIsAlwaysOwnedAndUnknownPetsAreKeptAside) {
    // For each case: the pets in the save, those the manager lists after the start, those on disk
    // after saving again, and the notices raised during the start. In the Dragon case the unknown
    // pet is not listed, yet it is written back behind Basic.
    struct Caso {
        std::vector<std::string> guardadas;
        std::vector<std::string> mias;
        std::vector<std::string> alGuardar;
        int avisos;
    };
    const Caso casos[] = {
        {{}, {"Basic"}, {"Basic"}, 2},
        {{"Basic"}, {"Basic"}, {"Basic"}, 2},
        {{"Dragon"}, {"Basic"}, {"Basic", "Dragon"}, 2},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.guardadas.size());
        // The framework has already run SetUp once, so the fixture is closed and opened again to
        // give each case its own start. The last SetUp is matched by the framework's own TearDown.
        TearDown();
        SetUp();
        SaveData tree;
        tree.petData.pets = c.guardadas;
        WriteSave(tree);
        int avisos = 0;
        // Added before Boot, because the notices counted here are raised during the start.
        PetsManager::OnShowPet.AddListener([&] { ++avisos; });
        Boot();
        PetsManager* pets = PetsManager::Instance();
        EXPECT_EQ(pets->myPets, c.mias);
        EXPECT_EQ(pets->CurrentPet(), std::optional<std::string>("Basic"));
        EXPECT_EQ(avisos, c.avisos);
        pets->SaveData();
        EXPECT_EQ(OnDisk().petData.pets, c.alGuardar);
        pets->SetCurrentPet(4);  // past the end: ignored
        EXPECT_EQ(pets->CurrentPet(), std::optional<std::string>("Basic"));
    }
}

using ShieldTest = StateTest;

TEST_F(ShieldTest, CollectingStopsAtTheCap) {
    Boot();
    PowerupManager& p = *PowerupManager::Instance();
    int avisos = 0;
    p.OnAddShield.AddListener([&] { ++avisos; });
    p.AddShield(12);
    EXPECT_EQ(p.Amount(), 10);
    // Only the live list is emptied; the record on disk remains, and the next AddShield updates it
    // instead of adding a second one.
    p.powerUp.clear();
    p.AddShield(9);
    // 9 + 3 would be 12, so the stock stops at 10.
    p.AddShield(3);
    EXPECT_EQ(p.Amount(), 10);
    // Each of the three AddShield calls gives one notice, including the two that hit the cap.
    EXPECT_EQ(avisos, 3);
    EXPECT_EQ(OnDisk().powerupData.powerUps, (std::vector<PowerUpItemData>{{PowerUpType::Shield, 10, true}}));
}

TEST_F(ShieldTest, ALevelWearsUpToThreeAndEachMissUsesOneUp) {
    Boot();
    PowerupManager& p = *PowerupManager::Instance();
    struct Caso {
        int stock, puestos;
    };
    // The number worn is the smaller of the stock and 3. The last case leaves a stock of 7 with 3
    // worn for the steps below.
    for (Caso c : {Caso{2, 2}, {3, 3}, {7, 3}}) {
        p.powerUp.clear();
        p.AddShield(c.stock);
        p.EquipShield();
        EXPECT_EQ(p.Equipados(), c.puestos) << c.stock;
    }
    int usos = 0;
    p.Shield()->OnUse.AddListener([&] { ++usos; });
    // The fourth hit finds nothing worn, so it raises no use and takes nothing from the stock.
    for (int i = 0; i < 4; ++i) p.DamageShield();
    EXPECT_EQ(usos, 3);
    EXPECT_EQ(p.Equipados(), 0);
    // Shields leave the stock when used, not when equipped: 7 - 3 = 4.
    EXPECT_EQ(p.Amount(), 4);
    EXPECT_EQ(OnDisk().powerupData.powerUps.at(0).amount, 4);

    // A stock run empty is dropped at the next level start; a reward makes a new, active one.
    p.powerUp.clear();
    p.AddShield(1);
    p.EquipShield();
    p.DamageShield();
    p.EquipShield();
    EXPECT_EQ(p.Shield(), nullptr);
    // The live item is gone, but its record stays on disk with amount 0.
    EXPECT_EQ(OnDisk().powerupData.powerUps.at(0).amount, 0);
    p.AddShield(2);
    EXPECT_TRUE(p.Shield()->active);
}

TEST_F(ShieldTest, ThePlayersOffSwitchSurvivesEveryRestart) {
    Boot();
    PowerupManager& p = *PowerupManager::Instance();
    p.AddShield(5);
    p.EquipShield();
    p.Shield()->SetActive(false);
    // Switching off takes the worn shields away at once, without waiting for the next level start.
    EXPECT_EQ(p.Equipados(), 0);
    EXPECT_FALSE(OnDisk().powerupData.powerUps.at(0).active);
    // The second restart loads what the first one left on disk, so a start that turned the flag
    // back on would be caught.
    for (int restart = 0; restart < 2; ++restart) {
        RestartWith(OnDisk());
        ASSERT_NE(p.Shield(), nullptr);
        EXPECT_FALSE(p.Shield()->active) << restart;
        EXPECT_EQ(p.Amount(), 5);
        EXPECT_FALSE(OnDisk().powerupData.powerUps.at(0).active) << restart;
        p.EquipShield();
        EXPECT_EQ(p.Equipados(), 0);
        p.DamageShield();
        // With nothing worn, a miss costs no stock.
        EXPECT_EQ(p.Amount(), 5);
    }
    p.Shield()->SetActive(true);
    RestartWith(OnDisk());
    EXPECT_TRUE(p.Shield()->active);
}

TEST_F(ShieldTest, SavedRecordsOfOtherKindsOrEmptyStocksAreIgnored) {
    SaveData tree;
    // The first record has a kind the manager does not handle, the second is a shield with nothing
    // left; neither may produce a live shield.
    tree.powerupData.powerUps = {{static_cast<PowerUpType>(7), 4, true}, {PowerUpType::Shield, 0, true}};
    WriteSave(tree);
    Boot();
    EXPECT_EQ(PowerupManager::Instance()->Shield(), nullptr);
    PowerupManager::Instance()->AddShield(2);
    // The first record of the shield kind is updated; the other stays as it came.
    EXPECT_EQ(OnDisk().powerupData.powerUps,
              (std::vector<PowerUpItemData>{{static_cast<PowerUpType>(7), 4, true}, {PowerUpType::Shield, 2, true}}));
}

// Saved amounts come from a file: records near the int limit must add up to the
// cap, not wrap past it (two records of the shield kind are both added).
TEST_F(ShieldTest, SavedAmountsAtTheIntLimitLoadAsAFullStock) {
    constexpr int kMax = std::numeric_limits<int>::max();
    SaveData tree;
    // The plain sum of the two amounts does not fit in an int. The second record is inactive, but
    // its amount counts towards the stock too.
    tree.powerupData.powerUps = {{PowerUpType::Shield, kMax, true}, {PowerUpType::Shield, kMax, false}};
    WriteSave(tree);
    Boot();
    PowerupManager& p = *PowerupManager::Instance();
    ASSERT_NE(p.Shield(), nullptr);
    EXPECT_EQ(p.Amount(), 10);
    // Adding the limit to a stock of 10 would overflow before a later comparison with the cap
    // could help, so the clamp has to work without forming that sum.
    p.AddShield(kMax);
    EXPECT_EQ(p.Amount(), 10);
    p.EquipShield();
    EXPECT_EQ(p.Equipados(), 3);
    EXPECT_EQ(OnDisk().powerupData.powerUps.at(0).amount, 10);
}

}  // namespace
}  // namespace game::statetest
