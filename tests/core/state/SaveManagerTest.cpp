// The save manager on the headless engine: start-up, damaged files, and the
// cloud-copy rules against a scripted back end.
#include "core/state/SaveManager.h"

#include <gtest/gtest.h>

#include <fstream>

#include "backend/BackendManager.h"
#include "platform/engine/Log.h"
#include "platform/serial/NrbfReader.h"
#include "platform/serial/NrbfWriter.h"
#include "platform/store/Files.h"
#include "platform/store/Preferences.h"
#include "tests/support/Harness.h"

namespace game {
namespace {

using platform::GameObject;
using platform::LogCapture;
namespace Files = platform::Files;

// A back end whose transfers answer when the test says so.
class ScriptedBackend : public BackendManager {
public:
    std::vector<std::string> uploads;  // the cloud bodies sent
    int listings = 0;

    // Sends nothing while logged out or while another transfer holds the lock. The body is built
    // from the tree at the moment of the call, so a test can tell which state was sent. The lock
    // is not taken, so an upload counts as finished at once; a test that needs a transfer under
    // way sets globalFileLock itself.
    void UploadFile(const std::string& fileName) override {
        if (!isLogged || globalFileLock != 0) return;
        EXPECT_EQ(fileName, "SaveCloud.dat");
        uploads.push_back(SaveManager::save->ToCloudJson());
    }
    // Clears the previous answer and then holds the lock until AnswerListing is called. A test
    // that does not call it has a transfer that never ends.
    void LoadAllFiles() override {
        if (!isLogged || globalFileLock != 0) return;
        ++listings;
        entityFileJson.clear();
        fileListingFailed = false;
        globalFileLock = 1;
    }
    // The answer of a listing.
    void AnswerListing(std::map<std::string, std::optional<std::string>> files, bool failed = false) {
        // A file mapped to nullopt stands for one that was listed but could not be downloaded. The
        // lock is released last, once the answer is complete, because it is what the waiting code
        // watches.
        entityFileJson = std::move(files);
        fileListingFailed = failed;
        globalFileLock = 0;
    }
};

class SaveManagerTest : public ::testing::Test {
protected:
    testsupport::Harness h;
    ScriptedBackend* backend = nullptr;
    GameObject* managers = nullptr;

