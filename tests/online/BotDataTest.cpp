// The bot's name and outfit under scripted draws, on small tables and a small
// catalogue.
#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "core/content/ContentLoader.h"
#include "core/content/RopaData.h"
#include "core/state/GlobalData.h"
#include "content/scenes/AvatarBuilder.h"
#include "online/BotData.h"
#include "platform/engine/Random.h"

namespace {

using namespace game;

// Checks how a bot's name and outfit follow from a sequence of random draws. The fixture swaps in
// tiny name tables and replaces the random source with a queue, so each test lists the exact
// numbers to be drawn and compares the result. The outfit tests also install a small catalogue,
// which the set names are matched against by id. Two further tests run without the fixture, on the
// content tables and the game's own outfits, to check the data that the same code relies on.
class BotDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto t = std::make_shared<BotData::Tablas>();
        t->nombresMasculinos = {"Mateo", "Bruno"};
        t->nombresFemeninos = {"Sofia"};
        t->diminutivosMasculinos = {"Nacho"};
        t->diminutivosFemeninos = {"Cami"};
        t->bizarros = {"Tostadora"};
        t->trap = {"Flow"};
        t->zun = {"Quenzito"};
        t->sets = {"basic", "dravent", "halloween_mk"};
        BotData::UsarTablas(t);
        // The upper bound is exclusive. A draw beyond the script fails the test but still returns
        // min, since reading the front of an empty deque is undefined. An out-of-range value also
        // fails, yet is handed on unchanged.
        platform::Random::pick = [this](int min, int max) {
            EXPECT_FALSE(draws.empty()) << "an unscripted draw in [" << min << ", " << max << ")";
            if (draws.empty()) return min;
            int v = draws.front();
            draws.pop_front();
            EXPECT_GE(v, min);
            EXPECT_LT(v, max);
            return v;
        };
    }
    // The random hook captures this fixture, so it must be removed before the fixture is
    // destroyed. The tables and the catalogue are global too and would otherwise reach the next
    // test.
    void TearDown() override {
        platform::Random::pick = nullptr;
        BotData::UsarTablas(nullptr);
        GlobalData::SetRopaList(nullptr);
    }
    static std::shared_ptr<RopaData> Item(const std::string& id, RopaData::Categoria c) {
        auto r = std::make_shared<RopaData>();
        r->name = id;
        r->nombreVisible = id;
        r->categoria = c;
        return r;
    }
    // Builds a whole new list and replaces the one in force, so a test can call it repeatedly to
    // change catalogue midway.
    void Catalogo(std::vector<std::string> top, std::vector<std::string> bot, std::vector<std::string> feet,
                  std::vector<std::string> face, std::vector<std::string> hair) {
        auto l = std::make_shared<RopaList>();
        for (auto& id : top) l->ropaTop.push_back(Item(id, RopaData::Categoria::Top));
        for (auto& id : bot) l->ropaBot.push_back(Item(id, RopaData::Categoria::Bot));
        for (auto& id : feet) l->ropaFeet.push_back(Item(id, RopaData::Categoria::Feet));
        for (auto& id : face) l->ropaFace.push_back(Item(id, RopaData::Categoria::Face));
        for (auto& id : hair) l->ropaHair.push_back(Item(id, RopaData::Categoria::Hair));
        GlobalData::SetRopaList(l);
    }
    std::deque<int> draws;
};

TEST_F(BotDataTest, NamesFollowTheCategoryAndTheDecorationDraws) {
    struct Case {
        const char* what;
        std::deque<int> draws;  // category, decoration, ..., base index
        std::string name;
    };
    // Each row ends with the base name's index, as decorations are drawn first. In the first, 0
    // picks male names, 3 is low enough to decorate, 17 asks for a title, 0 picks Lord and 1 picks
    // Bruno. Decoration stops between 15 and 16, which the ms and undecorated rows pin down. Where
    // a title isn't allowed, its index is not drawn at all, so the Tostadora row is one number
    // shorter.
    const Case cases[] = {
        {"male, title Lord", {0, 3, 17, 0, 1}, "LordBruno"},
        {"female, title ms", {1, 15, 21, 3, 0}, "msSofia"},
        {"male nickname, title Little", {2, 0, 16, 2, 0}, "LittleNacho"},
        {"odd nickname: no title there", {4, 3, 17, 0}, "Tostadora"},
        {"artist's names: no title, coin 1", {5, 3, 20, 1, 0}, "Quenzito"},
        {"scene nickname, coin 0", {5, 99, 0, 0}, "Flow"},
        {"undecorated above 15", {0, 16, 0}, "Mateo"},
        {"x on both sides", {3, 0, 1, 0}, "xCamix"},
        {"a number after", {0, 10, 4, 7, 0}, "Mateo7"},
        {"a prefix", {1, 5, 8, 2, 0}, "DruxSofia"},
        {"a suffix", {1, 5, 13, 3, 0}, "SofiaArmy"},
    };
    BotData bot;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        draws = c.draws;
        EXPECT_EQ(bot.GenerateRandomName(), c.name);
        // An empty queue proves that no scripted draw was skipped; a right name alone could hide
        // that.
        EXPECT_TRUE(draws.empty());
    }
}

