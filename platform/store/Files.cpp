#include "platform/store/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

#include "platform/engine/Log.h"
#include "platform/store/Preferences.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

struct RootState {
    fs::path path;         // empty until set or first asked for
    bool created = false;  // the folder was made (or found) once
};

// A local static, built on first call, so it is ready even for code that runs during start-up
// initialisation.
RootState& RootFolder() {
    static RootState state;
    return state;
}

// Reads errno at the moment of the call, so it must come before any other system call that could
// overwrite it.
std::string ErrnoText() {
    return std::strerror(errno);
}

// '*' any run of characters, '?' one character; a wildcard never matches a leading
// '.'. Backtracks only to the last '*', which is enough for these two wildcards.
bool GlobMatch(const std::string& pattern, const std::string& name) {
    // This also keeps the temporary files out of listings, since their names start with a dot and
    // a pattern such as "*" does not match them.
    if (!name.empty() && name[0] == '.' && (pattern.empty() || pattern[0] != '.')) return false;
    size_t p = 0, n = 0, star = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            starN = n;
        } else if (star != std::string::npos) {
            // Mismatch after a '*': let the star take one more character and retry. For "*.sav" on
            // "a.b.sav" the first dot matches, 's' fails against 'b', and the retries move on
            // until the second dot, where the rest fits.
            p = star + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The name is used up, so the pattern must be too; trailing stars were skipped because they
    // match nothing as well.
    return p == pattern.size();
}

bool WriteAllFd(int fd, const char* data, size_t size) {
    while (size > 0) {
        // One call may write less than asked, so the loop continues from where it stopped. An
        // interrupted call is repeated, and a result of 0 counts as failure, which rules out an
        // endless loop.
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// So the rename itself survives a power cut, not only the file's contents.
void SyncFolder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    // Best effort: the rename has already happened, so a folder that cannot be opened does not
    // turn the write into a failure.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The temporary files of writes to a file are hidden, beside it: "." + its name +
// ".tmp-" + the six characters mkstemp picks.
constexpr std::string_view kTempMark = ".tmp-";
constexpr std::size_t kTempRandom = 6;

std::string TempPrefix(const fs::path& full) { return "." + full.filename().string() + std::string(kTempMark); }

bool IsUnfinishedWrite(const std::string& name) {
    if (name.size() < 2 + kTempMark.size() + kTempRandom || name[0] != '.') return false;
    std::size_t mark = name.size() - kTempRandom - kTempMark.size();
    if (name.compare(mark, kTempMark.size(), kTempMark) != 0) return false;
    return std::all_of(name.end() - kTempRandom, name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// Deletes the regular files of folder whose names pass keep; links and the rest stay.
template <class Pred>
int RemoveFilesNamed(const fs::path& folder, Pred matches) {
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec)) return 0;
    int removed = 0;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        std::error_code fileEc;
        if (!matches(name) || !it->is_regular_file(fileEc) || it->is_symlink(fileEc)) continue;
        if (fs::remove(it->path(), fileEc)) {
            ++removed;
        } else if (fileEc) {
            Log::Error("Cannot delete {0}: {1}", it->path().string(), fileEc.message());
        }
    }
    return removed;
}

// A temporary file beside the target (mkstemp makes it 0600) holding data, synced;
// empty (with a logged error) when it cannot be made.
std::string WriteTemp(const fs::path& full, const char* data, size_t size) {
    // The temporary file lives in the target's own folder because a rename is atomic only within
    // one file system.
    fs::path folder = full.parent_path();
    if (!Files::CreateFolder(folder)) return {};
    std::string temp = (folder / (TempPrefix(full) + "XXXXXX")).string();
    // Replaces the X's in temp itself, so from here on temp is the real file name.
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        Log::Error("Cannot write {0}: {1}", full.string(), ErrnoText());
        return {};
    }
    // Synced before the rename; otherwise a power cut could leave the new name pointing at missing
    // contents.
    bool ok = WriteAllFd(fd, data, size) && ::fsync(fd) == 0;
    std::string error = ok ? "" : ErrnoText();
    // Closing can report a delayed write error, which counts as a failure too. If an earlier step
    // failed, its error text is kept.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = ErrnoText();
    }
    if (!ok) {
        ::unlink(temp.c_str());
        Log::Error("Cannot write {0}: {1}", full.string(), error);
        return {};
    }
    return temp;
}

