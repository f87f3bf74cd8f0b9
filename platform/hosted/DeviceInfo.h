#pragma once
// What the game asks of the device: its language and the processor's speed.
// On this hosted build they come from the environment and /proc; tests set
// them directly.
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

    // Fixed answers, until cleared with nullopt.
    static void SetSystemLanguage(std::optional<std::string> code);
    static void SetProcessorFrequencyMHz(std::optional<int> mhz);

    // "es_ES.UTF-8" -> "es"; "C", "POSIX" and "" -> "en".
    static std::string LanguageOfLocale(const std::string& locale);
};

}  // namespace platform
