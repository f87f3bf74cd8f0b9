/*
 * Log entries go out from here to the registered sinks, to an optional size-limited file and to
 * stderr. Log::Write serves them in that order and filters only stderr by the print level, so a
 * LogCapture or the file also gets entries the terminal hides. The sink list, the print level and
 * the log file are function-local statics built at first use, so logging works before any setup
 * call. LogFile guards its own state with a mutex; sinks run outside that lock.
 */
#include "platform/engine/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/store/Files.h"

namespace platform {
namespace {

struct SinkSlot {
    int id;
    Log::Sink sink;
};

std::vector<SinkSlot>& Sinks() {
    static std::vector<SinkSlot> sinks;
    return sinks;
}

// The environment is read once, at the first call; SetPrintLevel later overwrites the value
// through the returned reference. 3 lies above LogLevel::Error (2), so nothing prints, and an
// unknown word counts as 0.
int& PrintLevelSetting() {
    static int level = [] {
        const char* env = std::getenv("ZQ_LOG_LEVEL");
        if (!env) return 0;
        if (std::strcmp(env, "warning") == 0) return 1;
        if (std::strcmp(env, "error") == 0) return 2;
        if (std::strcmp(env, "none") == 0) return 3;
        return 0;
    }();
    return level;
}

// Indexed by the numeric LogLevel, so the order must follow the enum.
const char* const kTags[] = {"", "warning: ", "error: "};

// The log lives beside the player's save: owner-only like every file there, and
// only a regular file (never written through a link, never waiting on a FIFO).
std::FILE* OpenOwnerOnly(const std::filesystem::path& path, bool append) {
    int fd = Files::OpenRegular(path, O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC), 0600);
    if (fd < 0) return nullptr;
    ::fchmod(fd, 0600);
    std::FILE* f = ::fdopen(fd, append ? "a" : "w");
    // fdopen takes over the descriptor only when it succeeds.
    if (!f) ::close(fd);
    return f;
}

// The log file: opened once, flushed per entry so a killed run keeps its last lines.
class LogFile {
public:
    ~LogFile() { Close(); }
    void Open(const std::filesystem::path& path, std::uintmax_t maxBytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        Close();
        path_ = path;
        max_ = maxBytes;
        if (path_.empty()) return;
        std::error_code ec;
        if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
        file_ = OpenOwnerOnly(path_, true);
        if (!file_) {
            // Printed directly: a Log call here would come back to Write and wait for the mutex
            // this thread already holds.
            std::fprintf(stderr, "warning: the log file '%s' cannot be written\n", path_.c_str());
            return;
        }
        struct stat st {};
        // Entries of earlier runs count toward the limit, so a file already full is rotated before
        // its first new entry.
        written_ = ::fstat(::fileno(file_), &st) == 0 ? static_cast<std::uintmax_t>(st.st_size) : 0;
        Rotate();
    }
    void Write(const LogEntry& e) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!file_) return;
        int n = std::fprintf(file_, "%s%s\n", kTags[static_cast<int>(e.level)], e.text.c_str());
        std::fflush(file_);
        if (n > 0) written_ += static_cast<std::uintmax_t>(n);
        Rotate();
    }

private:
    // Called with the mutex held. For the path game.log the full file becomes game.1.log. If the
    // rename fails the file is truncated instead, so written_ = 0 is right either way.
    void Rotate() {
        if (!file_ || written_ < max_) return;
        std::fclose(file_);
        std::filesystem::path older = path_;
        older.replace_extension(".1" + path_.extension().string());
        std::error_code ec;
        std::filesystem::rename(path_, older, ec);
        file_ = OpenOwnerOnly(path_, !ec);
        written_ = 0;
    }
    void Close() {
        if (file_) std::fclose(file_);
        file_ = nullptr;
    }
    std::mutex mutex_;
    std::filesystem::path path_;
    std::uintmax_t max_ = 0, written_ = 0;
    std::FILE* file_ = nullptr;
};

LogFile& File() {
    static LogFile file;
    return file;
}

}  // namespace

void Log::Write(LogLevel level, std::string text) {
    LogEntry entry{level, std::move(text)};
    for (const SinkSlot& slot : Sinks()) slot.sink(entry);
    File().Write(entry);
    if (static_cast<int>(level) >= PrintLevelSetting())
        std::fprintf(stderr, "%s%s\n", kTags[static_cast<int>(level)], entry.text.c_str());
}

void Log::SetPrintLevel(int level) { PrintLevelSetting() = level; }

int Log::PrintLevel() { return PrintLevelSetting(); }

void Log::SetFile(const std::filesystem::path& path, std::uintmax_t maxBytes) {
    // A link or a special file in the log's place moves aside for a new log.
    std::optional<std::filesystem::path> aside = path.empty() ? std::nullopt : Files::KeepAsideUnlessFile(path);
    // With a limit of 0 even an empty file would be rotated on opening.
    File().Open(path, std::max<std::uintmax_t>(maxBytes, 1));
    // Logged after Open, so the new file records it too.
    if (aside)
        Warning("{0} was a link or a special file; kept aside as {1}", path.filename().string(),
                aside->filename().string());
}

// Ids count up from 1 and are not reused, so removing the same id twice does nothing.
int Log::PushSink(Sink sink) {
    static int next = 1;
    int id = next++;
    Sinks().push_back({id, std::move(sink)});
    return id;
}

void Log::RemoveSink(int id) {
    auto& sinks = Sinks();
    for (auto it = sinks.begin(); it != sinks.end(); ++it) {
        if (it->id == id) {
            sinks.erase(it);
            return;
        }
    }
}

// The sink keeps a pointer to this object, so the destructor has to remove it.
LogCapture::LogCapture() {
    id_ = Log::PushSink([this](const LogEntry& e) { entries_.push_back(e); });
}

LogCapture::~LogCapture() { Log::RemoveSink(id_); }

// An empty fragment matches any entry of the level.
bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
    for (const LogEntry& e : entries_)
        if (e.level == level && e.text.find(fragment) != std::string::npos) return true;
    return false;
}

bool LogCapture::Contains(std::string_view fragment) const {
    for (const LogEntry& e : entries_)
        if (e.text.find(fragment) != std::string::npos) return true;
    return false;
}

int LogCapture::Count(LogLevel level) const {
    int n = 0;
    for (const LogEntry& e : entries_) n += e.level == level ? 1 : 0;
    return n;
}

}  // namespace platform
