#pragma once
// What a data folder's "save.dat" holds now, read as the game reads it; a
// missing or unreadable file fails the test and reads as an empty tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "core/state/SaveData.h"
#include "platform/store/Files.h"

namespace testsupport {

inline game::SaveData SaveOnDisk(const std::filesystem::path& dataDir) {
    auto bytes = platform::Files::ReadBytes(dataDir / "save.dat");
    EXPECT_TRUE(bytes);
    std::optional<game::SaveData> tree = bytes ? game::SaveData::FromNrbf(*bytes) : std::nullopt;
    EXPECT_TRUE(tree);
    return tree ? *tree : game::SaveData{};
}

}  // namespace testsupport
