#pragma once
// Files under the persistent data folder. Relative paths are taken from the data
// folder; absolute paths are used as they are. Writes are atomic (temporary file,
// flush, rename) and owner-only, so a crash never leaves half a file behind.
// Single-threaded: call from the main thread.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class DataFolder {
public:
    // The folder every player file lives in; created on first use.
    // Setting it also makes Preferences read their file again from the new folder.
    static void SetRoot(const std::filesystem::path& root);
    static const std::filesystem::path& Root();
    // Default: $XDG_DATA_HOME/zunquenzo, or ~/.local/share/zunquenzo.
    static std::filesystem::path DefaultRoot();
    // The full path; empty (with a logged error) for a relative path that climbs out
    // of the data folder with "..", since player-made names pass through here.
    static std::filesystem::path Resolve(const std::filesystem::path& path);
};

namespace Files {

// The game's authored content (content/data of the source tree, or the folder
// in ZQ_CONTENT_DIR, for tests and installs).
std::filesystem::path ContentFolder();
bool Exists(const std::filesystem::path& path);  // a regular file, not a folder nor a link
bool FolderExists(const std::filesystem::path& path);

// How reading one of the game's own files went.
struct Read {
    enum class Status { Read, Missing, NotAFile, TooLarge, Failed };
    Status status = Status::Missing;
    std::string bytes;
    std::uintmax_t size = 0;  // on disk, when read or too large
    explicit operator bool() const { return status == Status::Read; }
    // What was wrong, for a log line: "a link or special file", "N bytes, ...".
    std::string Why() const;
};
// Reads a file the game writes in its data folder: only a regular file, never
// through a link, never waiting on a FIFO or a device, and its size checked on the
// open file before a byte is read, so no file larger than maxBytes costs memory.
Read ReadOwn(const std::filesystem::path& path, std::uintmax_t maxBytes);
// open(2) of a regular file that refuses a link and never blocks on a special file
// (-1 with errno ELOOP or EINVAL, the descriptor closed); the flags are open's.
int OpenRegular(const std::filesystem::path& path, int flags, unsigned mode = 0600);
// Keeps aside (as KeepAside) whatever is at path and is not a regular file: a
// link, a FIFO, a device, a folder. Returns the new path when it moved something.
std::optional<std::filesystem::path> KeepAsideUnlessFile(const std::filesystem::path& path);
// Whole files, links followed: for content and files named on a command line.
// The game's own files in the data folder are read with ReadOwn.
std::optional<std::string> ReadText(const std::filesystem::path& path);
std::optional<std::vector<std::uint8_t>> ReadBytes(const std::filesystem::path& path);
bool WriteText(const std::filesystem::path& path, const std::string& text);
bool WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
// True when the file is gone afterwards, also when there was none.
bool Delete(const std::filesystem::path& path);
bool CreateFolder(const std::filesystem::path& path);
// File names (not paths) in a folder matching a pattern with '*' and '?', sorted.
// As in a shell, a wildcard does not match a leading '.', so hidden files (and
// unfinished writes) stay out of "*" lists.
std::vector<std::string> List(const std::filesystem::path& folder, const std::string& pattern);
// Moves a damaged file aside ("name.damaged-N", or "name.damaged-LABEL" when a
// label such as the time is given, "-N" added if that is taken) and returns its
// new path.
std::optional<std::filesystem::path> KeepAside(const std::filesystem::path& path,
                                               const std::string& label = "");
// Writes bytes as the new file at path and keeps whatever was there (a damaged file,
// even a folder) aside under a KeepAside name. The new file is complete and synced
// before the old one moves, and a file is hard-linked aside rather than moved, so
// a crash at any moment leaves the old file or the new one at path.
struct Replaced {
    bool written = false;
    std::optional<std::filesystem::path> aside;  // set when something was there
};
Replaced WriteBytesKeepingAside(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
                                const std::string& label = "");
// Deletes the temporary files that writes of path cut short (a crash between the
// write and its rename) left beside it; returns how many went.
int RemoveUnfinishedWrites(const std::filesystem::path& path);
// The same for every file written in a folder (not in its subfolders).
int RemoveUnfinishedWritesIn(const std::filesystem::path& folder);
}  // namespace Files

}  // namespace platform