// Renames a finished temporary file over the target: readers see the old file or
// the new one, never a part.
bool CommitTemp(const std::string& temp, const fs::path& full) {
    if (::rename(temp.c_str(), full.c_str()) != 0) {
        // Taken before unlink, which may change errno.
        std::string error = ErrnoText();
        ::unlink(temp.c_str());
        Log::Error("Cannot write {0}: {1}", full.string(), error);
        return false;
    }
    SyncFolder(full.parent_path());
    return true;
}

bool WriteAtomically(const fs::path& path, const char* data, size_t size) {
    fs::path full = DataFolder::Resolve(path);
    if (full.empty()) return false;
    std::string temp = WriteTemp(full, data, size);
    return !temp.empty() && CommitTemp(temp, full);
}

// The first free name for keeping full aside.
fs::path AsideName(const fs::path& full, const std::string& label) {
    std::error_code ec;
    // Without a label the names run ".damaged-1", ".damaged-2". With label "old" the first is
    // ".damaged-old", then ".damaged-old-1".
    for (int n = label.empty() ? 1 : 0;; ++n) {
        fs::path aside = full;
        aside += ".damaged-" + (label.empty() ? std::to_string(n) : n == 0 ? label : label + "-" + std::to_string(n));
        // Looks at the entry itself without following links, so a dangling link also counts as a
        // taken name.
        if (!fs::exists(fs::symlink_status(aside, ec))) return aside;
    }
}

