#pragma once
// What every fuzz driver shares: a quiet log and a private data folder made
// once per process (the readers under test take their files from it).
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/engine/Log.h"
#include "platform/store/Files.h"

namespace fuzzsupport {

inline const std::filesystem::path& DataFolder() {
    static const std::filesystem::path root = [] {
        platform::Log::SetPrintLevel(static_cast<int>(platform::LogLevel::Error) + 1);
        std::string dir = (std::filesystem::temp_directory_path() / "zq-fuzz-XXXXXX").string();
        if (!mkdtemp(dir.data())) abort();
        platform::DataFolder::SetRoot(dir);
        atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(platform::DataFolder::Root(), ec);
        });
        return std::filesystem::path(dir);
    }();
    return root;
}

inline std::string Text(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzzsupport
