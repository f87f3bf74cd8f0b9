#include "platform/hosted/UrlOpener.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "platform/engine/Log.h"

namespace platform {

namespace {

IUrlOpener*& Installed() {
    static IUrlOpener* opener = nullptr;
    return opener;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// The program's full path: as given when it names a path, else the first
// executable of that name along PATH; empty when there is none.
std::string Resolve(const std::string& program) {
    if (program.empty()) return {};
    if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0 ? program : "";
    const char* path = std::getenv("PATH");
    std::string_view dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        size_t colon = dirs.find(':');
        std::filesystem::path dir(dirs.substr(0, colon));
        if (dir.empty()) dir = ".";
        std::string candidate = (dir / program).string();
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        if (colon == std::string_view::npos) return {};
        dirs.remove_prefix(colon + 1);
    }
}

}  // namespace

bool UrlOpener::IsWebAddress(const std::string& url) {
    size_t hostStart = 0;
    if (StartsWithNoCase(url, "https://"))
        hostStart = 8;
    else if (StartsWithNoCase(url, "http://"))
        hostStart = 7;
    else
        return false;
    if (url.size() <= hostStart || url[hostStart] == '/') return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

IUrlOpener& UrlOpener::Current() { return Installed() ? *Installed() : Embedded(); }

void UrlOpener::Install(IUrlOpener* opener) { Installed() = opener; }

DesktopUrlOpener& UrlOpener::Embedded() {
    static DesktopUrlOpener opener;
    return opener;
}

bool DesktopUrlOpener::Open(const std::string& url) {
    if (!UrlOpener::IsWebAddress(url)) {
        Log::Error("UrlOpener: no es una direccion web: {0}", url);
        return false;
    }
    const std::string path = Resolve(program);
    if (path.empty()) {
        Log::Error("UrlOpener: no se encuentra {0}", program);
        return false;
    }
    // Everything the child needs is made before the fork: after it, only
    // calls that are safe in the child of a threaded process.
    const char* argv[] = {path.c_str(), url.c_str(), nullptr};
    pid_t child = fork();
    if (child < 0) {
        Log::Error("UrlOpener: fork fallo ({0})", errno);
        return false;
    }
    if (child == 0) {
        // The opener runs in a grandchild, so it is never left as a zombie of
        // the game and the game does not wait for the browser.
        pid_t opener = fork();
        if (opener == 0) {
            int null = open("/dev/null", O_RDWR);
            if (null >= 0) {
                dup2(null, STDIN_FILENO);
                dup2(null, STDOUT_FILENO);
            }
            // The game's own files and devices stay with the game.
            close_range(3, ~0U, 0);
            execv(path.c_str(), const_cast<char* const*>(argv));
            _exit(127);
        }
        _exit(opener < 0 ? 1 : 0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        Log::Error("UrlOpener: no se pudo lanzar {0}", path);
        return false;
    }
    return true;
}

}  // namespace platform
