#include "platform/store/Preferences.h"

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

#include "platform/engine/Log.h"
#include "platform/serial/Json.h"
#include "platform/store/Files.h"

namespace platform {
namespace {

constexpr const char* kFile = "prefs.json";
// The game keeps a few dozen short keys; a file a million times larger is not one
// this store wrote, and is refused before it is read.
constexpr std::uintmax_t kMaxBytes = 16 << 20;
constexpr const char* kInts = "ints";
constexpr const char* kFloats = "floats";
constexpr const char* kStrings = "strings";
constexpr std::array<const char*, 3> kSections = {kInts, kFloats, kStrings};

// Held sorted by key: member order means nothing here, and the ordered type
// would look every key up among all the others.
using Table = nlohmann::json;

struct Store {
    bool loaded = false;
    Table data;
};

Store& State() {
    static Store store;
    return store;
}

Table EmptyData() {
    return Table{{kInts, Table::object()}, {kFloats, Table::object()}, {kStrings, Table::object()}};
}

// Tells whether a value read from the file may stand in a section, so that the getters can convert
// it without checking again.
bool FitsSection(std::string_view section, const Json& value) {
    if (section == kInts) {
        // Unsigned values are compared as unsigned first: 18446744073709551615 read as long long
        // would turn into -1 and pass the signed range check below.
        if (value.is_number_unsigned())
            return value.get<unsigned long long>() <= std::numeric_limits<int>::max();
        return value.is_number_integer() &&
               value.get<long long>() >= std::numeric_limits<int>::min() &&
               value.get<long long>() <= std::numeric_limits<int>::max();
    }
    // Whole numbers count too, so a hand-edited 3 is as good as 3.0 here.
    if (section == kFloats) return value.is_number();
    return value.is_string();
}

// Only what this file writes is accepted; anything else means the file is damaged.
std::optional<Table> ReadStore(const std::string& text) {
    std::optional<Json> parsed = ParseJson(text, kFile);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    Table data = EmptyData();
    for (const char* section : kSections) {
        const Json* values = JsonMember(*parsed, section);
        // An absent section keeps the empty object from EmptyData; one of the wrong type, or a
        // single value that does not fit, rejects the whole file.
        if (!values) continue;
        if (!values->is_object()) return std::nullopt;
        for (const auto& [key, value] : values->items()) {
            if (!FitsSection(section, value)) return std::nullopt;
            data[section][key] = Table(value);
        }
    }
    return data;
}

Table& Data() {
    Store& store = State();
    if (store.loaded) return store.data;
    store.loaded = true;
    store.data = EmptyData();
    Files::Read file = Files::ReadOwn(kFile, kMaxBytes);
    if (file.status == Files::Read::Status::Missing) return store.data;
    std::optional<Table> data = file ? ReadStore(file.bytes) : std::nullopt;
    if (data) {
        store.data = std::move(*data);
    } else {
        std::optional<std::filesystem::path> aside = Files::KeepAside(kFile);
        Log::Error("Damaged preferences file kept aside as {0} ({1}); starting with empty preferences",
                   aside ? aside->string() : std::string("(could not move it)"),
                   file ? std::string("not a preferences file") : file.Why());
    }
    return store.data;
}

// Indented for a reader; compact when indenting alone would take it past the size
// the next start reads.
void Save() {
    std::string text = Data().dump(4, ' ', false, Table::error_handler_t::replace);
    if (text.size() > kMaxBytes) text = Data().dump(-1, ' ', false, Table::error_handler_t::replace);
    Files::WriteText(kFile, text);
}

// The value of a key in one section, or null.
const Table* Find(const char* section, const std::string& key) {
    // The pointer refers into the live table, so it must be used before the next change; the
    // getters copy the value at once.
    Table& values = Data()[section];
    auto it = values.find(key);
    return it == values.end() ? nullptr : &*it;
}

// Changes memory only, so that callers can follow it with a single Save. A key that is not there
// is no error.
void Erase(const std::string& key) {
    for (const char* section : kSections) Data()[section].erase(key);
}

void Set(const char* section, const std::string& key, Table value) {
    // Clearing all sections first keeps a key in one of them: "a" set to 3 and then to "x" is left
    // under strings alone.
    Erase(key);
    Data()[section][key] = std::move(value);
    Save();
}

}  // namespace

int Preferences::GetInt(const std::string& key, int fallback) {
    const Table* v = Find(kInts, key);
    return v ? v->get<int>() : fallback;
}

void Preferences::SetInt(const std::string& key, int value) {
    Set(kInts, key, value);
}

std::string Preferences::GetString(const std::string& key, const std::string& fallback) {
    const Table* v = Find(kStrings, key);
    return v ? v->get<std::string>() : fallback;
}

void Preferences::SetString(const std::string& key, const std::string& value) {
    Set(kStrings, key, value);
}

float Preferences::GetFloat(const std::string& key, float fallback) {
    const Table* v = Find(kFloats, key);
    return v ? static_cast<float>(v->get<double>()) : fallback;
}

// JSON has no NaN or infinity: stored, it would read back as a damaged file.
void Preferences::SetFloat(const std::string& key, float value) {
    if (!std::isfinite(value)) {
        Log::Error("Preference {0} not stored: {1} is not a finite number", key, value);
        return;
    }
    Set(kFloats, key, Table(JsonFloat(value)));
}

bool Preferences::HasKey(const std::string& key) {
    // True for a value of any kind, so GetInt may still return its fallback for a key that exists.
    for (const char* section : kSections)
        if (Find(section, key)) return true;
    return false;
}

void Preferences::DeleteKey(const std::string& key) {
    Erase(key);
    Save();
}

void Preferences::DeleteAll() {
    // Going through Data() loads a file not read yet, so a damaged one is moved aside before Save
    // writes the empty table.
    Data() = EmptyData();
    Save();
}

void Preferences::Reload() {
    State() = Store{};
}

}  // namespace platform
