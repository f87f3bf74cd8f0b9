#pragma once
// Key-value preferences of ints, floats and strings, kept in one file in the data
// folder ("prefs.json") and rewritten atomically on every change. A key holds one
// value: setting it as one kind drops it from the others, and reading it as
// another kind gives the fallback. A file that cannot be read is kept aside
// ("prefs.json.damaged-N") with a logged error, and the store starts empty.
#include <string>

namespace platform {

class Preferences {
public:
    static int GetInt(const std::string& key, int fallback = 0);
    static void SetInt(const std::string& key, int value);
    static std::string GetString(const std::string& key, const std::string& fallback = "");
    static void SetString(const std::string& key, const std::string& value);
    static float GetFloat(const std::string& key, float fallback = 0);
    static void SetFloat(const std::string& key, float value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Forgets what is in memory; the next access reads the file again (tests, restarts).
    static void Reload();
};

}  // namespace platform
