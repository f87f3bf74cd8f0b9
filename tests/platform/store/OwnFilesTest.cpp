// The game's own files in the data folder against what a player's folder may hold
// in their place: a link to a file elsewhere, a FIFO, a file far too large. Each
// reader uses only a regular file of a sane size: the rest is kept aside, never
// read through, written through or waited on.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/engine/Log.h"
#include "platform/hosted/Notifications.h"
#include "platform/store/CredentialStore.h"
#include "platform/store/Files.h"
#include "platform/store/Preferences.h"
#include "tests/platform/store/TempDataFolder.h"

namespace {

namespace fs = std::filesystem;
using platform::Files::Read;

struct FileState {
    std::string bytes;
    fs::perms mode;
    bool operator==(const FileState&) const = default;
};

FileState StateOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::string(std::istreambuf_iterator<char>(in), {}), fs::status(p).permissions()};
}

void Plant(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

class OwnFilesTest : public TempDataFolder {
protected:
    void TearDown() override {
        platform::Log::SetFile({});
        platform::Preferences::Reload();
        TempDataFolder::TearDown();
    }
    // A file outside the data folder, readable by others, and a link to it at name.
    fs::path LinkOutside(const std::string& name, const std::string& bytes) {
        fs::path target = Outside() / (name + ".outside");
        Plant(target, bytes);
        fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                    fs::perms::others_read);
        fs::create_symlink(target, root / name);
        return target;
    }
};

TEST_F(OwnFilesTest, ReadOwnTakesOnlyARegularFileWithinItsSize) {
    Plant(root / "good", "abc");
    Plant(root / "big", std::string(101, 'x'));
    LinkOutside("link", "outside");
    fs::create_symlink(root / "nowhere", root / "dangling");
    ASSERT_EQ(mkfifo((root / "fifo").c_str(), 0600), 0);
    fs::create_directory(root / "folder");
    const struct {
        const char* name;
        Read::Status status;
    } cases[] = {
        {"good", Read::Status::Read},       {"missing", Read::Status::Missing},   {"big", Read::Status::TooLarge},
        {"link", Read::Status::NotAFile},   {"dangling", Read::Status::NotAFile}, {"fifo", Read::Status::NotAFile},
        {"folder", Read::Status::NotAFile},
    };
    for (const auto& c : cases) {
        Read r = platform::Files::ReadOwn(c.name, 100);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(platform::Files::Exists(c.name), c.status == Read::Status::Read || c.status == Read::Status::TooLarge)
            << c.name;
    }
    EXPECT_EQ(platform::Files::ReadOwn("good", 100).bytes, "abc");
    EXPECT_EQ(platform::Files::ReadOwn("good", 3).bytes, "abc") << "a file of exactly the size is read";
    EXPECT_EQ(platform::Files::ReadOwn("big", 100).size, 101u);
}

// Each reader with a link to an outside file, a FIFO and an oversized file in its
// file's place: the outside file keeps its bytes and mode, the thing found is kept
// aside as it was, and the reader goes on from nothing.
TEST_F(OwnFilesTest, EveryStoreKeepsALinkAFifoOrAnOversizedFileAside) {
    const struct Store {
        const char* file;
        std::uintmax_t oversize;
        std::function<void()> use;  // reads the file and writes it anew
    } stores[] = {
        {"prefs.json", 5 << 20,
         [] {
             platform::Preferences::Reload();
             EXPECT_EQ(platform::Preferences::GetInt("a", -1), -1);
             platform::Preferences::SetInt("a", 1);
         }},
        {"credential.json", 4097,
         [] {
             EXPECT_EQ(platform::CredentialStore::Load("ana@example.com"), std::nullopt);
             EXPECT_TRUE(platform::CredentialStore::Save("ana@example.com", "0123456789abcdef0123"));
         }},
        {"notifications.json", 2 << 20,
         [] {
             platform::FileNotificationScheduler scheduler;
             EXPECT_TRUE(scheduler.Pending().empty());
             scheduler.Send({1, "t", "x", "s", "l", "c", 5});
         }},
        {"log.txt", 0,
         [this] {
             platform::Log::SetFile(root / "log.txt");
             platform::Log::Message("a line of this run");
             platform::Log::SetFile({});
         }},
    };
    const std::string chart = R"({"ints": {"a": 7}})";
    for (const Store& s : stores) {
        for (const char* kind : {"link", "fifo", "oversize"}) {
            if (std::string(kind) == "oversize" && s.oversize == 0) continue;
            SCOPED_TRACE(std::string(s.file) + " as a " + kind);
            for (const auto& e : fs::directory_iterator(root)) fs::remove_all(e.path());
            fs::path target;
            std::string big;
            if (std::string(kind) == "link") {
                target = LinkOutside(s.file, chart);
            } else if (std::string(kind) == "fifo") {
                ASSERT_EQ(mkfifo((root / s.file).c_str(), 0600), 0);
            } else {
                big.assign(s.oversize, ' ');
                Plant(root / s.file, big);
            }
            FileState before = target.empty() ? FileState{} : StateOf(target);
            platform::LogCapture log;
            s.use();
            if (!target.empty()) {
                EXPECT_EQ(StateOf(target), before) << "the outside file is untouched";
            }
            fs::path aside = root / (std::string(s.file) + ".damaged-1");
            fs::file_status kept = fs::symlink_status(aside);
            if (std::string(kind) == "link") {
                EXPECT_TRUE(fs::is_symlink(kept));
                EXPECT_EQ(fs::read_symlink(aside), target);
            } else if (std::string(kind) == "fifo") {
                EXPECT_EQ(kept.type(), fs::file_type::fifo);
            } else {
                EXPECT_EQ(StateOf(aside).bytes, big) << "kept as it was";
            }
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(root / s.file))) << "written anew";
            EXPECT_FALSE(log.Entries().empty()) << "said";
        }
    }
}

// Every temporary file the atomic writes leave when cut short goes, in any folder
// swept; other hidden files, links and folders of similar names stay.
TEST_F(OwnFilesTest, SweepingAFolderRemovesEveryUnfinishedWrite) {
    const char* stale[] = {".prefs.json.tmp-a1B2c3", ".notifications.json.tmp-Zz9yX8", "..write-check.tmp-000000",
                           ".credential.json.tmp-qwerty"};
    const char* kept[] = {".prefs.json.keep", ".prefs.json.tmp-short", "prefs.json.tmp-a1B2c3", ".x.tmp-a1B2c3.more"};
    for (const char* n : stale) Plant(root / n, "half");
    for (const char* n : kept) Plant(root / n, "mine");
    LinkOutside(".save.dat.tmp-l1nk00", "outside");
    EXPECT_EQ(platform::Files::RemoveUnfinishedWritesIn(root), 4);
    for (const char* n : stale) EXPECT_FALSE(fs::exists(root / n)) << n;
    for (const char* n : kept) EXPECT_TRUE(fs::exists(root / n)) << n;
    EXPECT_TRUE(fs::is_symlink(root / ".save.dat.tmp-l1nk00"));
    EXPECT_EQ(StateOf(Outside() / ".save.dat.tmp-l1nk00.outside").bytes, "outside");
}

}  // namespace
