#pragma once
// zunquenzo-server as a program of its own, serving on a free loopback port
// until stopped: its first line names the address.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace servertest {

inline std::filesystem::path BinaryDir() {
    const char* dir = std::getenv("ZQ_TEST_BINARY_DIR");
    return dir ? dir : ZQ_BUILD_DIR;
}

// A certificate for 127.0.0.1 and its key, made in `dir` ("cert.pem",
// "key.pem"); false when openssl could not make them.
inline bool MakeLoopbackCertificate(const std::filesystem::path& dir) {
    std::string make =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -addext "
        "subjectAltName=IP:127.0.0.1 -keyout '" +
        (dir / "key.pem").string() + "' -out '" + (dir / "cert.pem").string() + "' >/dev/null 2>&1";
    return std::system(make.c_str()) == 0;
}

class ServerProgram {
public:
    // "--port 0 --db DB --quiet" and the given options.
    ServerProgram(const std::string& db, std::vector<std::string> options = {}) {
        std::string exe = (BinaryDir() / "zunquenzo-server").string();
        std::vector<std::string> args = {exe, "--port", "0", "--db", db, "--quiet"};
        args.insert(args.end(), options.begin(), options.end());
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            close(out[0]);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(exe.c_str(), argv.data());
            _exit(127);
        }
        close(out[1]);
        lines_ = fdopen(out[0], "r");
        char first[256] = {};
        if (!lines_ || !fgets(first, sizeof first, lines_)) return;
        std::string line = first;
        auto at = line.find("http://");
        if (at == std::string::npos) return;
        url_ = line.substr(at);
        url_.erase(url_.find_last_not_of("\n") + 1);
        port_ = std::atoi(url_.c_str() + url_.rfind(':') + 1);
    }
    ~ServerProgram() { Stop(); }
    ServerProgram(const ServerProgram&) = delete;
    ServerProgram& operator=(const ServerProgram&) = delete;

    const std::string& url() const { return url_; }
    int port() const { return port_; }
    pid_t pid() const { return pid_; }

    // SIGTERM, then its exit status (-1 when it did not exit by itself).
    int Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
            exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            pid_ = -1;
        }
        if (lines_) fclose(lines_);
        lines_ = nullptr;
        return exit_;
    }

private:
    pid_t pid_ = -1;
    FILE* lines_ = nullptr;
    std::string url_;
    int port_ = 0;
    int exit_ = -1;
};

}  // namespace servertest
