// The credential store: the token of one account in an owner-only file, read
// back only for that account; anything else in the file is refused and the
// file deleted; a write killed at any moment leaves the old token or the new.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/engine/Log.h"
#include "platform/store/CredentialStore.h"
#include "platform/store/Files.h"
#include "tests/platform/store/TempDataFolder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class CredentialStoreTest : public TempDataFolder {
protected:
    fs::path File() const { return root / CredentialStore::kFileName; }
    void Put(const std::string& text) { std::ofstream(File(), std::ios::binary) << text; }
    int Leftovers() const {
        int n = 0;
        for (const auto& e : fs::directory_iterator(root))
            if (e.path().filename() != CredentialStore::kFileName) ++n;
        return n;
    }
    LogCapture log;
};

const std::string kTokenA(64, 'a');
const std::string kTokenB = std::string(32, 'b') + std::string(32, 'c');

TEST_F(CredentialStoreTest, OneAccountsTokenInAnOwnerOnlyFile) {
    EXPECT_FALSE(CredentialStore::Load("ana@example.com"));
    ASSERT_TRUE(CredentialStore::Save("ana@example.com", kTokenA));
    struct stat st {};
    ASSERT_EQ(::stat(File().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(CredentialStore::Load("ana@example.com"), kTokenA);
    EXPECT_FALSE(CredentialStore::Load("luz@example.com")) << "another account's token is not handed out";
    EXPECT_TRUE(CredentialStore::Exists()) << "and not deleted for it";
    ASSERT_TRUE(CredentialStore::Save("luz@example.com", kTokenB));
    EXPECT_EQ(CredentialStore::Load("luz@example.com"), kTokenB);
    EXPECT_TRUE(CredentialStore::Delete());
    EXPECT_FALSE(fs::exists(File()));
    EXPECT_TRUE(CredentialStore::Delete()) << "nothing left to delete is fine";
}

TEST_F(CredentialStoreTest, WhatTheStoreDidNotWriteIsRefusedAndTheFileDeleted) {
    const std::string good = CredentialStore::Format({"ana@example.com", kTokenA});
    const char* const bad[] = {
        "",
        "not json",
        "[1,2]",
        R"({"format":2,"account":"ana@example.com","token":"aaaaaaaaaaaaaaaaaaaa"})",
        R"({"format":1,"account":"ana@example.com","token":"short"})",
        R"({"format":1,"account":"ana@example.com","token":"has a space in it here"})",
        R"({"format":1,"account":"","token":"aaaaaaaaaaaaaaaaaaaa"})",
        R"({"format":1,"account":"ana@example.com"})",
        R"({"format":1,"account":7,"token":"aaaaaaaaaaaaaaaaaaaa"})",
        R"({"format":"1","account":"ana@example.com","token":"aaaaaaaaaaaaaaaaaaaa"})",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        Put(text);
        EXPECT_FALSE(CredentialStore::Load("ana@example.com"));
        EXPECT_FALSE(fs::exists(File()));
    }
    Put(good.substr(0, good.size() / 2));
    EXPECT_FALSE(CredentialStore::Load("ana@example.com")) << "a torn file";
    Put(good);
    EXPECT_EQ(CredentialStore::Load("ana@example.com"), kTokenA);
    // Nothing that is not a token is stored either, and the log never holds one.
    EXPECT_FALSE(CredentialStore::Save("ana@example.com", "short"));
    EXPECT_FALSE(CredentialStore::Save("", kTokenA));
    for (const auto& e : log.Entries()) EXPECT_EQ(e.text.find(kTokenA), std::string::npos);
}

// A child rewrites the credential between two tokens until killed; after every
// kill the file holds one of them whole, and no temporary file is left for
// the reader to trip on.
TEST_F(CredentialStoreTest, AWriteKilledAtAnyMomentLeavesTheOldTokenOrTheNew) {
    // A kill loses nothing that reached the page cache, so memory shows the same
    // as a disk, without the disk's sync times between kills.
    std::error_code ec;
    if (fs::is_directory("/dev/shm", ec)) {
        std::string pattern = "/dev/shm/zq-cred-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fs::remove_all(root, ec);
        root = pattern;
        DataFolder::SetRoot(root);
    }
    std::mt19937 random(20261227);
    const int kills = 60;
    bool written = false;  // a write has finished since the test began
    for (int kill = 0; kill < kills; ++kill) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Log::SetPrintLevel(3);
            for (int i = 0; i < 100000; ++i)
                if (!CredentialStore::Save("ana@example.com", i % 2 ? kTokenB : kTokenA)) ::_exit(3);
            ::_exit(0);
        }
        ::usleep(200 + random() % 12000);
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself, status " << status;
        if (!fs::exists(File())) {
            EXPECT_FALSE(written) << "kill " << kill << ": a finished write was lost";
            continue;
        }
        written = true;
        std::ifstream in(File(), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        std::optional<CredentialStore::Credential> c = CredentialStore::Parse(text);
        ASSERT_TRUE(c) << "kill " << kill << " left: " << text.size() << " bytes";
        EXPECT_TRUE(c->token == kTokenA || c->token == kTokenB);
        EXPECT_TRUE(CredentialStore::Load("ana@example.com"));
        EXPECT_EQ(Leftovers(), 0) << "a start clears what a cut-short write left, a token among it";
    }
    EXPECT_TRUE(written) << "no kill landed after a finished write";
}

}  // namespace
}  // namespace platform
