#pragma once
// What the game asks of the device: its language, the processor's speed and
// whether it has a network. On this hosted build they come from the
// environment, /proc and the network interfaces; tests set them directly.
#include <optional>
#include <string>

namespace platform {

class DeviceInfo {
public:
    // Two-letter code of the system language ("es", "en", ...): the first of
    // LC_ALL, LC_MESSAGES and LANG that is set; "en" for "C", "POSIX" or none.
    static std::string SystemLanguage();
    // Processor frequency in MHz; 0 when it cannot be read.
    static int ProcessorFrequencyMHz();
    // Whether an interface other than loopback is up, running and has an
    // address (looked at again at most once a second).
    static bool HasNetwork();

    // Fixed answers, until cleared with nullopt.
    static void SetSystemLanguage(std::optional<std::string> code);
    static void SetProcessorFrequencyMHz(std::optional<int> mhz);

    // "es_ES.UTF-8" -> "es"; "C", "POSIX" and "" -> "en".
    static std::string LanguageOfLocale(const std::string& locale);
};

}  // namespace platform