// Returns none for a refused path, for something that is not a regular file (quietly) and for a
// file that cannot be opened (logged). An empty file gives an empty value, not none.
template <class Bytes>
std::optional<Bytes> ReadAll(const fs::path& path) {
    fs::path full = DataFolder::Resolve(path);
    if (full.empty()) return std::nullopt;
    std::error_code ec;
    if (!fs::is_regular_file(full, ec)) return std::nullopt;
    std::ifstream in(full, std::ios::binary);
    Bytes bytes;
    if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad()) {
        Log::Error("Cannot read {0}", full.string());
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

void DataFolder::SetRoot(const fs::path& root) {
    // An empty root restores the default at the next call of Root. Clearing created makes that
    // call create the new folder.
    RootFolder() = {root.empty() ? fs::path() : fs::absolute(root).lexically_normal(), false};
    Preferences::Reload();
}

const fs::path& DataFolder::Root() {
    RootState& state = RootFolder();
    if (state.path.empty()) state.path = DefaultRoot();
    if (!state.created) {
        // Set before the attempt, so a folder that cannot be made is tried once per root here and
        // not on every call. WriteTemp asks for its folder again anyway.
        state.created = true;
        Files::CreateFolder(state.path);
    }
    return state.path;
}

fs::path Files::ContentFolder() {
    if (const char* dir = std::getenv("ZQ_CONTENT_DIR"); dir && *dir) return dir;
    return fs::path(ZQ_SOURCE_DIR) / "content" / "data";
}

fs::path DataFolder::DefaultRoot() {
    fs::path base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // An unset, empty or relative value is passed over in favour of the home folder, and without
    // that the current folder is used.
    if (xdg && fs::path(xdg).is_absolute()) {
        base = xdg;
    } else if (home && *home) {
        base = fs::path(home) / ".local" / "share";
    } else {
        base = fs::current_path();
    }
    return fs::absolute(base / "zunquenzo").lexically_normal();
}

fs::path DataFolder::Resolve(const fs::path& path) {
    // Absolute paths pass unchanged, so a path that was already resolved can go through the public
    // functions again, as WriteTemp does with its folder.
    if (path.is_absolute()) return path;
    fs::path inside = path.lexically_normal();
    // After normalising, ".." can only remain at the front. "a/../b" becomes "b" and is accepted;
    // "a/../../b" becomes "../b" and is refused.
    if (!inside.empty() && *inside.begin() == "..") {
        Log::Error("Refused path outside the data folder: {0}", path.string());
        return {};
    }
    return inside.empty() || inside == "." ? Root() : Root() / inside;
}

namespace Files {

bool Exists(const fs::path& path) {
    fs::path full = DataFolder::Resolve(path);
    std::error_code ec;
    return !full.empty() && fs::is_regular_file(fs::symlink_status(full, ec));
}

bool FolderExists(const fs::path& path) {
    fs::path full = DataFolder::Resolve(path);
    std::error_code ec;
    return !full.empty() && fs::is_directory(full, ec);
}

std::optional<std::string> ReadText(const fs::path& path) {
    return ReadAll<std::string>(path);
}

std::optional<std::vector<std::uint8_t>> ReadBytes(const fs::path& path) {
    return ReadAll<std::vector<std::uint8_t>>(path);
}

bool WriteText(const fs::path& path, const std::string& text) {
    return WriteAtomically(path, text.data(), text.size());
}

bool WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    return WriteAtomically(path, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

bool Delete(const fs::path& path) {
    fs::path full = DataFolder::Resolve(path);
    if (full.empty()) return false;
    std::error_code ec;
    // A missing file sets no error, so deleting what is not there returns true.
    fs::remove(full, ec);
    if (ec) {
        Log::Error("Cannot delete {0}: {1}", full.string(), ec.message());
        return false;
    }
    return true;
}

// Each missing level is made owner-only (0700), not with the umask's default.
bool CreateFolder(const fs::path& path) {
    fs::path full = DataFolder::Resolve(path);
    if (full.empty()) return false;
    std::error_code ec;
    if (fs::is_directory(full, ec)) return true;
    fs::path partial;
    for (const fs::path& part : full) {
        partial /= part;
        if (part.empty() || fs::is_directory(partial, ec)) continue;
        // EEXIST is let through because another process may have made the folder since the check.
        // If a file holds the name instead, the final test finds it.
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            Log::Error("Cannot create folder {0}: {1}", partial.string(), ErrnoText());
            return false;
        }
    }
    if (!fs::is_directory(full, ec)) {
        Log::Error("Cannot create folder {0}: a file is in the way", full.string());
        return false;
    }
    return true;
}

std::vector<std::string> List(const fs::path& folder, const std::string& pattern) {
    std::vector<std::string> names;
    fs::path full = DataFolder::Resolve(folder);
    std::error_code ec;
    if (full.empty() || !fs::is_directory(full, ec)) return names;
    for (fs::directory_iterator it(full, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        // A separate error code per entry, so one that cannot be examined is skipped without
        // ending the loop, which stops on ec.
        std::error_code fileEc;
        if (it->is_regular_file(fileEc) && GlobMatch(pattern, name)) names.push_back(name);
    }
    // Directory order is unspecified; sorting gives callers a stable one.
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<fs::path> KeepAside(const fs::path& path, const std::string& label) {
    fs::path full = DataFolder::Resolve(path);
    std::error_code ec;
    // Tests the entry itself, so even a dangling link can be moved aside.
    if (full.empty() || !fs::exists(fs::symlink_status(full, ec))) return std::nullopt;
    fs::path aside = AsideName(full, label);
    fs::rename(full, aside, ec);
    if (ec) {
        Log::Error("Cannot keep {0} aside: {1}", full.string(), ec.message());
        return std::nullopt;
    }
    return aside;
}

// Finishes the new file before touching the old one, so a full disk leaves the old file in its
// place. If the last rename fails, aside is set while written stays false, and the caller has to
// look at both.
Replaced WriteBytesKeepingAside(const fs::path& path, const std::vector<std::uint8_t>& bytes,
                                const std::string& label) {
    Replaced result;
    fs::path full = DataFolder::Resolve(path);
    if (full.empty()) return result;
    std::string temp = WriteTemp(full, reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (temp.empty()) return result;
    std::error_code ec;
    fs::file_status old = fs::symlink_status(full, ec);
    if (fs::exists(old)) {
        fs::path aside = AsideName(full, label);
        // A link keeps the old file at path until the new one replaces it; what
        // cannot be linked (a folder) has to move first.
        bool kept = fs::is_regular_file(old) && ::link(full.c_str(), aside.c_str()) == 0;
        // Reached for folders and where hard links fail. Unlike the link, this leaves nothing at
        // the path until CommitTemp runs.
        if (!kept) {
            fs::rename(full, aside, ec);
            kept = !ec;
        }
        if (!kept) {
            ::unlink(temp.c_str());
            Log::Error("Cannot keep {0} aside: {1}", full.string(), ec ? ec.message() : ErrnoText());
            return result;
        }
        result.aside = aside;
    }
    result.written = CommitTemp(temp, full);
    return result;
}

int RemoveUnfinishedWrites(const fs::path& path) {
    fs::path full = DataFolder::Resolve(path);
    if (full.empty()) return 0;
    const std::string prefix = TempPrefix(full);
    return RemoveFilesNamed(full.parent_path(), [&](const std::string& name) {
        return name.starts_with(prefix) && IsUnfinishedWrite(name);
    });
}

int RemoveUnfinishedWritesIn(const fs::path& folder) {
    return RemoveFilesNamed(DataFolder::Resolve(folder), IsUnfinishedWrite);
}

std::string Read::Why() const {
    switch (status) {
        case Status::Read: return "read";
        case Status::Missing: return "missing";
        case Status::NotAFile: return "a link or special file, not a file";
        case Status::TooLarge: return std::to_string(size) + " bytes, more than such a file can hold";
        case Status::Failed: return "cannot be read";
    }
    return "";
}

int OpenRegular(const fs::path& path, int flags, unsigned mode) {
    // O_NONBLOCK: a FIFO opens at once instead of waiting for its other end.
    int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    // Regular files never block; later reads and writes run as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

Read ReadOwn(const fs::path& path, std::uintmax_t maxBytes) {
    Read result;
    fs::path full = DataFolder::Resolve(path);
    if (full.empty()) {
        result.status = Read::Status::Failed;
        return result;
    }
    int fd = OpenRegular(full, O_RDONLY);
    if (fd < 0) {
        int error = errno;
        std::error_code ec;
        fs::file_status there = fs::symlink_status(full, ec);
        if (!fs::exists(there)) {
            result.status = Read::Status::Missing;
        } else if (!fs::is_regular_file(there) || error == ELOOP || error == EINVAL) {
            result.status = Read::Status::NotAFile;
        } else {
            result.status = Read::Status::Failed;
            Log::Error("Cannot read {0}: {1}", full.string(), std::strerror(error));
        }
        return result;
    }
    struct stat st {};
    ::fstat(fd, &st);
    result.size = static_cast<std::uintmax_t>(st.st_size);
    if (result.size > maxBytes) {
        ::close(fd);
        result.status = Read::Status::TooLarge;
        return result;
    }
    // At most one byte past the cap, in case the file grew since the fstat.
    result.bytes.resize(static_cast<std::size_t>(result.size) + 1);
    std::size_t got = 0;
    while (got < result.bytes.size()) {
        ssize_t n = ::read(fd, result.bytes.data() + got, result.bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            Log::Error("Cannot read {0}: {1}", full.string(), ErrnoText());
            ::close(fd);
            return Read{Read::Status::Failed, {}, result.size};
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
        if (got > maxBytes) {
            ::close(fd);
            return Read{Read::Status::TooLarge, {}, got};
        }
        if (got == result.bytes.size()) result.bytes.resize(std::min<std::uintmax_t>(maxBytes + 1, got * 2));
    }
    ::close(fd);
    result.bytes.resize(got);
    result.size = got;
    result.status = Read::Status::Read;
    return result;
}

std::optional<fs::path> KeepAsideUnlessFile(const fs::path& path) {
    fs::path full = DataFolder::Resolve(path);
    std::error_code ec;
    fs::file_status there = fs::symlink_status(full, ec);
    if (full.empty() || !fs::exists(there) || fs::is_regular_file(there)) return std::nullopt;
    return KeepAside(full);
}

}  // namespace Files
}  // namespace platform