TEST_F(BotDataTest, ASetDressesItsItemsAndFallsBackByCategory) {
    Catalogo({"top_basic", "top_dravent", "top_neon"}, {"bot_basic", "bot_dravent"}, {"feet_basic", "feet_dravent"},
             {"face_empty", "face_dravent"}, {"face_hair_gris", "face_dravent", "hair_blue"});
    BotData bot;
    // One bot in four draws a set (0), then the set's index.
    draws = {0, 1};
    EXPECT_EQ(bot.GenerateSkin(),
              (std::vector<std::string>{"top_dravent", "bot_dravent", "feet_dravent", "face_dravent", "face_dravent"}));
    EXPECT_TRUE(draws.empty());

    // "basic" without a face of its own: the catalogue's first face; its
    // hair: the first hair item.
    Catalogo({"top_neon", "top_star"}, {"bot_basic"}, {"feet_basic"}, {"face_glasses", "face_shades"},
             {"hair_pink", "hair_blue"});
    // Only the missing top costs a draw: index 1 of two tops gives top_star. The face and hair
    // fallbacks take the first item and draw nothing.
    draws = {0, 0, 1};  // set drawn, "basic", then the random top
    EXPECT_EQ(bot.GenerateSkin(),
              (std::vector<std::string>{"top_star", "bot_basic", "feet_basic", "face_glasses", "hair_pink"}));
    EXPECT_TRUE(draws.empty());

    // No set: a random item of every category.
    draws = {3, 1, 0, 0, 1, 1};
    EXPECT_EQ(bot.GenerateSkin(),
              (std::vector<std::string>{"top_star", "bot_basic", "feet_basic", "face_shades", "hair_blue"}));
    EXPECT_TRUE(draws.empty());

    // An empty category gives "" rather than indexing nothing.
    Catalogo({}, {"bot_basic"}, {}, {}, {});
    // After the 2 for no set, the single 0 goes to the bottom. Empty categories must not draw, or
    // the 0 would be used up by the top.
    draws = {2, 0};
    EXPECT_EQ(bot.GenerateSkin(), (std::vector<std::string>{"", "bot_basic", "", "", ""}));
}

TEST(BotDataTables, TheContentTablesAreSingleWordsAndTheTwelveSets) {
    BotData::UsarTablas(nullptr);
    BotData bot;
    for (const auto* t : {&bot.nombresMasculinos(), &bot.nombresFemeninos(), &bot.diminutivosMasculinos(),
                          &bot.diminutivosFemeninos(), &bot.bizarros(), &bot.trap(), &bot.zun()}) {
        EXPECT_GE(t->size(), 20u);
        for (const auto& n : *t) EXPECT_EQ(n.find(' '), std::string::npos) << n;
    }
    // The order counts as well as the names, because a set is drawn by its index in this list.
    EXPECT_EQ(bot.sets(), (std::vector<std::string>{"basic", "carvelo", "carvelo_arlequin", "ombrial", "pindralo",
                                                    "lusparo", "traje_spotify", "dravent", "tesmuro", "fostrel",
                                                    "velmarino", "halloween_mk"}));
}

// The game's own catalogue holds every set's items, each with its own shape:
// a bot that draws a set wears all of it, the fallbacks only where the set has
// no piece of that kind.
TEST(BotDataTables, ASetDrawOnTheGameCatalogueDressesTheBotInTheSet) {
    BotData::UsarTablas(nullptr);
    auto json = ContentLoader::Load("outfits");
    ASSERT_TRUE(json);
    GlobalData::SetRopaList(std::make_shared<RopaList>(RopaList::FromJson(*json)));
    const RopaList& ropa = *GlobalData::RopaList();
    // These are the fallbacks for a set without a face or hair piece. They are copied as strings,
    // so they don't depend on the catalogue staying loaded.
    const std::string primeraCara = ropa.ropaFace.front()->ID(), primerPelo = ropa.ropaHair.front()->ID();
    BotData bot;
    for (const std::string& set : bot.sets()) {
        if (set == "basic") continue;  // the everyday clothes, no set pieces of their own
        // Three sets bring their own headwear, filed under hair despite the face_ prefix; the
        // others get the first hair item.
        std::string pelo = set == "halloween_mk" ? "face_hood_halloween_mk"
                           : set == "dravent"    ? "face_dravent"
                           : set == "velmarino"  ? "face_beanie_velmarino"
                                                 : primerPelo;
        // The set whose hair is "face_dravent" has no face piece of the same id.
        std::string cara = set == "dravent" ? primeraCara : "face_" + set;
        std::vector<std::string> esperado{"top_" + set, "bot_" + set, "feet_" + set, cara, pelo};
        std::vector<std::string> vestido{bot.SetSkinTop(set), bot.SetSkinBot(set), bot.SetSkinFeet(set),
                                         bot.SetSkinFace(set), bot.SetSkinHair(set)};
        EXPECT_EQ(vestido, esperado) << set;
        // The position in vestido doubles as the category number, so the order of the five calls
        // above must match the order of Categoria.
        for (int c = 0; c < RopaData::kCategorias; ++c) {
            RopaData* item = ropa.Item(vestido[c], static_cast<RopaData::Categoria>(c));
            ASSERT_NE(item, nullptr) << vestido[c];
            EXPECT_TRUE(TieneFormaPropia(item->mesh)) << item->mesh;
        }
    }
    GlobalData::SetRopaList(nullptr);
}

}  // namespace
