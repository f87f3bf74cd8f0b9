// zunquenzo-server processes over loopback HTTP: acknowledged score uploads a
// second and 20-row leaderboard reads a second from 8 clients at once, on one
// process with SQLite, one with PostgreSQL and two on one PostgreSQL database
// (the clients split between them), printed as ratios of one run. And the
// player's own-position read on PostgreSQL at 10,000 accounts against 100.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <thread>

#include "platform/hosted/BackendClient.h"
#include "platform/hosted/PgBackendStore.h"
#include "platform/hosted/PgConnection.h"
#include "StoreBench.h"
#include "support/PgCluster.h"
#include "tests/server/ServerProgram.h"

namespace {

using namespace platform;
using Clock = std::chrono::steady_clock;

constexpr int kClients = 8;
constexpr double kSeconds = 1.5;

// The game's HTTP client, called straight from a client thread.
struct RawClient : HttpBackendService {
    using HttpBackendService::HttpBackendService;
    Json Send(const char* op, const std::string& token, Json body) {
        return transport().Call(op, token, body);
    }
};

Json Call(RawClient& c, const char* op, const std::string& token, Json body) {
    return c.Send(op, token, std::move(body));
}

struct Rate {
    double uploads = 0, reads = 0;
};

// Each client an account of its own, sent to the servers in turn.
Rate Measure(const std::vector<std::string>& urls, const std::string& tag) {
    std::vector<std::unique_ptr<RawClient>> clients;
    std::vector<std::string> tokens;
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(std::make_unique<RawClient>(
            HttpBackendService::Options{urls[i % urls.size()], "", 60}));
        std::string email = tag + std::to_string(i) + "@example.com";
        Call(*clients.back(), "register", "", Json{{"email", email}, {"password", "bench-password"}});
        Json s = Call(*clients.back(), "login", "", Json{{"email", email}, {"password", "bench-password"}});
        tokens.push_back(JsonString(s["value"], "sessionToken"));
        Call(*clients.back(), "display_name", tokens.back(), Json{{"name", "Player " + tag + std::to_string(i)}});
    }
    auto run = [&](auto one) {
        std::atomic<long> done{0};
        std::vector<std::thread> threads;
        auto end = Clock::now() + std::chrono::duration<double>(kSeconds);
        for (int i = 0; i < kClients; ++i)
            threads.emplace_back([&, i] {
                long n = 0;
                while (Clock::now() < end)
                    if (JsonInt(one(i, n + 1), "code", -1) == 0) ++n;
                done += n;
            });
        for (auto& t : threads) t.join();
        return done.load() / kSeconds;
    };
    Rate r;
    r.uploads = run([&](int i, long n) {
        return Call(*clients[i], "update_stats", tokens[i],
                    Json{{"stats", Json::array({Json{{"name", "level_classic_1"}, {"value", n}}})}});
    });
    r.reads = run([&](int i, long) {
        return Call(*clients[i], "leaderboard", "",
                    Json{{"statistic", "level_classic_1"}, {"start", 0}, {"max", 20}});
    });
    return r;
}

void BM_PgServersRatio(benchmark::State& state) {
    std::string why;
    auto* cluster = testsupport::PgCluster::Shared(why);
    if (!cluster) {
        state.SkipWithError(("no PostgreSQL: " + why).c_str());
        return;
    }
    auto dir = std::filesystem::temp_directory_path() / ("zq-bench-pg-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Rate sqlite, pg1, pg2;
    for (auto _ : state) {
        {
            servertest::ServerProgram one((dir / "backend.db").string());
            sqlite = Measure({one.url()}, "s");
        }
        // Each on a database of its own: thousands of updates of a few rows
        // leave dead row versions behind that slow the next run until vacuumed.
        {
            servertest::ServerProgram one(cluster->FreshDatabase());
            pg1 = Measure({one.url()}, "a");
        }
        {
            std::string db = cluster->FreshDatabase();
            servertest::ServerProgram one(db), two(db, {"--no-rooms"});
            pg2 = Measure({one.url(), two.url()}, "b");
        }
    }
    state.counters["sqlite_uploads_s"] = sqlite.uploads;
    state.counters["pg1_uploads_s"] = pg1.uploads;
    state.counters["pg2_uploads_s"] = pg2.uploads;
    state.counters["sqlite_reads_s"] = sqlite.reads;
    state.counters["pg1_reads_s"] = pg1.reads;
    state.counters["pg2_reads_s"] = pg2.reads;
    state.counters["ratio_uploads_pg2_pg1"] = pg2.uploads / pg1.uploads;
    state.counters["ratio_uploads_pg1_sqlite"] = pg1.uploads / sqlite.uploads;
    state.counters["ratio_reads_pg2_pg1"] = pg2.reads / pg1.reads;
    state.counters["ratio_reads_pg1_sqlite"] = pg1.reads / sqlite.reads;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PgServersRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

// The own-position read straight on the PostgreSQL store.
double NsPerAroundRead(PgBackendStore& store, const std::string& token) {
    return storebench::NsPerRead(
        [&](int) { benchmark::DoNotOptimize(store.GetLeaderboardAroundPlayer(token, "level_classic_1", 10)); },
        1000);
}

void BM_PgLeaderboardAroundRatio(benchmark::State& state) {
    std::string why;
    auto* cluster = testsupport::PgCluster::Shared(why);
    if (!cluster) {
        state.SkipWithError(("no PostgreSQL: " + why).c_str());
        return;
    }
    // The reader sits at the bottom of the board: the deepest own position.
    auto populated = [&](int accounts, std::string& lowest) {
        std::string conninfo = cluster->FreshDatabase();
        auto store = std::make_unique<PgBackendStore>(conninfo, BackendStore::ForTests(""));
        lowest = storebench::AddPlayers(*store, accounts, [](int i, std::mt19937& rng) {
                     return i == 0 ? 0 : 1 + static_cast<int>(rng() % 1000000);
                 }).front();
        // The steady state of a live board, which autovacuum keeps: the
        // visibility map set and the planner's statistics fresh.
        platform::pg::Connection(conninfo).Exec("VACUUM ANALYZE");
        return store;
    };
    std::string smallToken, largeToken;
    auto small = populated(100, smallToken);
    auto large = populated(10000, largeToken);
    double s = 0, l = 0;
    for (auto _ : state) {
        s = NsPerAroundRead(*small, smallToken);
        l = NsPerAroundRead(*large, largeToken);
    }
    state.counters["ns_100"] = s;
    state.counters["ns_10000"] = l;
    state.counters["ratio"] = l / s;
}
BENCHMARK(BM_PgLeaderboardAroundRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
