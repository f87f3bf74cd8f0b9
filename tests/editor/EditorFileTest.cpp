#include <filesystem>
#include <functional>
#include <fstream>

#include "editor/LevelNameValidator.h"
#include "tests/editor/EditorFixture.h"

namespace editortest {
namespace {

std::vector<std::tuple<int, double, double>> Notas(const LevelData& l) {
    std::vector<std::tuple<int, double, double>> out;
    for (const auto& n : l.notasLevel) out.emplace_back(n->posicion, n->segundo, n->duracion);
    return out;
}

// Letters and digits by Unicode's categories, in every script; symbols, marks and
// punctuation are dropped whatever block they sit in.
TEST(LevelNameValidator, KeepsLettersDigitsAndSpacesOnly) {
    for (char32_t c : {U'a', U'Z', U'7', U' ', U'ñ', U'É', U'ü', U'ж', U'日', U'가',
                       U'\u0E01',    // Thai letter ko kai
                       U'\u0915',    // Devanagari letter ka
                       U'\u096B',    // Devanagari digit five
                       U'\u0663',    // Arabic-Indic digit three
                       U'\u10D0',    // Georgian letter an
                       U'\u1200',    // Ethiopic syllable ha
                       U'\u01C5',    // title-case letter
                       U'\u02B0',    // modifier letter
                       U'\U00010400', U'\U00020000'})  // letters past the first plane
        EXPECT_EQ(LevelNameValidator::ValidateInput("x", 1, c), c) << std::hex << static_cast<int>(c);
    for (char32_t c : {U'-', U'/', U'\\', U'.', U':', U'\n', U'\t', U'\x7f', U'\0', U'_', U'!', U'×', U'😀',
                       U'\u1FBD',    // Greek koronis, a symbol among Greek letters
                       U'\u1FEF',    // Greek varia
                       U'\u0E3F',    // Thai currency sign
                       U'\u0964',    // Devanagari danda
                       U'\u0301',    // combining acute accent
                       U'\u00B2',    // superscript two: a number, not a decimal digit
                       U'\u2167',    // Roman numeral eight
                       U'\u3000',    // ideographic space
                       U'\uFFFD', U'\U0010FFFF', static_cast<char32_t>(0x110000), static_cast<char32_t>(0xD800)})
        EXPECT_EQ(LevelNameValidator::ValidateInput("x", 1, c), U'\0') << std::hex << static_cast<int>(c);

    struct Caso {
        const char* nombre;
        bool valido;
    };
    for (Caso c : {Caso{"Mi nivel 2", true}, Caso{"Canción de Año", true}, Caso{" x ", true}, Caso{"", false},
                   Caso{"   ", false}, Caso{"a/b", false}, Caso{"..\\nivel", false}, Caso{"tab\there", false},
                   Caso{"bell\x07", false}, Caso{"line\nbreak", false}, Caso{"\xff\xfe", false},
                   Caso{"cut \xc3", false}, Caso{"nivel-1", false}, Caso{"กขค 12", true},
                   Caso{"\xe0\xa4\x95\xe0\xa4\x96 \xe0\xa5\xab", true}, Caso{"\xe1\xbe\xbd", false}})
        EXPECT_EQ(LevelNameValidator::NombreValido(c.nombre), c.valido) << c.nombre;
}

TEST_F(EditorTest, TheSaveDialogRefusesBadNamesWithItsNotice) {
    Entrar(Nivel({{0, 2.0}}));
    ads->RequestBanner();
    for (const char* malo : {"", "    ", "../otro", "a\\b", "dos\nlineas", "ctl\x01"}) {
        h->ClearNotices();
        dialog->textInput = malo;
        EXPECT_FALSE(dialog->GuardarNivel());
        EXPECT_FALSE(dialog->JugarNivel());
        EXPECT_EQ(Avisos(), (std::vector<std::string>{"editor_create_name", "editor_create_name"})) << malo;
    }
    EXPECT_TRUE(escenas.Lista().empty());
    EXPECT_FALSE(Archivo()->nivelCreado);
    EXPECT_NE(ads->banner, 0);  // still in the editor, so the banner stays
}

TEST_F(EditorTest, ClearEmptiesTheChartAndUndoBringsBackTheEntryState) {
    Entrar(Nivel({{0, 2.0}, {1, 3.0}, {2, 4.0, 1.0}}, "Saved", "nivelcustom_0.json", true));
    auto entrada = Notas(*gp->GetLevelData());
    Poner(3, 6.0);
    gp->Tiempo(5.0);
    toolbar->LimpiarCancion();
    EXPECT_TRUE(gp->notas->empty());
    EXPECT_EQ(gp->Tiempo(), 0);
    EXPECT_EQ(director->state(), platform::PlayState::Playing);
    EXPECT_EQ(Notas(*Archivo()), entrada);  // clearing leaves the file alone

    Poner(0, 5.0);
    Poner(1, 5.5, 6.5);
    toolbar->DeshacerCambiosNivel();
    EXPECT_EQ(Notas(*gp->GetLevelData()), entrada);
    EXPECT_EQ(Notas(*Archivo()), entrada);
    EXPECT_EQ(gp->Tiempo(), 0);
    size_t enRieles = 0;
    for (const auto& [riel, lista] : gp->notasPorRiel) enRieles += lista.size();
    EXPECT_EQ(enRieles, entrada.size());
    // The rails are the new ones and still write notes.
    EXPECT_NE(Poner(3, 7.0), nullptr);
    // Outside edit mode neither does anything.
    MngGameplay::elegirModoDeJuego = Modo::Jugando;
    gp->LimpiarNivel();
    EXPECT_FALSE(gp->notas->empty());
}

TEST_F(EditorTest, SaveAndPlayPlaysTheSavedFileAndEditReturnsToIt) {
    Entrar(Nivel({}));
    Poner(0, 2.0);
    Poner(1, 2.5);
    Poner(2, 3.0, 4.0);
    Poner(3, 5.0);
    auto escritas = Notas(*gp->GetLevelData());
    ASSERT_EQ(escritas.size(), 4u);
    dialog->textInput = "Round trip";
    ads->RequestBanner();
    ASSERT_NE(ads->banner, 0);
    ASSERT_TRUE(dialog->JugarNivel());
    EXPECT_EQ(ads->banner, 0);  // leaving the editor removes it
    EXPECT_EQ(escenas.Lista(), std::vector<std::string>{kEscena});
    EXPECT_EQ(MngGameplay::elegirModoDeJuego, Modo::Jugando);
    std::optional<LevelData> archivo = Archivo();
    EXPECT_EQ(archivo->strName, "Round trip");
    EXPECT_TRUE(archivo->nivelCreado);

    Recargar();
    ASSERT_FALSE(MngGameplay::Editando());
    EXPECT_EQ(Notas(*gp->GetLevelData()), escritas);
    EXPECT_EQ(gp->GetLevelData()->strFileName, "nivelcustom_0.json");
    // Played as written: every note hit on time, the long note held to its end.
    for (const auto& [rail, segundo, duracion] : escritas) {
        h->RunUntil([&, s = segundo] { return gp->Tiempo() >= s - 1e-6; });
        KeyCode key = gameplaytest::GameplayTest::KeyOfRail(rail);
        h->KeyDown(key);
        if (duracion > 0) h->RunUntil([&, e = segundo + duracion] { return gp->Tiempo() >= e + 0.05; });
        else h->Frames(1);
        h->KeyUp(key);
        h->Frames(1);
    }
    h->RunUntil([&] { return gp->Tiempo() >= 7.0; });
    EXPECT_EQ(score->cuentaMiss, 0);
    EXPECT_EQ(score->maxCombo, 4);

    // Edit needs an author; then it goes back to the editor on the file's notes.
    h->ClearNotices();
    EXPECT_FALSE(dialog->EditarNivel());
    EXPECT_EQ(Avisos(), std::vector<std::string>{"editor_create_author"});
    GlobalData::AuthorName("Ana");
    ASSERT_TRUE(dialog->EditarNivel());
    Recargar();
    ASSERT_TRUE(MngGameplay::Editando());
    EXPECT_EQ(Notas(*gp->GetLevelData()), escritas);
    EXPECT_EQ(gp->customLevelName, "Round trip");
    dialog->Prellenar();
    EXPECT_EQ(dialog->textInput, "Round trip");
}

// What each road leaves in the level's file.
TEST_F(EditorTest, TheLevelFileLivesByTheEditorsRules) {
    struct Caso {
        const char* que;
        std::string nombre;
        bool creado;
        std::vector<NotaDef> notas;
        std::function<void(EditorTest&)> accion;
        bool queda;           // the file is there afterwards
        int notasEnArchivo;   // when it is
        std::vector<std::string> avisos;
        std::vector<std::string> escenas;
    };
    auto poner3 = [](EditorTest& t) {
        t.Poner(0, 2.0);
        t.Poner(1, 3.0);
        t.Poner(2, 4.0);
    };
    std::vector<Caso> casos = {
        {"loading writes a new level at once", "", false, {{0, 2.0}}, [](EditorTest&) {}, true, 1, {}, {}},
        {"new level, three notes, exit without saving", "", false, {},
         [&](EditorTest& t) { poner3(t); t.dialog->SalirSinGuardar(); }, false, 0, {}, {"MenuScene"}},
        {"saved level cleared, exit without saving", "Saved", true, {{0, 2.0}, {1, 3.0}},
         [](EditorTest& t) { t.toolbar->LimpiarCancion(); t.dialog->SalirSinGuardar(); }, true, 2, {}, {"MenuScene"}},
        {"saved level cleared, save", "Saved", true, {{0, 2.0}, {1, 3.0}},
         [](EditorTest& t) { t.toolbar->LimpiarCancion(); t.dialog->textInput = "Saved"; t.dialog->GuardarNivel(); },
         true, 2, {"editor_empty"}, {}},
        {"save and exit writes the name", "", false, {},
         [&](EditorTest& t) { poner3(t); t.dialog->textInput = "Mine"; t.dialog->GuardarNivel(); }, true, 3, {},
         {"MenuScene"}},
        {"undo writes the level as loaded", "Saved", true, {{0, 2.0}},
         [&](EditorTest& t) { poner3(t); t.gp->GetLevelData()->GuardarEnDisco(); t.toolbar->DeshacerCambiosNivel(); },
         true, 1, {}, {}},
        {"quit while editing, no notes, never saved", "Named", false, {},
         [](EditorTest& t) { t.h->engine().NotifyApplicationQuit(); }, false, 0, {}, {}},
        {"quit while editing, notes but no name", "", false, {},
         [&](EditorTest& t) { poner3(t); t.h->engine().NotifyApplicationQuit(); }, false, 0, {}, {}},
        {"quit while editing, named with notes", "Named", false, {{0, 2.0}},
         [](EditorTest& t) { t.h->engine().NotifyApplicationQuit(); }, true, 1, {}, {}},
        {"quit while editing, saved once, now empty", "Saved", true, {{0, 2.0}},
         [](EditorTest& t) { t.toolbar->LimpiarCancion(); t.h->engine().NotifyApplicationQuit(); }, true, 1, {}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        std::filesystem::remove_all(MngFiles::PathArchivosCreados());
        h->ClearNotices();
        escenas.Clear();
        Entrar(Nivel(c.notas, c.nombre, "nivelcustom_0.json", c.creado));
        c.accion(*this);
        std::optional<LevelData> archivo = Archivo();
        EXPECT_EQ(archivo.has_value(), c.queda);
        EXPECT_EQ(MngFiles::ListaDeNivelesEnDisco().size(), c.queda ? 1u : 0u);
        if (archivo && c.queda) {
            EXPECT_EQ(static_cast<int>(archivo->notasLevel.size()), c.notasEnArchivo);
        }
        EXPECT_EQ(Avisos(), c.avisos);
        EXPECT_EQ(escenas.Lista(), c.escenas);
    }
    // Quitting while playing a player-made level leaves its file.
    std::filesystem::remove_all(MngFiles::PathArchivosCreados());
    Entrar(Nivel({}, ""), Modo::Jugando);
    h->engine().NotifyApplicationQuit();
    EXPECT_TRUE(Archivo().has_value());
}

// The quit rule deletes only a level this editor scene created: an unnamed,
// never-saved file left by an earlier run (the game stopped without its quit
// notice) is the player's and stays, with the notes it had.
TEST_F(EditorTest, QuitKeepsAnUnsavedLevelFileFromAnEarlierRun) {
    for (bool conNotas : {true, false}) {
        SCOPED_TRACE(conNotas ? "with notes" : "empty");
        std::filesystem::remove_all(MngFiles::PathArchivosCreados());
        std::vector<NotaDef> notas;
        if (conNotas) notas = {{0, 2.0}, {1, 3.0}};
        LevelData previo = Nivel(notas, "");
        ASSERT_TRUE(previo.GuardarEnDisco());
        Entrar(Nivel(notas, ""));
        h->engine().NotifyApplicationQuit();
        std::optional<LevelData> archivo = Archivo();
        ASSERT_TRUE(archivo.has_value());
        EXPECT_EQ(archivo->notasLevel.size(), notas.size());
    }
}

TEST_F(EditorTest, ALevelThatCannotBeWrittenIsReportedNotSaved) {
    Entrar(Nivel({}));
    Poner(0, 2.0);
    // The level's file is now a folder, so nothing can be written there.
    std::filesystem::path path = MngFiles::FullPathNivel("nivelcustom_0.json");
    std::filesystem::remove(path);
    std::filesystem::create_directories(path);
    std::ofstream(path / "keep") << "x";
    dialog->textInput = "Mine";
    EXPECT_FALSE(dialog->GuardarNivel());
    EXPECT_FALSE(dialog->JugarNivel());
    EXPECT_EQ(Avisos(), (std::vector<std::string>{"editor_save_error", "editor_save_error"}));
    EXPECT_TRUE(escenas.Lista().empty());
    EXPECT_EQ(MngGameplay::elegirModoDeJuego, Modo::Editando);
    // The chart is as unnamed as its file, so leaving without saving still cleans up.
    EXPECT_EQ(gp->GetLevelData()->strName, "");
    EXPECT_FALSE(gp->GetLevelData()->nivelCreado);
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "No se pudo guardar el nivel"));
    std::filesystem::remove_all(path);
    dialog->textInput = "Mine";
    EXPECT_TRUE(dialog->GuardarNivel());
    EXPECT_EQ(Archivo()->strName, "Mine");
}

}  // namespace
}  // namespace editortest
