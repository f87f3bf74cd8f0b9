/*
 * Checks how texts are chosen, looked up and formatted in English and Spanish, and that the
 * shipped texts are complete. LanguageManager is used through static members: StartManager settles
 * the language, Trad and TradFormat read the table, and ChangeLanguage switches, stores the index
 * and notifies listeners. Tests that need odd or broken tables point ZQ_CONTENT_DIR at a scratch
 * folder before loading. The last two tests skip the manager and compare the real content with the
 * keys that rules and source code ask for.
 */
#include "services/LanguageManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <set>
#include <string>

#include "core/content/ContentLoader.h"
#include "platform/engine/Log.h"
#include "platform/hosted/DeviceInfo.h"
#include "platform/store/Preferences.h"
#include "platform/ui/Text.h"
#include "services/SubMenuTextHandler.h"
#include "services/ServicesTestSupport.h"
#include "support/Harness.h"

namespace {

using game::LanguageManager;
using platform::Preferences;
using servicestest::ScopedEnv;
using servicestest::ScratchFolder;

class LanguageTest : public ::testing::Test {
protected:
    // The table, language and index are static, so they are emptied here along with the device
    // override to keep one test from shaping the next.
    void TearDown() override {
        platform::DeviceInfo::SetSystemLanguage(std::nullopt);
        LanguageManager::dicTranslation.clear();
        LanguageManager::currentLang.clear();
        LanguageManager::currentIndex = 0;
    }
    // A run's start, with the given device language.
    void Start(const std::string& device) {
        // The device language must be set first, because StartManager consults it when no index is
        // stored. Preferences stay untouched, so a second Start in a test behaves like the next
        // launch.
        platform::DeviceInfo::SetSystemLanguage(device);
        LanguageManager::StartManager();
    }
    testsupport::Harness h;
};

// Index 0 is English and 1 is Spanish. A valid stored index beats the device. Without one, Spanish
// devices get 1 and others, such as French, get 0. A stored 7 or -1 gives English even on a
// Spanish device, so a bad index does not fall back to the device language. The index settled on
// is stored again in each case.
TEST_F(LanguageTest, StartTakesTheStoredIndexThenTheDeviceLanguage) {
    struct Case {
        std::optional<int> stored;
        const char* device;
        const char* lang;
        int storedAfter;
    };
    for (Case c : {Case{std::nullopt, "es", "es", 1}, Case{std::nullopt, "en", "en", 0},
                   Case{std::nullopt, "fr", "en", 0}, Case{0, "es", "en", 0}, Case{1, "en", "es", 1},
                   Case{7, "es", "en", 0}, Case{-1, "es", "en", 0}}) {
        // Here -99 stands for nothing stored, since -1 is itself one of the cases.
        SCOPED_TRACE(testing::Message() << "stored " << c.stored.value_or(-99) << " device " << c.device);
        Preferences::DeleteAll();
        if (c.stored) Preferences::SetInt(LanguageManager::KEY_LANGUAGE_MODIFY, *c.stored);
        Start(c.device);
        EXPECT_EQ(LanguageManager::GetCurrentLanguage(), c.lang);
        EXPECT_EQ(LanguageManager::currentIndex, c.storedAfter);
        // The fallback of -5 matches no expected index, so a key that was never written fails the
        // check.
        EXPECT_EQ(Preferences::GetInt(LanguageManager::KEY_LANGUAGE_MODIFY, -5), c.storedAfter);
        EXPECT_EQ(LanguageManager::IsCurrentLanguageEnglish(), std::string(c.lang) == "en");
    }
}

TEST_F(LanguageTest, DeviceLanguageComesFromTheLocaleEnvironment) {
    struct Case {
        const char* locale;
        const char* code;
    };
    // The code is what precedes the region, encoding or modifier: es_ES.UTF-8 gives es and
    // fr_FR@euro gives fr. C, POSIX and an empty locale name no language and read as English.
    for (Case c : {Case{"es_ES.UTF-8", "es"}, Case{"es", "es"}, Case{"es_MX", "es"}, Case{"en_GB.UTF-8", "en"},
                   Case{"fr_FR@euro", "fr"}, Case{"C", "en"}, Case{"POSIX", "en"}, Case{"C.UTF-8", "en"},
                   Case{"", "en"}})
        EXPECT_EQ(platform::DeviceInfo::LanguageOfLocale(c.locale), c.code) << c.locale;

    // LC_ALL wins over LANG; nothing set reads as English.
    ScopedEnv all("LC_ALL", "es_AR.UTF-8"), messages("LC_MESSAGES", std::nullopt), lang("LANG", "en_US.UTF-8");
    // LC_MESSAGES is cleared above so that the setting of the machine running the tests cannot
    // interfere.
    EXPECT_EQ(platform::DeviceInfo::SystemLanguage(), "es");
    {
        // These overrides last until the block ends, after which LC_ALL is Spanish again for the
        // check below.
        ScopedEnv noAll("LC_ALL", std::nullopt);
        EXPECT_EQ(platform::DeviceInfo::SystemLanguage(), "en");
        ScopedEnv noLang("LANG", std::nullopt);
        EXPECT_EQ(platform::DeviceInfo::SystemLanguage(), "en");
    }
    // The first run on that device stores Spanish.
    Preferences::DeleteAll();
    // Called directly because Start would set a device override and hide the environment.
    LanguageManager::StartManager();
    EXPECT_EQ(LanguageManager::GetCurrentLanguage(), "es");
}

TEST_F(LanguageTest, LooksTextsUpInTheCurrentLanguageAndMissingKeysGiveNoWord) {
    Start("en");
    EXPECT_EQ(LanguageManager::Trad("loading"), "Loading");
    EXPECT_EQ(LanguageManager::Trad("no_such_key"), "No Word");
    EXPECT_EQ(LanguageManager::Trad(""), "No Word");
    LanguageManager::ChangeLanguage();
    EXPECT_EQ(LanguageManager::Trad("loading"), "Cargando");
    EXPECT_EQ(LanguageManager::Trad("no_such_key"), "No Word");
    EXPECT_EQ(LanguageManager::TradFormat("objective_combo", 50), "Consigue un combo de 50");
}

// The event must fire once per change, with language and stored index both switched by the time
// ChangeLanguage returns.
TEST_F(LanguageTest, ChangingTwiceComesBackAndRaisesOnceEachTime) {
    Start("en");
    int raised = 0;
    platform::ScopedListener<> l(LanguageManager::onChangeLanguage, [&] { ++raised; });
    LanguageManager::ChangeLanguage();
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(LanguageManager::GetCurrentLanguage(), "es");
    EXPECT_EQ(Preferences::GetInt(LanguageManager::KEY_LANGUAGE_MODIFY), 1);
    LanguageManager::ChangeLanguage();
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(LanguageManager::GetCurrentLanguage(), "en");
    EXPECT_EQ(Preferences::GetInt(LanguageManager::KEY_LANGUAGE_MODIFY, -1), 0);
    // The next run starts where the player left it.
    LanguageManager::ChangeLanguage();
    // The device says English, but the index 1 stored by the last change decides.
    Start("en");
    EXPECT_EQ(LanguageManager::GetCurrentLanguage(), "es");
}

// One handler serves several labels through a single listener. It fills them during its first
// frame, follows each change, copes with labels that are null or destroyed, and stops listening
// once it is destroyed itself.
TEST_F(LanguageTest, WidgetsTranslateAtStartOnEveryChangeAndNotAfterDestruction) {
    Start("en");
    // The event is static and may have other listeners, so counts are compared with this starting
    // value.
    int baseline = LanguageManager::onChangeLanguage.ListenerCount();
    auto* title = platform::GameObject::Create("Title")->AddComponent<platform::Text>();
    auto* caption = platform::GameObject::Create("Caption")->AddComponent<platform::Text>();
    auto* handlerObject = platform::GameObject::Create("Texts");
    auto* handler = handlerObject->AddComponentWith<game::SubMenuTextHandler>([&](game::SubMenuTextHandler& s) {
        // The row with a null label must be skipped without stopping the rows that do have one.
        s._textsToSet = {{title, "loading"}, {caption, "width_button"}, {nullptr, "get_more"}};
    });
    h.Frames(1);
    EXPECT_EQ(title->text, "Loading");
    EXPECT_EQ(caption->text, "Rail width");
    EXPECT_EQ(LanguageManager::onChangeLanguage.ListenerCount(), baseline + 1);

    LanguageManager::ChangeLanguage();
    EXPECT_EQ(title->text, "Cargando");
    EXPECT_EQ(caption->text, "Ancho de rieles");

    // A label that goes away is skipped, the others still follow.
    platform::Destroy(caption->gameObject());
    h.Frames(1);
    LanguageManager::ChangeLanguage();
    EXPECT_EQ(title->text, "Loading");

    // Only the component is destroyed, so the title survives. The language then changes to
    // Spanish, and a title still reading Loading proves that nothing updates it any more.
    platform::Destroy(handler);
    h.Frames(1);
    EXPECT_EQ(LanguageManager::onChangeLanguage.ListenerCount(), baseline);
    LanguageManager::ChangeLanguage();
    EXPECT_EQ(title->text, "Loading");
}

// A good table is loaded first, so getting No Word for known keys afterwards shows that a failed
// load drops the old rows instead of keeping them.
TEST_F(LanguageTest, AnUnusableResourceLeavesEveryTextNoWordWithOneError) {
    Start("en");
    ScratchFolder folder;
    // One file is cut off before its closing braces; the other is valid JSON but a list where an
    // object is needed. Missing has no file at all.
    folder.Write("Broken.json", "{\"loading\": {\"en\": \"Loading\"");
    folder.Write("List.json", "[\"loading\"]");
    ScopedEnv content("ZQ_CONTENT_DIR", folder.path.string());
    for (const char* resource : {"Missing", "Broken", "List"}) {
        SCOPED_TRACE(resource);
        // A fresh capture for each resource keeps the count of one error separate for each
        // failure.
        platform::LogCapture log;
        EXPECT_NO_THROW(LanguageManager::LoadTable(resource));
        EXPECT_EQ(log.Count(platform::LogLevel::Error), 1);
        for (const char* key : {"loading", "get_more", "objective_combo"}) EXPECT_EQ(LanguageManager::Trad(key), "No Word");
        EXPECT_EQ(LanguageManager::TradFormat("objective_combo", 3), "No Word");
    }
}

TEST_F(LanguageTest, OddRowsAndPatternsNeverThrow) {
    ScratchFolder folder;
    folder.Write("Languages.json", R"({
        "only_en": {"en": "Only English"},
        "not_texts": "plain",
        "number": {"en": 5, "es": "cinco"},
        "open": {"en": "{0} of {1", "es": "{"},
        "odd": {"en": "{x} {9} }{0} {{0}} {0}", "es": "{-1}{0}"}
    })");
    // The folder must be selected before Start, which loads the table from it.
    ScopedEnv content("ZQ_CONTENT_DIR", folder.path.string());
    Start("en");
    EXPECT_EQ(LanguageManager::Trad("only_en"), "Only English");
    EXPECT_EQ(LanguageManager::Trad("not_texts"), "No Word");
    EXPECT_EQ(LanguageManager::Trad("open"), "{0} of {1");
    // {0} becomes 1, but {1 has no closing brace and stays as written, although a second argument
    // was passed.
    EXPECT_EQ(LanguageManager::TradFormat("open", 1, 2), "1 of {1");
    // {x} is no number and {9} has no argument, so both stay. The lone brace is kept, {{0}} is an
    // escaped {0}, and only the plain {0} turns into A.
    EXPECT_EQ(LanguageManager::TradFormat("odd", "A"), "{x} {9} }A {0} A");
    LanguageManager::ChangeLanguage();
    {
        platform::LogCapture log;
        // A row without the current language does not borrow the English text; it gives No Word
        // and a warning that names the key.
        EXPECT_EQ(LanguageManager::Trad("only_en"), "No Word");
        EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "only_en"));
    }
    EXPECT_EQ(LanguageManager::Trad("number"), "cinco");
    LanguageManager::ChangeLanguage();
    // The English value is the number 5, not a string, so it counts as missing even though the
    // Spanish one in the same row works.
    EXPECT_EQ(LanguageManager::Trad("number"), "No Word");
    EXPECT_EQ(LanguageManager::TradFormat("open"), "{0} of {1");
}

