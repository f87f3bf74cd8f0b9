// The save tree's two stored forms: "save.dat" (MS-NRBF) and the cloud body (JSON).
#include "core/state/SaveData.h"

#include <gtest/gtest.h>

#include "NrbfRecordWalker.h"
#include "platform/serial/NrbfReader.h"
#include "platform/serial/NrbfWriter.h"

namespace game {
namespace {

// Writes save trees to both stored forms and reads them back, then compares whole trees, so a
// field lost on either side fails. The fresh tree pins the defaults and the filled one puts data
// in each section. The two forms differ on absent strings: the binary form keeps them absent,
// while the JSON form turns them into empty ones. Both readers are also given input with unknown,
// missing or null parts, which they must accept, and input that is no save tree, which they must
// refuse.
SaveData FreshTree() { return SaveData{}; }

// Every section with something in it, strings absent and present.
SaveData FilledTree() {
    // The real name, dni, street, phone and mail of the player are left unset on purpose: the
    // tests below rely on them being absent rather than empty.
    SaveData s;
    s.globalData.currentLevelIndex = 7;
    s.globalData.authorName = "Ana";
    s.globalData.version = 1;
    s.globalData.rankPoints = 93;
    s.globalData.trophies = 2;
    s.globalData.trophyHidden = true;
    s.globalData.InitialRewardTime = "05/06/2024 10:11:12";
    s.globalData.dremloChallengePlayerInfo.agreedment = true;
    s.globalData.dremloChallengePlayerInfo.userName = "ana99";
    s.globalData.dremloChallengePlayerInfo.city = "Rosario";
    // The negative amount shows that the sign survives both forms.
    s.currencyData = {1234, -20};
    s.ropaData.ropasID = {"top_neon", "bot_neon"};
    s.ropaData.ropaEquipadaPorCategoria[0] = "top_neon";
    // A level result is itself JSON text held in a string, so the cloud form has to escape its
    // quotes. The empty second entry must keep its place in the list.
    s.levelData.levelsResults = {R"({"levelID":"Level_1","completado":true})", ""};
    s.petData.pets = {"Basic"};
    // The two flags are active and inGame, in that order. The two challenges use opposite values,
    // so swapping them would be noticed.
    ChallengeLevelSaveData c("challenge_1", true, false);
    c.levelIndex = 2;
    c.highScore = 5000;
    c.startedTime = "01/01/2024 00:00:00";
    s.challengesData.challengeLevels = {c, ChallengeLevelSaveData("challenge_2", false, true)};
    s.codesData.codesID = {"code_oro_500"};
    s.powerupData.powerUps = {PowerUpItemData{PowerUpType::Shield, 3, true}};
    return s;
}

// Compared as a whole, so member order, the lack of spaces and each default are part of the
// expected text. A new or moved field in the tree needs the same change here.
const char* kFreshJson =
    R"({"globalData":{"currentLevelIndex":0,"authorName":"","version":0,"rankPoints":0,"trophies":0,)"
    R"("trophyHidden":false,"rewardChainActivated":false,"currentRewardIndex":0,"InitialRewardTime":"",)"
    R"("currentDailyRewardIndex":0,"initialDailyRewardTime":"","dremloChallengePlayerInfo":{"agreedment":false,)"
    R"("argentina":false,"userName":"","realName":"","dni":"","city":"","streetAdrees":"","phone":"","mail":"",)"
    R"("readyToPlay":false}},"currencyData":{"monedas":0,"gemas":0},"ropaData":{"ropasID":[],)"
    R"("ropaEquipadaPorCategoria":["top_basic","bot_basic","feet_basic","face_empty","face_hair_gris"]},)"
    R"("levelData":{"levelsResults":[]},"petData":{"pets":[]},"challengesData":{"challengeLevels":[]},)"
    R"("codesData":{"codesID":[]},"powerupData":{"powerUps":[]}})";

TEST(SaveDataCloud, FreshTreeIsExactlyTheDescribedText) { EXPECT_EQ(FreshTree().ToCloudJson(), kFreshJson); }

TEST(SaveDataCloud, FilledTreeWritesEveryFieldInOrderAndReadsBackEqual) {
    SaveData s = FilledTree();
    std::string text = s.ToCloudJson();
    EXPECT_NE(text.find(R"("dremloChallengePlayerInfo":{"agreedment":true,"argentina":false,"userName":"ana99",)"
                        R"("realName":"","dni":"","city":"Rosario",)"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(R"("currencyData":{"monedas":1234,"gemas":-20})"), std::string::npos);
    EXPECT_NE(text.find(R"("challengeLevels":[{"challengeLevelId":"challenge_1","levelResults":[],"levelIndex":2,)"
                        R"("actualScore":0,"highScore":5000,"timesWon":0,"active":true,"inGame":false,"inCloud":false,)"
                        R"("startedTime":"01/01/2024 00:00:00"},)"),
              std::string::npos);
    // The enum travels as its number, so renumbering the kinds would change the meaning of stored
    // saves.
    EXPECT_NE(text.find(R"("powerupData":{"powerUps":[{"powerUpType":0,"amount":3,"active":true}]})"), std::string::npos);
    EXPECT_NE(text.find(R"("levelsResults":["{\"levelID\":\"Level_1\",\"completado\":true}",""])"), std::string::npos);

    std::optional<SaveData> back = SaveData::FromCloudJson(text);
    ASSERT_TRUE(back);
    // Absent strings travel as "" in this form.
    SaveData expected = s;
    for (auto* f : {&expected.globalData.dremloChallengePlayerInfo.realName, &expected.globalData.dremloChallengePlayerInfo.dni,
                    &expected.globalData.dremloChallengePlayerInfo.streetAdrees, &expected.globalData.dremloChallengePlayerInfo.phone,
                    &expected.globalData.dremloChallengePlayerInfo.mail})
        *f = "";
    EXPECT_EQ(*back, expected);
}

TEST(SaveDataCloud, UnknownMembersAreSkippedAndMissingOnesTakeTheirDefaults) {
    // The text mixes unknown members at two levels, a string where a number belongs, an equipped
    // array with one entry instead of five, a null section and a list element that is not an
    // object. None of them may make the whole read fail.
    std::optional<SaveData> s = SaveData::FromCloudJson(
        R"({"extra":{"a":1},"globalData":{"version":1,"novel":[1,2],"trophies":"many"},)"
        R"("currencyData":{"monedas":50},"ropaData":{"ropaEquipadaPorCategoria":["top_x"]},)"
        R"("powerupData":null,"challengesData":{"challengeLevels":[{"challengeLevelId":"c"},3]}})");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->globalData.version, 1);
    EXPECT_EQ(s->globalData.trophies, 0) << "a member of another type keeps its default";
    EXPECT_EQ(s->globalData.dremloChallengePlayerInfo, PlayerInfo{});
    EXPECT_EQ(s->currencyData.monedas, 50);
    EXPECT_EQ(s->currencyData.gemas, 0);
    // A short array replaces only the slots it has: slot 0 becomes top_x, slot 4 keeps its
    // default.
    EXPECT_EQ(s->ropaData.ropaEquipadaPorCategoria[0], "top_x");
    EXPECT_EQ(s->ropaData.ropaEquipadaPorCategoria[4], "face_hair_gris");
    EXPECT_TRUE(s->powerupData.powerUps.empty());
    // The number 3 in the list is dropped, so one challenge remains of the two elements.
    ASSERT_EQ(s->challengesData.challengeLevels.size(), 1u);
    EXPECT_EQ(s->challengesData.challengeLevels[0].challengeLevelId, "c");
    EXPECT_EQ(s->codesData, CodesDataSave{});

    // Tolerance ends at the root: it has to be an object, and the text has to be complete JSON.
    EXPECT_FALSE(SaveData::FromCloudJson("[1,2]"));
    EXPECT_FALSE(SaveData::FromCloudJson("{\"globalData\":"));
}

TEST(SaveDataNrbf, FilledAndFreshTreesRoundTrip) {
    for (const SaveData& s : {FreshTree(), FilledTree()}) {
        std::vector<std::uint8_t> bytes = s.ToNrbf();
        ASSERT_FALSE(bytes.empty());
        std::string error;
        std::optional<SaveData> back = SaveData::FromNrbf(bytes, &error);
        ASSERT_TRUE(back) << error;
        // Compared with the tree as it was, without the adjustment the JSON test makes, because
        // null strings come back as absent.
        EXPECT_EQ(*back, s);
    }
}

// The stream read with a reader written from the format, not from our codec.
TEST(SaveDataNrbf, StreamFollowsTheFormatRecordByRecord) {
    std::vector<std::uint8_t> bytes = FilledTree().ToNrbf();
    nrbfwalk::Walker w(bytes);
    // A stream opens with the header record and closes with the end record; a reader stops at the
    // latter.
    EXPECT_EQ(w.recordTypes.front(), 0);
    EXPECT_EQ(w.recordTypes.back(), 11);
    EXPECT_EQ(w.recordTypes[1], 12) << "the library comes before the first class that uses it";
    EXPECT_EQ(w.recordTypes[2], 5) << "then the root class record";
    EXPECT_EQ(w.headerId, -1);
    EXPECT_EQ(w.major, 1);
    EXPECT_EQ(w.minor, 0);

    const nrbfwalk::Node& root = *w.Root();
    EXPECT_EQ(root.className, "SaveData");
    EXPECT_EQ(w.libraries.at(root.libraryId), SaveData::kLibraryName);
    std::vector<std::string> names;
    for (const auto& m : root.members) {
        names.push_back(m.name);
        // Type 4 marks a class that lives in a library, which is why each section also names the
        // root's library id.
        EXPECT_EQ(m.binaryType, 4) << m.name;
        EXPECT_EQ(m.libraryId, root.libraryId);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"globalData", "currencyData", "ropaData", "levelData", "petData",
                                                "challengesData", "codesData", "powerupData"}));
    // The class name is not derived from the member name: the member says challenges, the class
    // Challenge. Both are stored in the stream, so renaming either breaks the match with existing
    // saves.
    EXPECT_EQ(w.Info(root, "challengesData").className, "ChallengeDataSave");

