#include "platform/serial/Json.h"

#include <charconv>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/engine/Log.h"

namespace platform {

std::optional<Json> ParseJson(const std::string& text, const std::string& what) {
    try {
        return Json::parse(text);
    } catch (const Json::exception& e) {
        Log::Error("{0}: texto JSON invalido: {1}", what, e.what());
        return std::nullopt;
    }
}

Json JsonFloat(float value) {
    // The shortest decimal of the float, read as a double, prints short and
    // narrows back to the same float.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return Json(std::strtod(std::string(buf, res.ptr).c_str(), nullptr));
}

std::string JsonPretty(const Json& j) { return j.dump(4); }
std::string JsonCompact(const Json& j) { return j.dump(); }

namespace {
// Out-of-range doubles would make the cast undefined; saturate them instead.
template <class I>
I SaturatingCast(double v) {
    if (!(v == v)) return 0;
    if (v <= static_cast<double>(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
    if (v >= static_cast<double>(std::numeric_limits<I>::max())) return std::numeric_limits<I>::max();
    return static_cast<I>(v);
}
}  // namespace

const Json* JsonMember(const Json& j, const char* key) {
    if (!j.is_object()) return nullptr;
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

int JsonInt(const Json& j, const char* key, int fallback) {
    const Json* m = JsonMember(j, key);
    if (!m || !m->is_number()) return fallback;
    if (m->is_number_float()) return SaturatingCast<int>(m->get<double>());
    if (m->is_number_unsigned())
        return SaturatingCast<int>(static_cast<double>(m->get<unsigned long long>()));
    return SaturatingCast<int>(static_cast<double>(m->get<long long>()));
}

long long JsonLong(const Json& j, const char* key, long long fallback) {
    const Json* m = JsonMember(j, key);
    if (!m || !m->is_number()) return fallback;
    if (m->is_number_float()) return SaturatingCast<long long>(m->get<double>());
    if (m->is_number_unsigned())
        return SaturatingCast<long long>(static_cast<double>(m->get<unsigned long long>()));
    return m->get<long long>();
}

float JsonGetFloat(const Json& j, const char* key, float fallback) {
    const Json* m = JsonMember(j, key);
    if (!m || !m->is_number()) return fallback;
    double v = m->get<double>();
    if (v > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
    if (v < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

double JsonDouble(const Json& j, const char* key, double fallback) {
    const Json* m = JsonMember(j, key);
    return m && m->is_number() ? m->get<double>() : fallback;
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
