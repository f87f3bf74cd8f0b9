// The back end per operation: a log-in (the product's Argon2id cost), a
// statistics update and a 20-row leaderboard read, on the embedded service and
// on zunquenzo-server over loopback HTTP (median of the repetitions), and a
// top-20 read over 10,000 accounts against 100 (the ratio must stay under 2).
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
#include "server/BackendServer.h"

namespace {

using namespace platform;

std::filesystem::path BenchFolder(const std::string& name) {
    // The process id and the name keep the folders of parallel runs and of different rigs apart.
    auto dir = std::filesystem::temp_directory_path() /
               ("zq-bench-backend-" + std::to_string(::getpid()) + "-" + name);
    // Leftovers under the same name are removed first, because the rigs register the same e-mail
    // addresses each time and need an empty database.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Waits for one answer, stepping the engine as the game's frames would.
template <class T, class Send>
BackendResult<T> Ask(Engine& engine, Send send) {
    // The callback writes into this local by reference, so the function must not return before it
    // has run. The loop has no time limit: a request that is never answered keeps the benchmark
    // here.
    std::optional<BackendResult<T>> got;
    send([&](const BackendResult<T>& r) { got = r; });
    while (!got) engine.Step(0.0);
    return *got;
}

// One back end with a logged-in account and a populated leaderboard.
struct Rig {
    // Declared first and therefore destroyed last, after the client whose answers it steps.
    Engine engine;
    std::filesystem::path dir;
    std::unique_ptr<BackendStore> serverStore;
    std::unique_ptr<server::BackendServer> server;
    std::unique_ptr<BackendClient> client;

    explicit Rig(bool http) : dir(BenchFolder(http ? "server" : "embedded")) {
        auto options = BackendStore::Defaults(dir / "backend.db");
        if (http) {
            serverStore = std::make_unique<BackendStore>(options);
            server = std::make_unique<server::BackendServer>(*serverStore,
                                                             server::BackendServer::Options{});
            // The server works on the store by reference and is started before its Url() is handed
            // to the client.
            server->Start();
            client = std::make_unique<HttpBackendService>(
                HttpBackendService::Options{server->Url(), "", 60});
        } else {
            client = std::make_unique<LocalBackendService>(options, 60);
        }
        // Thirty accounts are enough to fill the 20-row page that ReadLeaderboard insists on. Each
        // one logs in before its name and score are set, since those calls carry no account and
        // rely on the client's session. The rig is left logged in as p29.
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
                // Scores step by 37, from 1000 for p0 to 2073 for p29, so no two players tie.
                client->UpdateStatistics({{"level_classic_1", 1000 + i * 37}}, cb);
            });
        }
    }
    ~Rig() {
        // Taken down from the user to the used: the client first, then the server, then the store
        // the server refers to. The folder goes last, once nothing holds the database in it.
        client.reset();
        if (server) server->Stop();
        server.reset();
        serverStore.reset();
        std::filesystem::remove_all(dir);
    }
};

void LogIn(benchmark::State& state, bool http) {
    // The rig, with its thirty registrations and log-ins, is built outside the timed loop and does
    // not count towards the result.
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
            // The value rises with each call, so no update repeats the score sent before it.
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
        // A short page counts as a failure too, as it would make the read look cheaper than a full
        // one.
        if (!r.Ok() || r.value.entries.size() != 20) state.SkipWithError("leaderboard failed");
    }
}

// Registers a function twice, with http false as "embedded" and true as "server". The last line
// has no semicolon; the place of use supplies it.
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
std::unique_ptr<BackendStore> Populated(const std::filesystem::path& dir, int accounts) {
    auto store = std::make_unique<BackendStore>(BackendStore::ForTests(dir / "backend.db"));
    // The fixed seed gives the same scores, 0 to 999,999, on each run, so that results can be
    // compared.
    std::mt19937 rng(7);
    for (int i = 0; i < accounts; ++i) {
        std::string email = "p" + std::to_string(i) + "@example.com";
        store->Register(email, "bench-password");
        // The store has no current session as the client does: the token from the log-in names the
        // account in the two calls that follow.
        std::string token = store->LoginWithEmail(email, "bench-password").value.sessionToken;
        store->UpdateDisplayName(token, "Player " + std::to_string(i));
        store->UpdateStatistics(token, {{"level_classic_1", static_cast<int>(rng() % 1000000)}});
    }
    return store;
}

double NsPerTopRead(BackendStore& store) {
    // Fifty untimed reads come first, so that the cost of the first accesses stays out of the
    // average.
    for (int i = 0; i < 50; ++i) store.GetLeaderboard("level_classic_1", 0, 20);
    const int reads = 2000;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < reads; ++i)
        benchmark::DoNotOptimize(store.GetLeaderboard("level_classic_1", 0, 20));
    // The mean over all timed reads: 40 ms for 2,000 reads gives 20,000 ns each.
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() /
           reads;
}

void BM_LeaderboardRatio(benchmark::State& state) {
    // Each store has its own folder, and both are filled before timing starts, so the two
    // measurements differ in the number of accounts alone.
    auto smallDir = BenchFolder("ratio-100"), largeDir = BenchFolder("ratio-10000");
    auto small = Populated(smallDir, 100);
    auto large = Populated(largeDir, 10000);
    double s = 0, l = 0;
    for (auto _ : state) {
        s = NsPerTopRead(*small);
        l = NsPerTopRead(*large);
    }
    state.counters["ns_100"] = s;
    state.counters["ns_10000"] = l;
    // With 10,000 ns for the small store and 12,000 ns for the large one this reports 1.2. A read
    // that scanned all the accounts would push it towards 100.
    state.counters["ratio"] = l / s;
    // The stores are released before their folders are deleted, so no database is still open at
    // that point.
    small.reset();
    large.reset();
    std::filesystem::remove_all(smallDir);
    std::filesystem::remove_all(largeDir);
}
// One iteration is enough, because NsPerTopRead does its own warm-up and averaging.
BENCHMARK(BM_LeaderboardRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