    const nrbfwalk::Node& global = *w.Object(w.Member(root, "globalData"));
    EXPECT_EQ(global.className, "GlobalDataSave");
    // Type 0 is a primitive and needs a second code, 8 for a 32-bit integer and 1 for a boolean.
    // Strings have a type of their own and no second code.
    EXPECT_EQ(w.Info(global, "currentLevelIndex").binaryType, 0);
    EXPECT_EQ(w.Info(global, "currentLevelIndex").primitive, 8);
    EXPECT_EQ(w.Info(global, "trophyHidden").primitive, 1);
    EXPECT_EQ(w.Info(global, "authorName").binaryType, 1);
    EXPECT_EQ(w.Int(w.Member(global, "rankPoints")), 93);
    EXPECT_TRUE(w.Bool(w.Member(global, "trophyHidden")));
    EXPECT_EQ(w.Text(w.Member(global, "authorName")), "Ana");
    const nrbfwalk::Node& player = *w.Object(w.Member(global, "dremloChallengePlayerInfo"));
    EXPECT_EQ(player.className, "PlayerInfo");
    EXPECT_EQ(w.Member(player, "dni").kind, nrbfwalk::Value::Null) << "an absent string is a null record";
    EXPECT_EQ(w.Text(w.Member(player, "city")), "Rosario");

