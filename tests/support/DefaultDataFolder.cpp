// No test may write into the player's real data folder: every test process starts
// on a fresh temporary one, which fixtures can replace with their own.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/store/Files.h"

namespace {

class DefaultDataFolder : public ::testing::Environment {
public:
    void SetUp() override {
        std::string dir = (std::filesystem::temp_directory_path() / "zq-tests-XXXXXX").string();
        if (mkdtemp(dir.data())) {
            root_ = dir;
            platform::DataFolder::SetRoot(root_);
        }
    }
    void TearDown() override {
        std::error_code ec;
        if (!root_.empty()) std::filesystem::remove_all(root_, ec);
    }

private:
    std::filesystem::path root_;
};

const auto* const kRegistered = ::testing::AddGlobalTestEnvironment(new DefaultDataFolder);

}  // namespace
