/*
 * Runs the custom level files through a full life on a real folder: a name is chosen, the text is
 * written, read, listed and deleted, and a LevelData saves itself through the same calls. Many
 * tests plant files straight into the Creados folder under root, so what MngFiles finds there does
 * not depend on its own writer. The file name is the gate to everything: a level is
 * nivelcustom_N.json with N from 0 to 999 and no leading zero, and other names are refused or
 * replaced. Log captures count warnings and errors, so how loudly a case is reported is part of
 * what is checked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "ContentTestSupport.h"
#include "core/content/LevelData.h"
#include "core/content/MngFiles.h"
#include "platform/engine/Log.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;

class MngFilesTest : public ConCarpetaDeDatos {
protected:
    // The folder is made first because an ofstream does not create missing folders and would fail
    // without a sign. A file already there is cut down to "{}".
    void Touch(const std::string& name) {
        fs::create_directories(MngFiles::PathArchivosCreados());
        std::ofstream(MngFiles::PathArchivosCreados() / name) << "{}";
    }
    // A failed read and an empty file both come back as "", so a caller that searches the text has
    // to make sure first that the file loads.
    std::string CargarTexto(const std::string& name) { return MngFiles::CargarNivelDeDisco(name).value_or(""); }
};

TEST_F(MngFilesTest, ListingWithoutTheFolderCreatesNothing) {
    EXPECT_TRUE(MngFiles::ListaDeNivelesEnDisco().empty());
    // Checked right after the listing and before any other call, so a folder made as a side effect
    // of listing would be seen here.
    EXPECT_FALSE(fs::exists(root / "Creados"));
    EXPECT_EQ(MngFiles::PathArchivosCreados(), root / "Creados");
}

TEST_F(MngFilesTest, NewNamesTakeTheFirstFreeNumber) {
    // Unlike listing, asking for a name does create the folder; the next check runs before Touch
    // could have made it.
    EXPECT_EQ(MngFiles::GenerarNombreDeArchivo(), "nivelcustom_0.json");
    EXPECT_TRUE(fs::is_directory(root / "Creados"));
    Touch("nivelcustom_0.json");
    Touch("nivelcustom_2.json");
    // With 0 and 2 taken the gap at 1 is filled, rather than going on from the highest number to
    // 3.
    EXPECT_EQ(MngFiles::GenerarNombreDeArchivo(), "nivelcustom_1.json");
    // Takes every number from 0 to 999. A four-digit number is not a level name, so the search has
    // nowhere left to go and gives back an empty string.
    for (int i = 0; i < 1000; ++i) Touch("nivelcustom_" + std::to_string(i) + ".json");
    EXPECT_EQ(MngFiles::GenerarNombreDeArchivo(), "") << "never a taken name";
}

TEST_F(MngFilesTest, WriteReadListDelete) {
    ASSERT_TRUE(MngFiles::GuardarNivelEnDisco("nivelcustom_4.json", "{\n    \"a\": 1\n}"));
    // A neighbour that is not a level: the listing must pass over it, and the later save and
    // delete must leave it alone.
    Touch("notas.txt");
    EXPECT_EQ(MngFiles::CargarNivelDeDisco("nivelcustom_4.json"), "{\n    \"a\": 1\n}\n") << "one line feed after the text";
    EXPECT_EQ(MngFiles::ListaDeNivelesEnDisco(), (std::vector<std::string>{"nivelcustom_4.json"}));
    EXPECT_TRUE(MngFiles::ExisteNivelEnDisco("nivelcustom_4.json"));
    // The mask keeps the group and others bits and ignores the owner's. Mode 0600 masked with 0077
    // gives 0 and passes, while 0644 would leave 0044 and fail.
    auto perms = fs::status(MngFiles::FullPathNivel("nivelcustom_4.json")).permissions();
    EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none) << "owner-only";
    auto folderPerms = fs::status(root / "Creados").permissions();
    EXPECT_EQ(folderPerms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none) << "owner-only";

    // The new text is shorter than the old one, so a write over the old bytes without cutting the
    // file would leave a tail behind the "x".
    ASSERT_TRUE(MngFiles::GuardarNivelEnDisco("nivelcustom_4.json", "x"));
    EXPECT_EQ(MngFiles::CargarNivelDeDisco("nivelcustom_4.json"), "x\n") << "replaced whole";
    std::vector<std::string> enCarpeta;
    for (const auto& e : fs::directory_iterator(root / "Creados")) enCarpeta.push_back(e.path().filename().string());
    // directory_iterator gives entries in no set order, so they are sorted before the exact
    // comparison.
    std::sort(enCarpeta.begin(), enCarpeta.end());
    EXPECT_EQ(enCarpeta, (std::vector<std::string>{"nivelcustom_4.json", "notas.txt"})) << "no temporary file left";

    EXPECT_TRUE(MngFiles::EliminarNivelDeDisco("nivelcustom_4.json"));
    EXPECT_FALSE(MngFiles::ExisteNivelEnDisco("nivelcustom_4.json"));
    EXPECT_TRUE(MngFiles::EliminarNivelDeDisco("nivelcustom_4.json")) << "already gone is success";

    // Opened after the earlier steps, so the single error counted belongs to reading the file that
    // was just deleted.
    platform::LogCapture log;
    EXPECT_EQ(MngFiles::CargarNivelDeDisco("nivelcustom_4.json"), std::nullopt);
    EXPECT_EQ(log.Count(platform::LogLevel::Error), 1);
}

TEST_F(MngFilesTest, NamesThatAreNotLevelNamesAreRefused) {
    // The folder must exist for "../victima.json" to lead to the planted file; through a missing
    // folder the path would reach nothing and the test would prove little.
    fs::create_directories(root / "Creados");
    std::ofstream(root / "victima.json") << "keep";
    // Besides paths that leave the folder, the list has plain names that stay inside it, such as
    // otro.json and nivelcustom_01.json. Those are refused for not fitting the pattern.
    for (const char* name : {"../victima.json", "sub/x.json", "..", "", "a\\b.json", "/tmp/x.json", "a..json",
                             "otro.json", "../nivelcustom_1.json", "nivelcustom_01.json"}) {
        platform::LogCapture log;
        EXPECT_FALSE(MngFiles::GuardarNivelEnDisco(name, "{}")) << name;
        EXPECT_FALSE(MngFiles::EliminarNivelDeDisco(name)) << name;
        EXPECT_FALSE(MngFiles::ExisteNivelEnDisco(name)) << name;
        EXPECT_EQ(MngFiles::CargarNivelDeDisco(name), std::nullopt) << name;
        EXPECT_TRUE(MngFiles::FullPathNivel(name).empty()) << name;
        // Five calls are made for each name and at least three must log an error; the lower bound
        // leaves open which of them do.
        EXPECT_GE(log.Count(platform::LogLevel::Error), 3) << name;
    }
    // Read after all the names were tried. A save that got through would have left "{}" here, and
    // a delete would have left nothing to read.
    std::ifstream in(root / "victima.json");
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, "keep");
}

TEST_F(MngFilesTest, FailedWriteIsReportedAsFailure) {
    // A plain file with the folder's name makes the write fail for any user, whereas permission
    // bits would not stop a test run as root.
    std::ofstream(root / "Creados") << "a file where the folder should be";
    platform::LogCapture log;
    EXPECT_FALSE(MngFiles::GuardarNivelEnDisco("nivelcustom_0.json", "{}"));
    EXPECT_GE(log.Count(platform::LogLevel::Error), 1);

    // The chart already has a valid level name, so the false here comes from the write itself,
    // which GuardarEnDisco passes on to its caller.
    LevelData l;
    l.strFileName = "nivelcustom_0.json";
    EXPECT_FALSE(l.GuardarEnDisco());
}

TEST_F(MngFilesTest, SavingAChartNamesItAndWritesItsJson) {
    // Number 0 is taken, so the chart below must be given 1.
    Touch("nivelcustom_0.json");
    LevelData l = LevelData::CrearVacio(songs->Item(1));
    l.strAuthor = "Yo";
    auto n = std::make_unique<LevelData::Nota>();
    n->segundo = 2.5;
    // The chart owns its notes through unique_ptr; after the move n is null and must not be used.
    l.notasLevel.push_back(std::move(n));
    std::string antes = l.ToJsonText();  // the text is made before the name is chosen
    ASSERT_TRUE(l.GuardarEnDisco());
    EXPECT_EQ(l.strFileName, "nivelcustom_1.json");
    std::optional<std::string> text = MngFiles::CargarNivelDeDisco("nivelcustom_1.json");
    ASSERT_TRUE(text);
    // The first save stores the text of the chart as it was without a name, plus the line feed
    // added by the writer.
    EXPECT_EQ(*text, antes + "\n");
    LevelData back = LevelData::CrearOriginal(*text);
    EXPECT_EQ(back.Song(), songs->Item(1));
    EXPECT_EQ(back.strAuthor, "Yo");
    ASSERT_TRUE(l.GuardarEnDisco());
    EXPECT_EQ(l.strFileName, "nivelcustom_1.json") << "a named chart keeps its file";
    // The second save happens with the name set, so the name is now in the JSON itself:
    // CrearOriginal sees nothing but the text and still finds it.
    EXPECT_EQ(LevelData::CrearOriginal(*MngFiles::CargarNivelDeDisco("nivelcustom_1.json")).strFileName,
              "nivelcustom_1.json");
    ASSERT_EQ(back.notasLevel.size(), 1u);
    EXPECT_DOUBLE_EQ(back.notasLevel[0]->segundo, 2.5);
}

TEST_F(MngFilesTest, OnlyTheLevelFilePatternIsALevelName) {
    // Each number has a single accepted spelling: 7 passes while 07 and 00 do not, so two files
    // can never claim the same number. The limits are three digits, lower case, nothing before or
    // after, and no sign or space.
    struct Case {
        const char* name;
        bool level;
    } cases[] = {
        {"nivelcustom_0.json", true},     {"nivelcustom_7.json", true},     {"nivelcustom_10.json", true},
        {"nivelcustom_999.json", true},   {"nivelcustom_00.json", false},   {"nivelcustom_07.json", false},
        {"nivelcustom_1000.json", false}, {"nivelcustom_.json", false},     {"nivelcustom_-1.json", false},
        {"nivelcustom_+1.json", false},   {"nivelcustom_1 .json", false},   {"nivelcustom_1.JSON", false},
        {"Nivelcustom_1.json", false},    {"nivelcustom_1.json.bak", false}, {"nivelcustom_1.txt", false},
        {"nivelcustom_1", false},         {"otro.json", false},             {"", false},
        {"../nivelcustom_1.json", false}, {"sub/nivelcustom_1.json", false}, {"/tmp/nivelcustom_1.json", false},
        {"nivelcustom_1.json/..", false}, {"..\\nivelcustom_1.json", false},
    };
    for (const Case& c : cases) EXPECT_EQ(MngFiles::EsNombreDeNivel(c.name), c.level) << c.name;
}

TEST_F(MngFilesTest, SavingAChartWhoseNameIsNotALevelNameGivesItAFreshName) {
    fs::create_directories(root / "Creados");
    std::ofstream(root / "save.dat") << "keep";
    // With 0 taken, each bad name below has to be replaced by nivelcustom_1.json.
    Touch("nivelcustom_0.json");
    for (const char* bad : {"../save.dat", "/tmp/nivelcustom_5.json", "sub/nivelcustom_5.json", "..",
                            "nivelcustom_05.json", "nivelcustom_1000.json", "mio.json", "nivelcustom_5.txt"}) {
        platform::LogCapture log;
        LevelData l;
        l.strFileName = bad;
        ASSERT_TRUE(l.GuardarEnDisco()) << bad;
        EXPECT_EQ(l.strFileName, "nivelcustom_1.json") << bad;
        // Replacing the name does not fail the save; it is told by exactly one warning.
        EXPECT_EQ(log.Count(platform::LogLevel::Warning), 1) << bad;
        std::optional<LevelData> back = MngFiles::CargarLevelDataDeDisco("nivelcustom_1.json");
        ASSERT_TRUE(back) << bad;
        EXPECT_EQ(back->strFileName, "nivelcustom_1.json");
        EXPECT_EQ(CargarTexto("nivelcustom_1.json").find(bad), std::string::npos) << "the bad name is not stored";
        // Frees number 1 for the next turn, which would otherwise be given nivelcustom_2.json.
        ASSERT_TRUE(MngFiles::EliminarNivelDeDisco("nivelcustom_1.json"));
    }
    std::ifstream in(root / "save.dat");
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, "keep");
    // The root may hold just the folder and the planted file, so a name starting with ../ has
    // written nothing beside them.
    std::vector<std::string> enRaiz;
    for (const auto& e : fs::directory_iterator(root)) enRaiz.push_back(e.path().filename().string());
    std::sort(enRaiz.begin(), enRaiz.end());
    EXPECT_EQ(enRaiz, (std::vector<std::string>{"Creados", "save.dat"}));

    // The opposite case: a valid name is kept without a warning, even though the lower number 1 is
    // free at this point.
    platform::LogCapture log;
    LevelData bueno;
    bueno.strFileName = "nivelcustom_7.json";
    ASSERT_TRUE(bueno.GuardarEnDisco());
    EXPECT_EQ(bueno.strFileName, "nivelcustom_7.json");
    EXPECT_EQ(log.Count(platform::LogLevel::Warning), 0);
}

TEST_F(MngFilesTest, ListingIsByNumberAndHoldsOnlyLevelFiles) {
    for (const char* name : {"nivelcustom_10.json", "nivelcustom_2.json", "nivelcustom_100.json", "nivelcustom_0.json",
                             "nivelcustom_01.json", "otro.json", "nivelcustom_3.txt"})
        Touch(name);
    platform::LogCapture log;
    // Sorted as text, 10 and 100 would come before 2; sorted by number the order is 0, 2, 10, 100.
    EXPECT_EQ(MngFiles::ListaDeNivelesEnDisco(),
              (std::vector<std::string>{"nivelcustom_0.json", "nivelcustom_2.json", "nivelcustom_10.json",
                                        "nivelcustom_100.json"}));
    // nivelcustom_01.json and otro.json are each reported, while the .txt file is passed over in
    // silence.
    EXPECT_EQ(log.Count(platform::LogLevel::Warning), 2) << "the two other .json files";
}

// No level of 420 notes comes near the cap; a larger file is refused unread
// (it once took a gigabyte to read and was written back doubled) and left as is.
TEST_F(MngFilesTest, ALevelFileLargerThanAnyLevelIsRefusedAndKept) {
    fs::create_directories(root / "Creados");
    // Well-formed JSON, 15 bytes longer than the cap, so its size is the one reason to refuse it.
    const std::string big = "{\"strName\": \"" + std::string(MngFiles::TAMANO_MAXIMO_NIVEL, 'x') + "\"}";
    std::ofstream(root / "Creados" / "nivelcustom_2.json", std::ios::binary) << big;
    platform::LogCapture log;
    EXPECT_EQ(MngFiles::CargarNivelDeDisco("nivelcustom_2.json"), std::nullopt);
    EXPECT_FALSE(MngFiles::CargarLevelDataDeDisco("nivelcustom_2.json"));
    EXPECT_TRUE(MngFiles::CargarNivelesDeDisco().empty());
    EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "mas de lo que puede ocupar un nivel"));
    // The full size under the same name shows that an oversized file is neither cut nor moved
    // aside, unlike the damaged files of the next test.
    EXPECT_EQ(fs::file_size(root / "Creados" / "nivelcustom_2.json"), big.size());

    // The largest level the game writes stays well under it.
    LevelData l;
    l.strAuthor = l.strName = std::string(255, 'W');
    l.songId = "song_alpha";
    for (int i = 0; i < LevelData::MAX_NOTAS_CUSTOM; ++i) {
        auto n = std::make_unique<LevelData::Nota>();
        // Values with long spellings: many digits, a minus sign and three-digit exponents make
        // each note take far more text than usual.
        n->posicionNormalizada = 0.123456789f;
        n->segundo = -1.2345678901234567e-300;
        n->duracion = 1.2345678901234567e300;
        // The lowest int is written as a subtraction because 2147483648 does not fit in an int
        // before the minus sign is applied.
        n->contVibracion = n->contEfectoParticulas = -2147483647 - 1;
        l.notasLevel.push_back(std::move(n));
    }
    // Even twice the length of this text must stay under the cap, which leaves room for the format
    // to grow.
    EXPECT_LT(l.ToJsonText().size() * 2, MngFiles::TAMANO_MAXIMO_NIVEL);
}

TEST_F(MngFilesTest, FilesThatAreNotChartsAreSkippedWhenReading) {
    // Three kinds of bad file: text that does not parse, valid JSON that is not an object, and
    // objects whose fields are not those of a chart. Number 9 is left out for the good file below.
    struct Case {
        const char* name;
        const char* text;
    } noCharts[] = {
        {"nivelcustom_1.json", ""},
        {"nivelcustom_2.json", "{not json"},
        {"nivelcustom_3.json", "[1, 2]"},
        {"nivelcustom_4.json", "\"texto\""},
        {"nivelcustom_5.json", "42"},
        {"nivelcustom_6.json", "null"},
        {"nivelcustom_7.json", "\xff\xfe{\"a\":1}"},
        {"nivelcustom_8.json", "{\"strName\": \"a\"} trailing"},
        {"nivelcustom_10.json", R"({"hello": 1})"},
        {"nivelcustom_11.json", R"({"strName": "Objeto", "notasLevel": {"a": {"segundo": 1}}})"},
        {"nivelcustom_12.json", R"({"strName": "Textos", "notasLevel": [{"segundo": "1.5"}, {"segundo": "2"}]})"},
    };
    fs::create_directories(root / "Creados");
    for (const Case& c : noCharts) std::ofstream(root / "Creados" / c.name) << c.text;
    std::ofstream(root / "Creados" / "nivelcustom_9.json")
        << R"({"strName": "Bueno", "strFileName": "../save.dat", "songId": "song_beta",
               "notasLevel": [{"segundo": 1.5}]})";

    // Each is kept aside as it was, so nothing can write over it and its name is free.
    for (const Case& c : noCharts) {
        platform::LogCapture log;
        EXPECT_FALSE(MngFiles::CargarLevelDataDeDisco(c.name)) << c.name;
        EXPECT_EQ(log.Count(platform::LogLevel::Warning), 1) << c.name;
        EXPECT_EQ(log.Count(platform::LogLevel::Error), 0) << c.name;
        EXPECT_FALSE(fs::exists(root / "Creados" / c.name)) << c.name;
        // The suffix goes after the whole name, as in nivelcustom_1.json.damaged-1, which no
        // longer fits the level pattern. The bytes are compared in binary mode so that nothing is
        // translated on the way.
        std::ifstream aside(root / "Creados" / (std::string(c.name) + ".damaged-1"), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), c.text) << c.name;
    }

    platform::LogCapture log;
    std::vector<LevelData> niveles = MngFiles::CargarNivelesDeDisco();
    ASSERT_EQ(niveles.size(), 1u);
    EXPECT_EQ(log.Count(platform::LogLevel::Warning), 0) << "the damaged files are out of the list";
    // No file in this test uses number 0, so it is the first one free.
    EXPECT_EQ(MngFiles::GenerarNombreDeArchivo(), "nivelcustom_0.json");
    EXPECT_EQ(niveles[0].strName, "Bueno");
    EXPECT_EQ(niveles[0].strFileName, "nivelcustom_9.json") << "named by its file, not by its text";
    EXPECT_EQ(niveles[0].Song(), songs->Item(1));
    ASSERT_EQ(niveles[0].notasLevel.size(), 1u);
    EXPECT_DOUBLE_EQ(niveles[0].notasLevel[0]->segundo, 1.5);

    EXPECT_FALSE(MngFiles::CargarLevelDataDeDisco("nivelcustom_20.json")) << "missing";
}

}  // namespace
}  // namespace game::test
