/*
 * Converts the save tree between memory and its two stored forms, an NRBF object graph and JSON
 * text. Each record's VisitFields hands a visitor every field with its stored name, and the
 * field's type picks the visitor overload that converts it. Nested records and lists of records
 * recurse through the To and From templates until only plain values remain. Reading starts from a
 * default-built record and overwrites what the input supplies. A field of a new type needs an
 * overload in all four visitors, NrbfOut, NrbfIn, JsonOut and JsonIn.
 */
#include "core/state/SaveData.h"

#include <type_traits>

#include "platform/engine/Log.h"
#include "platform/serial/Json.h"
#include "platform/serial/NrbfReader.h"
#include "platform/serial/NrbfWriter.h"

namespace game {

using platform::Json;
using platform::NrbfMemberType;
using platform::NrbfObject;
using platform::NrbfObjectPtr;
using platform::NrbfValue;

namespace {

// Having kClassName is what marks a type as a record. It keeps the record overloads apart from the
// plain ones: std::string has no such member, so a vector of strings takes the string list
// overload.
template <class T>
concept Record = requires { T::kClassName; };

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
    using Item = T;
};

constexpr const char* kLibrary = SaveData::kLibraryName;

// --- MS-NRBF -------------------------------------------------------------------

template <Record T>
NrbfObjectPtr ToNrbfObject(const T& record);

struct NrbfOut {
    NrbfObject& obj;

    void operator()(const char* name, const std::int32_t& v) { obj.Add(name, v); }
    void operator()(const char* name, const bool& v) { obj.Add(name, v); }
    void operator()(const char* name, const std::string& v) { obj.AddString(name, v); }
    void operator()(const char* name, const std::optional<std::string>& v) { obj.AddString(name, v); }
    void operator()(const char* name, const std::vector<std::string>& v) { obj.Add(name, platform::NrbfMakeStringList(v)); }
    template <std::size_t N>
    void operator()(const char* name, const std::array<std::string, N>& v) {
        obj.Add(name, platform::NrbfMakeStringArray(std::vector<std::string>(v.begin(), v.end())));
    }
    // The number of the enumerator is what gets stored, so renumbering PowerUpType would change
    // the meaning of existing saves.
    void operator()(const char* name, const PowerUpType& v) {
        obj.Add(name, platform::NrbfMakeEnum("PowerUpType", kLibrary, static_cast<std::int32_t>(v)));
    }
    template <Record T>
    void operator()(const char* name, const T& v) {
        obj.Add(name, ToNrbfObject(v));
    }
    template <Record T>
    void operator()(const char* name, const std::vector<T>& v) {
        // An empty vector still adds its member, which lets the reader tell an empty list from a
        // missing one.
        std::vector<NrbfObjectPtr> items;
        items.reserve(v.size());
        for (const T& item : v) items.push_back(ToNrbfObject(item));
        obj.Add(name, platform::NrbfMakeObjectList(T::kClassName, kLibrary, items));
    }
};

template <Record T>
NrbfObjectPtr ToNrbfObject(const T& record) {
    // The class name written here is the one FromNrbf compares for the root, so changing a root's
    // kClassName makes older files unreadable.
    auto obj = std::make_shared<NrbfObject>(T::kClassName, kLibrary);
    T::VisitFields(record, NrbfOut{*obj});
    return obj;
}

// Reads into a record that already holds its defaults; what is missing stays.
template <Record T>
void FromNrbfObject(const NrbfObject* obj, T& record);

// Scalar and string reads pass the field's current value as the fallback, so a missing member
// leaves the default in place.
struct NrbfIn {
    const NrbfObject& obj;

