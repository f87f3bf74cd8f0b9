// The program itself on a data folder that holds what a player's folder may hold
// besides the game's own files: JSON levels that are not charts, links to files
// outside the folder, a FIFO where the log goes, temporary files of writes cut
// short, files far larger than any the game writes, and a save with one string
// that is not UTF-8. Every start ends, every byte of the player's data is still
// in the folder (in its file or in a copy kept aside), nothing outside changes,
// and no temporary file is left.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/state/SaveData.h"
#include "tests/support/ChildProcess.h"

namespace {

namespace fs = std::filesystem;

fs::path BinaryDir() {
    const char* dir = std::getenv("ZQ_TEST_BINARY_DIR");
    return dir ? dir : ZQ_BUILD_DIR;
}

std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Plant(const fs::path& p, const std::string& bytes, fs::perms mode = fs::perms::owner_read |
                                                                          fs::perms::owner_write) {
    std::ofstream(p, std::ios::binary) << bytes;
    fs::permissions(p, mode);
}

// The program with its output silenced; its exit code, or -1 when it had to be
// killed at the deadline (a start that waits for ever).
int RunGame(const std::vector<std::string>& args) {
    pid_t pid = fork();
    if (pid == 0) {
        std::FILE* quiet = std::fopen("/dev/null", "w");
        if (quiet) {
            dup2(fileno(quiet), 1);
            dup2(fileno(quiet), 2);
        }
        std::vector<std::string> all = {(BinaryDir() / "zunquenzo").string()};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return testsupport::WaitOrKill(pid, std::chrono::steady_clock::now() + std::chrono::seconds(60));
}

// Every entry under a folder, not following links: a file's bytes and mode, a
// link's target, a FIFO's kind.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
    std::map<std::string, std::string> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        fs::file_status s = it->symlink_status();
        std::string key = it->path().lexically_relative(root).string();
        if (fs::is_symlink(s))
            out[key] = "link to " + fs::read_symlink(it->path()).string();
        else if (fs::is_regular_file(s))
            out[key] = std::to_string(static_cast<int>(s.permissions())) + ":" + Bytes(it->path());
        else
            out[key] = "kind " + std::to_string(static_cast<int>(s.type()));
    }
    return out;
}

bool IsTemporary(const std::string& name) {
    return name.size() > 11 && name[0] == '.' && name.compare(name.size() - 11, 5, ".tmp-") == 0;
}

class HostileDataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (fs::path* p : {&data, &outside}) {
            std::string dir = (fs::temp_directory_path() / "zq-hostile-XXXXXX").string();
            ASSERT_NE(mkdtemp(dir.data()), nullptr);
            *p = dir;
        }
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(data, ec);
        fs::remove_all(outside, ec);
    }
    std::vector<std::string> Game(std::vector<std::string> args) {
        args.insert(args.begin(), {"--headless", "--data-dir", data.string()});
        return args;
    }
    fs::path data, outside;
};

