// The back end per operation: a log-in (the product's Argon2id cost), a
// statistics update and a 20-row leaderboard read, on the embedded service and
// on zunquenzo-server over loopback HTTP (median of the repetitions), and
// reads over 10,000 accounts against 100 (each ratio must stay under 2): the
// top 20, the player's own position, and a page deep in the board.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>

#include "platform/engine/Engine.h"
#include "platform/hosted/BackendClient.h"
#include "platform/hosted/BackendStore.h"
#include "StoreBench.h"
#include "server/BackendServer.h"

namespace {

using namespace platform;

// The process id keeps concurrent runs apart, and clearing the folder first means each rig or
// board starts from an empty database. Two live users of the same name in one process would delete
// each other's files.
std::filesystem::path BenchFolder(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() /
               ("zq-bench-backend-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Waits for one answer, stepping the engine as the game's frames would.
template <class T, class Send>
BackendResult<T> Ask(Engine& engine, Send send) {
    // The callback writes into this local by reference, so Ask must not return before it has run.
    // An answer given inside send skips the stepping altogether; one that never comes keeps the
    // loop running.
    std::optional<BackendResult<T>> got;
    send([&](const BackendResult<T>& r) { got = r; });
    while (!got) engine.Step(0.0);
    return *got;
}

// One back end with a logged-in account and a populated leaderboard.
struct Rig {
    // Declared first and so destroyed last: the client is gone before the engine that its answers
    // were stepped through.
    Engine engine;
    std::filesystem::path dir;
    std::unique_ptr<BackendStore> serverStore;
    std::unique_ptr<server::BackendServer> server;
    std::unique_ptr<BackendClient> client;

    explicit Rig(bool http) : dir(BenchFolder(http ? "server" : "embedded")) {
        auto options = BackendStore::Defaults(dir / "backend.db");
        options.registrationsPerOriginPerHour = 0;  // 30 accounts from loopback
        // Both branches use the same store options, so the two variants differ in the HTTP path
        // and not in the database settings or hashing cost.
        if (http) {
            serverStore = std::make_unique<BackendStore>(options);
            server = std::make_unique<server::BackendServer>(*serverStore,
                                                             server::BackendServer::Options{});
            server->Start();
            client = std::make_unique<HttpBackendService>(
                HttpBackendService::Options{server->Url(), "", 60});
        } else {
            client = std::make_unique<LocalBackendService>(options, 60);
        }
        // Thirty players score 1000 to 2073 in steps of 37, enough to fill the 20 rows that
        // ReadLeaderboard demands. The name and score calls take no account, so each login decides
        // whose row they change, and the rig is left logged in as the last player, p29.
        for (int i = 0; i < 30; ++i) {
            std::string email = "p" + std::to_string(i) + "@example.com";
            Ask<BackendNone>(
                engine, [&](auto cb) { client->RegisterWithEmail(email, "bench-password", cb); });
            Ask<BackendSession>(
                engine, [&](auto cb) { client->LoginWithEmail(email, "bench-password", cb); });
            Ask<std::string>(engine, [&](auto cb) {
                client->UpdateDisplayName("Player " + std::to_string(i), cb);
            });
            Ask<BackendNone>(engine, [&](auto cb) {
                client->UpdateStatistics({{"level_classic_1", 1000 + i * 37}}, cb);
            });
        }
    }
    // The order matters: the client goes before the server it talks to, the server stops before
    // the store it holds by reference is closed, and the folder is removed once nothing has the
    // database open. The embedded variant has no server, hence the null check.
    ~Rig() {
        client.reset();
        if (server) server->Stop();
        server.reset();
        serverStore.reset();
        std::filesystem::remove_all(dir);
    }
};

// The rig is built outside the timed loop, so registrations and server start-up are not measured.
// The time does include the engine steps Ask makes while it waits.
void LogIn(benchmark::State& state, bool http) {
    Rig rig(http);
    for (auto _ : state) {
        auto r = Ask<BackendSession>(rig.engine, [&](auto cb) {
            rig.client->LoginWithEmail("p3@example.com", "bench-password", cb);
        });
        if (!r.Ok()) state.SkipWithError("log-in failed");
    }
}

void UpdateStatistic(benchmark::State& state, bool http) {
    Rig rig(http);
    int value = 0;
    for (auto _ : state) {
        auto r = Ask<BackendNone>(rig.engine, [&](auto cb) {
            // The value rises with each iteration, 1, 2, 3 and so on, so no upload merely repeats
            // the one before it.
            rig.client->UpdateStatistics({{"level_classic_2", ++value}}, cb);
        });
        if (!r.Ok()) state.SkipWithError("update failed");
    }
}

void ReadLeaderboard(benchmark::State& state, bool http) {
    Rig rig(http);
    for (auto _ : state) {
        auto r = Ask<BackendLeaderboard>(
            rig.engine, [&](auto cb) { rig.client->GetLeaderboard("level_classic_1", 0, 20, cb); });
        // A short page would be cheaper to read and would flatter the result, so anything but 20
        // rows is reported as an error.
        if (!r.Ok() || r.value.entries.size() != 20) state.SkipWithError("leaderboard failed");
    }
}

// Registers one function twice, with false for the embedded service and true for the server. The
// last line has no semicolon, so each use supplies it.
#define ZQ_BACKEND_BENCH(fn)               \
    BENCHMARK_CAPTURE(fn, embedded, false) \
        ->Unit(benchmark::kMicrosecond)    \
        ->Repetitions(5)                   \
        ->ReportAggregatesOnly(true);      \
    BENCHMARK_CAPTURE(fn, server, true)    \
        ->Unit(benchmark::kMicrosecond)    \
        ->Repetitions(5)                   \
        ->ReportAggregatesOnly(true)
ZQ_BACKEND_BENCH(LogIn);
ZQ_BACKEND_BENCH(UpdateStatistic);
ZQ_BACKEND_BENCH(ReadLeaderboard);

// A store with `accounts` players on one leaderboard (cheap hashes: only the read is timed).
std::unique_ptr<BackendStore> Populated(const std::filesystem::path& dir, int accounts,
                                        std::vector<std::string>* tokens = nullptr) {
    auto store = std::make_unique<BackendStore>(BackendStore::ForTests(dir / "backend.db"));
    // Scores are drawn from 0 to 999999, so ties can occur on the large board. One session token
    // comes back per account, for callers that read as a given player.
    auto made = storebench::AddPlayers(*store, accounts,
                                       [](int, std::mt19937& rng) { return static_cast<int>(rng() % 1000000); });
    if (tokens) *tokens = std::move(made);
    return store;
}

using storebench::NsPerRead;

double NsPerTopRead(BackendStore& store) {
    return NsPerRead(
        [&](int) { benchmark::DoNotOptimize(store.GetLeaderboard("level_classic_1", 0, 20)); });
}

// One board at 100 and at 10,000 accounts, removed when done.
struct TwoBoards {
    std::filesystem::path smallDir, largeDir;
    std::vector<std::string> smallTokens, largeTokens;
    std::unique_ptr<BackendStore> small, large;
    // The folders are made in the initialiser list because the stores opened in the body put their
    // database files there.
    explicit TwoBoards(const std::string& name)
        : smallDir(BenchFolder(name + "-100")), largeDir(BenchFolder(name + "-10000")) {
        small = Populated(smallDir, 100, &smallTokens);
        large = Populated(largeDir, 10000, &largeTokens);
    }
    // Both stores are closed before their folders are deleted.
    ~TwoBoards() {
        small.reset();
        large.reset();
        std::filesystem::remove_all(smallDir);
        std::filesystem::remove_all(largeDir);
    }
};

// The prefix lets one benchmark report several pairs: an empty one gives ns_100, "deep_" gives
// deep_ns_100. Reads of 2000 ns and 3000 ns would give a ratio of 1.5.
void Ratio(benchmark::State& state, const std::string& prefix, double small, double large) {
    state.counters[prefix + "ns_100"] = small;
    state.counters[prefix + "ns_10000"] = large;
    state.counters[prefix + "ratio"] = large / small;
}

void BM_LeaderboardRatio(benchmark::State& state) {
    TwoBoards boards("ratio");
    double s = 0, l = 0;
    for (auto _ : state) {
        s = NsPerTopRead(*boards.small);
        l = NsPerTopRead(*boards.large);
    }
    Ratio(state, "", s, l);
}
// NsPerRead does its own timing, so one iteration is enough and the counters carry the result. The
// milliseconds shown cover both boards' reads together, not a single read.
BENCHMARK(BM_LeaderboardRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

// The player's own position (every results screen asks it) and a public page
// near the end of the board, at 10,000 accounts against 100; the players asked
// are spread over the whole board.
void BM_LeaderboardAroundRatio(benchmark::State& state) {
    TwoBoards boards("around");
    auto around = [](BackendStore& store, const std::vector<std::string>& tokens) {
        return NsPerRead([&](int i) {
            // 7919 shares no factor with 100 or 10000, so the steps reach every token before one
            // repeats. On the small board i = 0, 1, 2 picks players 0, 19 and 38.
            auto r = store.GetLeaderboardAroundPlayer(tokens[(i * 7919) % tokens.size()], "level_classic_1", 1);
            // A failed read returns early and would look fast, so the program stops instead of
            // reporting a false ratio.
            if (r.value.entries.size() != 1) std::abort();
        });
    };
    auto deep = [](BackendStore& store, int accounts) {
        return NsPerRead([&](int) {
            // Starts 20 rows from the end, at 80 of 100 and at 9980 of 10000, so both boards
            // return a full page and only the depth differs.
            auto r = store.GetLeaderboard("level_classic_1", accounts - 20, 20);
            if (r.value.entries.size() != 20) std::abort();
        });
    };
    double s = 0, l = 0, ds = 0, dl = 0;
    for (auto _ : state) {
        s = around(*boards.small, boards.smallTokens);
        l = around(*boards.large, boards.largeTokens);
        ds = deep(*boards.small, 100);
        dl = deep(*boards.large, 10000);
    }
    Ratio(state, "", s, l);
    Ratio(state, "deep_", ds, dl);
}
BENCHMARK(BM_LeaderboardAroundRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
