/*
 * Checks file storage against a real temporary directory: tests create files through Files or
 * directly with Plant, then compare return values with what stat and a directory listing report.
 * Relative paths are resolved against the DataFolder root, which a test may move with SetRoot,
 * while the fixture's root member keeps naming the temporary directory. Failures come back as
 * false, nullopt, an empty path or an empty list, and some tests also look for the log entry with
 * a LogCapture made before the call.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/engine/Log.h"
#include "platform/store/Files.h"
#include "platform/store/TempDataFolder.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

// Masks off the file type bits, so a regular file whose st_mode is 0100600 compares equal to 0600.
unsigned Mode(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 0777;
}

// Everything in a folder, hidden names included.
std::vector<std::string> AllNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    // Directory iteration has no specified order, so the names are sorted before they are compared
    // with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// The temporary stream closes at the end of the statement, so the text is in the file before the
// next line runs. The parent folder must already exist, because ofstream creates none.
void Plant(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

}  // namespace

using FilesTest = TempDataFolder;

TEST_F(FilesTest, WritesAtomicallyIntoOwnerOnlyFiles) {
    ASSERT_TRUE(Files::WriteText("Creados/deep/nivel.json", "{\"a\": 1}\n"));
    ASSERT_TRUE(Files::WriteText("Creados/deep/nivel.json", "{}"));  // shorter: replaced whole
    EXPECT_EQ(Files::ReadText("Creados/deep/nivel.json"), "{}");
    EXPECT_EQ(Mode(root / "Creados/deep/nivel.json"), 0600u);
    // Both folders made on the way to the file must be private, not just the innermost one.
    EXPECT_EQ(Mode(root / "Creados"), 0700u);
    EXPECT_EQ(Mode(root / "Creados/deep"), 0700u);
    EXPECT_EQ(AllNames(root / "Creados/deep"),
              std::vector<std::string>{"nivel.json"});  // no temp left

    // Zero bytes, 255 and the newline pair 10, 13 would expose a string-style cut at the first
    // zero or a newline conversion.
    std::vector<std::uint8_t> bytes = {0, 255, 10, 13, 0, 7};
    ASSERT_TRUE(Files::WriteBytes("save.dat", bytes));
    EXPECT_EQ(Files::ReadBytes("save.dat"), bytes);
    EXPECT_EQ(Files::ReadBytes(root / "save.dat"), bytes);  // absolute paths as they are
    EXPECT_TRUE(Files::Exists("save.dat"));
    // Exists answers for files only; a folder needs FolderExists.
    EXPECT_FALSE(Files::Exists("Creados"));
    EXPECT_TRUE(Files::FolderExists("Creados"));
    EXPECT_EQ(Files::ReadText("missing.json"), std::nullopt);
}

TEST_F(FilesTest, WriteFailsCleanlyWhenAFileBlocksTheFolder) {
    // A regular file now holds the folder's name, so neither the write nor CreateFolder can make
    // the folder.
    Plant(root / "Creados", "not a folder");
    LogCapture log;
    EXPECT_FALSE(Files::WriteText("Creados/nivel.json", "x"));
    EXPECT_FALSE(Files::CreateFolder("Creados"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Creados"));
}

TEST_F(FilesTest, RootIsCreatedOwnerOnlyOnFirstUse) {
    DataFolder::SetRoot(root / "a/b");
    // SetRoot creates nothing; the Root call below makes both missing levels, so this check has to
    // come first.
    EXPECT_FALSE(fs::exists(root / "a"));
    EXPECT_EQ(DataFolder::Root(), root / "a/b");
    EXPECT_EQ(Mode(root / "a/b"), 0700u);
    // The folder x does not exist, so ".." is resolved on the path text alone. An empty path means
    // the root itself.
    EXPECT_EQ(DataFolder::Resolve("x/../y.json"), root / "a/b/y.json");
    EXPECT_EQ(DataFolder::Resolve(""), root / "a/b");
}

TEST_F(FilesTest, ListsByPatternSorted) {
    ASSERT_TRUE(Files::CreateFolder("Creados/sub.json"));  // folders are not listed
    for (const char* name : {"nivelcustom_2.json", "nivelcustom_10.json", "nivelcustom_0.json",
                             "notes.txt", ".nivelcustom_3.json.tmp-Ab12Cd", "json"})
        Plant(root / "Creados" / name, "x");

    using Names = std::vector<std::string>;
    // Names sort as text, so nivelcustom_10 comes before nivelcustom_2. "*" may match nothing,
    // which is why "*json" finds "json" but "*.json" does not. "?" takes exactly one character and
    // so skips nivelcustom_10. Case matters, and a name with a leading dot appears only when the
    // pattern starts with a dot.
    struct Case {
        const char* pattern;
        Names want;
    } cases[] = {
        {"*.json", {"nivelcustom_0.json", "nivelcustom_10.json", "nivelcustom_2.json"}},
        {"nivelcustom_?.json", {"nivelcustom_0.json", "nivelcustom_2.json"}},
        {"*",
         {"json", "nivelcustom_0.json", "nivelcustom_10.json", "nivelcustom_2.json", "notes.txt"}},
        {"*json", {"json", "nivelcustom_0.json", "nivelcustom_10.json", "nivelcustom_2.json"}},
        {"n*_*0.json", {"nivelcustom_0.json", "nivelcustom_10.json"}},
        {"notes.txt", {"notes.txt"}},
        {"*.JSON", {}},
        {"?", {}},
        {".*", {".nivelcustom_3.json.tmp-Ab12Cd"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Files::List("Creados", c.pattern), c.want) << c.pattern;
    EXPECT_EQ(Files::List("Nowhere", "*"), Names{});
}

TEST_F(FilesTest, DeleteSucceedsWhenTheFileIsGone) {
    ASSERT_TRUE(Files::WriteText("Creados/nivelcustom_0.json", "x"));
    EXPECT_TRUE(Files::Delete("Creados/nivelcustom_0.json"));
    EXPECT_FALSE(Files::Exists("Creados/nivelcustom_0.json"));
    EXPECT_TRUE(Files::Delete("Creados/nivelcustom_0.json"));  // already gone
    EXPECT_EQ(Files::List("Creados", "*"), std::vector<std::string>{});
}

TEST_F(FilesTest, RefusesRelativePathsThatLeaveTheDataFolder) {
    // The data folder sits one level below the temporary directory, so a path that escapes it
    // would land where the test can look.
    DataFolder::SetRoot(root / "data");
    // Called for its side effect: it creates the data folder that the final listing expects.
    DataFolder::Root();
    Plant(root / "outside.json", "keep");
    // The second path goes down one level and up two, the third down two and up three, so both end
    // beside the data folder.
    for (const char* path :
         {"../outside.json", "Creados/../../outside.json", "a/b/../../../outside.json", ".."}) {
        LogCapture log;
        // A refusal is an empty path, distinct from Resolve(""), which gives the root.
        EXPECT_EQ(DataFolder::Resolve(path), fs::path()) << path;
        EXPECT_FALSE(Files::WriteText(path, "overwritten")) << path;
        EXPECT_FALSE(Files::Exists(path)) << path;
        EXPECT_EQ(Files::ReadText(path), std::nullopt) << path;
        EXPECT_FALSE(Files::Delete(path)) << path;
        EXPECT_FALSE(Files::CreateFolder(path)) << path;
        EXPECT_EQ(Files::KeepAside(path), std::nullopt) << path;
        EXPECT_TRUE(Files::List(path, "*").empty()) << path;
        EXPECT_TRUE(log.Contains(LogLevel::Error, "Refused path outside the data folder")) << path;
    }
    EXPECT_EQ(AllNames(root), (std::vector<std::string>{"data", "outside.json"}));
    std::ifstream in(root / "outside.json");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");

    // Dots that stay inside are fine.
    EXPECT_TRUE(Files::WriteText("Creados/../inside.json", "x"));
    EXPECT_TRUE(fs::exists(root / "data/inside.json"));
}

TEST_F(FilesTest, KeepAsideNumbersEachDamagedCopy) {
    Plant(root / "save.dat", "first");
    // The file is renamed to the first free number. The copy numbered 1 stays where it is, so the
    // second call has to use 2.
    EXPECT_EQ(Files::KeepAside("save.dat"), root / "save.dat.damaged-1");
    Plant(root / "save.dat", "second");
    EXPECT_EQ(Files::KeepAside("save.dat"), root / "save.dat.damaged-2");
    EXPECT_FALSE(Files::Exists("save.dat"));
    EXPECT_EQ(Files::ReadText("save.dat.damaged-1"), "first");
    EXPECT_EQ(Files::ReadText("save.dat.damaged-2"), "second");
    EXPECT_EQ(Files::KeepAside("save.dat"), std::nullopt);  // nothing to move
}
