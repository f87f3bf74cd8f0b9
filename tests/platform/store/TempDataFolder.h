#pragma once
// A fresh, empty data folder for each test, removed afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/store/Files.h"

class TempDataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string dir = (std::filesystem::temp_directory_path() / "zq-store-XXXXXX").string();
        ASSERT_NE(mkdtemp(dir.data()), nullptr);
        root = dir;
        platform::DataFolder::SetRoot(root);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
        if (!outside_.empty()) std::filesystem::remove_all(outside_, ec);
    }

    // A folder beside the data folder, for files the game must never write.
    const std::filesystem::path& Outside() {
        if (outside_.empty()) {
            std::string dir = (std::filesystem::temp_directory_path() / "zq-outside-XXXXXX").string();
            if (mkdtemp(dir.data())) outside_ = dir;
        }
        return outside_;
    }

    std::filesystem::path root;

private:
    std::filesystem::path outside_;
};