    void operator()(const char* name, std::int32_t& v) { v = obj.GetInt(name, v); }
    void operator()(const char* name, bool& v) { v = obj.GetBool(name, v); }
    void operator()(const char* name, std::string& v) { v = obj.GetString(name, v); }
    // Three outcomes: a missing member leaves the field alone, a string replaces it, and a member
    // holding anything else, such as null, clears it.
    void operator()(const char* name, std::optional<std::string>& v) {
        if (const platform::NrbfMember* m = obj.Find(name)) {
            const std::string* s = m->value.AsString();
            v = s ? std::optional<std::string>(*s) : std::nullopt;
        }
    }
    void operator()(const char* name, std::vector<std::string>& v) {
        if (obj.Find(name)) v = obj.GetStringList(name);
    }
    template <std::size_t N>
    void operator()(const char* name, std::array<std::string, N>& v) {
        // Slots are filled by position. With N = 5 and three stored strings, slots 0 to 2 are
        // replaced and 3 and 4 keep their defaults; items past the fifth are ignored, and a
        // non-string item leaves its slot as it was.
        std::vector<NrbfValue> items = obj.GetItems(name);
        for (std::size_t i = 0; i < N && i < items.size(); ++i)
            if (const std::string* s = items[i].AsString()) v[i] = *s;
    }
    void operator()(const char* name, PowerUpType& v) {
        v = static_cast<PowerUpType>(obj.GetEnum(name, static_cast<std::int32_t>(v)));
    }
    template <Record T>
    void operator()(const char* name, T& v) {
        // The reset comes first because a null section makes FromNrbfObject do nothing, which must
        // leave the record at its defaults.
        v = T{};
        FromNrbfObject(obj.GetObject(name).get(), v);
    }
    template <Record T>
    void operator()(const char* name, std::vector<T>& v) {
        if (!obj.Find(name)) return;
        v.clear();
        for (const NrbfObjectPtr& item : obj.GetObjectList(name)) {
            // Null entries are dropped, not kept as blanks, so A, null, B loads as A, B.
            if (!item) continue;
            T& added = v.emplace_back();
            FromNrbfObject(item.get(), added);
        }
    }
};

template <Record T>
void FromNrbfObject(const NrbfObject* obj, T& record) {
    // Accepting null here lets callers pass the result of a lookup without checking it.
    if (obj) T::VisitFields(record, NrbfIn{*obj});
}

// --- JSON ----------------------------------------------------------------------

template <Record T>
Json ToJsonObject(const T& record);

struct JsonOut {
    Json& j;

    void operator()(const char* name, const std::int32_t& v) { j[name] = v; }
    void operator()(const char* name, const bool& v) { j[name] = v; }
    void operator()(const char* name, const std::string& v) { j[name] = v; }
    void operator()(const char* name, const std::optional<std::string>& v) { j[name] = v.value_or(""); }
    void operator()(const char* name, const std::vector<std::string>& v) { j[name] = v; }
    template <std::size_t N>
    void operator()(const char* name, const std::array<std::string, N>& v) {
        Json list = Json::array();
        for (const std::string& s : v) list.push_back(s);
        j[name] = std::move(list);
    }
    // Stored as a bare number, as JsonIn expects.
    void operator()(const char* name, const PowerUpType& v) { j[name] = static_cast<int>(v); }
    template <Record T>
    void operator()(const char* name, const T& v) {
        j[name] = ToJsonObject(v);
    }
    template <Record T>
    void operator()(const char* name, const std::vector<T>& v) {
        Json list = Json::array();
        for (const T& item : v) list.push_back(ToJsonObject(item));
        j[name] = std::move(list);
    }
};

template <Record T>
Json ToJsonObject(const T& record) {
    Json j = Json::object();
    T::VisitFields(record, JsonOut{j});
    return j;
}

template <Record T>
void FromJsonObject(const Json* j, T& record);

struct JsonIn {
    const Json& j;

