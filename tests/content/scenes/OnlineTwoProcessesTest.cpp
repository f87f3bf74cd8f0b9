// Two game processes on one zunquenzo-server: the test binary starts the
// server on free loopback ports, then itself twice in a player role, each with
// its own data folder. The two search at random, meet, vote (both load the
// same song), play it with the rival's score on the versus bar, see the same
// verdict from both final scores, accept a rematch (the fee taken once) and
// meet again in the lobby; then one leaves and the other is told.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "core/state/SaveData.h"
#include "gameplay/PopOnlineWinner.h"
#include "menu/UnlockChecker.h"
#include "online/MatchmakingManager.h"
#include "online/PuntosOnline.h"
#include "online/RoomServiceManager.h"
#include "platform/engine/Time.h"
#include "platform/hosted/RoomServiceSetup.h"
#include "platform/store/Files.h"
#include "tests/content/scenes/RoadFixture.h"

namespace boottest {
namespace {

using namespace game;
namespace fs = std::filesystem;

constexpr const char* kRole = "ZQ_ONLINE_ROLE";
constexpr const char* kDir = "ZQ_ONLINE_DIR";
// Game time runs at most this many times faster than real time, so two
// processes keep pace with each other and with the network.
constexpr double kRitmo = 4.0;

// Keeps game time within kRitmo times real time.
class Marcapasos : public platform::Component {
protected:
    void Update() override {
        auto real = std::chrono::steady_clock::now() - inicio_;
        double adelanto = platform::Time::unscaledTime() / kRitmo - std::chrono::duration<double>(real).count();
        if (adelanto > 0) std::this_thread::sleep_for(std::chrono::duration<double>(adelanto));
    }

private:
    std::chrono::steady_clock::time_point inicio_ = std::chrono::steady_clock::now();
};

class OnlinePlayerRole : public RoadFixture {
protected:
    void SetUp() override {
        if (!std::getenv(kRole)) GTEST_SKIP() << "run by OnlineTwoProcesses";
        RoadFixture::SetUp();
        std::string error;
        rooms = platform::MakeRoomService(std::getenv("ZQ_ROOMS"), "", error);
        ASSERT_TRUE(rooms) << error;
        platform::RoomService::Install(rooms.get());
    }
    void TearDown() override {
        if (!std::getenv(kRole)) return;
        RoadFixture::TearDown();
        platform::RoomService::Install(nullptr);
        rooms.reset();
    }
    void Escribir(const std::string& key, const std::string& value) {
        std::ofstream(fs::path(std::getenv(kDir)) / (role + ".txt"), std::ios::app) << key << "=" << value << "\n";
    }
    void Marca(const std::string& name) { std::ofstream(fs::path(std::getenv(kDir)) / name) << "1"; }
    static bool HayMarca(const std::string& name) { return fs::exists(fs::path(std::getenv(kDir)) / name); }
    bool NoticeSaid(const std::string& text) {
        PopupsManager* p = PopupsManager::Instance();
        if (!p) return false;
        for (const auto& m : p->abiertos)
            if (m.text == text) return true;
        return false;
    }
    std::unique_ptr<platform::IRoomService> rooms;
    std::string role;
};

TEST_F(OnlinePlayerRole, Player) {
    role = std::getenv(kRole);
    const bool a = role == "A";
    SaveData tree;
    tree.codesData.codesID = {UnlockChecker::kOnlineId};
    tree.globalData.rankPoints = 45;
    ASSERT_TRUE(platform::Files::WriteBytes(h->dataDir() / "save.dat", tree.ToNrbf()));
    LoadFirstScene();
    platform::GameObject* pace = platform::GameObject::Create("Marcapasos");
    pace->AddComponent<Marcapasos>();
    platform::DontDestroyOnLoad(pace);
    ASSERT_NE(ReachMenu(), nullptr);
    MngCurrency::monedas = 500;
    GlobalData::AuthorName(a ? "Ana" : "Beto");
    BackendManager::Instance->LoggedWithMail(true);
    BackendManager::Instance->titleDisplayName = GlobalData::authorName;
    RoomServiceManager* room = RoomServiceManager::Instance();
    // A human comes: no bot here.
    room->timeToStop = 100000;
    const int fee = GlobalData::GetOnlineSongCost();

    // B searches once A waits in its random room, so they meet in it.
    if (!a) {
        ASSERT_TRUE(h->RunUntil([] { return HayMarca("A.enSala"); }, 60 * 60 * 4));
    }
    Tap(h->engine().FindObject("BtnOnline"));
    Tap(PopupsManager::Instance()->GetPopup(PopupName::ONLINE)->gameObject()->FindChild("Online/Aleatoria"));
    MatchmakingManager* lobby = MatchmakingManager::Instance();
    Tap(lobby->_difficultiesContainer->FindChild("Facil"));
    Tap(PopupsManager::Instance()->GetPopup(PopupName::PAYMETHOD)->gameObject()->FindChild("Pagar"));
    ASSERT_TRUE(h->RunUntil([&] { return rooms->InRoom(); }, 60 * 20));
    if (a) {
        Marca("A.enSala");
    }

    // The match and the vote: A votes the first song, B the second.
    ASSERT_TRUE(h->RunUntil([&] { return lobby->_voting; }, 60 * 60));
    Escribir("rival", room->otherPlayer ? room->otherPlayer->PlayerName() : "");
    Escribir("human", room->currentConnectionStatus == RoomServiceManager::ConnectionStatus::ConnectedWithRealPlayer
                          ? "1" : "0");
    Tap(lobby->_songVotingButtons[a ? 0 : 1]->gameObject());
    ASSERT_TRUE(h->RunUntil([&] { return MngGameplay::Singleton() && !TransicionManager::bloqueada; }, 60 * 60));
    Escribir("song", GlobalData::CurrentOnlineSong() ? GlobalData::CurrentOnlineSong()->name : "");
    Escribir("coins_at_start", std::to_string(MngCurrency::monedas));

    // A plays every note, B every other one.
    MngGameplay* gp = MngGameplay::Singleton();
    std::set<size_t> skip;
    if (!a)
        for (size_t i = 1; i < gp->notas->size(); i += 2) skip.insert(i);
    Play(gp, skip);
    ASSERT_TRUE(gp->Ganaste());
    UIGameplay* hud = gp->UiGameplay();
    Escribir("rival_score_shown", hud->player2Score->text);

    UIPuntajeFinal* results = hud->popupWin.Get();
    ASSERT_TRUE(h->RunUntil([&] { return results->VeredictoOnline().has_value(); }, 60 * 60));
    Escribir("verdict", std::to_string(*results->VeredictoOnline()));
    Escribir("mine", std::to_string(results->resultado.puntajeFinal));
    Escribir("rank_points", std::to_string(GlobalData::rankPoints));
    if (PopOnlineWinner* chest = results->popOnlineWinner.Get(); chest && chest->gameObject()->activeSelf()) {
        Tap(chest->gameObject());
        Tap(chest->gameObject());
    }
    ASSERT_TRUE(h->RunUntil([&] { return results->contBtnsOnline->activeSelf(); }, 60 * 30));
    Escribir("rival_final", results->textScoreRivalPlayer->text);

    // The rematch, paid by both; back in the lobby with the same rival.
    Tap(results->btnPlayAgainOnline->gameObject());
    Tap(PopupsManager::Instance()->GetPopup(PopupName::PAYMETHOD)->gameObject()->FindChild("Pagar"));
    ASSERT_TRUE(h->RunUntil([&] {
        MatchmakingManager* m = MatchmakingManager::Instance();
        return h->engine().ActiveSceneName() == TransicionManager::MENU_SCENE_NAME && m && m->_voting;
    }, 60 * 60));
    Escribir("coins_after_rematch", std::to_string(MngCurrency::monedas));
    Escribir("round", std::to_string(room->ronda));
    Escribir("fee", std::to_string(fee));
    Marca(role + ".revancha");

    // B leaves once both are back; A is told its rival left.
    if (!a) {
        ASSERT_TRUE(h->RunUntil([] { return HayMarca("A.revancha"); }, 60 * 60 * 4));
        Escribir("left", "1");
        return;
    }
    ASSERT_TRUE(h->RunUntil([&] { return NoticeSaid(LanguageManager::Trad("opponent_disconnect")); }, 60 * 60));
    Escribir("rival_gone", "1");
}

#if defined(ZQ_HAVE_SERVER)
std::map<std::string, std::string> Leer(const fs::path& file) {
    std::map<std::string, std::string> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (auto eq = line.find('='); eq != std::string::npos) out[line.substr(0, eq)] = line.substr(eq + 1);
    return out;
}

pid_t Lanzar(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env, int outFd = -1) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
    if (outFd >= 0) dup2(outFd, STDOUT_FILENO);
    std::vector<char*> args;
    for (const auto& s : argv) args.push_back(const_cast<char*>(s.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
}

// Waits for the child; kills it past the deadline.
int Esperar(pid_t pid, std::chrono::steady_clock::time_point deadline) {
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(OnlineTwoProcesses, TwoGamesMeetPlayTheSameSongAgreeOnTheVerdictAndRematch) {
    if (std::getenv(kRole)) GTEST_SKIP();
    fs::path dir = fs::temp_directory_path() / ("zq-online-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The server on free ports; it says where its room service listens.
    int pipeFd[2];
    ASSERT_EQ(pipe(pipeFd), 0);
    pid_t server = Lanzar({std::string(ZQ_BUILD_DIR) + "/zunquenzo-server", "--port", "0", "--room-port", "0", "--db",
                           (dir / "backend.db").string(), "--quiet"},
                          {}, pipeFd[1]);
    close(pipeFd[1]);
    FILE* out = fdopen(pipeFd[0], "r");
    std::string rooms;
    char line[512];
    while (rooms.empty() && fgets(line, sizeof line, out)) {
        std::string l = line;
        const std::string key = "room service on ";
        if (auto at = l.find(key); at != std::string::npos) rooms = l.substr(at + key.size(), l.find_last_not_of("\r\n") - at - key.size() + 1);
    }
    ASSERT_FALSE(rooms.empty()) << "the server did not say where its rooms are";

    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = 0;
    std::vector<pid_t> players;
    for (const char* role : {"A", "B"})
        players.push_back(Lanzar({self, "--gtest_filter=OnlinePlayerRole.Player"},
                                 {{kRole, role}, {kDir, dir.string()}, {"ZQ_ROOMS", rooms}, {"ZQ_LOG_LEVEL", "error"}}));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(100);
    int ra = Esperar(players[0], deadline), rb = Esperar(players[1], deadline);
    kill(server, SIGTERM);
    Esperar(server, std::chrono::steady_clock::now() + std::chrono::seconds(5));
    fclose(out);
    auto A = Leer(dir / "A.txt"), B = Leer(dir / "B.txt");
    EXPECT_EQ(ra, 0);
    EXPECT_EQ(rb, 0);

    EXPECT_EQ(A["human"], "1");
    EXPECT_EQ(B["human"], "1");
    EXPECT_EQ(A["rival"], "Beto");
    EXPECT_EQ(B["rival"], "Ana");
    EXPECT_FALSE(A["song"].empty());
    EXPECT_EQ(A["song"], B["song"]);
    const int fee = std::stoi(A["fee"].empty() ? "0" : A["fee"]);
    EXPECT_EQ(A["coins_at_start"], std::to_string(500 - fee));
    EXPECT_EQ(B["coins_at_start"], std::to_string(500 - fee));
    // Each saw the other's score live, and both decided on the same two finals.
    EXPECT_NE(A["rival_score_shown"], "000000");
    EXPECT_NE(B["rival_score_shown"], "000000");
    EXPECT_EQ(A["verdict"], std::to_string(static_cast<int>(PuntosOnline::Veredicto::Gano)));
    EXPECT_EQ(B["verdict"], std::to_string(static_cast<int>(PuntosOnline::Veredicto::Perdio)));
    EXPECT_GT(std::stoi(A["rank_points"].empty() ? "0" : A["rank_points"]), 45);
    EXPECT_LT(std::stoi(B["rank_points"].empty() ? "99" : B["rank_points"]), 45);
    // The rematch fee once each; the winner's chest paid twice the fee.
    EXPECT_EQ(A["coins_after_rematch"], std::to_string(500 - fee + 2 * fee - fee));
    EXPECT_EQ(B["coins_after_rematch"], std::to_string(500 - 2 * fee));
    EXPECT_EQ(A["round"], "2");
    EXPECT_EQ(B["round"], "2");
    EXPECT_EQ(B["left"], "1");
    EXPECT_EQ(A["rival_gone"], "1");
    fs::remove_all(dir);
}
#endif

}  // namespace
}  // namespace boottest
