#include <gtest/gtest.h>

#include <fstream>

#include "ContentTestSupport.h"
#include "core/content/LevelData.h"
#include "core/content/MngFiles.h"
#include "platform/engine/Log.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;

class MngFilesTest : public ConCarpetaDeDatos {
protected:
    void Touch(const std::string& name) {
        fs::create_directories(MngFiles::PathArchivosCreados());
        std::ofstream(MngFiles::PathArchivosCreados() / name) << "{}";
    }
};

TEST_F(MngFilesTest, ListingWithoutTheFolderCreatesNothing) {
    EXPECT_TRUE(MngFiles::ListaDeNivelesEnDisco().empty());
    EXPECT_FALSE(fs::exists(root / "Creados"));
    EXPECT_EQ(MngFiles::PathArchivosCreados(), root / "Creados");
}

TEST_F(MngFilesTest, NewNamesTakeTheFirstFreeNumber) {
    EXPECT_EQ(MngFiles::GenerarNombreDeArchivo(), "nivelcustom_0.json");
    EXPECT_TRUE(fs::is_directory(root / "Creados"));
    Touch("nivelcustom_0.json");
    Touch("nivelcustom_2.json");
    EXPECT_EQ(MngFiles::GenerarNombreDeArchivo(), "nivelcustom_1.json");
    for (int i = 0; i < 1000; ++i) Touch("nivelcustom_" + std::to_string(i) + ".json");
    EXPECT_EQ(MngFiles::GenerarNombreDeArchivo(), "") << "never a taken name";
}

TEST_F(MngFilesTest, WriteReadListDelete) {
    ASSERT_TRUE(MngFiles::GuardarNivelEnDisco("nivelcustom_4.json", "{\n    \"a\": 1\n}"));
    Touch("notas.txt");
    EXPECT_EQ(MngFiles::CargarNivelDeDisco("nivelcustom_4.json"), "{\n    \"a\": 1\n}\n") << "one line feed after the text";
    EXPECT_EQ(MngFiles::ListaDeNivelesEnDisco(), (std::vector<std::string>{"nivelcustom_4.json"}));
    EXPECT_TRUE(MngFiles::ExisteNivelEnDisco("nivelcustom_4.json"));
    auto perms = fs::status(MngFiles::FullPathNivel("nivelcustom_4.json")).permissions();
    EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none) << "owner-only";

    ASSERT_TRUE(MngFiles::GuardarNivelEnDisco("nivelcustom_4.json", "x"));
    EXPECT_EQ(MngFiles::CargarNivelDeDisco("nivelcustom_4.json"), "x\n") << "replaced whole";

    EXPECT_TRUE(MngFiles::EliminarNivelDeDisco("nivelcustom_4.json"));
    EXPECT_FALSE(MngFiles::ExisteNivelEnDisco("nivelcustom_4.json"));
    EXPECT_TRUE(MngFiles::EliminarNivelDeDisco("nivelcustom_4.json")) << "already gone is success";

    platform::LogCapture log;
    EXPECT_EQ(MngFiles::CargarNivelDeDisco("nivelcustom_4.json"), std::nullopt);
    EXPECT_EQ(log.Count(platform::LogLevel::Error), 1);
}

TEST_F(MngFilesTest, NamesThatAreNotPlainFileNamesAreRefused) {
    fs::create_directories(root / "Creados");
    std::ofstream(root / "victima.json") << "keep";
    for (const char* name : {"../victima.json", "sub/x.json", "..", "", "a\\b.json", "/tmp/x.json", "a..json"}) {
        platform::LogCapture log;
        EXPECT_FALSE(MngFiles::GuardarNivelEnDisco(name, "{}")) << name;
        EXPECT_FALSE(MngFiles::EliminarNivelDeDisco(name)) << name;
        EXPECT_FALSE(MngFiles::ExisteNivelEnDisco(name)) << name;
        EXPECT_EQ(MngFiles::CargarNivelDeDisco(name), std::nullopt) << name;
        EXPECT_TRUE(MngFiles::FullPathNivel(name).empty()) << name;
        EXPECT_GE(log.Count(platform::LogLevel::Error), 3) << name;
    }
    std::ifstream in(root / "victima.json");
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, "keep");
}

TEST_F(MngFilesTest, FailedWriteIsReportedAsFailure) {
    std::ofstream(root / "Creados") << "a file where the folder should be";
    platform::LogCapture log;
    EXPECT_FALSE(MngFiles::GuardarNivelEnDisco("nivelcustom_0.json", "{}"));
    EXPECT_GE(log.Count(platform::LogLevel::Error), 1);

    LevelData l;
    l.strFileName = "nivelcustom_0.json";
    EXPECT_FALSE(l.GuardarEnDisco());
}

TEST_F(MngFilesTest, SavingAChartNamesItAndWritesItsJson) {
    Touch("nivelcustom_0.json");
    LevelData l = LevelData::CrearVacio(songs->Item(1));
    l.strAuthor = "Yo";
    auto n = std::make_unique<LevelData::Nota>();
    n->segundo = 2.5;
    l.notasLevel.push_back(std::move(n));
    std::string antes = l.ToJsonText();  // the text is made before the name is chosen
    ASSERT_TRUE(l.GuardarEnDisco());
    EXPECT_EQ(l.strFileName, "nivelcustom_1.json");
    std::optional<std::string> text = MngFiles::CargarNivelDeDisco("nivelcustom_1.json");
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, antes + "\n");
    LevelData back = LevelData::CrearOriginal(*text);
    EXPECT_EQ(back.Song(), songs->Item(1));
    EXPECT_EQ(back.strAuthor, "Yo");
    ASSERT_TRUE(l.GuardarEnDisco());
    EXPECT_EQ(l.strFileName, "nivelcustom_1.json") << "a named chart keeps its file";
    EXPECT_EQ(LevelData::CrearOriginal(*MngFiles::CargarNivelDeDisco("nivelcustom_1.json")).strFileName,
              "nivelcustom_1.json");
    ASSERT_EQ(back.notasLevel.size(), 1u);
    EXPECT_DOUBLE_EQ(back.notasLevel[0]->segundo, 2.5);
}

}  // namespace
}  // namespace game::test