    // Stands for one launch of the game on the harness's folder. The back end is added before the
    // save manager so that it exists when the manager starts, and the frame lets that start run.
    // The returned reference is good until Stop.
    SaveManager& Start(bool withBackend = true) {
        managers = GameObject::Create("Managers");
        if (withBackend) backend = managers->AddComponent<ScriptedBackend>();
        SaveManager* m = managers->AddComponent<SaveManager>();
        h.Frames(1);
        return *m;
    }
    // Ends the run: the next Start reads the folder as a new process would.
    void Stop() {
        // The removal is carried out by the next frame. The back end goes with its object, so the
        // pointer is cleared rather than left dangling.
        platform::Destroy(managers);
        h.Frames(1);
        backend = nullptr;
    }
    std::filesystem::path SavePath() const { return h.dataDir() / "save.dat"; }
    // Passes the whole time in a single engine step, so a wait of fifteen minutes costs one frame.
    void AdvanceSeconds(double seconds) { h.engine().Step(seconds); }
};

TEST_F(SaveManagerTest, FirstStartWritesAFreshTreeAndTheNextStartReadsItBack) {
    ASSERT_FALSE(Files::Exists(SavePath()));
    Start();
    ASSERT_TRUE(SaveManager::initialized);
    ASSERT_TRUE(SaveManager::save);
    EXPECT_EQ(*SaveManager::save, SaveData{});
    ASSERT_TRUE(Files::Exists(SavePath()));
    // The file must be readable and writable by its owner and closed to everyone else.
    EXPECT_EQ((std::filesystem::status(SavePath()).permissions() & std::filesystem::perms::all),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    SaveManager::save->currencyData.monedas = 321;
    SaveManager::save->ropaData.ropasID.push_back("top_neon");
    SaveManager::Instance->SaveGameData(false);
    // Copied by value because Stop takes the live tree away, as the check below shows.
    SaveData written = *SaveManager::save;
    Stop();
    EXPECT_FALSE(SaveManager::save);

    Start();
    ASSERT_TRUE(SaveManager::save);
    EXPECT_EQ(*SaveManager::save, written);
    EXPECT_EQ(backend->currentPopUpToShow, BackendManager::PopUpToShowAtStart::Nothing);
}

TEST_F(SaveManagerTest, FirstStartWithALeftoverEmailArmsTheSessionClosedNotice) {
    // An email remembered without any save file means that this is not a new player but one whose
    // session is gone. The key is removed at the start, so the notice is not armed again by the
    // next one.
    platform::Preferences::SetString("Email", "ana@example.com");
    Start();
    EXPECT_EQ(backend->currentPopUpToShow, BackendManager::PopUpToShowAtStart::SessionClosed);
    EXPECT_FALSE(platform::Preferences::HasKey("Email"));
}

TEST_F(SaveManagerTest, ADamagedFileIsKeptAsideAndThePreviousCopyOrAFreshTreeIsUsed) {
    Start();
    SaveManager::save->currencyData.gemas = 5;
    // Each save moves the file before it into the backup, so after the second one "save.dat" holds
    // 9 gems and the backup 5.
    SaveManager::Instance->SaveGameData(false);  // the fresh file becomes the backup
    SaveManager::save->currencyData.gemas = 9;
    SaveManager::Instance->SaveGameData(false);
    Stop();

    // The order of the rounds matters. The first tears the file with 9 gems and gets the 5 of the
    // backup; the second tears the file restored by the first and removes the backup, so a fresh
    // tree with 0 gems is all that is left.
    for (bool withBackup : {true, false}) {
        SCOPED_TRACE(withBackup ? "with a backup" : "without a backup");
        std::vector<std::uint8_t> bytes = *Files::ReadBytes(SavePath());
        bytes.resize(bytes.size() / 2);  // a torn file
        ASSERT_TRUE(Files::WriteBytes(SavePath(), bytes));
        if (!withBackup) {
            ASSERT_TRUE(Files::Delete(SaveManager::BackupPath()));
        }

        LogCapture log;
        Start();
        EXPECT_TRUE(SaveManager::initialized) << "a damaged file never holds up the start";
        EXPECT_EQ(SaveManager::save->currencyData.gemas, withBackup ? 5 : 0);
        EXPECT_TRUE(log.Contains(platform::LogLevel::Error, withBackup ? "se usa la copia anterior" : "se empieza un save nuevo"));
        std::vector<std::string> aside = Files::List(h.dataDir(), "save.dat.damaged-*");
        // The damaged file of the first round is still there in the second, so the count goes from
        // 1 to 2: a later one must not overwrite an earlier one.
        EXPECT_EQ(aside.size(), withBackup ? 1u : 2u);
        EXPECT_TRUE(SaveData::FromNrbf(*Files::ReadBytes(SavePath()))) << "a good file is back in place";
        Stop();
    }
}

// Every way "save.dat" can be unusable beside a good backup: the backup is loaded
// and put back in place before anything moves, the player hears of it, and the
// game goes on saving over it.
TEST_F(SaveManagerTest, AGoodBackupStandsInForAMissingOrUnusableFile) {
    enum class Damage { Missing, Torn, Empty, Folder, LinkOut };
    std::string outside = (std::filesystem::temp_directory_path() / "zq-outside-XXXXXX").string();
    ASSERT_NE(mkdtemp(outside.data()), nullptr);
    // Removes the outside folder when the test returns, also when an ASSERT ends it early.
    struct Cleanup {
        std::string dir;
        ~Cleanup() {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    } cleanup{outside};
    for (Damage damage : {Damage::Missing, Damage::Torn, Damage::Empty, Damage::Folder, Damage::LinkOut}) {
        SCOPED_TRACE(static_cast<int>(damage));
        Start();
        SaveManager::save->currencyData.gemas = 5;
        SaveManager::Instance->SaveGameData(false);
        SaveManager::save->currencyData.gemas = 9;
        SaveManager::Instance->SaveGameData(false);  // the backup now holds 5 gems
        Stop();

        // The good save with 9 gems. Finding 9 after the restart would mean that the damaged file
        // or the link had been used, since the backup holds 5.
        std::vector<std::uint8_t> bytes = *Files::ReadBytes(SavePath());
        switch (damage) {
            case Damage::Missing: ASSERT_TRUE(Files::Delete(SavePath())); break;
            case Damage::Torn:
                bytes.resize(bytes.size() / 2);
                ASSERT_TRUE(Files::WriteBytes(SavePath(), bytes));
                break;
            case Damage::Empty: ASSERT_TRUE(Files::WriteBytes(SavePath(), {})); break;
            // The folder gets a file inside because an empty one could be removed or replaced
            // without loss, and the test must see that its content survives.
            case Damage::Folder:
                ASSERT_TRUE(Files::Delete(SavePath()));
                ASSERT_TRUE(Files::CreateFolder(SavePath()));
                ASSERT_TRUE(Files::WriteText(SavePath() / "inside.txt", "x"));
                break;
            case Damage::LinkOut:
                // A link to a good save elsewhere is not the game's file: never read or written through.
                ASSERT_TRUE(Files::WriteBytes(std::filesystem::path(outside) / "save.dat", bytes));
                ASSERT_TRUE(Files::Delete(SavePath()));
                std::filesystem::create_symlink(std::filesystem::path(outside) / "save.dat", SavePath());
                break;
        }

        LogCapture log;
        Start();
        ASSERT_TRUE(SaveManager::initialized);
        EXPECT_EQ(SaveManager::save->currencyData.gemas, 5);
        EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "se usa la copia anterior"));
        std::optional<std::vector<std::uint8_t>> restored = Files::ReadBytes(SavePath());
        ASSERT_TRUE(restored) << "the backup is back in place as save.dat";
        EXPECT_EQ(SaveData::FromNrbf(*restored)->currencyData.gemas, 5);
        std::vector<std::string> aside = Files::List(h.dataDir(), "save.dat.damaged-*");
        // Files::List does not serve to find a folder, so the directory is walked directly here.
        // In the other cases one file is set aside, or the link itself, and a missing file leaves
        // nothing to set aside.
        if (damage == Damage::Folder) {
            std::error_code ec;
            std::vector<std::string> folders;
            for (const auto& e : std::filesystem::directory_iterator(h.dataDir(), ec))
                if (e.is_directory() && e.path().filename().string().starts_with("save.dat.damaged-"))
                    folders.push_back(e.path().filename().string());
            ASSERT_EQ(folders.size(), 1u) << "the folder is kept aside, not removed";
            EXPECT_TRUE(Files::Exists(h.dataDir() / folders[0] / "inside.txt"));
        } else {
            EXPECT_EQ(aside.size(), damage == Damage::Missing ? 0u : 1u);
        }

        // Saving goes on, and two saves later the backup still holds a real save.
        SaveManager::save->currencyData.gemas = 11;
        // The first save writes 11 gems and the second moves them to the backup as it writes 12.
        // Both numbers are checked below, so the restored file takes part in the rotation like any
        // other.
        SaveManager::Instance->SaveGameData(false);
        SaveManager::save->currencyData.gemas = 12;
        SaveManager::Instance->SaveGameData(false);
        EXPECT_FALSE(log.Contains("No se pudo escribir"));
        Stop();
        EXPECT_EQ(SaveData::FromNrbf(*Files::ReadBytes(SaveManager::BackupPath()))->currencyData.gemas, 11);
        Start();
        EXPECT_EQ(SaveManager::save->currencyData.gemas, 12);
        Stop();
        // The outside save still has its 9 gems, so neither the restore nor the later saves
        // followed the link. The permissions are compared too, since a change of mode through the
        // link would leave the content as it was.
        if (damage == Damage::LinkOut) {
            EXPECT_EQ(SaveData::FromNrbf(*Files::ReadBytes(std::filesystem::path(outside) / "save.dat"))
                          ->currencyData.gemas,
                      9)
                << "the file elsewhere is as it was";
            EXPECT_EQ(std::filesystem::status(std::filesystem::path(outside) / "save.dat").permissions(),
                      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        }
        // Empties the folder so that the next kind of damage begins with a first start, free of
        // backups and set-aside files from this one.
        std::filesystem::remove_all(h.dataDir());
        std::filesystem::create_directories(h.dataDir());
    }
}

// A fresh tree made in place of the player's (a log-out, an account without a cloud
// copy) never pushes the last good copy out of the backup; the next good load may.
TEST_F(SaveManagerTest, OnlyATreeFromAGoodLoadReplacesTheBackup) {
    // Reads the backup from disk at each call, so every check sees its state at that moment.
    auto backupGems = [&] { return SaveData::FromNrbf(*Files::ReadBytes(SaveManager::BackupPath()))->currencyData.gemas; };
    Start();
    SaveManager::save->currencyData.gemas = 7;
    SaveManager::Instance->SaveGameData(false);
    Stop();
    Start();  // a good load of 7 gems
    // Swaps the loaded tree for a fresh one while the folder still holds the player's 7 gems.
    SaveManager::Instance->InitializeSaveManager();
    // One save would not be enough to show the rule. If every save rotated the files, the first
    // would put the 7 gems in the backup and the second would push them out with an empty tree.
    for (int i = 0; i < 3; ++i) SaveManager::Instance->SaveGameData(false);
    EXPECT_EQ(backupGems(), 7);
    EXPECT_EQ(SaveData::FromNrbf(*Files::ReadBytes(SavePath()))->currencyData.gemas, 0);
    Stop();
    // What counts is where the tree came from, not what it holds: the same empty tree, now read
    // from a good file, may replace the backup. The next save therefore brings the backup down to
    // 0 gems.
    Start();  // the fresh tree, now loaded from the file
    SaveManager::save->currencyData.gemas = 1;
    SaveManager::Instance->SaveGameData(false);
    EXPECT_EQ(backupGems(), 0);
}

// A string that is not UTF-8 (a display name from the back end, say) costs neither
// the file nor the rest of the tree: it is written replaced, as the cloud form does.
TEST_F(SaveManagerTest, TextThatIsNotUtf8IsSavedReplacedAndTheRestWithIt) {
    Start();
    LogCapture log;
    // The byte C3 opens a sequence of two bytes, but "(" cannot continue it. The lone byte becomes
    // U+FFFD, written EF BF BD, and the "(" is kept.
    SaveManager::save->globalData.authorName = "Ana\xC3(";
    // The literal is split because a hex escape takes every hex digit that follows, and the "ca"
    // of "cat" would become part of it.
    SaveManager::save->petData.pets = {"Basic", "\xFF" "cat"};
    SaveManager::save->currencyData.monedas = 40;
    SaveManager::Instance->SaveGameData(false);
    EXPECT_EQ(log.Count(platform::LogLevel::Error), 0);
    std::optional<SaveData> onDisk = SaveData::FromNrbf(*Files::ReadBytes(SavePath()));
    ASSERT_TRUE(onDisk);
    // The same tree goes through the cloud form as well, and both must replace the text alike, or
    // a player's name would depend on which copy was loaded.
    std::optional<SaveData> cloud = SaveData::FromCloudJson(SaveManager::save->ToCloudJson());
    EXPECT_EQ(onDisk->currencyData.monedas, 40);
    EXPECT_EQ(onDisk->globalData.authorName, "Ana\xEF\xBF\xBD(");
    EXPECT_EQ(onDisk->globalData.authorName, cloud->globalData.authorName);
    EXPECT_EQ(onDisk->petData.pets, cloud->petData.pets);
}

// Temporary files of writes that a crash cut short go at the next start, those of
// every file the game writes in its folder and its levels' folder; other hidden
// files stay.
TEST_F(SaveManagerTest, TheStartRemovesUnfinishedWrites) {
    Start();
    SaveManager::Instance->SaveGameData(false);
    Stop();
    ASSERT_TRUE(Files::CreateFolder(h.dataDir() / "Creados"));
    // The names have a dot, the name of the target file, ".tmp-" and six characters. One target
    // begins with a dot itself, which gives the two dots, and one lies in the levels' folder.
    const char* stale[] = {".save.dat.tmp-a1B2c3",     ".save.dat.bak.tmp-Zz9yX8", ".prefs.json.tmp-0aZ9bY",
                           ".notifications.json.tmp-Q1w2E3", "..write-check.tmp-abcdef",
                           "Creados/.nivelcustom_0.json.tmp-X1y2Z3"};
    for (const char* name : stale) ASSERT_TRUE(Files::WriteText(h.dataDir() / name, "half a save"));
    // Begins like a temporary file of the preferences but lacks the ".tmp-" part, so a clean-up
    // that matched too widely would take it.
    ASSERT_TRUE(Files::WriteText(h.dataDir() / ".prefs.json.keep", "x"));
    Start();
    for (const char* name : stale) EXPECT_FALSE(Files::Exists(h.dataDir() / name)) << name;
    EXPECT_TRUE(Files::Exists(h.dataDir() / ".prefs.json.keep"));
    EXPECT_TRUE(SaveManager::initialized);
}

// One string that is not UTF-8 costs neither the file nor the progress newer than
// the backup: it reads replaced, as .NET reads it.
TEST_F(SaveManagerTest, AStringThatIsNotUtf8ReadsReplacedAndTheFileIsKept) {
    Start();
    SaveManager::save->currencyData.gemas = 3;
    SaveManager::Instance->SaveGameData(false);
    SaveManager::save->currencyData.gemas = 7;
    SaveManager::save->globalData.authorName = "Ana";
    SaveManager::Instance->SaveGameData(false);  // the backup holds 3 gems
    Stop();
    std::vector<std::uint8_t> bytes = *Files::ReadBytes(SavePath());
    std::string text(bytes.begin(), bytes.end());
    std::size_t at = text.find("Ana");
    ASSERT_NE(at, std::string::npos);
    // Overwrites the "n" in place. The length of the string and of the file stays the same, so the
    // format remains sound and the text is the only thing wrong.
    bytes[at + 1] = 0xFF;
    ASSERT_TRUE(Files::WriteBytes(SavePath(), bytes));

    LogCapture log;
    Start();
    // 7 gems come from the file itself; 3 would mean that it had been refused and the backup used.
    EXPECT_EQ(SaveManager::save->currencyData.gemas, 7);
    EXPECT_EQ(SaveManager::save->globalData.authorName, "A\xEF\xBF\xBD" "a");
    EXPECT_EQ(log.Count(platform::LogLevel::Error), 0);
    EXPECT_TRUE(Files::List(h.dataDir(), "save.dat.damaged-*").empty());
    // The replacement happens in memory only. The bad byte is still on disk after the start, since
    // reading must not write.
    EXPECT_EQ(*Files::ReadBytes(SavePath()), bytes) << "nothing rewritten at start";
}

// A good save followed by megabytes of anything is larger than any save: refused
// before it is read, kept aside whole, and the backup used.
TEST_F(SaveManagerTest, AFileLargerThanAnySaveIsKeptAsideUnread) {
    Start();
    SaveManager::save->currencyData.gemas = 3;
    SaveManager::Instance->SaveGameData(false);
    // The second save changes nothing in the tree; it is there to move a file with 3 gems into the
    // backup.
    SaveManager::Instance->SaveGameData(false);  // the backup holds 3 gems
    Stop();
    std::vector<std::uint8_t> bytes = *Files::ReadBytes(SavePath());
    // One byte over the limit. The save at the front is still whole, so a reader that ignored the
    // size could accept it.
    bytes.resize(SaveManager::TAMANO_MAXIMO_SAVE + 1, 0);
    ASSERT_TRUE(Files::WriteBytes(SavePath(), bytes));

    LogCapture log;
    Start();
    EXPECT_EQ(SaveManager::save->currencyData.gemas, 3);
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "mas de lo que puede ocupar un save"));
    std::vector<std::string> aside = Files::List(h.dataDir(), "save.dat.damaged-*");
    ASSERT_EQ(aside.size(), 1u);
    // The size is compared because the file must be set aside complete, not cut down to the limit.
    EXPECT_EQ(std::filesystem::file_size(h.dataDir() / aside[0]), bytes.size());
}

// A small file whose references to one string would expand into a huge tree is
// refused before it is copied out, and handled as any damaged file.
TEST_F(SaveManagerTest, AFileThatExpandsPastTheBudgetIsKeptAside) {
    Start();
    SaveManager::save->currencyData.gemas = 3;
    SaveManager::Instance->SaveGameData(false);
    SaveManager::Instance->SaveGameData(false);  // the backup holds 3 gems
    Stop();

    // Starts from a real save and changes just the list of pets, so that nothing but the expansion
    // can make the file unacceptable.
    platform::NrbfReadResult read = platform::NrbfReader::Read(*Files::ReadBytes(SavePath()));
    ASSERT_TRUE(read.Ok()) << read.error;
    platform::NrbfObjectPtr pets = read.RootObject()->GetObject("petData")->GetObject("pets");
    auto text = std::make_shared<const std::string>(std::string(8192, 'p'));
    // 4000 entries share one string of 8192 characters. In the file the string is stored once, but
    // copied out it would take 4000 x 8192 = 32768000 bytes.
    std::vector<platform::NrbfValue> refs(4000, platform::NrbfValue(platform::NrbfString(text)));
    // A .NET list is stored as its array and its count, so both fields are changed together to
    // keep the list consistent.
    pets->Find("_items")->value = platform::NrbfMakeArray(platform::NrbfMemberType::String(), refs);
    pets->Find("_size")->value = std::int32_t{4000};
    platform::NrbfWriteResult bomb = platform::NrbfWriter::Write(read.root);
    ASSERT_TRUE(bomb.Ok()) << bomb.error;
    // Makes sure that the file is refused for what it expands to, since at this size the limit on
    // the file's length does not come into play.
    ASSERT_LT(bomb.bytes.size(), 64u * 1024u) << "a few kilobytes on disk";
    ASSERT_TRUE(Files::WriteBytes(SavePath(), bomb.bytes));

    LogCapture log;
    Start();
    EXPECT_EQ(SaveManager::save->currencyData.gemas, 3);
    // The backup was made with no pets, so an empty list shows that no part of the refused tree
    // was kept.
    EXPECT_TRUE(SaveManager::save->petData.pets.empty());
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "se usa la copia anterior"));
    EXPECT_EQ(Files::List(h.dataDir(), "save.dat.damaged-*").size(), 1u);
}