    const nrbfwalk::Node& ropa = *w.Object(w.Member(root, "ropaData"));
    EXPECT_EQ(w.Info(ropa, "ropaEquipadaPorCategoria").binaryType, 6);
    const nrbfwalk::Node& equipped = *w.Object(w.Member(ropa, "ropaEquipadaPorCategoria"));
    // An array of strings has its own record kind, and its elements are strings or nulls without a
    // type for each.
    EXPECT_EQ(equipped.record, 17);
    ASSERT_EQ(equipped.values.size(), 5u);
    EXPECT_EQ(w.Text(equipped.values[4]), "face_hair_gris");
    const auto& listInfo = w.Info(ropa, "ropasID");
    // Type 3 marks a class of the system library, so the list carries no library id, unlike the
    // save's own classes.
    EXPECT_EQ(listInfo.binaryType, 3);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test;
    // the assembly details after it are left open.
    EXPECT_EQ(listInfo.className.rfind("System.Collections.Generic.List`1[[System.String, mscorlib", 0), 0u);
    const nrbfwalk::Node& list = *w.Object(w.Member(ropa, "ropasID"));
    EXPECT_EQ(list.record, 4);
    // The list is stored as the fields of the .NET class, so the elements sit one level down, in
    // the array under _items.
    ASSERT_EQ(list.members.size(), 3u);
    EXPECT_EQ(list.members[0].name, "_items");
    EXPECT_EQ(list.members[1].name, "_size");
    EXPECT_EQ(list.members[2].name, "_version");
    EXPECT_EQ(w.StringList(w.Member(ropa, "ropasID")), (std::vector<std::string>{"top_neon", "bot_neon"}));

