// The log file in the data folder: every level is kept, the file stays small by
// moving to "log.1.txt" past its size, and the older copy is replaced.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/engine/Log.h"
#include "tests/support/Harness.h"

namespace {

std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(LogFile, KeepsEveryLevelAndRotatesPastItsSize) {
    testsupport::Harness h;
    const std::filesystem::path log = h.dataDir() / "log.txt", older = h.dataDir() / "log.1.txt";
    const int oldPrint = platform::Log::PrintLevel();
    platform::Log::SetPrintLevel(3);  // nothing on the terminal meanwhile
    platform::Log::SetFile(log, 200);
    platform::Log::Message("first message");
    platform::Log::Warning("a warning");
    platform::Log::Error("an error");
    EXPECT_EQ(Read(log), "first message\nwarning: a warning\nerror: an error\n");

    for (int i = 0; i < 40; ++i) platform::Log::Message("line {0} of the run", i);
    std::string now = Read(log), before = Read(older);
    EXPECT_LE(std::filesystem::file_size(log), 200u);
    EXPECT_LE(std::filesystem::file_size(older), 200u + 32);
    EXPECT_NE(now.find("line 39 of the run"), std::string::npos) << "the newest lines are in log.txt";
    EXPECT_EQ(before.find("first message"), std::string::npos) << "the oldest copy was replaced";
    EXPECT_NE(before.find("of the run"), std::string::npos);
    // Both copies sit beside the save, so only the player may read them.
    for (const auto& f : {log, older})
        EXPECT_EQ(std::filesystem::status(f).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
            << f;

    // A new run appends to what the last one left.
    platform::Log::SetFile(log, 200);
    platform::Log::Message("next run");
    EXPECT_NE(Read(log).find("next run"), std::string::npos);

    platform::Log::SetFile({});
    platform::Log::Message("after closing");
    EXPECT_EQ(Read(log).find("after closing"), std::string::npos);
    platform::Log::SetPrintLevel(oldPrint);
}

}  // namespace