TEST_F(SaveManagerTest, UnforcedCopiesWaitForTheInterval) {
    SaveManager& m = Start();
    backend->LoggedWithMail(true);
    // 899 seconds are not enough and 901 are, so the interval lies at 900. The save made at 899
    // must not restart the count, or the one two seconds later would not upload either.
    AdvanceSeconds(899);
    m.SaveGameData(false);
    EXPECT_TRUE(backend->uploads.empty());
    AdvanceSeconds(2);  // 901 s since start
    LogCapture log;
    m.SaveGameData(false);
    EXPECT_EQ(backend->uploads.size(), 1u);
    EXPECT_TRUE(log.Contains("Subo un save en la nube, sin forzar"));
    // The count now runs from the last upload: another 899 seconds hold the copy back and two more
    // let it go.
    AdvanceSeconds(899);
    m.SaveGameData(false);
    EXPECT_EQ(backend->uploads.size(), 1u);
    AdvanceSeconds(2);
    m.SaveGameData(false);
    EXPECT_EQ(backend->uploads.size(), 2u);

    // Forced copies go at once, whatever the interval.
    m.SaveGameData(true);
    EXPECT_EQ(backend->uploads.size(), 3u);
    EXPECT_TRUE(log.Contains("Fuerzo un save a la nube"));
}

