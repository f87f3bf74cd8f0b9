#include "support/PgCluster.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "platform/hosted/PgConnection.h"

namespace testsupport {

namespace {

std::string FindBin() {
    std::error_code ec;
    std::filesystem::path root = "/usr/lib/postgresql";
    std::string best;
    for (auto& e : std::filesystem::directory_iterator(root, ec)) {
        auto bin = e.path() / "bin";
        if (std::filesystem::exists(bin / "initdb") && std::filesystem::exists(bin / "pg_ctl") &&
            bin.string() > best)
            best = bin.string();
    }
    return best;
}

std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::unique_ptr<PgCluster>& Slot() {
    static std::unique_ptr<PgCluster> cluster;
    return cluster;
}

}  // namespace

PgCluster* PgCluster::Shared(std::string& why) {
    static std::mutex mutex;
    static bool tried = false;
    static std::string failure;
    std::lock_guard<std::mutex> lock(mutex);
    if (!tried) {
        tried = true;
        std::unique_ptr<PgCluster> c(new PgCluster());
        if (c->Start(failure)) {
            Slot() = std::move(c);
        } else if (!c->dir_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(c->dir_, ec);
        }
    }
    why = failure;
    return Slot().get();
}

bool PgCluster::Start(std::string& why) {
    bin_ = FindBin();
    if (bin_.empty()) {
        why = "initdb and pg_ctl not found under /usr/lib/postgresql (scripts/deps.sh installs them)";
        return false;
    }
    char tmpl[] = "/tmp/zq-pg-XXXXXX";
    if (!mkdtemp(tmpl)) {
        why = "no temporary folder";
        return false;
    }
    dir_ = tmpl;
    if (::geteuid() == 0) {
        passwd* nobody = ::getpwnam("nobody");
        group* nogroup = ::getgrnam("nogroup");
        if (!nobody || !nogroup || ::chown(dir_.c_str(), nobody->pw_uid, nogroup->gr_gid) != 0) {
            why = "running as root, and no unprivileged user to run PostgreSQL as";
            return false;
        }
        asUser_ = "setpriv --reuid=nobody --regid=nogroup --clear-groups ";
    }
    // The server writes its own log (as its user); initdb's goes beside it.
    std::string data = (dir_ / "data").string(), log = (dir_ / "server.log").string();
    std::string initLog = (dir_ / "initdb.log").string();
    std::string init = asUser_ + Quote(bin_ + "/initdb") + " -D " + Quote(data) +
                       " -A trust -U zq -E UTF8 --locale=C --no-sync >" + Quote(initLog) + " 2>&1";
    if (std::system(init.c_str()) != 0) {
        why = "initdb failed: " + initLog;
        return false;
    }
    // Unix socket only, in this folder; nothing written to disk is kept, so
    // no fsync.
    std::string opts = "-c listen_addresses='' -k " + dir_.string() +
                       " -c fsync=off -c full_page_writes=off -c max_connections=200";
    std::string ctl = asUser_ + Quote(bin_ + "/pg_ctl") + " -D " + Quote(data);
    std::string start = ctl + " -l " + Quote(log) + " -w -t 30 -o " + Quote(opts) + " start >/dev/null 2>&1";
    if (std::system(start.c_str()) != 0) {
        why = "pg_ctl start failed: " + log;
        return false;
    }
    // The stopper: waits for this process to end (its pipe closes however it
    // ends, a crash included), then stops the cluster and removes its folder.
    std::string stop = ctl + " -m immediate -w stop >/dev/null 2>&1; rm -rf " + Quote(dir_.string());
    int fds[2];
    // Close-on-exec: servers a test starts must not hold the stopper's pipe open.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        std::system(stop.c_str());
        why = "no pipe";
        return false;
    }
    pid_t pid = fork();
    if (pid == 0) {
        // Out of the test's process group, so a kill of that group still
        // leaves the stopper to clean up.
        ::setsid();
        ::close(fds[1]);
        char byte;
        while (::read(fds[0], &byte, 1) > 0) {
        }
        execl("/bin/sh", "sh", "-c", stop.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(fds[0]);
    watchdog_ = fds[1];
    watchdogPid_ = pid;
    return true;
}

std::string PgCluster::FreshDatabase() {
    std::string base = "host=" + dir_.string() + " user=zq dbname=";
    std::string name = "zq_" + std::to_string(::getpid()) + "_" + std::to_string(++next_);
    platform::pg::Connection admin(base + "postgres");
    admin.Exec("CREATE DATABASE " + name);
    return base + name;
}

PgCluster::~PgCluster() {
    if (watchdog_ >= 0) {
        ::close(watchdog_);
        int status = 0;
        ::waitpid(watchdogPid_, &status, 0);
    }
}

}  // namespace testsupport
