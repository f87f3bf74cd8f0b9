#pragma once
// The developer log: three levels, printed to stderr, kept in a file when the
// program asks, capturable by tests.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Format.h"

namespace platform {

enum class LogLevel { Message, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string text;
};

class Log {
public:
    using Sink = std::function<void(const LogEntry&)>;

    static void Write(LogLevel level, std::string text);
    static void Message(std::string text) { Write(LogLevel::Message, std::move(text)); }
    static void Warning(std::string text) { Write(LogLevel::Warning, std::move(text)); }
    static void Error(std::string text) { Write(LogLevel::Error, std::move(text)); }

    template <class A, class... Args>
    static void Message(std::string_view pattern, const A& a, const Args&... args) {
        Write(LogLevel::Message, Format(pattern, a, args...));
    }
    template <class A, class... Args>
    static void Warning(std::string_view pattern, const A& a, const Args&... args) {
        Write(LogLevel::Warning, Format(pattern, a, args...));
    }
    template <class A, class... Args>
    static void Error(std::string_view pattern, const A& a, const Args&... args) {
        Write(LogLevel::Error, Format(pattern, a, args...));
    }

    // Lowest level printed to stderr (captures see everything). Default: Message,
    // or what ZQ_LOG_LEVEL ("message", "warning", "error", "none") says.
    static void SetPrintLevel(int level);
    static int PrintLevel();

    // Every entry also goes to this file (appended; none when empty). Past
    // `maxBytes` the file is moved to the same name with ".1" before its
    // extension (replacing the older one) and begun again, so the two stay small.
    static void SetFile(const std::filesystem::path& path, std::uintmax_t maxBytes = kDefaultFileBytes);
    static constexpr std::uintmax_t kDefaultFileBytes = 256 * 1024;

    // Stacked sinks: the newest one receives every entry; used by LogCapture.
    static int PushSink(Sink sink);
    static void RemoveSink(int id);
};

// Collects every log entry while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& Entries() const { return entries_; }
    bool Contains(LogLevel level, std::string_view fragment) const;
    bool Contains(std::string_view fragment) const;
    int Count(LogLevel level) const;
    void Clear() { entries_.clear(); }

private:
    std::vector<LogEntry> entries_;
    int id_;
};

}  // namespace platform
