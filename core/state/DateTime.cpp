/*
 * Converts between seconds counted from year 1, Unix time, calendar fields and ISO text. Calendar
 * work goes through a day number: std::chrono counts days from 1970, and a fixed offset moves that
 * count to year 1.
 */
#include "core/state/DateTime.h"

#include <chrono>
#include <cstdio>

namespace game {
namespace {

namespace chr = std::chrono;

// Days from 0001-01-01 to 1970-01-01.
constexpr std::int64_t kEpochDays = 719162;
constexpr std::int64_t kDay = 86400;

// Does not check its arguments, so they must form a real date; Parse tests them first. For
// 1970-01-02 chrono gives 1 day, and the result is 719163.
std::int64_t DaysOf(int y, int m, int d) {
    chr::year_month_day ymd{chr::year{y}, chr::month{static_cast<unsigned>(m)}, chr::day{static_cast<unsigned>(d)}};
    return chr::sys_days{ymd}.time_since_epoch().count() + kEpochDays;
}

// The caller must have checked that the text reaches from + count. On failure, out holds the
// digits read so far.
bool Digits(const std::string& t, size_t from, size_t count, int& out) {
    out = 0;
    for (size_t i = from; i < from + count; ++i) {
        if (t[i] < '0' || t[i] > '9') return false;
        out = out * 10 + (t[i] - '0');
    }
    return true;
}

}  // namespace

DateTime DateTime::FromUnixSeconds(std::int64_t unix) { return {unix + kEpochDays * kDay}; }

std::int64_t DateTime::ToUnixSeconds() const { return seconds - kEpochDays * kDay; }

DateTime DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second) {
    return {DaysOf(year, month, day) * kDay + hour * 3600 + minute * 60 + second};
}

std::string DateTime::ToText() const {
    // Division truncates toward zero, so negative times are shifted to round down. For -1 second
    // the day is -1 and the rest 86399, which prints as 23:59:59 of the day before.
    std::int64_t days = seconds >= 0 ? seconds / kDay : (seconds - kDay + 1) / kDay;
    std::int64_t rest = seconds - days * kDay;
    chr::year_month_day ymd{chr::sys_days{chr::days{days - kEpochDays}}};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), static_cast<int>(rest / 3600),
                  static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
    return text;
}

DateTime DateTime::Parse(const std::string& t) {
    if (t.size() != 19 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':') return {};
    int y, mo, d, h, mi, s;
    if (!Digits(t, 0, 4, y) || !Digits(t, 5, 2, mo) || !Digits(t, 8, 2, d) || !Digits(t, 11, 2, h) ||
        !Digits(t, 14, 2, mi) || !Digits(t, 17, 2, s))
        return {};
    chr::year_month_day ymd{chr::year{y}, chr::month{static_cast<unsigned>(mo)}, chr::day{static_cast<unsigned>(d)}};
    // ok() refuses dates such as 30 February, and year 0 is refused because it lies before the
    // zero of the count.
    if (y < 1 || !ymd.ok() || h > 23 || mi > 59 || s > 59) return {};
    return FromCivil(y, mo, d, h, mi, s);
}

}  // namespace game