TEST_F(SaveManagerTest, TheIntervalIsSpentEvenWhenNobodyIsLoggedIn) {
    SaveManager& m = Start();
    AdvanceSeconds(901);
    // The interval has passed, so this save uses it up although nothing can be uploaded. The
    // log-in just after it finds a new interval running, and its first unforced save does not
    // upload.
    m.SaveGameData(false);
    EXPECT_TRUE(backend->uploads.empty());
    backend->LoggedWithMail(true);
    m.SaveGameData(false);
    EXPECT_TRUE(backend->uploads.empty());
}

TEST_F(SaveManagerTest, ACopyAskedDuringATransferWaitsForItAndCarriesTheLatestTree) {
    SaveManager& m = Start();
    backend->LoggedWithMail(true);
    // Taken by hand to imitate a transfer already under way, as UploadFile of this back end does
    // not hold the lock.
    backend->globalFileLock = 1;
    m.SaveGameData(true);
    SaveManager::save->currencyData.monedas = 77;
    m.SaveGameData(true);
    h.Frames(5);
    EXPECT_TRUE(backend->uploads.empty());
    backend->globalFileLock = 0;
    h.Frames(1);
    ASSERT_EQ(backend->uploads.size(), 1u) << "one upload for the saves made meanwhile";
    // The first request was made before the 77 coins existed. Finding them in the body shows that
    // the tree is turned into text when the upload starts, not when it is asked for.
    EXPECT_EQ(SaveData::FromCloudJson(backend->uploads[0])->currencyData.monedas, 77);
    // More frames after the upload, to show that the second request did not stay queued behind the
    // first.
    h.Frames(3);
    EXPECT_EQ(backend->uploads.size(), 1u);
}

