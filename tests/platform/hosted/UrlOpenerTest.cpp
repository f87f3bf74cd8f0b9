// The desktop URL opener: the address reaches the opener program as one
// argument, untouched by any shell, and only web addresses go out.
#include "platform/hosted/UrlOpener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/engine/Log.h"

namespace {

namespace fs = std::filesystem;

class UrlOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zq-url-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        out = dir / "args";
        // Writes its argument count and arguments, one a line, then renames the
        // file into place so a reader never sees half of it.
        fs::path script = dir / "opener";
        std::ofstream(script) << "#!/bin/sh\n"
                              << "printf '%s\\n' \"$#\" > '" << out.string() << ".tmp'\n"
                              << "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << out.string() << ".tmp'; done\n"
                              << "mv '" << out.string() << ".tmp' '" << out.string() << "'\n";
        chmod(script.c_str(), 0700);
        opener.program = script.string();
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // What the opener program was given, once it has run (empty after 10 s).
    std::string Received() const {
        for (int i = 0; i < 1000 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(out);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir, out;
    platform::DesktopUrlOpener opener;
};

TEST_F(UrlOpenerTest, TheAddressIsTheOpenersOnlyArgumentAndNoShellReadsIt) {
    const std::string d = dir.string();
    const std::string url = "https://shop.example.com/a?q=x;touch${IFS}" + d + "/p1&r=$(touch${IFS}" + d +
                            "/p2)`touch${IFS}" + d + "/p3`|'\"*";
    ASSERT_TRUE(opener.Open(url));
    EXPECT_EQ(Received(), "1\n" + url + "\n");
    for (const char* f : {"p1", "p2", "p3"}) EXPECT_FALSE(fs::exists(dir / f)) << f;
}

TEST_F(UrlOpenerTest, OnlyWebAddressesGoOut) {
    platform::LogCapture log;
    for (const char* bad : {"", "-h", "--help", "file:///etc/passwd", "javascript:alert(1)", "ftp://example.com/",
                            "https://", "https:///path", "https://a b", "https://a\nb", "https://a\tb", "example.com"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(platform::UrlOpener::IsWebAddress(bad));
        EXPECT_FALSE(opener.Open(bad));
    }
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "UrlOpener"));
    for (const char* good : {"https://example.com", "HTTP://example.com/x", "https://example.com/a?b=c#d"})
        EXPECT_TRUE(platform::UrlOpener::IsWebAddress(good)) << good;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(fs::exists(out));  // the program never ran
}

TEST_F(UrlOpenerTest, AMissingOpenerProgramIsAnErrorNotACrash) {
    platform::LogCapture log;
    opener.program = (dir / "no-such-opener").string();
    EXPECT_FALSE(opener.Open("https://example.com/"));
    opener.program = "zq-no-such-opener-program";
    EXPECT_FALSE(opener.Open("https://example.com/"));
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "UrlOpener"));
}

}  // namespace
