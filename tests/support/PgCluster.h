#pragma once
// A throwaway PostgreSQL cluster for the tests of this process: Debian's initdb
// and pg_ctl, run as an unprivileged user when the tests run as root (initdb
// refuses root), listening only on a Unix socket in its own temporary folder,
// never on the network. Stopped and removed when the process ends, however
// it ends. Each test takes a fresh database of it.
#include <filesystem>
#include <string>

namespace testsupport {

class PgCluster {
public:
    // The process's cluster, started at the first call; null when PostgreSQL's
    // programs are missing or it cannot start (`why` says which).
    static PgCluster* Shared(std::string& why);

    // A new empty database; its libpq connection string.
    std::string FreshDatabase();
    const std::filesystem::path& Folder() const { return dir_; }

    ~PgCluster();

private:
    PgCluster() = default;
    bool Start(std::string& why);
    std::filesystem::path dir_;
    std::string bin_;
    std::string asUser_;  // the setpriv prefix when root
    int watchdog_ = -1;   // write end of the pipe the stopper waits on
    int watchdogPid_ = -1;
    int next_ = 0;
};

}  // namespace testsupport

// Skips the test with a clear message when no cluster can be had.
#define ZQ_PG_DATABASE(var)                                                          \
    std::string var;                                                                 \
    do {                                                                             \
        std::string whyNoPg_;                                                        \
        auto* cluster_ = ::testsupport::PgCluster::Shared(whyNoPg_);                 \
        if (!cluster_) GTEST_SKIP() << "no PostgreSQL for this test: " << whyNoPg_; \
        var = cluster_->FreshDatabase();                                             \
    } while (0)
