/*
 * Reads JSON text into a tree under limits on bytes, values and nesting, writes trees back as
 * text, and reads single members with a fallback. Text is measured first, then the parser's events
 * drive a builder that places every value in the innermost open container; the first refusal stops
 * the parse and becomes the error. The typed readers find a member and check its kind and range,
 * so a missing or unsuitable value gives the caller's fallback and not an exception.
 */
#include "platform/serial/Json.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/engine/Log.h"

namespace platform {
namespace {

// A value as a whole number of type T: integers in range as they are, floating
// values truncated toward zero; anything else (or out of range) is none.
template <class T>
std::optional<T> Whole(const Json& m) {
    constexpr auto lo = std::numeric_limits<T>::min();
    constexpr auto hi = std::numeric_limits<T>::max();
    // Tested before the signed case because is_number_integer() is true for unsigned values too;
    // reading a huge unsigned value as int64 would wrap it negative.
    if (m.is_number_unsigned()) {
        auto v = m.get<std::uint64_t>();
        if (v <= static_cast<std::uint64_t>(hi)) return static_cast<T>(v);
    } else if (m.is_number_integer()) {
        auto v = m.get<std::int64_t>();
        if (v >= lo && v <= hi) return static_cast<T>(v);
    } else if (m.is_number_float()) {
        // Truncating before the range test lets 2147483647.9 pass as the int 2147483647, while
        // 2147483648.0 is refused. The upper bound is -lo because the largest 64-bit integer has
        // no exact double and would round up to 2^63, which doesn't fit.
        double v = std::trunc(m.get<double>());
        // -2^k and 2^k are exact as doubles; NaN fails both comparisons.
        if (v >= static_cast<double>(lo) && v < -static_cast<double>(lo)) return static_cast<T>(v);
    }
    return std::nullopt;
}

// T comes from the fallback's type, so the fallback also sets the accepted range.
template <class T>
T WholeMember(const Json& j, const char* key, T fallback) {
    const Json* m = JsonMember(j, key);
    return m ? Whole<T>(*m).value_or(fallback) : fallback;
}

using Members = Json::object_t::Container;

Members& MembersOf(Json& object) { return object.get_ref<Json::object_t&>(); }

// Builds the tree from the parser's events. Each open object keeps a hash index
// of its member names, so a member is found or appended in constant time.
class Builder {
public:
    explicit Builder(const JsonBudget& budget) : budget_(budget) {}
    Json root;
    std::string error;

