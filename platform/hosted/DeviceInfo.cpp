/*
 * Answers each question from the host itself: the language from the locale environment variables,
 * the speed from sysfs or /proc/cpuinfo, the network from the interface list. For language and
 * speed a fixed answer, kept in a function-local static, wins over the host's. The language is
 * looked up afresh on each call, the speed is measured once per process, and the network answer is
 * reused for a second.
 */
#include "platform/hosted/DeviceInfo.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>

namespace platform {

namespace {
std::optional<std::string>& LanguageOverride() {
    static std::optional<std::string> v;
    return v;
}
std::optional<int>& FrequencyOverride() {
    static std::optional<int> v;
    return v;
}

int ReadMaxFrequencyMHz() {
    // cpufreq gives the rated maximum in kHz; /proc/cpuinfo the current speed.
    std::ifstream sys("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
    long khz = 0;
    // A missing file and an unreadable number both fail here and fall through to /proc/cpuinfo.
    // 3600000 kHz gives 3600.
    if (sys >> khz && khz > 0) return static_cast<int>(khz / 1000);
    std::ifstream info("/proc/cpuinfo");
    std::string line;
    while (std::getline(info, line)) {
        if (line.rfind("cpu MHz", 0) != 0) continue;
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        double mhz = std::strtod(line.c_str() + colon + 1, nullptr);
        if (mhz > 0) return static_cast<int>(mhz);
    }
    return 0;
}
bool ReadHasNetwork() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return true;  // unknown: taken as connected
    bool any = false;
    for (ifaddrs* i = list; i && !any; i = i->ifa_next) {
        // An interface without an address has a null ifa_addr, so this test must come before
        // sa_family is read.
        if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK)) continue;
        if (!(i->ifa_flags & IFF_UP) || !(i->ifa_flags & IFF_RUNNING)) continue;
        any = i->ifa_addr->sa_family == AF_INET || i->ifa_addr->sa_family == AF_INET6;
    }
    freeifaddrs(list);
    return any;
}
}  // namespace

bool DeviceInfo::HasNetwork() {
    using Clock = std::chrono::steady_clock;
    static Clock::time_point checked{};
    static bool answer = true;
    const Clock::time_point now = Clock::now();
    // The zero time point means no look yet, so the first call does a real one.
    if (checked == Clock::time_point{} || now - checked >= std::chrono::seconds(1)) {
        answer = ReadHasNetwork();
        checked = now;
    }
    return answer;
}

std::string DeviceInfo::LanguageOfLocale(const std::string& locale) {
    std::string code;
    // Stops at the first non-letter: "pt_BR.UTF-8" gives "pt", and "C.UTF-8" gives "c", which
    // becomes "en".
    for (char c : locale) {
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (code.empty() || code == "c" || code == "posix") return "en";
    return code;
}

std::string DeviceInfo::SystemLanguage() {
    if (LanguageOverride()) return *LanguageOverride();
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) return LanguageOfLocale(v);
    }
    return "en";
}

int DeviceInfo::ProcessorFrequencyMHz() {
    if (FrequencyOverride()) return *FrequencyOverride();
    static const int measured = ReadMaxFrequencyMHz();
    return measured;
}

void DeviceInfo::SetSystemLanguage(std::optional<std::string> code) { LanguageOverride() = std::move(code); }
void DeviceInfo::SetProcessorFrequencyMHz(std::optional<int> mhz) { FrequencyOverride() = mhz; }

}  // namespace platform
