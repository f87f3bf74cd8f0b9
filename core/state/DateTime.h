#pragma once
// A server date-time to the second. Zero is 0001-01-01T00:00:00. The save keeps
// it as ISO 8601 UTC text, "YYYY-MM-DDTHH:MM:SS"; any other text reads as zero.
#include <cstdint>
#include <string>

namespace game {

struct DateTime {
    // Seconds since 0001-01-01T00:00:00 UTC.
    std::int64_t seconds = 0;

    static DateTime Zero() { return {}; }
    static DateTime FromUnixSeconds(std::int64_t unix);
    static DateTime FromCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    std::int64_t ToUnixSeconds() const;

    std::string ToText() const;
    // Strict: exactly the form ToText writes, with a real calendar date.
    static DateTime Parse(const std::string& text);

    bool IsZero() const { return seconds == 0; }
    DateTime AddSeconds(std::int64_t s) const { return {seconds + s}; }
    auto operator<=>(const DateTime&) const = default;
};

}  // namespace game
