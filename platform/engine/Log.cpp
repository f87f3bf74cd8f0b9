#include "platform/engine/Log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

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

int& PrintLevel() {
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

}  // namespace

void Log::Write(LogLevel level, std::string text) {
    LogEntry entry{level, std::move(text)};
    for (const SinkSlot& slot : Sinks()) slot.sink(entry);
    if (static_cast<int>(level) >= PrintLevel()) {
        static const char* tags[] = {"", "warning: ", "error: "};
        std::fprintf(stderr, "%s%s\n", tags[static_cast<int>(level)], entry.text.c_str());
    }
}

void Log::SetPrintLevel(int level) { PrintLevel() = level; }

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

LogCapture::LogCapture() {
    id_ = Log::PushSink([this](const LogEntry& e) { entries_.push_back(e); });
}

LogCapture::~LogCapture() { Log::RemoveSink(id_); }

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
