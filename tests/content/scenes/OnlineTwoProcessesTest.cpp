// Two game processes on one zunquenzo-server: the test binary starts the
// server on free loopback ports, then itself twice in a player role, each with
// its own data folder and an account on that server (one registered and named
// in the settings dialog, one logged into: its progress and weekly score were
// put on the server beforehand). The two search at random, meet, vote (both
// load the same song), play it with the rival's score on the versus bar, see
// the same verdict from both final scores, move their weekly scores on the
// server's board, accept a rematch (the fee taken once) and start a second
// match from those scores; then one leaves and the other wins by default.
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
#include "core/state/SaveManager.h"
#include "gameplay/PopOnlineWinner.h"
#include "menu/UnlockChecker.h"
#include "online/MatchmakingManager.h"
#include "online/PuntosOnline.h"
#include "online/RoomServiceManager.h"
#include "platform/engine/Time.h"
#include "platform/hosted/BackendClient.h"
#include "platform/hosted/RoomServiceSetup.h"
#include "platform/store/Files.h"
#include "tests/content/scenes/AccountFixture.h"
#include "tests/platform/hosted/BackendTestSupport.h"
#include "tests/support/ChildProcess.h"

namespace boottest {
namespace {

using namespace game;
namespace fs = std::filesystem;

constexpr const char* kRole = "ZQ_ONLINE_ROLE";
constexpr const char* kDir = "ZQ_ONLINE_DIR";
constexpr const char* kBackendUrl = "ZQ_BACKEND";
constexpr const char* kSemanal = "online_normal";
// B's account, made on the server before the players start.
constexpr const char* kBetoEmail = "beto@example.com";
constexpr const char* kBetoPassword = "clave de beto 9";
constexpr int kBetoWeekly = 80;
constexpr int kRankPoints = 45;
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

class OnlinePlayerRole : public AccountFixture {
protected:
    void SetUp() override {
        if (!std::getenv(kRole)) GTEST_SKIP() << "run by OnlineTwoProcesses";
        AccountFixture::SetUp();
        std::string error;
        rooms = platform::MakeRoomService(std::getenv("ZQ_ROOMS"), "", error);
        ASSERT_TRUE(rooms) << error;
        platform::RoomService::Install(rooms.get());
    }
    void TearDown() override {
        if (!std::getenv(kRole)) return;
        AccountFixture::TearDown();
        platform::RoomService::Install(nullptr);
        rooms.reset();
    }
    // The server's back end; game time runs ahead of real time, so its
    // answers get a long time-out.
    std::unique_ptr<platform::IBackendService> MakeService() override {
        return std::make_unique<platform::HttpBackendService>(
            platform::HttpBackendService::Options{std::getenv(kBackendUrl), "", 120});
    }
    void Escribir(const std::string& key, const std::string& value) {
        std::ofstream(fs::path(std::getenv(kDir)) / (role + ".txt"), std::ios::app) << key << "=" << value << "\n";
    }
    void Marca(const std::string& name) { std::ofstream(fs::path(std::getenv(kDir)) / name) << "1"; }
    static bool HayMarca(const std::string& name) { return fs::exists(fs::path(std::getenv(kDir)) / name); }
    bool NoticeSaid(const std::string& text) {
        PopupsManager* p = PopupsManager::Instance();
        if (!p) return false;
        for (const auto& m : h->Notices())
            if (m.text == text) return true;
        return false;
    }
    // The answer to the weekly read the match start asked for.
    bool WeeklyReadAnswered() {
        BackendManager* b = Backend();
        return b && b->rankingLeaderboardId == kSemanal && b->RankingRequestDone;
    }
    // The results' weekly score: read, uploaded (the position the upload
    // brought back is shown) and counted up or down to its new value.
    void WriteWeekly(UIPuntajeFinal* results, const std::string& match) {
        ASSERT_TRUE(h->RunUntil([&] { return results->textRankingPosition->text.rfind('#', 0) == 0; }, 60 * 60))
            << results->textRankingPosition->text;
        EXPECT_FALSE(results->textRankingError->gameObject()->activeInHierarchy()) << results->textRankingError->text;
        // Shown padded with zeros, as the scores are.
        auto mostrado = [&] {
            const std::string& t = results->textRankingSemanal->text;
            return !t.empty() && t.find_first_not_of("0123456789") == std::string::npos ? std::stoi(t) : -1;
        };
        ASSERT_TRUE(h->RunUntil([&] { return mostrado() == results->weeklyFinalScore; }, 60 * 30))
            << results->textRankingSemanal->text;
        Escribir("weekly_final_" + match, std::to_string(results->weeklyFinalScore));
        Escribir("weekly_shown_" + match, std::to_string(mostrado()));
    }
    // The verdict is in; the weekly score on the screen is still the one read
    // (it counts toward the new value once the results' animation runs).
    void WriteVerdict(UIPuntajeFinal* results, const std::string& match) {
        ASSERT_TRUE(h->RunUntil([&] { return results->VeredictoOnline().has_value(); }, 60 * 60));
        Escribir("verdict_" + match, std::to_string(*results->VeredictoOnline()));
        Escribir("weekly_known_" + match, results->weeklyConocido ? "1" : "0");
        Escribir("weekly_read_" + match, std::to_string(results->weeklyCurrentScore));
    }
    void OpenWinnersChest(UIPuntajeFinal* results) {
        if (PopOnlineWinner* chest = results->popOnlineWinner.Get(); chest && chest->gameObject()->activeSelf()) {
            Tap(chest->gameObject());
            Tap(chest->gameObject());
        }
    }
    std::unique_ptr<platform::IRoomService> rooms;
    std::string role;
};

TEST_F(OnlinePlayerRole, Player) {
    role = std::getenv(kRole);
    const bool a = role == "A";
    // A's progress is on this device; B's is on the server, under its account.
    if (a) {
        SaveData tree;
        tree.codesData.codesID = {UnlockChecker::kOnlineId};
        tree.globalData.rankPoints = kRankPoints;
        ASSERT_TRUE(platform::Files::WriteBytes(h->dataDir() / "save.dat", tree.ToNrbf()));
    }
    LoadFirstScene();
    platform::GameObject* pace = platform::GameObject::Create("Marcapasos");
    pace->AddComponent<Marcapasos>();
    platform::DontDestroyOnLoad(pace);
    ASSERT_NE(ReachMenu(), nullptr);
    if (a) {
        RegisterFromMenu(kEmail, kPassword);
        NameFromSettings("Ana");
    } else {
        LoginFromMenu(kBetoEmail, kBetoPassword);
        ASSERT_TRUE(WaitReal([&] { return Backend()->TitleDisplayName() == "Beto"; }));
    }
    Escribir("author", GlobalData::AuthorName());
    Escribir("rank_points_at_login", std::to_string(GlobalData::rankPoints));
    if (Options() && Options()->isOpened) Tap(In(Options(), "CerrarAjustes"));
    h->Seconds(PopupsManager::kCloseLockSeconds);
    CloseDailyGift();
    MngCurrency::monedas = 500;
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
    WriteVerdict(results, "1");
    Escribir("mine", std::to_string(results->resultado.puntajeFinal));
    Escribir("rank_points", std::to_string(GlobalData::rankPoints));
    OpenWinnersChest(results);
    ASSERT_TRUE(h->RunUntil([&] { return results->contBtnsOnline->activeSelf(); }, 60 * 30));
    Escribir("rival_final", results->textScoreRivalPlayer->text);
    WriteWeekly(results, "1");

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

    // The second match: both vote the first song; its start reads the weekly
    // score again, and takes no second fee.
    Tap(MatchmakingManager::Instance()->_songVotingButtons[0]->gameObject());
    ASSERT_TRUE(h->RunUntil([&] { return MngGameplay::Singleton() && !TransicionManager::bloqueada; }, 60 * 60));
    Escribir("coins_at_start_2", std::to_string(MngCurrency::monedas));
    if (a) Marca("A.nivel2");
    gp = MngGameplay::Singleton();
    // B leaves in the level once its read is in and A is in the level too.
    if (!a) {
        Play(gp, skip, 60 * 400, [&] { return WeeklyReadAnswered() && HayMarca("A.nivel2"); });
        ASSERT_TRUE(WeeklyReadAnswered());
        ASSERT_TRUE(Backend()->RankingSuccess);
        Escribir("weekly_at_start_2", std::to_string(Backend()->CurrentPlayerLeaderBoard
                                                        ? Backend()->CurrentPlayerLeaderBoard->value : -1));
        Escribir("left", "1");
        return;
    }
    // A plays on until it is told its rival left; the notice's button wins the level.
    const std::string gone = LanguageManager::Trad("opponent_disconnect");
    Play(gp, {}, 60 * 400, [&] { return WeeklyReadAnswered() && NoticeSaid(gone); });
    ASSERT_TRUE(NoticeSaid(gone));
    Escribir("rival_gone", "1");
    ASSERT_TRUE(Backend()->RankingSuccess);
    Escribir("weekly_at_start_2", std::to_string(Backend()->CurrentPlayerLeaderBoard
                                                    ? Backend()->CurrentPlayerLeaderBoard->value : -1));
    AnswerNotice();
    results = gp->UiGameplay()->popupWin.Get();
    WriteVerdict(results, "2");
    OpenWinnersChest(results);
    WriteWeekly(results, "2");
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
int Esperar(pid_t pid, std::chrono::steady_clock::time_point deadline) { return testsupport::WaitOrKill(pid, deadline); }

// A client of the server's back end, on an engine of its own that answers it.
class ServerAccounts {
public:
    explicit ServerAccounts(const std::string& url) : service_({url, "", 600}) {}
    template <class T>
    platform::BackendResult<T> Ask(const std::function<void(platform::BackendCallback<T>)>& send) {
        return backendtest::Await<T>(h_, send);
    }
    platform::IBackendService& service() { return service_; }

private:
    testsupport::Harness h_;
    platform::HttpBackendService service_;
};

TEST(OnlineTwoProcesses, TwoGamesMeetPlayTheSameSongAgreeOnTheVerdictAndRematch) {
    if (std::getenv(kRole)) GTEST_SKIP();
    fs::path dir = fs::temp_directory_path() / ("zq-online-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The server on free ports; it says where its back end and its room service listen.
    int pipeFd[2];
    ASSERT_EQ(pipe(pipeFd), 0);
    pid_t server = Lanzar({std::string(ZQ_BUILD_DIR) + "/zunquenzo-server", "--port", "0", "--room-port", "0", "--db",
                           (dir / "backend.db").string(), "--quiet"},
                          {}, pipeFd[1]);
    close(pipeFd[1]);
    FILE* out = fdopen(pipeFd[0], "r");
    std::string rooms, backend;
    char line[512];
    auto after = [](const std::string& l, const std::string& key) {
        auto at = l.find(key);
        if (at == std::string::npos) return std::string();
        std::string rest = l.substr(at + key.size());
        return rest.substr(0, rest.find_last_not_of("\r\n") + 1);
    };
    while (rooms.empty() && fgets(line, sizeof line, out)) {
        if (std::string b = after(line, "listening on "); !b.empty()) backend = b;
        if (std::string r = after(line, "room service on "); !r.empty()) rooms = r;
    }
    ASSERT_FALSE(backend.empty()) << "the server did not say where its back end is";
    ASSERT_FALSE(rooms.empty()) << "the server did not say where its rooms are";

    // B's account before the players start: its name, its progress in the
    // cloud (online unlocked, some rank points) and a weekly score of this week.
    auto accounts = std::make_unique<ServerAccounts>(backend);
    platform::IBackendService& service = accounts->service();
    ASSERT_TRUE(accounts->Ask<platform::BackendNone>([&](auto cb) {
        service.RegisterWithEmail(kBetoEmail, kBetoPassword, cb);
    }).Ok());
    ASSERT_TRUE(accounts->Ask<platform::BackendSession>([&](auto cb) {
        service.LoginWithEmail(kBetoEmail, kBetoPassword, cb);
    }).Ok());
    ASSERT_TRUE(accounts->Ask<std::string>([&](auto cb) { service.UpdateDisplayName("Beto", cb); }).Ok());
    SaveData progress;
    progress.codesData.codesID = {UnlockChecker::kOnlineId};
    progress.globalData.rankPoints = kRankPoints;
    auto slots = accounts->Ask<std::vector<platform::BackendUploadSlot>>([&](auto cb) {
        service.BeginUpload({SaveManager::CloudFileName}, cb);
    });
    ASSERT_TRUE(slots.Ok() && !slots.value.empty());
    ASSERT_TRUE(accounts->Ask<platform::BackendNone>([&](auto cb) {
        service.PutFile(slots.value.front().uploadHandle, progress.ToCloudJson(), cb);
    }).Ok());
    ASSERT_TRUE(accounts->Ask<platform::BackendNone>([&](auto cb) {
        service.FinalizeUpload({SaveManager::CloudFileName}, cb);
    }).Ok());
    ASSERT_TRUE(accounts->Ask<platform::BackendNone>([&](auto cb) {
        service.UpdateStatistics({{kSemanal, kBetoWeekly}}, cb);
    }).Ok());

    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = 0;
    std::vector<pid_t> players;
    for (const char* role : {"A", "B"})
        players.push_back(Lanzar({self, "--gtest_filter=OnlinePlayerRole.Player"},
                                 {{kRole, role},
                                  {kDir, dir.string()},
                                  {"ZQ_ROOMS", rooms},
                                  {kBackendUrl, backend},
                                  {"ZQ_LOG_LEVEL", "error"}}));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(150);
    int ra = Esperar(players[0], deadline), rb = Esperar(players[1], deadline);
    // The weekly board as the server holds it after both matches.
    auto board = accounts->Ask<platform::BackendLeaderboard>([&](auto cb) {
        service.GetLeaderboard(kSemanal, 0, 10, cb);
    });
    // Its connection closed first, so the server stops at once.
    accounts.reset();
    kill(server, SIGTERM);
    Esperar(server, std::chrono::steady_clock::now() + std::chrono::seconds(5));
    fclose(out);
    auto A = Leer(dir / "A.txt"), B = Leer(dir / "B.txt");
    EXPECT_EQ(ra, 0);
    EXPECT_EQ(rb, 0);
    auto number = [](const std::string& v) { return v.empty() ? -9999 : std::stoi(v); };

    // Each player's account on the server gave the name the rival sees.
    EXPECT_EQ(A["author"], "Ana");
    EXPECT_EQ(B["author"], "Beto");
    EXPECT_EQ(B["rank_points_at_login"], std::to_string(kRankPoints));
    EXPECT_EQ(A["human"], "1");
    EXPECT_EQ(B["human"], "1");
    EXPECT_EQ(A["rival"], "Beto");
    EXPECT_EQ(B["rival"], "Ana");
    EXPECT_FALSE(A["song"].empty());
    EXPECT_EQ(A["song"], B["song"]);
    const int fee = number(A["fee"]);
    EXPECT_EQ(A["coins_at_start"], std::to_string(500 - fee));
    EXPECT_EQ(B["coins_at_start"], std::to_string(500 - fee));
    // Each saw the other's score live, and both decided on the same two finals.
    EXPECT_NE(A["rival_score_shown"], "000000");
    EXPECT_NE(B["rival_score_shown"], "000000");
    EXPECT_EQ(A["verdict_1"], std::to_string(static_cast<int>(PuntosOnline::Veredicto::Gano)));
    EXPECT_EQ(B["verdict_1"], std::to_string(static_cast<int>(PuntosOnline::Veredicto::Perdio)));
    EXPECT_GT(number(A["rank_points"]), kRankPoints);
    EXPECT_LT(number(B["rank_points"]), kRankPoints);
    // The weekly scores at Easy: read from the server at the match start (none
    // yet for A, the seeded one for B), the win's 50 added, the loss's taken.
    const int w = PuntosOnline::CantidadSemanal(OnlineDifficulty::Easy);
    EXPECT_EQ(A["weekly_known_1"], "1");
    EXPECT_EQ(B["weekly_known_1"], "1");
    EXPECT_EQ(A["weekly_read_1"], "0");
    EXPECT_EQ(B["weekly_read_1"], std::to_string(kBetoWeekly));
    EXPECT_EQ(A["weekly_final_1"], std::to_string(w));
    EXPECT_EQ(B["weekly_final_1"], std::to_string(kBetoWeekly - w));
    EXPECT_EQ(A["weekly_shown_1"], std::to_string(w));
    EXPECT_EQ(B["weekly_shown_1"], std::to_string(kBetoWeekly - w));
    // The rematch fee once each; the winner's chest paid twice the fee.
    EXPECT_EQ(A["coins_after_rematch"], std::to_string(500 - fee + 2 * fee - fee));
    EXPECT_EQ(B["coins_after_rematch"], std::to_string(500 - 2 * fee));
    EXPECT_EQ(A["round"], "2");
    EXPECT_EQ(B["round"], "2");
    // The second match costs nothing more and starts from the first one's scores.
    EXPECT_EQ(A["coins_at_start_2"], A["coins_after_rematch"]);
    EXPECT_EQ(B["coins_at_start_2"], B["coins_after_rematch"]);
    EXPECT_EQ(A["weekly_at_start_2"], std::to_string(w));
    EXPECT_EQ(B["weekly_at_start_2"], std::to_string(kBetoWeekly - w));
    // B left during it; A, told, won by default.
    EXPECT_EQ(B["left"], "1");
    EXPECT_EQ(A["rival_gone"], "1");
    EXPECT_EQ(A["verdict_2"], std::to_string(static_cast<int>(PuntosOnline::Veredicto::Gano)));
    EXPECT_EQ(A["weekly_read_2"], std::to_string(w));
    EXPECT_EQ(A["weekly_final_2"], std::to_string(2 * w));
    EXPECT_EQ(A["weekly_shown_2"], std::to_string(2 * w));
    // The server's board holds what the results uploaded.
    ASSERT_TRUE(board.Ok()) << board.report;
    ASSERT_EQ(board.value.entries.size(), 2u);
    EXPECT_EQ(board.value.entries[0].displayName, "Ana");
    EXPECT_EQ(board.value.entries[0].value, 2 * w);
    EXPECT_EQ(board.value.entries[1].displayName, "Beto");
    EXPECT_EQ(board.value.entries[1].value, kBetoWeekly - w);
    fs::remove_all(dir);
}
#endif

}  // namespace
}  // namespace boottest
