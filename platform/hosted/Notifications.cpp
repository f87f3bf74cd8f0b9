/*
 * Keeps the notification schedule as one JSON document in a file, with a list of channels and a
 * list of pending notifications. Every change loads the whole document, edits its copy and stores
 * it again. Between BeginChanges and EndChanges the document is held in memory instead, so a batch
 * costs one read and at most one write. Callers reach a scheduler through Notifications, which
 * gives the installed one or else the embedded file scheduler.
 */
#include "platform/hosted/Notifications.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"
#include "platform/store/Files.h"

namespace platform {

namespace {
using nlohmann::json;

// Returns a reference so that Install can assign through it; the pointer is never deleted here.
INotificationScheduler*& Installed() {
    static INotificationScheduler* scheduler = nullptr;
    return scheduler;
}

// The schedule is a few dozen short entries; a file far larger is not ours.
constexpr std::uintmax_t kMaxBytes = 1 << 20;

// A missing file reads as empty, and so does one that is not a schedule (kept
// aside, as every unreadable file of the data folder): the schedule is rebuilt at
// every start anyway.
json Read() {
    json doc = json::object();
    Files::Read file = Files::ReadOwn(FileNotificationScheduler::kFile, kMaxBytes);
    bool schedule = false;
    if (file) {
        // With exceptions off, broken JSON gives a discarded value, which is no object and so
        // takes the same path as a valid "[1, 2]".
        json parsed = json::parse(file.bytes, nullptr, false);
        schedule = parsed.is_object();
        if (schedule) doc = std::move(parsed);
    }
    if (file.status != Files::Read::Status::Missing && !schedule) {
        // Moved away before any later Write could replace its contents.
        std::optional<std::filesystem::path> aside = Files::KeepAside(FileNotificationScheduler::kFile);
        Log::Warning("{0} is not a schedule ({1}); kept aside as {2}", FileNotificationScheduler::kFile,
                     file ? std::string("not a JSON object") : file.Why(),
                     aside ? aside->filename().string() : std::string("(could not move it)"));
    }
    // Guarantees both lists to the callers: Channels and Pending index a const document, where a
    // missing key is undefined behaviour. The entries themselves are not checked.
    if (!doc.contains("channels") || !doc["channels"].is_array()) doc["channels"] = json::array();
    if (!doc.contains("pending") || !doc["pending"].is_array()) doc["pending"] = json::array();
    return doc;
}

void Write(const json& doc) { Files::WriteText(FileNotificationScheduler::kFile, doc.dump(2)); }

// Erases every object whose key equals the value; entries that are not objects stay. Removing id 7
// from 3, 7, 7 leaves 3.
void Remove(json& list, const char* key, const json& value) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const json& e) { return e.is_object() && e.value(key, json()) == value; }),
               list.end());
}
}  // namespace

struct FileNotificationScheduler::Held {
    json doc;
    bool changed = false;
};

// Defined here, where Held is complete, because destroying held_ needs the whole type.
FileNotificationScheduler::FileNotificationScheduler() = default;
FileNotificationScheduler::~FileNotificationScheduler() = default;

// Gives a copy, so edits have no effect until they are passed to Store.
json FileNotificationScheduler::Load() const { return held_ ? held_->doc : Read(); }

void FileNotificationScheduler::Store(json doc) {
    if (!held_) return Write(doc);
    held_->doc = std::move(doc);
    held_->changed = true;
}

void FileNotificationScheduler::BeginChanges() {
    // Only the outermost call reads the file; nested ones just count.
    if (depth_++ == 0) held_ = std::make_unique<Held>(Held{Read()});
}

void FileNotificationScheduler::EndChanges() {
    // An end without a beginning is ignored. Begin, Begin, Send, End, End writes once, at the
    // second End.
    if (depth_ == 0 || --depth_ > 0) return;
    if (held_->changed) Write(held_->doc);
    held_.reset();
}

FileNotificationScheduler& Notifications::Embedded() {
    static FileNotificationScheduler scheduler;
    return scheduler;
}

// Both calls go to the scheduler fetched here, even if another one is installed in between.
NotificationChanges::NotificationChanges() : scheduler_(Notifications::Current()) { scheduler_.BeginChanges(); }
NotificationChanges::~NotificationChanges() { scheduler_.EndChanges(); }

INotificationScheduler& Notifications::Current() { return Installed() ? *Installed() : Embedded(); }

void Notifications::Install(INotificationScheduler* scheduler) { Installed() = scheduler; }

void FileNotificationScheduler::RegisterChannel(const NotificationChannel& c) {
    json doc = Load();
    // Registering an id again replaces its entry rather than adding a second one.
    Remove(doc["channels"], "id", c.id);
    doc["channels"].push_back(
        {{"id", c.id}, {"name", c.name}, {"description", c.description}, {"importance", c.importance}});
    Store(std::move(doc));
}

void FileNotificationScheduler::CancelAll() {
    json doc = Load();
    // The channels stay registered.
    doc["pending"] = json::array();
    Store(std::move(doc));
}

void FileNotificationScheduler::Cancel(int id) {
    json doc = Load();
    Remove(doc["pending"], "id", id);
    Store(std::move(doc));
}

void FileNotificationScheduler::Send(const LocalNotification& n) {
    json doc = Load();
    json& pending = doc["pending"];
    // Sending with an id still pending replaces that notification.
    Remove(pending, "id", n.id);
    pending.push_back({{"id", n.id},
                       {"title", n.title},
                       {"text", n.text},
                       {"smallIcon", n.smallIcon},
                       {"largeIcon", n.largeIcon},
                       {"channel", n.channel},
                       {"fire", n.fireUnixSeconds}});
    // Ordered by id, not by firing time: sending 5 to a list of 2 and 9 gives 2, 5, 9.
    std::sort(pending.begin(), pending.end(),
              [](const json& a, const json& b) { return a.value("id", 0) < b.value("id", 0); });
    Store(std::move(doc));
}

std::vector<NotificationChannel> FileNotificationScheduler::Channels() const {
    std::vector<NotificationChannel> out;
    const json doc = Load();
    for (const json& e : doc["channels"]) {
        // A stray entry that is not an object is skipped, and a missing field takes its default.
        if (!e.is_object()) continue;
        out.push_back({e.value("id", ""), e.value("name", ""), e.value("description", ""), e.value("importance", 0)});
    }
    return out;
}

std::vector<LocalNotification> FileNotificationScheduler::Pending() const {
    std::vector<LocalNotification> out;
    const json doc = Load();
    for (const json& e : doc["pending"]) {
        if (!e.is_object()) continue;
        // The default decides the type that value() returns: a plain 0 for "fire" would read an
        // int and could not hold seconds beyond 2147483647.
        out.push_back({e.value("id", 0), e.value("title", ""), e.value("text", ""), e.value("smallIcon", ""),
                       e.value("largeIcon", ""), e.value("channel", ""), e.value("fire", std::int64_t{0})});
    }
    return out;
}

}  // namespace platform
