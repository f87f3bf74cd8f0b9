// Authored content refers to files by name across several catalogues; a song,
// a level or a garment added with one of its files forgotten shows up in the
// running game only as a silent gap. This check reads the content folder the
// way a contributor fills it and names the file that is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/serial/Json.h"
#include "services/Sprites.h"
#include "platform/store/TempDataFolder.h"  // tests/platform/store

namespace game::test {
namespace {

namespace fs = std::filesystem;
using platform::Json;

// Cross-checks the catalogues of the content folder and turns each gap into a line of text naming
// the file to add or fix. ProblemsOf reads the song list first, then holds campaign levels and
// online songs against the names gathered there, covers and previews against the sprite table
// compiled into the program, and garment names against the language texts. One test expects no
// problems in the real folder. The other copies that folder once per case, adds a song with one
// piece left out, and looks for the matching line.
std::optional<Json> Read(const fs::path& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return platform::ParseJson(text.str(), path.filename().string());
}

bool Drawn(const std::string& sprite) {
    return std::any_of(std::begin(sprites::kTodos), std::end(sprites::kTodos),
                       [&](const char* s) { return sprite == s; });
}

// Every problem of the content folder `data`, each naming the file to add or fix.
std::vector<std::string> ProblemsOf(const fs::path& data) {
    std::vector<std::string> problems;
    auto problem = [&](std::string text) { problems.push_back(std::move(text)); };
    // Takes paths relative to the content folder. The error_code overload makes a failed lookup
    // count as a missing file instead of throwing out of the check.
    auto exists = [&](const fs::path& p) {
        std::error_code ec;
        return fs::is_regular_file(data / p, ec);
    };

    // Filled by the pass over songs.json and consulted by the campaign and online passes, so that
    // pass has to stay first.
    std::set<std::string> songs;
    std::optional<Json> list = Read(data / "songs.json");
    const Json* canciones = list ? platform::JsonMember(*list, "canciones") : nullptr;
    if (!canciones || !canciones->is_array()) {
        problem("content/data/songs.json: no \"canciones\" list");
    } else {
        for (const Json& entry : *canciones) {
            if (!entry.is_string()) continue;
            std::string name = entry.get<std::string>();
            // Recorded before its file is looked for: a listed song without its JSON is reported
            // once for the file, and not again as unlisted by each level that plays it.
            songs.insert(name);
            std::optional<Json> song = exists(name + ".json") ? Read(data / (name + ".json")) : std::nullopt;
            if (!song) {
                problem("songs.json lists '" + name + "': add content/data/" + name + ".json");
                // The checks below dereference the song.
                continue;
            }
            if (platform::JsonString(*song, "strSceneForSong").empty())
                problem("content/data/" + name + ".json: no \"strSceneForSong\" (the song scene's name)");
            if (!platform::JsonMember(*song, "originalLevelData"))
                problem("content/data/" + name + ".json: no \"originalLevelData\" (the song's own chart)");
            // Only a song that sets the flag needs a beats file; for song_prueba that is
            // beats/song_prueba.txt.
            if (platform::JsonBool(*song, "beatsEnContenido") && !exists(fs::path("beats") / (name + ".txt")))
                problem("song '" + name + "': add content/data/beats/" + name +
                        ".txt (its beats; the build makes its music from them)");
        }
    }
    auto song = [&](const std::string& where, const std::string& name) {
        if (!songs.count(name)) problem(where + " plays '" + name + "', which content/data/songs.json does not list");
    };

    if (std::optional<Json> campaign = Read(data / "campaign.json")) {
        int i = 0;
        if (const Json* levels = platform::JsonMember(*campaign, "nivelesDeCampania"))
            for (const Json& level : *levels) {
                // Counted from 1 and raised for each level before its checks, so the third entry
                // reads "campaign.json level 3" whatever the earlier ones reported.
                std::string where = "campaign.json level " + std::to_string(++i);
                song(where, platform::JsonString(level, "cancion"));
                std::string chart = platform::JsonString(level, "jsonNivel");
                // A level that names no chart passes; a named one must lie directly in the content
                // folder, "chart_prueba" as chart_prueba.json.
                if (!chart.empty() && !exists(chart + ".json"))
                    problem(where + ": add its chart content/data/" + chart + ".json");
            }
    }
    if (std::optional<Json> online = Read(data / "online_songs.json")) {
        const Json* all = platform::JsonMember(*online, "_onlineSongs");
        // A missing or non-array member becomes an empty array, so the loop simply does not run.
        // The conditional yields a temporary, which the range-for keeps alive until the loop ends.
        for (const Json& entry : all && all->is_array() ? *all : Json::array()) {
            if (!entry.is_object()) continue;
            std::string where = "online_songs.json '" + platform::JsonString(entry, "name") + "'";
            song(where, platform::JsonString(entry, "song"));
            std::string thumb = platform::JsonString(entry, "songThumb");
            if (!Drawn(thumb))
                problem(where + ": its cover '" + thumb +
                        "' is not drawn: add it to tools/zq_art.cpp and services/Sprites.h");
        }
    }
    // Read ahead of the garments, which look their names up in it, and walked in full at the end.
    std::optional<Json> texts = Read(data / "Languages.json");
    if (std::optional<Json> outfits = Read(data / "outfits.json")) {
        for (const char* category : {"ropaTop", "ropaBot", "ropaFeet", "ropaFace", "ropaHair"}) {
            const Json* garments = platform::JsonMember(*outfits, category);
            for (const Json& g : garments && garments->is_array() ? *garments : Json::array()) {
                // Withdrawn garments ("remover") show only to their owners.
                if (platform::JsonInt(g, "remover") != 0) continue;
                std::string id = platform::JsonString(g, "identificadorUnico");
                std::string where = "outfits.json garment '" + id + "'";
                // Only the key's presence matters here. A garment whose key exists but lacks its
                // Spanish text is reported once, by the language pass below.
                if (!texts || !platform::JsonMember(*texts, id.c_str()))
                    problem(where + ": add its name under \"" + id + "\" to content/data/Languages.json");
                std::string preview = platform::JsonString(g, "vistaPrevia");
                if (!Drawn(preview))
                    problem(where + ": its preview '" + preview +
                            "' is not drawn: add it to tools/zq_art.cpp and services/Sprites.h");
            }
        }
    }
    if (texts) {
        // Both languages are checked separately, so an entry that is not an object gives two
        // lines, one for "en" and one for "es".
        for (const auto& [key, value] : texts->items())
            for (const char* language : {"en", "es"})
                if (!value.is_object() || platform::JsonString(value, language).empty())
                    problem("Languages.json \"" + key + "\": no \"" + language + "\" text");
    }
    return problems;
}

// An empty list joins to an empty string, so comparing with "" asserts that there are no problems
// and prints the whole list when there are some.
std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    return all;
}

fs::path ContentFolder() { return fs::path(ZQ_SOURCE_DIR) / "content" / "data"; }

TEST(ContentCompleteness, TheAuthoredContentIsWhole) {
    EXPECT_EQ(Joined(ProblemsOf(ContentFolder())), "");
}

// A song added as the README's "Adding content" says, then each of its files
// left out in turn: the check names the one that is missing.
class ContentCompletenessCopy : public TempDataFolder {};

// Builds the same song seven ways, each in its own copy of the content folder. The leftOut text
// does triple duty as trace label, folder name and switch for the step to skip, so the strings
// compared below must match the table exactly and stay distinct.
TEST_F(ContentCompletenessCopy, ASongMissingOneOfItsFilesIsNamed) {
    struct Case {
        const char* leftOut;
        const char* named;
    };
    // A null "named" marks the control case: with nothing left out the check must stay silent,
    // which shows that the added song itself causes no complaint.
    const Case cases[] = {
        {"nothing", nullptr},
        {"song json", "add content/data/song_prueba.json"},
        {"songs.json entry", "plays 'song_prueba', which content/data/songs.json does not list"},
        {"beats", "add content/data/beats/song_prueba.txt"},
        {"cover", "'thumb_prueba' is not drawn: add it to tools/zq_art.cpp and services/Sprites.h"},
        {"campaign chart", "add its chart content/data/chart_prueba.json"},
        {"text", "\"song_prueba_name\": no \"es\" text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leftOut);
        fs::path data = root / c.leftOut;
        fs::copy(ContentFolder(), data, fs::copy_options::recursive);
        std::string left = c.leftOut;
        // The temporary stream closes at the end of its statement, so the rewritten file is
        // complete before anything reads it again.
        auto edit = [&](const std::string& file, auto change) {
            Json j = *Read(data / file);
            change(j);
            std::ofstream(data / file) << platform::JsonPretty(j);
        };

        // The new song inherits every other field of song_brisa, including beatsEnContenido; the
        // "beats" case depends on that flag being set there.
        Json own = *Read(data / "song_brisa.json");
        own["strSongId"] = "prueba";
        own["strSceneForSong"] = "SongPrueba";
        if (left != "song json") std::ofstream(data / "song_prueba.json") << platform::JsonPretty(own);
        if (left != "songs.json entry") edit("songs.json", [](Json& j) { j["canciones"].push_back("song_prueba"); });
        if (left != "beats") fs::copy_file(data / "beats" / "song_brisa.txt", data / "beats" / "song_prueba.txt");
        edit("online_songs.json", [&](Json& j) {
            Json& all = j["_onlineSongs"];
            Json entry = all.front();
            entry["name"] = "online_prueba";
            entry["song"] = "song_prueba";
            // The sprite table is compiled in, so a cover cannot be added to the copied folder:
            // the other cases borrow one that is already drawn.
            entry["songThumb"] = left == "cover" ? "thumb_prueba" : "thumb_brisa";
            all.push_back(entry);
        });
        edit("campaign.json", [&](Json& j) {
            Json level = j["nivelesDeCampania"].front();
            level["cancion"] = "song_prueba";
            level["jsonNivel"] = "chart_prueba";
            j["nivelesDeCampania"].push_back(level);
        });
        // The check asks only whether the chart exists, so any chart's contents will do.
        if (left != "campaign chart") fs::copy_file(data / "chart_campania_02.json", data / "chart_prueba.json");
        edit("Languages.json", [&](Json& j) {
            j["song_prueba_name"] = Json::object();
            j["song_prueba_name"]["en"] = "Test";
            if (left != "text") j["song_prueba_name"]["es"] = "Prueba";
        });

        std::string problems = Joined(ProblemsOf(data));
        // Searches for a part of the text because one omission may give several lines: without the
        // songs.json entry, both the campaign level and the online song complain.
        if (c.named) EXPECT_NE(problems.find(c.named), std::string::npos) << problems;
        else EXPECT_EQ(problems, "") << "a song with every file in place";
    }
}

}  // namespace
}  // namespace game::test
