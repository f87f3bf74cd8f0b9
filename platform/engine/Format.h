#pragma once
// Text formatting with numbered placeholders ("{0}", "{1}"), the style of every
// developer log line and visible text template in the game.
#include <charconv>
#include <concepts>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform {

// Shortest text that reads back to the same value ("0.5", "1", "1E+20" style avoided).
std::string FloatToString(double value, bool singlePrecision);

template <class T>
std::string ToText(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return value ? "True" : "False";
    } else if constexpr (std::is_same_v<T, float>) {
        return FloatToString(value, true);
    } else if constexpr (std::is_floating_point_v<T>) {
        return FloatToString(static_cast<double>(value), false);
    } else if constexpr (std::is_same_v<T, char>) {
        return std::string(1, value);
    } else if constexpr (std::is_integral_v<T>) {
        return std::to_string(value);
    } else if constexpr (std::is_enum_v<T>) {
        return std::to_string(static_cast<long long>(value));
    } else if constexpr (std::is_convertible_v<T, std::string_view>) {
        return std::string(std::string_view(value));
    } else {
        std::ostringstream out;
        out << value;
        return out.str();
    }
}

// Replaces "{n}" with the n-th argument; "{{" and "}}" stand for braces; a
// placeholder without an argument is kept as written.
std::string FormatList(std::string_view pattern, const std::vector<std::string>& args);

template <class... Args>
std::string Format(std::string_view pattern, const Args&... args) {
    return FormatList(pattern, std::vector<std::string>{ToText(args)...});
}

}  // namespace platform
