#pragma once
// JSON for the game: members keep their order, as several stored forms fix it.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace platform {

using Json = nlohmann::ordered_json;

// Reads a text, returning nothing (and logging a developer error naming `what`)
// when it is not JSON or nests deeper than kJsonMaxDepth. Time is linear in the
// text: members are indexed while they are read (a repeated name keeps its first
// place and its last value), as the ordered type's own parser looks each one up
// among all the members before it.
constexpr int kJsonMaxDepth = 128;
// What a text from outside may cost: its length and its number of values (every
// number, text, list and object counts one), so that the tree it builds stays
// small whatever the text holds.
struct JsonBudget {
    std::size_t maxBytes = SIZE_MAX;
    std::size_t maxValues = SIZE_MAX;
    int maxDepth = kJsonMaxDepth;
};
std::optional<Json> ParseJson(const std::string& text, const std::string& what = "json");
// The same without the log: why the text was refused goes to `error`.
std::optional<Json> TryParseJson(const std::string& text, std::string& error,
                                 const JsonBudget& budget = {});

// Appends a member known to be new, without the ordered type's linear search:
// for writers of large objects whose names are unique by construction.
void JsonAppendNew(Json& object, std::string key, Json value);

// A float held so that it prints in its shortest form and reads back to the same float.
Json JsonFloat(float value);
std::string JsonPretty(const Json& j);   // four-space indent
std::string JsonCompact(const Json& j);

// Tolerant readers: a missing member, one of another type or one out of the
// type's range yields the fallback.
int JsonInt(const Json& j, const char* key, int fallback = 0);
long long JsonLong(const Json& j, const char* key, long long fallback = 0);
float JsonGetFloat(const Json& j, const char* key, float fallback = 0);
double JsonDouble(const Json& j, const char* key, double fallback = 0);
bool JsonBool(const Json& j, const char* key, bool fallback = false);
std::string JsonString(const Json& j, const char* key, const std::string& fallback = "");
const Json* JsonMember(const Json& j, const char* key);  // null when absent
// Whether JsonInt and JsonGetFloat read a value as itself, not as their fallback.
bool JsonIsInt(const Json& value);
bool JsonIsFloat(const Json& value);

}  // namespace platform
