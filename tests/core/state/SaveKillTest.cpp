// The save file under crashes: a child process starts the save manager, saves, and
// now and then spoils "save.dat" so that the next start must recover it, over and
// over, until it is killed at a random moment. After every kill the folder must
// load a tree no older than the last save that finished, and a start leaves no
// temporary file of a cut-short write behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>

#include "core/state/SaveManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/front/headless/HeadlessRunner.h"
#include "platform/store/Files.h"

namespace game {
namespace {

namespace fs = std::filesystem;
namespace Files = platform::Files;

#if defined(__SANITIZE_ADDRESS__)
// Every start is slower under the sanitizer: fewer kills, further apart.
constexpr int kKills = 60;
constexpr int kMaxDelayMicros = 40000;
#else
constexpr int kKills = 300;
constexpr int kMaxDelayMicros = 15000;
#endif

int TemporaryFiles(const fs::path& dir) {
    int n = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        std::string name = e.path().filename().string();
        if (name.starts_with(".save.dat.tmp-") || name.starts_with(".save.dat.bak.tmp-")) ++n;
    }
    return n;
}

// One line per event, so that the parent learns what finished before the kill.
void Report(int out, char what, int value, int extra = 0) {
    std::string line = std::string(1, what) + " " + std::to_string(value) + " " + std::to_string(extra) + "\n";
    if (::write(out, line.data(), line.size()) < 0) ::_exit(3);
}

// A run of the game as far as the save goes: the manager starts on the folder, and
// is gone again at the end.
class GameRun {
public:
    GameRun() : runner_(engine_) {
        managers_ = platform::GameObject::Create("Managers");
        managers_->AddComponent<SaveManager>();
        runner_.RunFrames(1);
    }
    ~GameRun() {
        platform::Destroy(managers_);
        runner_.RunFrames(1);
    }
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

private:
    platform::Engine engine_;
    platform::HeadlessRunner runner_;
    platform::GameObject* managers_ = nullptr;
};

[[noreturn]] void SaveAndRecoverUntilKilled(const fs::path& dir, int out, unsigned seed) {
    platform::Log::SetPrintLevel(3);  // the damage done on purpose is logged as errors
    std::mt19937 random(seed);
    const pid_t parent = ::getppid();
    // Bounded, and ends with the test if the parent goes first.
    for (int round = 0; round < 5000 && ::getppid() == parent; ++round) {
        GameRun run;
        if (!SaveManager::save) ::_exit(4);
        int coins = SaveManager::save->currencyData.monedas;
        Report(out, 'L', coins, TemporaryFiles(dir));
        for (int i = 0; i < 3; ++i) {
            SaveManager::save->currencyData.monedas = ++coins;
            SaveManager::Instance->SaveGameData(false);
            Report(out, 'S', coins);
        }
        if (random() % 3 != 0) continue;
        // Spoil the file: from here on the backup is the newest save there is.
        std::optional<std::vector<std::uint8_t>> backup = Files::ReadBytes(SaveManager::BackupPath());
        std::optional<SaveData> kept = backup ? SaveData::FromNrbf(*backup) : std::nullopt;
        if (!kept) continue;
        Report(out, 'D', kept->currencyData.monedas);
        if (random() % 2 == 0) {
            Files::Delete(dir / "save.dat");
        } else {
            std::vector<std::uint8_t> torn = *Files::ReadBytes(dir / "save.dat");
            torn.resize(torn.size() / 2);
            Files::WriteBytes(dir / "save.dat", torn);
        }
    }
    ::_exit(0);
}

std::string Drain(int in) {
    std::string text;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

TEST(SaveKill, KilledAtRandomMomentsTheFolderAlwaysLoadsTheLastFinishedSave) {
    // A kill loses nothing that reached the page cache, so a memory file system
    // shows the same as a disk, without the disk's sync times between kills.
    std::error_code ec;
    fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "zq-kill-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    platform::DataFolder::SetRoot(dir);

    std::mt19937 random(20261227);
    int floor = 0;  // what the next start must load at least
    int loads = 0, saves = 0, spoils = 0;
    auto started = std::chrono::steady_clock::now();
    for (int kill = 0; kill < kKills; ++kill) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            SaveAndRecoverUntilKilled(dir, fds[1], static_cast<unsigned>(kill));
        }
        ::close(fds[1]);
        ::usleep(100 + random() % kMaxDelayMicros);
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        std::istringstream lines(Drain(fds[0]));
        ::close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself, status " << status;

        char what;
        int value, extra;
        while (lines >> what >> value >> extra) {
            switch (what) {
                case 'L':
                    ++loads;
                    ASSERT_GE(value, floor) << "kill " << kill << ": a start lost finished saves";
                    ASSERT_EQ(extra, 0) << "kill " << kill << ": temporary files left after a start";
                    break;
                case 'S':
                    ++saves;
                    floor = value;
                    break;
                case 'D':
                    ++spoils;
                    floor = value;
                    break;
                default: FAIL() << "unexpected report " << what;
            }
        }
    }

    // The next start, in this process.
    {
        GameRun run;
        ASSERT_TRUE(SaveManager::save);
        EXPECT_GE(SaveManager::save->currencyData.monedas, floor);
        EXPECT_EQ(TemporaryFiles(dir), 0);
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The kills landed while the child was at work, recoveries included.
    EXPECT_GT(saves, 0);
    EXPECT_GT(spoils, 0);
    EXPECT_GT(loads, 0);
    std::cout << kKills << " kills, " << loads << " starts, " << saves << " saves, " << spoils
              << " spoiled files, " << seconds << " s\n";
    fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace game
