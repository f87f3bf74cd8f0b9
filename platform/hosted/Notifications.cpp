/*
 * Keeps the channels and pending notifications as two arrays in one JSON file, with no copy in
 * memory. Each change reads the whole file, edits the document and writes it back, so a new
 * scheduler object sees what an earlier one stored. Nothing here fires a notification; the file
 * only records what was asked.
 */
#include "platform/hosted/Notifications.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/store/Files.h"

namespace platform {

namespace {
using nlohmann::json;

INotificationScheduler*& Installed() {
    static INotificationScheduler* scheduler = nullptr;
    return scheduler;
}

// A missing or damaged file reads as empty: the schedule is rebuilt at every start anyway.
json Read() {
    json doc = json::object();
    if (auto text = Files::ReadText(FileNotificationScheduler::kFile)) {
        // Exceptions are off: damaged text gives a discarded value, which is not an object, so the
        // empty document stays.
        json parsed = json::parse(*text, nullptr, false);
        if (parsed.is_object()) doc = std::move(parsed);
    }
    // Both arrays exist from here on, so callers index them without a check.
    if (!doc.contains("channels") || !doc["channels"].is_array()) doc["channels"] = json::array();
    if (!doc.contains("pending") || !doc["pending"].is_array()) doc["pending"] = json::array();
    return doc;
}

void Write(const json& doc) { Files::WriteText(FileNotificationScheduler::kFile, doc.dump(2)); }

// Erases each object whose key holds the value. One without the key compares as null, matches no
// id and stays.
void Remove(json& list, const char* key, const json& value) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const json& e) { return e.is_object() && e.value(key, json()) == value; }),
               list.end());
}
}  // namespace

FileNotificationScheduler& Notifications::Embedded() {
    static FileNotificationScheduler scheduler;
    return scheduler;
}

INotificationScheduler& Notifications::Current() { return Installed() ? *Installed() : Embedded(); }

void Notifications::Install(INotificationScheduler* scheduler) { Installed() = scheduler; }

void FileNotificationScheduler::RegisterChannel(const NotificationChannel& c) {
    json doc = Read();
    // Removing first makes a repeated registration replace the channel instead of adding a second
    // one.
    Remove(doc["channels"], "id", c.id);
    doc["channels"].push_back(
        {{"id", c.id}, {"name", c.name}, {"description", c.description}, {"importance", c.importance}});
    Write(doc);
}

void FileNotificationScheduler::CancelAll() {
    json doc = Read();
    doc["pending"] = json::array();
    Write(doc);
}

void FileNotificationScheduler::Cancel(int id) {
    json doc = Read();
    Remove(doc["pending"], "id", id);
    Write(doc);
}

void FileNotificationScheduler::Send(const LocalNotification& n) {
    json doc = Read();
    json& pending = doc["pending"];
    Remove(pending, "id", n.id);
    pending.push_back({{"id", n.id},
                       {"title", n.title},
                       {"text", n.text},
                       {"smallIcon", n.smallIcon},
                       {"largeIcon", n.largeIcon},
                       {"channel", n.channel},
                       {"fire", n.fireUnixSeconds}});
    // The file is in id order whatever the order of sending: 7 and then 3 is stored as 3, 7.
    std::sort(pending.begin(), pending.end(),
              [](const json& a, const json& b) { return a.value("id", 0) < b.value("id", 0); });
    Write(doc);
}

std::vector<NotificationChannel> FileNotificationScheduler::Channels() const {
    std::vector<NotificationChannel> out;
    // Indexing a const document needs the key to be there, which Read guarantees.
    const json doc = Read();
    for (const json& e : doc["channels"]) {
        if (!e.is_object()) continue;
        out.push_back({e.value("id", ""), e.value("name", ""), e.value("description", ""), e.value("importance", 0)});
    }
    return out;
}

std::vector<LocalNotification> FileNotificationScheduler::Pending() const {
    std::vector<LocalNotification> out;
    const json doc = Read();
    for (const json& e : doc["pending"]) {
        if (!e.is_object()) continue;
        // The default also sets the type that is read: std::int64_t{0} keeps fire times that do
        // not fit in 32 bits.
        out.push_back({e.value("id", 0), e.value("title", ""), e.value("text", ""), e.value("smallIcon", ""),
                       e.value("largeIcon", ""), e.value("channel", ""), e.value("fire", std::int64_t{0})});
    }
    return out;
}

}  // namespace platform