TEST_F(SaveManagerTest, AWaitingCopyIsDroppedOnLogOutOrWhenALogInStarts) {
    SaveManager& m = Start();
    for (bool logOut : {true, false}) {
        backend->LoggedWithMail(true);
        backend->globalFileLock = 1;
        m.SaveGameData(true);
        h.Frames(2);
        // The two ways to drop the copy: the log-out, which the waiting copy must notice by
        // itself, and the explicit stop used when a log-in begins.
        if (logOut)
            backend->LoggedWithMail(false);
        else
            m.StopCloudCoroutine();
        h.Frames(2);
        // Everything the copy was waiting for is now in place: logged in and no transfer. If it
        // had survived, it would go up in these frames and put one account's tree into another's.
        backend->LoggedWithMail(true);
        backend->globalFileLock = 0;
        h.Frames(3);
        EXPECT_TRUE(backend->uploads.empty()) << (logOut ? "log-out" : "log-in");
    }
}

// The download that follows a menu log-in, for each way it can end.
TEST_F(SaveManagerTest, CloudDownloadOutcomes) {
    SaveData cloud;
    cloud.currencyData.gemas = 40;
    cloud.globalData.version = 1;
    struct Case {
        const char* name;
        // The first flag says whether the log-in completes, the second whether the listing is ever
        // answered. With either one false, the wait has to end by its own limit.
        bool logsIn;
        bool answers;
        std::map<std::string, std::optional<std::string>> files;
        bool listingFails;
        // Where the player ends up: with the tree from the cloud, with a fresh one because the
        // account has no copy, or with the local tree because nothing certain is known about the
        // account's copy.
        enum { Cloud, Fresh, Local } ends;
    } cases[] = {
        {"cloud copy", true, true, {{"SaveCloud.dat", cloud.ToCloudJson()}}, false, Case::Cloud},
        {"no cloud file", true, true, {{"other.txt", "x"}}, false, Case::Fresh},
        {"never logs in", false, false, {}, false, Case::Local},
        {"transfer never ends", true, false, {}, false, Case::Local},
        {"download failed", true, true, {{"SaveCloud.dat", std::nullopt}}, false, Case::Local},
        {"listing failed", true, true, {}, true, Case::Local},
        {"not a save", true, true, {{"SaveCloud.dat", "not json"}}, false, Case::Local},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveManager& m = Start();
        // 500 coins mark the local tree, so it cannot be confused with the fresh one or with the
        // cloud's 40 gems.
        SaveManager::save->currencyData.monedas = 500;  // the local tree
        m.SaveGameData(false);
        int actions = 0;
        if (c.logsIn) backend->LoggedWithMail(true);
        m.WaitForCloudData([&] { ++actions; });
        h.Frames(2);
        if (c.answers) {
            // The back end is created anew by Start, so the count begins at 0 in each case.
            ASSERT_EQ(backend->listings, 1);
            backend->AnswerListing(c.files, c.listingFails);
        }
        // Runs past the longest wait, so the cases without an answer reach their end too, and a
        // callback fired twice would show in the count.
        h.Frames(SaveManager::COUNTER_LIMIT_LONG + 5);
        EXPECT_EQ(actions, 1);
        std::optional<SaveData> onDisk = SaveData::FromNrbf(*Files::ReadBytes(SavePath()));
        ASSERT_TRUE(onDisk);
        // Whatever the outcome, the file must agree with the tree in memory, or the next launch
        // would bring back a different one.
        EXPECT_EQ(*onDisk, *SaveManager::save);
        switch (c.ends) {
            // Compared with the cloud tree after its own trip through the text, so the check does
            // not depend on how the cloud form writes each field.
            case Case::Cloud: EXPECT_EQ(*SaveManager::save, *SaveData::FromCloudJson(cloud.ToCloudJson())); break;
            case Case::Fresh: EXPECT_EQ(*SaveManager::save, SaveData{}); break;
            case Case::Local:
                EXPECT_EQ(SaveManager::save->currencyData.monedas, 500);
                EXPECT_FALSE(backend->isLogged) << "nothing may upload over the account's copy";
                EXPECT_EQ(backend->currentPopUpToShow, BackendManager::PopUpToShowAtStart::ConectionError);
                break;
        }
        EXPECT_TRUE(backend->uploads.empty());
        Stop();
        // Both files go, so that the next case cannot load the tree of this one.
        Files::Delete(SavePath());
        Files::Delete(SaveManager::BackupPath());
    }
}

TEST_F(SaveManagerTest, WithoutABackEndEverySaveStillWritesTheFile) {
    SaveManager& m = Start(false);
    // With the interval over and the save forced below, both reasons for a cloud copy apply at
    // once, and the file must be written although there is no back end to take it.
    AdvanceSeconds(1000);
    SaveManager::save->petData.pets = {"Basic"};
    m.SaveGameData(true);
    EXPECT_EQ(SaveData::FromNrbf(*Files::ReadBytes(SavePath()))->petData.pets, std::vector<std::string>{"Basic"});
}

}  // namespace
}  // namespace game