    void operator()(const char* name, std::int32_t& v) { v = platform::JsonInt(j, name, v); }
    void operator()(const char* name, bool& v) { v = platform::JsonBool(j, name, v); }
    void operator()(const char* name, std::string& v) { v = platform::JsonString(j, name, v); }
    // Only a string replaces the value. Unlike the NRBF reader, a null member leaves the field
    // unchanged.
    void operator()(const char* name, std::optional<std::string>& v) {
        const Json* m = platform::JsonMember(j, name);
        if (m && m->is_string()) v = m->get<std::string>();
    }
    void operator()(const char* name, std::vector<std::string>& v) {
        const Json* m = platform::JsonMember(j, name);
        if (!m || !m->is_array()) return;
        v.clear();
        // Elements that are not strings are skipped and later ones close the gap: "a", 5, "b"
        // loads as "a", "b".
        for (const Json& e : *m)
            if (e.is_string()) v.push_back(e.get<std::string>());
    }
    template <std::size_t N>
    void operator()(const char* name, std::array<std::string, N>& v) {
        const Json* m = platform::JsonMember(j, name);
        if (!m || !m->is_array()) return;
        // Positions hold here: with "x", 7, "y" slots 0 and 2 are set and slot 1 keeps its
        // default.
        for (std::size_t i = 0; i < N && i < m->size(); ++i)
            if ((*m)[i].is_string()) v[i] = (*m)[i].get<std::string>();
    }
    void operator()(const char* name, PowerUpType& v) {
        v = static_cast<PowerUpType>(platform::JsonInt(j, name, static_cast<int>(v)));
    }
    template <Record T>
    void operator()(const char* name, T& v) {
        v = T{};
        FromJsonObject(platform::JsonMember(j, name), v);
    }
    template <Record T>
    void operator()(const char* name, std::vector<T>& v) {
        const Json* m = platform::JsonMember(j, name);
        if (!m || !m->is_array()) return;
        // The old list is dropped only once the member is known to be an array, so a missing or
        // mistyped member keeps it.
        v.clear();
        for (const Json& e : *m) {
            if (!e.is_object()) continue;
            FromJsonObject(&e, v.emplace_back());
        }
    }
};

template <Record T>
void FromJsonObject(const Json* j, T& record) {
    // A null pointer or a value that is not an object leaves the record untouched.
    if (j && j->is_object()) T::VisitFields(record, JsonIn{*j});
}

}  // namespace

// Sections are taken by value and moved in, so temporaries passed by a caller are not copied.
SaveData::SaveData(GlobalDataSave globalData_, CurrencyDataSave currencyData_, RopaDataSave ropaData_,
                   LevelDataSave levelData_, PetDataSave petData_, ChallengeDataSave challengesData_,
                   CodesDataSave codesData_, PowerUpDataSave powerupData_)
    : globalData(std::move(globalData_)),
      currencyData(std::move(currencyData_)),
      ropaData(std::move(ropaData_)),
      levelData(std::move(levelData_)),
      petData(std::move(petData_)),
      challengesData(std::move(challengesData_)),
      codesData(std::move(codesData_)),
      powerupData(std::move(powerupData_)) {}

std::vector<std::uint8_t> SaveData::ToNrbf() const {
    platform::NrbfWriteResult written = platform::NrbfWriter::Write(ToNrbfObject(*this));
    if (!written.Ok()) {
        platform::Log::Error("No se pudo serializar el save: {0}", written.error);
        // Empty bytes are the failure signal; SaveManager::WriteLocal checks for them and leaves
        // the file on disk alone.
        return {};
    }
    // The move is needed because returning a member of a local object would otherwise copy the
    // buffer.
    return std::move(written.bytes);
}

std::optional<SaveData> SaveData::FromNrbf(std::span<const std::uint8_t> bytes, std::string* error) {
    platform::NrbfReadResult read = platform::NrbfReader::Read(bytes);
    std::string why;
    NrbfObjectPtr root = read.RootObject();
    // The reader's own error takes precedence; the root is judged only when the stream was read.
    // Only the class name is compared, not the library name.
    if (!read.Ok())
        why = read.error;
    else if (!root || root->className != kClassName)
        why = "the root is not a SaveData record";
    if (!why.empty()) {
        // Written only on failure, and callers may pass null.
        if (error) *error = why;
        return std::nullopt;
    }
    SaveData save;
    FromNrbfObject(root.get(), save);
    return save;
}

std::string PlayerInfoJson(const PlayerInfo& info) { return platform::JsonPretty(ToJsonObject(info)); }

std::string SaveData::ToCloudJson() const { return platform::JsonCompact(ToJsonObject(*this)); }

std::optional<SaveData> SaveData::FromCloudJson(const std::string& text) {
    std::optional<Json> j = platform::ParseJson(text, "SaveCloud.dat");
    if (!j) return std::nullopt;
    // Without this check, valid JSON such as an array would pass through FromJsonObject unread and
    // come back as a default tree, which the caller would take for a real save.
    if (!j->is_object()) {
        platform::Log::Error("SaveCloud.dat no es un objeto JSON");
        return std::nullopt;
    }
    SaveData save;
    FromJsonObject(&*j, save);
    return save;
}

}  // namespace game