// The texts are content: every key the game already shows has both languages.
TEST(LanguagesContent, EveryKeyInUseHasEnglishAndSpanish) {
    std::optional<platform::Json> doc = game::ContentLoader::Load("Languages");
    // Stops here if loading failed, as the lines below dereference doc.
    ASSERT_TRUE(doc && doc->is_object());
    for (const auto& [key, texts] : doc->items()) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(texts.is_object());
        for (const char* lang : {"en", "es"}) {
            ASSERT_TRUE(texts.contains(lang) && texts[lang].is_string()) << lang;
            EXPECT_FALSE(texts[lang].get<std::string>().empty()) << lang;
        }
    }
    std::set<std::string> wanted = {"objective_combo",    "objective_combo_less", "objective_stars",
                                    "objective_fail",     "loading",              "width_button",
                                    "editor_create_name", "editor_create_author", "editor_empty",
                                    "editor_load_error",  "editor_save_error"};
    std::optional<platform::Json> rules = game::ContentLoader::Load("rules");
    ASSERT_TRUE(rules);
    // The grade names in the rules serve as text keys, so a new grade needs a row in Languages as
    // well.
    for (const platform::Json& grade : (*rules)["valorDePrecisions"])
        wanted.insert(grade["nombreDePrecision"].get<std::string>());
    for (const std::string& key : wanted) EXPECT_TRUE(doc->contains(key)) << key;
}

