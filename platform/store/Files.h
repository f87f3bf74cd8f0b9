#pragma once
// Files under the persistent data folder. Relative paths are taken from the data
// folder; absolute paths are used as they are. Writes are atomic (temporary file,
// flush, rename) and owner-only, so a crash never leaves half a file behind.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class DataFolder {
public:
    // The folder every player file lives in; created on first use.
    static void SetRoot(const std::filesystem::path& root);
    static const std::filesystem::path& Root();
    // Default: $XDG_DATA_HOME/zunquenzo, or ~/.local/share/zunquenzo.
    static std::filesystem::path DefaultRoot();
    static std::filesystem::path Resolve(const std::filesystem::path& path);
};

namespace Files {
bool Exists(const std::filesystem::path& path);
bool FolderExists(const std::filesystem::path& path);
std::optional<std::string> ReadText(const std::filesystem::path& path);
std::optional<std::vector<std::uint8_t>> ReadBytes(const std::filesystem::path& path);
bool WriteText(const std::filesystem::path& path, const std::string& text);
bool WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
bool Delete(const std::filesystem::path& path);
bool CreateFolder(const std::filesystem::path& path);
// File names (not paths) in a folder matching a pattern with '*' and '?', sorted.
std::vector<std::string> List(const std::filesystem::path& folder, const std::string& pattern);
// Moves a damaged file aside ("name.damaged-N") and returns its new path.
std::optional<std::filesystem::path> KeepAside(const std::filesystem::path& path);
}  // namespace Files

}  // namespace platform
