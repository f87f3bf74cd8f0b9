#pragma once
// Helpers for the shared services' tests: an environment variable set for one
// test, and a folder of files made for it.
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/store/Files.h"

namespace servicestest {

// Sets (or, with nullopt, unsets) a variable; puts the old value back when done.
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) old_ = old;
        Set(value);
    }
    ~ScopedEnv() { Set(old_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void Set(const std::optional<std::string>& v) {
        if (v)
            setenv(name_.c_str(), v->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    std::string name_;
    std::optional<std::string> old_;
};

// A temporary folder, removed at the end of the test.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zq-services-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    void Write(const std::string& name, const std::string& text) const {
        platform::Files::WriteText(path / name, text);
    }
    std::filesystem::path path;
};

}  // namespace servicestest