// Every key the game's code looks up by its literal (texts, notices) has a row,
// so no screen or notice ever shows "No Word" for want of content.
TEST(LanguagesContent, EveryLiteralKeyInTheCodeHasARow) {
    std::optional<platform::Json> doc = game::ContentLoader::Load("Languages");
    ASSERT_TRUE(doc && doc->is_object());
    // Catches a key only when it is a literal written as the first argument, with optional space
    // before it, as in Trad("loading"). Keys held in variables or put together at run time are not
    // seen by this scan.
    const std::regex call(R"re((?:Trad|TradFormat|Aviso)\(\s*"([A-Za-z0-9_]+)")re");
    std::set<std::string> found;
    for (const char* dir : {"core", "services", "gameplay", "backend", "menu", "editor", "online", "content/scenes"}) {
        std::filesystem::path root = std::filesystem::path(ZQ_SOURCE_DIR) / dir;
        // A listed folder that does not exist is skipped, not reported.
        if (!std::filesystem::exists(root)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            // The text needs a named string, because the regex iterator and its matches point into
            // it throughout the loop.
            std::string code = text.str();
            for (std::sregex_iterator m(code.begin(), code.end(), call), end; m != end; ++m) {
                found.insert((*m)[1]);
                // EXPECT lets the scan go on, so one run lists every key without a row along with
                // the file that uses it.
                EXPECT_TRUE(doc->contains((*m)[1].str())) << (*m)[1] << " in " << entry.path().filename();
            }
        }
    }
    // The editor's notices and labels are among them.
    for (const char* key : {"editor_create_name", "editor_create_author", "editor_empty", "editor_save_error",
                            "editor_load_error", "editor_delete", "editor_undo", "editor_name", "editor_save_play",
                            "editor_save_exit", "editor_exit", "pause_edit"})
        EXPECT_TRUE(found.count(key)) << key;
}

}  // namespace
