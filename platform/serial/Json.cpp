#include "platform/serial/Json.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "platform/engine/Log.h"

namespace platform {
namespace {

// A member as a whole number of type T: integers in range as they are, floating
// values truncated toward zero; anything else (or out of range) is the fallback.
template <class T>
T WholeMember(const Json& j, const char* key, T fallback) {
    const Json* m = JsonMember(j, key);
    if (!m) return fallback;
    constexpr auto lo = std::numeric_limits<T>::min();
    constexpr auto hi = std::numeric_limits<T>::max();
    if (m->is_number_unsigned()) {
        auto v = m->get<std::uint64_t>();
        return v <= static_cast<std::uint64_t>(hi) ? static_cast<T>(v) : fallback;
    }
    if (m->is_number_integer()) {
        auto v = m->get<std::int64_t>();
        return v >= lo && v <= hi ? static_cast<T>(v) : fallback;
    }
    if (m->is_number_float()) {
        double v = std::trunc(m->get<double>());
        // -2^k and 2^k are exact as doubles; NaN fails both comparisons.
        if (v >= static_cast<double>(lo) && v < -static_cast<double>(lo)) return static_cast<T>(v);
    }
    return fallback;
}

}  // namespace

std::optional<Json> ParseJson(const std::string& text, const std::string& what) {
    try {
        return Json::parse(text);
    } catch (const Json::exception& e) {
        Log::Error("{0}: not valid JSON ({1})", what, e.what());
        return std::nullopt;
    }
}

Json JsonFloat(float value) {
    if (!std::isfinite(value)) return Json(static_cast<double>(value));  // printed as null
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

float JsonGetFloat(const Json& j, const char* key, float fallback) {
    const Json* m = JsonMember(j, key);
    return m && m->is_number() ? static_cast<float>(m->get<double>()) : fallback;
}

bool JsonBool(const Json& j, const char* key, bool fallback) {
    const Json* m = JsonMember(j, key);
    return m && m->is_boolean() ? m->get<bool>() : fallback;
}

std::string JsonString(const Json& j, const char* key, const std::string& fallback) {
    const Json* m = JsonMember(j, key);
    return m && m->is_string() ? m->get<std::string>() : fallback;
}

}  // namespace platform