TEST_F(HostileDataFolderTest, TheGameStartsKeepsThePlayersBytesAndWritesNothingOutside) {
    // A real save to start from: the fresh one of a first start, made older by
    // one string broken in a copy that stands for newer progress.
    ASSERT_EQ(RunGame(Game({"--frames", "30"})), 0);
    for (const auto& e : fs::directory_iterator(data))
        if (e.path().filename() != "save.dat") fs::remove_all(e.path());
    std::string save = Bytes(data / "save.dat");
    std::size_t at = save.find("top_basic");
    ASSERT_NE(at, std::string::npos);
    Plant(data / "save.dat.bak", save);
    save[at] = '\xFF';
    Plant(data / "save.dat", save);

    // Outside the folder, readable by others: what the links point at.
    const fs::perms shared = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                             fs::perms::others_read;
    const std::string chart = R"({"songId": "song_amanecer", "notasLevel": [{"segundo": 2.5}]})";
    Plant(outside / "prefs.json", R"({"ints": {"firstTime": 1}})", shared);
    Plant(outside / "backend.db", "someone else's database", shared);
    Plant(outside / "log.txt", "someone else's log\n", shared);
    Plant(outside / "chart.json", chart, shared);
    fs::create_symlink(outside / "prefs.json", data / "prefs.json");
    fs::create_symlink(outside / "backend.db", data / "backend.db");
    fs::create_symlink(outside / "backend.db", data / "backend.db-wal");
    ASSERT_EQ(mkfifo((data / "log.txt").c_str(), 0600), 0);
    Plant(data / "notifications.json", std::string(20 << 20, '\0'));
    for (const char* t : {".prefs.json.tmp-a1B2c3", ".notifications.json.tmp-Zz9yX8", "..write-check.tmp-000aaa",
                          ".save.dat.tmp-q1w2e3", ".credential.json.tmp-zxcvbn"})
        Plant(data / t, "half a write");
    fs::create_directory(data / "Creados");
    const std::map<std::string, std::string> levels = {
        {"nivelcustom_0.json", R"({"hello": 1})"},
        {"nivelcustom_1.json", R"({"strName": "Objeto", "notasLevel": {"0": {"segundo": 1.5}}})"},
        {"nivelcustom_2.json", R"({"strName": "Textos", "notasLevel": [{"segundo": "1.5"}, {"segundo": "3"}]})"},
    };
    for (const auto& [name, text] : levels) Plant(data / "Creados" / name, text);
    Plant(data / "Creados" / ".nivelcustom_0.json.tmp-X1y2Z3", "half a level");
    fs::create_symlink(outside / "chart.json", data / "Creados" / "nivelcustom_3.json");

    const std::map<std::string, std::string> outsideBefore = Snapshot(outside);
    const std::map<std::string, std::string> before = Snapshot(data);

    // A start to the menu; then the log is a link out, and each level is opened
    // from the command line, to play and to edit.
    EXPECT_EQ(RunGame(Game({"--frames", "120"})), 0) << "the start ends";
    fs::remove(data / "log.txt");
    fs::create_symlink(outside / "log.txt", data / "log.txt");
    EXPECT_EQ(RunGame(Game({"--frames", "30"})), 0);
    for (const char* level : {"nivelcustom_0.json", "nivelcustom_1.json", "nivelcustom_2.json", "nivelcustom_3.json"})
        for (bool edit : {true, false}) {
            std::vector<std::string> args = {"--frames", "30", "--song", "song_amanecer", "--chart", level};
            if (edit) args.push_back("--edit");
            EXPECT_EQ(RunGame(Game(args)), 2) << level << (edit ? " refused for editing" : " refused for play");
        }

    EXPECT_EQ(Snapshot(outside), outsideBefore) << "nothing outside the folder changed, mode included";
    const std::map<std::string, std::string> after = Snapshot(data);
    auto kept = [&](const std::string& what) {
        return std::any_of(after.begin(), after.end(), [&](const auto& e) { return e.second == what; });
    };
    // Every player file is still there as it was, or kept aside as it was.
    for (const std::string& name :
         {std::string("prefs.json"), std::string("backend.db"), std::string("backend.db-wal"),
          std::string("notifications.json"), std::string("Creados/nivelcustom_0.json"),
          std::string("Creados/nivelcustom_1.json"), std::string("Creados/nivelcustom_2.json"),
          std::string("Creados/nivelcustom_3.json")})
        EXPECT_TRUE(kept(before.at(name))) << name;
    EXPECT_TRUE(kept(before.at("save.dat"))) << "the save's bytes, now the backup";
    for (const auto& [path, what] : after) {
        EXPECT_FALSE(IsTemporary(fs::path(path).filename().string())) << path;
        EXPECT_EQ(path.find("save.dat.damaged"), std::string::npos) << "the save with one broken string was read";
    }
    // The newer save was the one used: its broken string reads replaced.
    std::string now = Bytes(data / "save.dat");
    std::optional<game::SaveData> tree =
        game::SaveData::FromNrbf(std::vector<std::uint8_t>(now.begin(), now.end()));
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->ropaData.ropaEquipadaPorCategoria[0], "\xEF\xBF\xBD" "op_basic");
}

}  // namespace
