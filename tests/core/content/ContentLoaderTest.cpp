/*
 * Checks that content is loaded by bare name from one folder, and that a song catalogue can pull
 * in its entries the same way. The fixture points ZQ_CONTENT_DIR at the test's own temporary
 * folder, writes small JSON files there and restores the variable afterwards. The last test does
 * without the fixture, because it looks at the folder used when the variable is unset.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "ContentTestSupport.h"
#include "core/content/ContentLoader.h"
#include "platform/engine/Log.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;

class ContentLoaderTest : public ConCarpetaDeDatos {
protected:
    void SetUp() override {
        ConCarpetaDeDatos::SetUp();
        const char* old = std::getenv("ZQ_CONTENT_DIR");
        // The value is copied because the setenv below may invalidate the pointer from getenv. An
        // empty optional records that the variable was unset, so TearDown can tell that from an
        // empty value.
        previous = old ? std::optional<std::string>(old) : std::nullopt;
        setenv("ZQ_CONTENT_DIR", root.c_str(), 1);
    }
    void TearDown() override {
        if (previous) setenv("ZQ_CONTENT_DIR", previous->c_str(), 1);
        else unsetenv("ZQ_CONTENT_DIR");
        ConCarpetaDeDatos::TearDown();
    }
    void Write(const std::string& name, const std::string& text) { std::ofstream(root / (name + ".json")) << text; }
    std::optional<std::string> previous;
};

TEST_F(ContentLoaderTest, LoadsByNameFromTheContentFolder) {
    Write("cancion_x", R"({"strSongName": "X", "songBeatsSource": "0\n1\n"})");
    Write("roto", "{");
    EXPECT_EQ(ContentLoader::Folder(), root);
    std::optional<platform::Json> j = ContentLoader::Load("cancion_x");
    ASSERT_TRUE(j);
    EXPECT_EQ((*j)["strSongName"], "X");

    // Capturing starts after the good load, so the five errors come from the five bad names, one
    // each: missing file, broken JSON, two paths and an empty name.
    platform::LogCapture log;
    for (const char* bad : {"nada", "roto", "../cancion_x", "sub/cancion_x", ""})
        EXPECT_FALSE(ContentLoader::Load(bad)) << bad;
    EXPECT_EQ(log.Count(platform::LogLevel::Error), 5);
}

TEST_F(ContentLoaderTest, CatalogueNamesSongsByAsset) {
    Write("cancion_x", R"({"strSongName": "X", "songBeatsSource": "0\n1\n"})");
    SongList list = SongList::FromJson(platform::Json::parse(
        R"({"canciones": ["cancion_x", {"name": "inline", "strSongName": "I"}, "falta", 3]})"));
    // Four entries go in and two come out: the missing asset and the number are dropped without
    // failing the rest.
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Item(0)->name, "cancion_x") << "a loaded asset is named after its file";
    EXPECT_EQ(list.Item("X"), list.Item(0));
    EXPECT_EQ(list.Item(0)->SongBeats(), (std::vector<double>{0, 1}));
    EXPECT_EQ(list.Item(1)->name, "inline");
}

TEST(ContentLoader, DefaultFolderIsTheSourceTree) {
    if (std::getenv("ZQ_CONTENT_DIR")) GTEST_SKIP() << "content folder overridden";
    EXPECT_EQ(ContentLoader::Folder(), fs::path(ZQ_SOURCE_DIR) / "content" / "data");
}

}  // namespace
}  // namespace game::test
