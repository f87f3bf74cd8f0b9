#include "platform/store/Files.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/engine/Log.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

fs::path& RootSlot() {
    static fs::path root = DataFolder::DefaultRoot();
    return root;
}

bool Matches(const char* pattern, const char* name) {
    // Glob with '*' and '?', iterative with one backtrack point.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '?' || *pattern == *name) {
            ++pattern;
            ++name;
        } else if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    return *pattern == '\0';
}

template <class Bytes>
bool WriteAtomically(const fs::path& path, const Bytes& data) {
    fs::path target = DataFolder::Resolve(path);
    std::error_code ec;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    fs::path temp = target;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            Log::Error("No se pudo escribir {0}", target.string());
            return false;
        }
        fs::permissions(temp, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        out.flush();
        if (!out) {
            out.close();
            fs::remove(temp, ec);
            Log::Error("No se pudo escribir {0}", target.string());
            return false;
        }
    }
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        Log::Error("No se pudo reemplazar {0}", target.string());
        return false;
    }
    return true;
}

template <class Out>
std::optional<Out> ReadAll(const fs::path& path) {
    fs::path source = DataFolder::Resolve(path);
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) return std::nullopt;
    std::ifstream in(source, std::ios::binary);
    if (!in) return std::nullopt;
    Out out{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return out;
}

}  // namespace

void DataFolder::SetRoot(const fs::path& root) { RootSlot() = root; }

const fs::path& DataFolder::Root() {
    std::error_code ec;
    fs::create_directories(RootSlot(), ec);
    return RootSlot();
}

fs::path DataFolder::DefaultRoot() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "zunquenzo";
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : ".") / ".local" / "share" / "zunquenzo";
}

fs::path DataFolder::Resolve(const fs::path& path) {
    return path.is_absolute() ? path : Root() / path;
}

namespace Files {

bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(DataFolder::Resolve(path), ec);
}

bool FolderExists(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(DataFolder::Resolve(path), ec);
}

std::optional<std::string> ReadText(const fs::path& path) { return ReadAll<std::string>(path); }

std::optional<std::vector<std::uint8_t>> ReadBytes(const fs::path& path) {
    return ReadAll<std::vector<std::uint8_t>>(path);
}

bool WriteText(const fs::path& path, const std::string& text) { return WriteAtomically(path, text); }

bool WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    return WriteAtomically(path, bytes);
}

bool Delete(const fs::path& path) {
    fs::path target = DataFolder::Resolve(path);
    std::error_code ec;
    fs::remove(target, ec);
    if (ec) Log::Error("No se pudo eliminar {0}: {1}", target.string(), ec.message());
    return !fs::exists(target, ec);
}

bool CreateFolder(const fs::path& path) {
    fs::path target = DataFolder::Resolve(path);
    std::error_code ec;
    fs::create_directories(target, ec);
    return fs::is_directory(target, ec);
}

std::vector<std::string> List(const fs::path& folder, const std::string& pattern) {
    std::vector<std::string> names;
    std::error_code ec;
    fs::path dir = DataFolder::Resolve(folder);
    if (!fs::is_directory(dir, ec)) return names;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (it->is_regular_file(ec) && Matches(pattern.c_str(), name.c_str())) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<fs::path> KeepAside(const fs::path& path) {
    fs::path source = DataFolder::Resolve(path);
    std::error_code ec;
    if (!fs::exists(source, ec)) return std::nullopt;
    for (int n = 1; n < 10000; ++n) {
        fs::path aside = source;
        aside += ".damaged-" + std::to_string(n);
        if (fs::exists(aside, ec)) continue;
        fs::rename(source, aside, ec);
        if (ec) break;
        return aside;
    }
    Log::Error("No se pudo apartar {0}", source.string());
    return std::nullopt;
}

}  // namespace Files
}  // namespace platform
