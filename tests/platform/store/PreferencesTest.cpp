/*
 * Checks a store of ints, floats and strings that lives in prefs.json under the data folder.
 * Setters write the file at once, and Reload only forgets the values in memory; the next access
 * reads the file again, so a Get after Reload proves what reached the disk. Other tests plant a
 * prepared prefs.json and watch how that first access treats it. A LogCapture made after Reload
 * but before the first access therefore still sees the messages from loading.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "platform/engine/Log.h"
#include "platform/store/Files.h"
#include "platform/store/Preferences.h"
#include "platform/store/TempDataFolder.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

// Writes behind the store's back, so values it has already loaded stay in memory until Reload.
void Plant(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// Picks values that are easy to lose in a text format: the smallest int, a fraction with no exact
// binary form, a float close to the maximum and a string beyond ASCII. The smallest int is written
// as a subtraction because 2147483648 does not fit in an int before the minus sign applies.
void SetSome() {
    Preferences::SetInt("GraphicsQuality", 2);
    Preferences::SetInt("campaignLevelsCompleted", -2147483647 - 1);
    Preferences::SetFloat("sfxVolume", 0.1f);
    Preferences::SetFloat("huge", 3.4e38f);
    Preferences::SetString("Email", "ñandú@example.org");
}

// Floats are compared exactly, so the written text must lead back to the same float value.
void ExpectSome() {
    EXPECT_EQ(Preferences::GetInt("GraphicsQuality"), 2);
    EXPECT_EQ(Preferences::GetInt("campaignLevelsCompleted"), -2147483647 - 1);
    EXPECT_EQ(Preferences::GetFloat("sfxVolume"), 0.1f);
    EXPECT_EQ(Preferences::GetFloat("huge"), 3.4e38f);
    EXPECT_EQ(Preferences::GetString("Email"), "ñandú@example.org");
}

}  // namespace

using PreferencesTest = TempDataFolder;

TEST_F(PreferencesTest, SurviveARestart) {
    EXPECT_FALSE(Preferences::HasKey("GraphicsQuality"));
    EXPECT_EQ(Preferences::GetInt("AnchoIndex", 1), 1);
    SetSome();
    Preferences::Reload();
    ExpectSome();
    EXPECT_TRUE(Preferences::HasKey("Email"));
    // Keys are case sensitive.
    EXPECT_FALSE(Preferences::HasKey("email"));
    // The file is the plain JSON form.
    auto text = Files::ReadText("prefs.json");
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("\"sfxVolume\": 0.1"), std::string::npos) << *text;
}

TEST_F(PreferencesTest, AKeyHoldsOneKindOfValue) {
    Preferences::SetString("languageModify", "1");
    // Setting the int drops the string under the same key. Reads of another kind return the
    // caller's default and convert nothing, so GetFloat gives -1 rather than 1.
    Preferences::SetInt("languageModify", 1);
    Preferences::Reload();
    EXPECT_EQ(Preferences::GetInt("languageModify"), 1);
    EXPECT_EQ(Preferences::GetString("languageModify", "none"), "none");
    EXPECT_EQ(Preferences::GetFloat("languageModify", -1), -1);
}

TEST_F(PreferencesTest, DeletionsSurviveARestart) {
    SetSome();
    Preferences::DeleteKey("Email");
    // Deleting a key that was never set is harmless.
    Preferences::DeleteKey("never-set");
    Preferences::Reload();
    EXPECT_FALSE(Preferences::HasKey("Email"));
    EXPECT_TRUE(Preferences::HasKey("sfxVolume"));
    Preferences::DeleteAll();
    // The deletion must have reached the file, or this Reload would bring the keys back.
    Preferences::Reload();
    EXPECT_FALSE(Preferences::HasKey("sfxVolume"));
    EXPECT_FALSE(Preferences::HasKey("GraphicsQuality"));
}

TEST_F(PreferencesTest, ANewDataFolderHasItsOwnPreferences) {
    SetSome();
    DataFolder::SetRoot(root / "other");
    // Changing the root is enough to switch stores; no Reload is needed here or on the way back.
    EXPECT_FALSE(Preferences::HasKey("GraphicsQuality"));
    Preferences::SetInt("GraphicsQuality", 0);
    // The 0 stored in the other folder must not replace the 2 kept in this one.
    DataFolder::SetRoot(root);
    ExpectSome();
}

TEST_F(PreferencesTest, NonFiniteFloatIsRefusedNotWritten) {
    Preferences::SetFloat("sfxVolume", 0.5f);
    LogCapture log;
    // JSON has no form for NaN or infinity, so such a value cannot be written. The refused call
    // leaves the earlier 0.5 in place, and a key that had no value stays unset.
    Preferences::SetFloat("sfxVolume", std::numeric_limits<float>::quiet_NaN());
    Preferences::SetFloat("musicVolume", -std::numeric_limits<float>::infinity());
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    Preferences::Reload();
    EXPECT_EQ(Preferences::GetFloat("sfxVolume"), 0.5f);
    EXPECT_FALSE(Preferences::HasKey("musicVolume"));
    EXPECT_EQ(log.Count(LogLevel::Error), 2);  // the file still reads cleanly
}

// A crash between writing the temporary file and renaming it leaves the old file
// whole; the half-written temporary is ignored.
TEST_F(PreferencesTest, LeftoverTemporaryFromATornWriteIsIgnored) {
    SetSome();
    std::string good = *Files::ReadText("prefs.json");
    // The name follows the hidden temporary pattern next to prefs.json, and the content is the
    // first half of a good file.
    Plant(root / ".prefs.json.tmp-Xy12Zq", good.substr(0, good.size() / 2));
    Preferences::Reload();
    // Loading happens inside ExpectSome, so this capture would see a complaint about the leftover
    // file.
    LogCapture log;
    ExpectSome();
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_FALSE(Files::Exists("prefs.json.damaged-1"));
}

TEST_F(PreferencesTest, DamagedFileIsKeptAsideAndAFreshStoreUsed) {
    SetSome();
    std::string good = *Files::ReadText("prefs.json");
    // The first four texts are not a JSON object, and the rest hold a section or value of the
    // wrong type. 4294967296 is 2 to the power 32, which would turn into 0 if it were cut to 32
    // bits. The binary case passes its length, three escaped bytes plus seven letters, because its
    // leading zero byte would otherwise end the string.
    const std::string damaged[] = {
        good.substr(0, good.size() / 2),  // torn half-way by a writer that was not atomic
        "",
        std::string("\0\xff\x13garbage", 10),
        "[1, 2]",
        R"({"ints": [1]})",
        R"({"ints": {"a": "text"}})",
        R"({"ints": {"a": 1.5}})",
        R"({"ints": {"a": 4294967296}})",
        R"({"strings": {"a": 3}})",
        R"({"floats": {"a": null}})",
    };
    int n = 0;
    for (const std::string& text : damaged) {
        SCOPED_TRACE(text);
        Plant(root / "prefs.json", text);
        Preferences::Reload();
        LogCapture log;
        // This first access loads the file, finds it damaged and moves it aside.
        EXPECT_FALSE(Preferences::HasKey("GraphicsQuality"));
        // One bad value rejects the whole file; nothing is salvaged from it.
        EXPECT_EQ(Preferences::GetInt("a", -9), -9);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "Damaged preferences file kept aside"));
        // Earlier copies stay in the folder, so the numbers run on from 1 to 10 across the loop.
        fs::path aside = root / ("prefs.json.damaged-" + std::to_string(++n));
        EXPECT_TRUE(log.Contains(LogLevel::Error, aside.string()));
        EXPECT_EQ(Files::ReadText(aside), text);
        EXPECT_FALSE(Files::Exists("prefs.json"));  // not overwritten until the next change
    }
    // The fresh store works and writes a good file.
    Preferences::SetInt("GraphicsQuality", 3);
    Preferences::Reload();
    LogCapture log;
    EXPECT_EQ(Preferences::GetInt("GraphicsQuality"), 3);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(PreferencesTest, AcceptsWhatItWritesPlusMissingSections) {
    // There is no strings section, a whole number stands under floats, and one section is unknown;
    // none of these counts as damage. No Reload is needed because nothing has been read since
    // SetUp chose this root.
    Plant(root / "prefs.json", R"({"ints": {"a": 4, "b": -1}, "floats": {"w": 2}, "other": 1})");
    LogCapture log;
    EXPECT_EQ(Preferences::GetInt("a"), 4);
    EXPECT_EQ(Preferences::GetInt("b"), -1);
    EXPECT_EQ(Preferences::GetFloat("w"), 2.0f);
    EXPECT_EQ(Preferences::GetString("s", "none"), "none");
    EXPECT_TRUE(log.Entries().empty());
}

// A store of many keys (a damaged or hostile file) reads in time linear in its
// size; a lookup per key among all the others took minutes at this size.
TEST_F(PreferencesTest, AFileOfManyKeysIsReadWholeAndQuickly) {
    constexpr int kKeys = 200000;
    std::string text = "{\"ints\": {";
    // The comma goes before every entry except the first, giving "k0":0,"k1":1 and so on.
    for (int i = 0; i < kKeys; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    text += "}, \"strings\": {\"Email\": \"a@b.c\"}}";
    Plant(root / "prefs.json", text);
    Preferences::Reload();
    EXPECT_EQ(Preferences::GetInt("k0", -1), 0);
    EXPECT_EQ(Preferences::GetInt("k199999", -1), 199999);
    EXPECT_EQ(Preferences::GetString("Email"), "a@b.c");
    // Changing one key rewrites the file, so a distant key is checked afterwards to show that the
    // others were kept.
    Preferences::SetInt("k7", -7);
    Preferences::Reload();
    EXPECT_EQ(Preferences::GetInt("k7"), -7);
    EXPECT_EQ(Preferences::GetInt("k123456"), 123456);
}
