// "save.dat" against an independent reader: Mono's binary formatter with C#
// records of the same names reads our stream, and writes one we read back.
// Skipped where Mono is not installed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/state/SaveData.h"
#include "platform/store/Files.h"

namespace game {
namespace {

// Reads the stream named by the first argument, prints chosen fields, adds one to monedas and
// writes the tree to the second. The formatter matches members by name, so a field renamed in the
// C++ tree has to be renamed here too. The binder swaps the library name for this program's in
// both directions, also inside generic names such as a list of challenge records, so the stream
// written back carries the library name again. S prints a null string as "null", which keeps it
// apart from an empty one.
const char* kProgram = R"cs(
using System;
using System.Collections.Generic;
using System.IO;
using System.Reflection;
using System.Runtime.Serialization;
using System.Runtime.Serialization.Formatters.Binary;

[Serializable] public class PlayerInfo { public bool agreedment; public bool argentina; public string userName; public string realName;
    public string dni; public string city; public string streetAdrees; public string phone; public string mail; public bool readyToPlay; }
[Serializable] public class GlobalDataSave { public int currentLevelIndex; public string authorName; public int version; public int rankPoints;
    public int trophies; public bool trophyHidden; public bool rewardChainActivated; public int currentRewardIndex; public string InitialRewardTime;
    public int currentDailyRewardIndex; public string initialDailyRewardTime; public PlayerInfo dremloChallengePlayerInfo; }
[Serializable] public class CurrencyDataSave { public int monedas; public int gemas; }
[Serializable] public class RopaDataSave { public List<string> ropasID; public string[] ropaEquipadaPorCategoria; }
[Serializable] public class LevelDataSave { public List<string> levelsResults; }
[Serializable] public class PetDataSave { public List<string> pets; }
[Serializable] public class ChallengeLevelSaveData { public string challengeLevelId; public List<string> levelResults; public int levelIndex;
    public int actualScore; public int highScore; public int timesWon; public bool active; public bool inGame; public bool inCloud; public string startedTime; }
[Serializable] public class ChallengeDataSave { public List<ChallengeLevelSaveData> challengeLevels; }
[Serializable] public class CodesDataSave { public List<string> codesID; }
public enum PowerUpType { Shield = 0 }
[Serializable] public class PowerUpItemData { public PowerUpType powerUpType; public int amount; public bool active; }
[Serializable] public class PowerUpDataSave { public List<PowerUpItemData> powerUps; }
[Serializable] public class SaveData { public GlobalDataSave globalData; public CurrencyDataSave currencyData; public RopaDataSave ropaData;
    public LevelDataSave levelData; public PetDataSave petData; public ChallengeDataSave challengesData; public CodesDataSave codesData;
    public PowerUpDataSave powerupData; }

// The stream names the game's library; here the classes live in this program.
class Binder : SerializationBinder {
    const string Library = "ZunQuenzo.Save, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
    public override Type BindToType(string assemblyName, string typeName) {
        Assembly self = Assembly.GetExecutingAssembly();
        typeName = typeName.Replace(Library, self.FullName);
        if (assemblyName == Library) return self.GetType(typeName, true);
        return Type.GetType(typeName + ", " + assemblyName, true);
    }
    public override void BindToName(Type t, out string assemblyName, out string typeName) {
        assemblyName = t.Assembly == Assembly.GetExecutingAssembly() ? Library : t.Assembly.FullName;
        typeName = t.FullName.Replace(Assembly.GetExecutingAssembly().FullName, Library);
    }
}

static class Program {
    static string S(string s) { return s == null ? "null" : s; }
    static int Main(string[] args) {
        var f = new BinaryFormatter();
        f.Binder = new Binder();
        SaveData d;
        using (var s = File.OpenRead(args[0])) d = (SaveData)f.Deserialize(s);
        var g = d.globalData;
        Console.WriteLine("level=" + g.currentLevelIndex + " author=" + S(g.authorName) + " rank=" + g.rankPoints + " hidden=" + g.trophyHidden);
        Console.WriteLine("user=" + S(g.dremloChallengePlayerInfo.userName) + " dni=" + S(g.dremloChallengePlayerInfo.dni));
        Console.WriteLine("monedas=" + d.currencyData.monedas + " gemas=" + d.currencyData.gemas);
        Console.WriteLine("ropas=" + string.Join("|", d.ropaData.ropasID) + " equipada=" + string.Join("|", d.ropaData.ropaEquipadaPorCategoria));
        Console.WriteLine("results=" + d.levelData.levelsResults.Count + " pets=" + string.Join("|", d.petData.pets));
        foreach (var c in d.challengesData.challengeLevels)
            Console.WriteLine("challenge=" + c.challengeLevelId + ":" + c.levelIndex + ":" + c.highScore + ":" + c.inGame + ":" + S(c.startedTime));
        foreach (var p in d.powerupData.powerUps) Console.WriteLine("powerup=" + p.powerUpType + ":" + p.amount + ":" + p.active);
        Console.WriteLine("codes=" + string.Join("|", d.codesData.codesID));
        d.currencyData.monedas += 1;
        using (var s = File.Create(args[1])) f.Serialize(s, d);
        return 0;
    }
}
)cs";

// The shell's "command -v" exits with zero only when the tool can be found, and its output is
// thrown away.
bool Found(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

// Standard error is merged into the returned text, so a compiler message or an unhandled exception
// shows up in the failed assertion. It also means that a stray warning from Mono would break the
// exact comparison of the output.
std::string RunCommand(const std::string& command, int& status) {
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return out;
    // Output is gathered in blocks of up to 512 bytes until a read returns nothing. The byte count
    // is passed along, since the buffer has no terminating zero.
    std::array<char, 512> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    // Waits for the command to end and gives its wait status, not the bare exit code. Zero still
    // means a normal exit with code 0, so callers compare with zero and nothing else.
    status = pclose(p);
    return out;
}

TEST(SaveNrbfMono, ReadByTheBinaryFormatterAndItsStreamReadBack) {
    if (!Found("mcs") || !Found("mono")) GTEST_SKIP() << "Mono (mcs, mono) is not installed";
    std::string dirText = (std::filesystem::temp_directory_path() / "zq-mono-XXXXXX").string();
    // The call replaces the X's in place with a unique ending, so it needs a writable string, and
    // the path is built only after it.
    ASSERT_NE(mkdtemp(dirText.data()), nullptr);
    std::filesystem::path dir = dirText;
    // The temporary stream closes at the end of this statement, so the source is fully on disk
    // before the compiler reads it.
    std::ofstream(dir / "Check.cs") << kProgram;
    int status = 0;
    std::string built = RunCommand("mcs -nologo -out:" + (dir / "check.exe").string() + " " + (dir / "Check.cs").string(), status);
    ASSERT_EQ(status, 0) << built;

    // Most values differ from the defaults, so a field that is lost or swapped on the way shows in
    // the printed text or in the final comparison.
    SaveData s;
    s.globalData.currentLevelIndex = 4;
    s.globalData.authorName = "Ana";
    s.globalData.rankPoints = 93;
    s.globalData.trophyHidden = true;
    s.globalData.dremloChallengePlayerInfo.userName = "ana99";
    // The negative amount checks that the sign survives both directions.
    s.currencyData = {1234, -20};
    s.ropaData.ropasID = {"top_neon", "bot_neon"};
    // Only the number of results is printed; their text is covered by the comparison of whole
    // trees at the end.
    s.levelData.levelsResults = {"{}", "{}", "{}"};
    s.petData.pets = {"Basic"};
    ChallengeLevelSaveData c("challenge_1", true, true);
    c.levelIndex = 2;
    c.highScore = 5000;
    // The second challenge keeps its default numbers and passes false for both flags, so the two
    // records differ in every printed field but the start time.
    s.challengesData.challengeLevels = {c, ChallengeLevelSaveData("challenge_2", false, false)};
    s.codesData.codesID = {"code_oro_500"};
    s.powerupData.powerUps = {PowerUpItemData{PowerUpType::Shield, 3, true}};
    ASSERT_TRUE(platform::Files::WriteBytes(dir / "save.dat", s.ToNrbf()));

    std::string out = RunCommand("mono " + (dir / "check.exe").string() + " " + (dir / "save.dat").string() + " " +
                              (dir / "back.dat").string(),
                          status);
    ASSERT_EQ(status, 0) << out;
    // The lines follow the program's print order, with True and False as .NET writes them. The
    // five equipada names are not set above, so they come from a default tree. An untouched dni
    // arrives as null, while an unset start time arrives as an empty string, which is why the
    // challenge lines end in a colon.
    EXPECT_EQ(out,
              "level=4 author=Ana rank=93 hidden=True\n"
              "user=ana99 dni=null\n"
              "monedas=1234 gemas=-20\n"
              "ropas=top_neon|bot_neon equipada=top_basic|bot_basic|feet_basic|face_empty|face_hair_gris\n"
              "results=3 pets=Basic\n"
              "challenge=challenge_1:2:5000:True:\n"
              "challenge=challenge_2:0:0:False:\n"
              "powerup=Shield:3:True\n"
              "codes=code_oro_500\n");

    std::string error;
    // This stream was laid out by Mono and not by our writer, so the reader is tested on a layout
    // it did not produce itself.
    std::optional<SaveData> back = SaveData::FromNrbf(*platform::Files::ReadBytes(dir / "back.dat"), &error);
    ASSERT_TRUE(back) << error;
    // Repeats the program's change, 1234 to 1235. Had the original file been read by mistake, the
    // trees would differ here. The comparison also covers the fields that are not printed.
    s.currencyData.monedas += 1;
    EXPECT_EQ(*back, s);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace game