    const nrbfwalk::Node& challenges = *w.Object(w.Member(root, "challengesData"));
    const nrbfwalk::Node& clist = *w.Object(w.Member(challenges, "challengeLevels"));
    EXPECT_NE(clist.className.find("ChallengeLevelSaveData"), std::string::npos);
    const nrbfwalk::Node& items = *w.Object(w.Member(clist, "_items"));
    const nrbfwalk::Node& second = *w.Object(items.values.at(1));
    EXPECT_EQ(second.className, "ChallengeLevelSaveData");
    EXPECT_EQ(w.Text(w.Member(second, "challengeLevelId")), "challenge_2");
    EXPECT_TRUE(w.Bool(w.Member(second, "inGame")));

    const nrbfwalk::Node& powerups = *w.Object(w.Member(root, "powerupData"));
    const nrbfwalk::Node& plist = *w.Object(w.Member(powerups, "powerUps"));
    // Two lookups are needed: the inner one reaches the array behind _items, the outer one the
    // first element in it.
    const nrbfwalk::Node& item = *w.Object(w.Object(w.Member(plist, "_items"))->values.at(0));
    // An enum is not written as a bare integer but as an object of its own type, with the number
    // in a single field called value__.
    EXPECT_EQ(w.Info(item, "powerUpType").binaryType, 4);
    EXPECT_EQ(w.Info(item, "powerUpType").className, "PowerUpType");
    const nrbfwalk::Node& kind = *w.Object(w.Member(item, "powerUpType"));
    EXPECT_EQ(w.Int(w.Member(kind, "value__")), 0);
    EXPECT_EQ(w.Int(w.Member(item, "amount")), 3);
}

TEST(SaveDataNrbf, UnknownMembersAreSkippedAndMissingOrNullSectionsTakeDefaults) {
    using namespace platform;
    const std::string lib = SaveData::kLibraryName;
    // The tree is built by hand because ToNrbf could produce neither unknown members nor missing
    // sections. The currency object has only one of its two amounts, and most sections are left
    // out.
    auto global = std::make_shared<NrbfObject>("GlobalDataSave", lib);
    global->Add("version", std::int32_t{1}).Add("legacyThing", std::int32_t{9});
    auto currency = std::make_shared<NrbfObject>("CurrencyDataSave", lib);
    currency->Add("gemas", std::int32_t{12});
    auto root = std::make_shared<NrbfObject>("SaveData", lib);
    root->Add("globalData", global).Add("currencyData", currency);
    // A null value carries no type, so the member's class has to be given explicitly.
    root->Add("ropaData", NrbfMemberType::Class("RopaDataSave", lib), nullptr);
    root->AddString("somethingNew", "x");
    NrbfWriteResult written = NrbfWriter::Write(root);
    ASSERT_TRUE(written.Ok()) << written.error;

    std::optional<SaveData> s = SaveData::FromNrbf(written.bytes);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->globalData.version, 1);
    EXPECT_EQ(s->globalData.dremloChallengePlayerInfo, PlayerInfo{});
    EXPECT_EQ(s->currencyData.gemas, 12);
    // A null section equals a default one, which includes the five default outfit ids and not just
    // empty lists.
    EXPECT_EQ(s->ropaData, RopaDataSave{});
    EXPECT_EQ(s->powerupData, PowerUpDataSave{});

    // The members this layout lacks are gone at the next save.
    std::vector<std::uint8_t> again = s->ToNrbf();
    // Member names are stored as plain text in the stream, so searching the raw bytes is enough to
    // show that the name is gone.
    EXPECT_EQ(std::string(again.begin(), again.end()).find("legacyThing"), std::string::npos);
}

TEST(SaveDataNrbf, StreamsThatAreNotASaveTreeAreRefused) {
    std::vector<std::uint8_t> bytes = FilledTree().ToNrbf();
    std::string error;
    // The first 40 bytes are only the beginning of the stream, so the reader runs out of data and
    // must report an error instead of returning a partly filled tree.
    EXPECT_FALSE(SaveData::FromNrbf(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 40), &error));
    EXPECT_FALSE(error.empty());
    auto other = std::make_shared<platform::NrbfObject>("Player", "Game");
    other->Add("level", std::int32_t{1});
    // This stream is well formed; it is refused because its root is another class, and the message
    // has to mention SaveData.
    EXPECT_FALSE(SaveData::FromNrbf(platform::NrbfWriter::Write(other).bytes, &error));
    EXPECT_NE(error.find("SaveData"), std::string::npos);
}

}  // namespace
}  // namespace game