    bool null() { return Put(Json()); }
    bool boolean(bool v) { return Put(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return Put(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return Put(Json(v)); }
    bool number_float(Json::number_float_t v, const std::string&) { return Put(Json(v)); }
    bool string(std::string& v) { return Put(Json(std::move(v))); }
    bool binary(Json::binary_t&) { return Fail("binary values are not JSON text"); }
    bool start_object(std::size_t) { return Open(Json::object()); }
    bool start_array(std::size_t) { return Open(Json::array()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool key(std::string& name) {
        // Held until the member's value arrives, when Slot() uses it up.
        open_.back().key = std::move(name);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        return Fail(e.what());
    }

private:
    struct Open_ {
        // Points into the parent's storage. It stays valid because the parent gains no element
        // until this container has closed.
        Json* value;
        std::string key;  // the member being read, in an object
        std::unordered_map<std::string, std::size_t> index;
    };
    std::vector<Open_> open_;
    const JsonBudget& budget_;
    std::size_t values_ = 0;

    // Keeps the first reason only; the false it returns travels through the event handler and
    // makes the parser stop.
    bool Fail(std::string why) {
        if (error.empty()) error = std::move(why);
        return false;
    }

    // Where the next value goes: the root, the array's end or the object's member.
    Json* Slot() {
        if (open_.empty()) return &root;
        Open_& o = open_.back();
        if (o.value->is_array()) {
            o.value->get_ref<Json::array_t&>().emplace_back();
            return &o.value->back();
        }
        Members& members = MembersOf(*o.value);
        // A repeated name reuses its old slot: {"a":1,"b":2,"a":3} gives a = 3, still ahead of b.
        // The index copies the key, so moving it into the members below is fine.
        auto [it, added] = o.index.try_emplace(o.key, members.size());
        if (!added) return &members[it->second].second;
        members.emplace_back(std::move(o.key), Json());
        return &members.back().second;
    }

    // Containers count as values as well as scalars, but member names don't: {"a":[1,2]} uses
    // four.
    bool Count() {
        if (++values_ <= budget_.maxValues) return true;
        return Fail("more than " + std::to_string(budget_.maxValues) + " values");
    }

    bool Put(Json v) {
        if (!Count()) return false;
        *Slot() = std::move(v);
        return true;
    }

    bool Open(Json container) {
        // The check precedes the push, so with maxDepth 2, [[1]] is accepted and the third bracket
        // of [[[ is refused.
        if (static_cast<int>(open_.size()) >= budget_.maxDepth)
            return Fail("nested deeper than " + std::to_string(budget_.maxDepth) + " levels");
        if (!Count()) return false;
        Json* slot = Slot();
        *slot = std::move(container);
        // Starts with an empty index, matching the fresh container that has replaced whatever a
        // repeated name held.
        open_.push_back({slot, {}, {}});
        return true;
    }

    bool Close() {
        open_.pop_back();
        return true;
    }
};

}  // namespace

std::optional<Json> TryParseJson(const std::string& text, std::string& error,
                                 const JsonBudget& budget) {
    if (text.size() > budget.maxBytes) {
        error = "longer than " + std::to_string(budget.maxBytes) + " bytes";
        return std::nullopt;
    }
    Builder builder(budget);
    bool ok = false;
    try {
        ok = Json::sax_parse(text, &builder);
    } catch (const std::exception& e) {  // allocation failures and the like
        builder.error = e.what();
    }
    if (!ok) {
        error = builder.error.empty() ? std::string("not JSON") : builder.error;
        return std::nullopt;
    }
    // Moved explicitly, since returning a member of a local would otherwise copy the whole tree.
    return std::move(builder.root);
}

std::optional<Json> ParseJson(const std::string& text, const std::string& what) {
    std::string error;
    std::optional<Json> j = TryParseJson(text, error);
    if (!j) Log::Error("{0}: not valid JSON ({1})", what, error);
    return j;
}

// Appends without looking for the name, which keeps building large objects cheap; the caller must
// know the key is new, or the object holds it twice. A value that isn't an object is discarded for
// an empty one first.
void JsonAppendNew(Json& object, std::string key, Json value) {
    if (!object.is_object()) object = Json::object();
    MembersOf(object).emplace_back(std::move(key), std::move(value));
}

Json JsonFloat(float value) {
    if (!std::isfinite(value)) return Json(static_cast<double>(value));  // printed as null
    // Goes through the shortest text that reads back as the same float, so 0.1f is stored as 0.1
    // and not as 0.10000000149011612. One byte is kept back for the terminator strtod needs.
    std::array<char, 32> buf{};
    auto res = std::to_chars(buf.data(), buf.data() + buf.size() - 1, value);
    *res.ptr = '\0';
    return Json(std::strtod(buf.data(), nullptr));
}

// Text that is not valid UTF-8 (a damaged name, say) is replaced, not thrown on.
std::string JsonPretty(const Json& j) {
    return j.dump(4, ' ', false, Json::error_handler_t::replace);
}

std::string JsonCompact(const Json& j) {
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The pointer refers into `j`, so it lasts only while that object is alive and unchanged.
const Json* JsonMember(const Json& j, const char* key) {
    if (!j.is_object()) return nullptr;
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

int JsonInt(const Json& j, const char* key, int fallback) {
    return WholeMember(j, key, fallback);
}

long long JsonLong(const Json& j, const char* key, long long fallback) {
    return WholeMember(j, key, fallback);
}

double JsonDouble(const Json& j, const char* key, double fallback) {
    const Json* m = JsonMember(j, key);
    return m && m->is_number() ? m->get<double>() : fallback;
}

// A number beyond the float range has no float to become (the narrowing would be
// undefined), so it reads as the fallback.
float JsonGetFloat(const Json& j, const char* key, float fallback) {
    const Json* m = JsonMember(j, key);
    if (!m || !m->is_number()) return fallback;
    double v = m->get<double>();
    return std::fabs(v) <= std::numeric_limits<float>::max() ? static_cast<float>(v) : fallback;
}

// True for fractions too, such as 3.7, because it accepts exactly what JsonInt would truncate and
// return.
bool JsonIsInt(const Json& value) { return Whole<int>(value).has_value(); }

bool JsonIsFloat(const Json& value) {
    return value.is_number() && std::fabs(value.get<double>()) <= std::numeric_limits<float>::max();
}

// Only true and false count; 0, 1 or "true" give the fallback.
bool JsonBool(const Json& j, const char* key, bool fallback) {
    const Json* m = JsonMember(j, key);
    return m && m->is_boolean() ? m->get<bool>() : fallback;
}

std::string JsonString(const Json& j, const char* key, const std::string& fallback) {
    const Json* m = JsonMember(j, key);
    return m && m->is_string() ? m->get<std::string>() : fallback;
}

}  // namespace platform
