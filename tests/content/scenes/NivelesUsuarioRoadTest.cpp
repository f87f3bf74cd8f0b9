// The player-made levels as a player meets them, from the first scene on by
// taps and keys: the create wizard into the editor, notes placed and saved,
// the level listed back in the menu, played, shared, renamed and deleted, and
// the screen's answers to files it cannot read or delete.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "backend/AnalyticsManager.h"
#include "content/scenes/UiBuilder.h"
#include "core/content/MngFiles.h"
#include "core/content/MngFormats.h"
#include "core/content/SongList.h"
#include "core/state/SaveData.h"
#include "editor/ControlNivelesUsuario.h"
#include "editor/PopUpCrearNivel.h"
#include "gameplay/UiPopPause.h"
#include "menu/MainMenuManager.h"
#include "platform/engine/Log.h"
#include "platform/hosted/BackendDouble.h"
#include "platform/ui/InputField.h"
#include "services/PopupConfirm.h"
#include "services/Sprites.h"
#include "tests/content/scenes/RoadFixture.h"

namespace {

using namespace game;
namespace fs = std::filesystem;

class NivelesUsuarioRoadTest : public boottest::RoadFixture {
protected:
    void SetUp() override {
        RoadFixture::SetUp();
        service = std::make_unique<platform::ScriptedBackendService>();
        platform::Backend::Install(service.get());
    }
    void TearDown() override {
        RoadFixture::TearDown();
        platform::Backend::Install(nullptr);
        service.reset();
    }
    // An e-mail account with a display name, as the wizard needs.
    void LogIn(const std::string& name = "Autora") {
        ASSERT_NE(BackendManager::Instance, nullptr);
        service->Succeed("login_token", platform::ScriptedBackendService::SessionValue(std::string(64, 'a'), "acc1"));
        service->LoginWithToken(std::string(64, 'a'), nullptr);
        h->Frames(1);
        BackendManager::Instance->LoggedWithMail(true);
        BackendManager::Instance->titleDisplayName = name;
        GlobalData::AuthorName(name);
    }
    std::unique_ptr<platform::ScriptedBackendService> service;
    // Logged in with no display name: the screen, with the wizard opened,
    // which starts at the author step.
    ControlNivelesUsuario* OpenOnAuthorStep() {
        LogIn("");
        GlobalData::AuthorName("");
        ControlNivelesUsuario* screen = OpenScreen();
        if (screen) Tap(Find("CrearNivel"));
        return screen;
    }
    platform::GameObject* Find(const std::string& name) {
        return platform::EventSystem::FindByName(name);
    }
    // Opens the levels screen from the home screen.
    ControlNivelesUsuario* OpenScreen() {
        TapOpen(Find("BtnNivelesUsuario"));
        auto* c = h->engine().FindObjectOfType<ControlNivelesUsuario>();
        EXPECT_TRUE(c && c->gameObject()->activeInHierarchy());
        return c;
    }
    std::vector<BotonDeNivelDeUsuario*> Items(ControlNivelesUsuario* c) {
        std::vector<BotonDeNivelDeUsuario*> out;
        for (auto& b : c->botones)
            if (b && b->gameObject()->activeInHierarchy()) out.push_back(b.Get());
        return out;
    }
    static std::string Title(BotonDeNivelDeUsuario* b) { return b->tituloRenderer.Get()->text(); }
    // The first catalogue song the wizard offers.
    SongData* OfferedSong() {
        for (const auto& s : GlobalData::Songs()->canciones)
            if (Find("Cancion_" + s->name)) return s.get();
        return nullptr;
    }
    std::string LastNotice() {
        const std::vector<testsupport::Notice> all = h->Notices();
        return all.empty() ? std::string() : all.back().text;
    }
    void AnswerYes() {
        auto* conf = PopupsManager::Instance()->Get<PopupConfirm>(PopupName::CONFIRMATION);
        ASSERT_TRUE(conf && conf->isOpened) << "no question is shown";
        Tap(conf->gameObject()->FindChild("Si"));
    }
    // Clears a text field and types a new text, ending the edit as Enter does.
    void Retype(platform::InputField* field, const std::string& text) {
        Tap(field->gameObject());
        while (!field->text().empty()) field->Backspace();
        field->TypeText(text);
        field->Submit();
        h->Frames(1);
    }
    static std::string Chart(const std::string& song, const std::string& name, int notes,
                             int rails = 3) {
        std::string j = "{\"versformat\":5,\"songId\":\"" + song +
                        "\",\"strAuthor\":\"Otra\",\"strName\":\"" + name +
                        "\",\"cantRielesBase\":" + std::to_string(rails) +
                        ",\"nivelCreado\":true,\"notasLevel\":[";
        for (int i = 0; i < notes; ++i)
            j += std::string(i ? "," : "") + "{\"posicion\":" + std::to_string(i % rails) +
                 ",\"segundo\":" + std::to_string(2.0 + i) + ",\"duracion\":0}";
        return j + "]}";
    }
    void Write(const std::string& file, const std::string& text) {
        fs::create_directories(MngFiles::PathArchivosCreados());
        std::ofstream(MngFiles::FullPathNivel(file)) << text;
    }
};

TEST_F(NivelesUsuarioRoadTest, TheWizardOpensTheEditorAndTheSavedLevelIsListedPlayedAndShared) {
    ASSERT_NE(Boot(), nullptr);
    LogIn();
    ControlNivelesUsuario* screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(Items(screen).empty());
    EXPECT_FALSE(screen->botonTemplate->gameObject()->activeSelf()) << "no file, no item";

    // An account with a display name starts at the song step.
    Tap(Find("CrearNivel"));
    EXPECT_TRUE(screen->popupsMostrados);
    EXPECT_TRUE(screen->popUpCrearCancion->gameObject()->activeInHierarchy());
    EXPECT_FALSE(screen->popUpCrearAutor->gameObject()->activeInHierarchy());
    SongData* song = OfferedSong();
    ASSERT_NE(song, nullptr);
    Tap(Find("Cancion_" + song->name));
    EXPECT_TRUE(screen->popUpCrearRieles->gameObject()->activeInHierarchy());
    ASSERT_TRUE(GlobalData::NivelDeUsuario());
    EXPECT_EQ(GlobalData::NivelDeUsuario()->strFileName, "nivelcustom_0.json");
    EXPECT_FALSE(MngFiles::ExisteNivelEnDisco("nivelcustom_0.json"))
        << "nothing is written before the editor";
    // Each rail button pictures the highway it makes: as many rails as its number.
    for (int r = 2; r <= 6; ++r) {
        platform::GameObject* b = Find("Rieles_" + std::to_string(r));
        ASSERT_NE(b, nullptr) << r;
        int rails = 0;
        for (platform::GameObject* c : b->children())
            if (auto* img = c->GetComponent<platform::Image>(); img && img->sprite == sprites::kRiel) ++rails;
        EXPECT_EQ(rails, r);
    }
    Tap(Find("Rieles_4"));

    const std::string scene = SongScene::Nombre(*song);
    ASSERT_TRUE(h->RunUntil([&] { return Settled(scene) && MngGameplay::Singleton(); }, 60 * 20));
    MngGameplay* gp = MngGameplay::Singleton();
    EXPECT_TRUE(MngGameplay::Editando());
    EXPECT_EQ(GlobalData::ModoDeNivel(), LevelMode::Custom);
    EXPECT_EQ(gp->GetLevelData()->cantRielesBase, 4);
    EXPECT_EQ(gp->GetLevelData()->strName, "");
    EXPECT_TRUE(gp->notas->empty());
    EXPECT_TRUE(MngFiles::ExisteNivelEnDisco("nivelcustom_0.json"))
        << "the editor writes the new level at once";

    // Three notes by the rail keys while the song runs over its beat grid.
    ASSERT_FALSE(gp->trackBeatTimes.empty());
    const auto& keys = MngInputBasico::_keyboardInputs;
    double start = gp->trackBeatTimes.front();
    for (int i = 0; i < 3; ++i) {
        double at = start + 0.3 + 0.4 * i;
        ASSERT_TRUE(h->RunUntil([&] { return gp->Tiempo() >= at; }, 60 * 30));
        h->KeyDown(keys[static_cast<size_t>(i)]);
        h->Frames(1);
        h->KeyUp(keys[static_cast<size_t>(i)]);
        h->Frames(1);
    }
    ASSERT_EQ(gp->notas->size(), 3u);

    // The toolbar's share button: labelled, and the level stays as it is.
    platform::GameObject* share = Find("BotonCompartir");
    ASSERT_TRUE(share && share->activeInHierarchy());
    EXPECT_EQ(share->GetComponentInChildren<platform::Text>(true)->text, LanguageManager::Trad("editor_share"));
    Tap(share);
    EXPECT_EQ(gp->notas->size(), 3u);
    EXPECT_TRUE(MngGameplay::Editando());
    EXPECT_FALSE(PopupsManager::Instance()->PopUpOpened());
    EXPECT_FALSE(gp->UiGameplay()->PausaMostrandose());

    // Saved with a name, back to the menu.
    Tap(Find("BotonGuardar"));
    platform::InputField* field = gp->UiGameplay()->popUpPausa->textInput.Get();
    ASSERT_NE(field, nullptr);
    Retype(field, "Mi nivel");
    Tap(Find("GuardarYSalir"));
    ASSERT_NE(ReachMenu(), nullptr);

    screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    auto items = Items(screen);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(Title(items[0]), "Mi nivel");
    EXPECT_NE(items[0]->subdataRenderer->text.find("Autora"), std::string::npos);
    EXPECT_NE(items[0]->subdataRenderer->text.find(song->strSongName), std::string::npos);
    EXPECT_EQ(items[0]->cantRielesRenderer->text,
              LanguageManager::Trad("editor_rails") + " <color=#A4A4A4>4</color>");
    EXPECT_EQ(items[0]->textoJugar->text, LanguageManager::Trad("editor_play"));

    // Share shows the compact link, which carries the level.
    Tap(items[0]->botonCompartir->gameObject());
    platform::Text* enlace = items[0]->enlaceRenderer.Get();
    ASSERT_TRUE(enlace->gameObject()->activeInHierarchy());
    std::optional<LevelData> shared = MngFormats::UriLevelData(enlace->text);
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->notasLevel.size(), 3u);
    EXPECT_EQ(shared->cantRielesBase, 4);

    // Play: the song scene on the saved level, in play mode.
    Tap(items[0]->botonJugar->gameObject());
    ASSERT_TRUE(h->RunUntil([&] { return Settled(scene) && MngGameplay::Singleton(); }, 60 * 20));
    gp = MngGameplay::Singleton();
    EXPECT_FALSE(MngGameplay::Editando());
    EXPECT_EQ(GlobalData::ModoDeNivel(), LevelMode::Custom);
    EXPECT_EQ(gp->GetLevelData()->strName, "Mi nivel");
    EXPECT_EQ(gp->notas->size(), 3u);
}

TEST_F(NivelesUsuarioRoadTest, ItemsAreRenamedAndDeletedAndBadFilesAreSkippedNeverLost) {
    // The files are there before the menu lists them.
    LoadFirstScene();
    ASSERT_TRUE(h->RunUntil([] { return GlobalData::Songs() && GlobalData::Songs()->Count() > 0; },
                            60 * 10));
    const std::string song = GlobalData::Songs()->canciones.front()->name;
    Write("nivelcustom_0.json", Chart(song, "Primero", 2));
    Write("nivelcustom_1.json", "esto no es un nivel");
    Write("nivelcustom_2.json", Chart(song, "Tercero <b>x</b>", 3, 5));
    platform::LogCapture log;
    ASSERT_NE(ReachMenu(), nullptr);
    LogIn();
    ControlNivelesUsuario* screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    auto items = Items(screen);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0], screen->botonTemplate.Get()) << "the first item is the template";
    EXPECT_EQ(Title(items[0]), "Primero");
    EXPECT_EQ(Title(items[1]), "Tercero <b>x</b>");
    EXPECT_EQ(items[1]->cantRielesRenderer->text,
              LanguageManager::Trad("editor_rails") + " <color=#A4A4A4>5</color>");
    EXPECT_EQ(items[1]->subdataRenderer->text.find("<b>"), std::string::npos)
        << "a file's text is no markup";
    EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "nivelcustom_1.json"));
    // The unreadable file is kept (aside), never deleted.
    bool kept = false;
    for (const auto& e : fs::directory_iterator(MngFiles::PathArchivosCreados()))
        if (e.path().filename().string().rfind("nivelcustom_1.json", 0) == 0) {
            std::ifstream in(e.path());
            std::string text((std::istreambuf_iterator<char>(in)), {});
            kept = kept || text == "esto no es un nivel";
        }
    EXPECT_TRUE(kept);

    // Rename: a new name is written to the file; an empty one is refused.
    Retype(items[0]->tituloRenderer.Get(), "Renombrado");
    EXPECT_EQ(MngFiles::CargarLevelDataDeDisco("nivelcustom_0.json")->strName, "Renombrado");
    Retype(items[0]->tituloRenderer.Get(), "");
    EXPECT_EQ(LastNotice(), LanguageManager::Trad("editor_level_name"));
    AnswerNotice();
    EXPECT_EQ(Title(items[0]), "Renombrado");
    EXPECT_EQ(MngFiles::CargarLevelDataDeDisco("nivelcustom_0.json")->strName, "Renombrado");

    // A delete that fails keeps the item, with a notice.
    fs::remove(MngFiles::FullPathNivel("nivelcustom_2.json"));
    fs::create_directories(MngFiles::FullPathNivel("nivelcustom_2.json") / "dentro");
    Tap(items[1]->botonBorrar->gameObject());
    auto* conf = PopupsManager::Instance()->Get<PopupConfirm>(PopupName::CONFIRMATION);
    ASSERT_TRUE(conf && conf->isOpened);
    EXPECT_EQ(conf->menuText->text.find("<b>"), std::string::npos);
    AnswerYes();
    EXPECT_EQ(LastNotice(), LanguageManager::Trad("editor_delete_error"));
    AnswerNotice();
    EXPECT_EQ(Items(screen).size(), 2u);

    // A delete that works takes the file and the item away, for good.
    Tap(items[0]->botonBorrar->gameObject());
    AnswerYes();
    EXPECT_FALSE(MngFiles::ExisteNivelEnDisco("nivelcustom_0.json"));
    ASSERT_EQ(Items(screen).size(), 1u);
    EXPECT_EQ(Items(screen)[0], items[1]);

    // Editing needs an author name; a level whose file is gone opens nothing.
    GlobalData::AuthorName("");
    Tap(items[1]->botonEditar->gameObject());
    EXPECT_EQ(LastNotice(), LanguageManager::Trad("editor_create_author"));
    AnswerNotice();
    GlobalData::AuthorName("Autora");
    Tap(items[1]->botonEditar->gameObject());
    EXPECT_EQ(LastNotice(), LanguageManager::Trad("editor_load_error"));
    AnswerNotice();
    h->Frames(5);
    EXPECT_TRUE(Settled(TransicionManager::MENU_SCENE_NAME));
    EXPECT_EQ(MngGameplay::elegirModoDeJuego, MngGameplay::ModoDeJuego::Jugando);
}

TEST_F(NivelesUsuarioRoadTest, TheWizardAsksForAnAccountAndMakesNoChartWithoutAFreeFileName) {
    ASSERT_NE(Boot(), nullptr);
    ASSERT_NE(BackendManager::Instance, nullptr);
    BackendManager::Instance->LoggedWithMail(false);
    ControlNivelesUsuario* screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(MainMenuManager::Instance(), nullptr);
    EXPECT_EQ(MainMenuManager::Instance()->popupsEditor.Get(), screen)
        << "the hub knows the wizard";
    Tap(Find("CrearNivel"));
    EXPECT_EQ(LastNotice(), LanguageManager::Trad("create_account_editor"));
    EXPECT_FALSE(screen->popUpCrearCancion->gameObject()->activeInHierarchy());
    AnswerNotice();
    // The notice leads to the settings dialog, where an account is made; the
    // wizard, with nothing to show, closes.
    PopupBase* ajustes = PopupsManager::Instance()->GetPopup(PopupName::OPTIONS);
    ASSERT_NE(ajustes, nullptr);
    EXPECT_TRUE(ajustes->isOpened);
    EXPECT_FALSE(screen->popupsMostrados);
    EXPECT_FALSE(screen->contenedorPopUps->activeSelf());
    h->Frames(60);
    h->TapKey(platform::KeyCode::Escape);
    h->Frames(2);
    EXPECT_FALSE(ajustes->isOpened);
    EXPECT_TRUE(screen->gameObject()->activeSelf()) << "one press closes one thing";
    EXPECT_EQ(MainMenuManager::Instance()->ActualScreenIndex(), MainMenuManager::kHomeScreen);

    // Every level file name taken: a notice, and no chart.
    LogIn();
    for (int i = 0; i < 1000; ++i) Write("nivelcustom_" + std::to_string(i) + ".json", "{}");
    GlobalData::NivelDeUsuario(nullptr);
    Tap(Find("CrearNivel"));
    SongData* song = OfferedSong();
    ASSERT_NE(song, nullptr);
    Tap(Find("Cancion_" + song->name));
    EXPECT_EQ(LastNotice(), LanguageManager::Trad("editor_no_free_name"));
    EXPECT_EQ(GlobalData::NivelDeUsuario(), nullptr);
    EXPECT_FALSE(screen->popUpCrearRieles->gameObject()->activeInHierarchy());

    // With a notice over the wizard, the back key closes the notice only.
    h->Frames(60);
    h->TapKey(platform::KeyCode::Escape);
    h->Frames(2);
    EXPECT_FALSE(PopupsManager::Instance()->PopUpOpened());
    EXPECT_TRUE(screen->popupsMostrados);
}

TEST_F(NivelesUsuarioRoadTest, AnAccountWithoutADisplayNameChoosesOneFirst) {
    ASSERT_NE(Boot(), nullptr);
    ControlNivelesUsuario* screen = OpenOnAuthorStep();
    ASSERT_NE(screen, nullptr);
    PopUpCrearAutor* autor = screen->popUpCrearAutor.Get();
    ASSERT_TRUE(autor->gameObject()->activeInHierarchy());
    EXPECT_FALSE(screen->popUpCrearCancion->gameObject()->activeInHierarchy());
    EXPECT_FALSE(autor->errorText->gameObject()->activeSelf());
    EXPECT_EQ(autor->placeHolderText->text, LanguageManager::Trad("settings_name"));

    // No name: the notice, and the step stays.
    Tap(autor->botonAceptar->gameObject());
    EXPECT_EQ(LastNotice(), LanguageManager::Trad("empty_username"));
    AnswerNotice();
    EXPECT_TRUE(autor->gameObject()->activeInHierarchy());

    // Declining the question closes the step; the wizard stays open, empty.
    Retype(autor->inputText.Get(), "Nueva");
    Tap(autor->botonAceptar->gameObject());
    Tap(PopupsManager::Instance()
            ->GetPopup(PopupName::CONFIRMATION)
            ->gameObject()
            ->FindChild("No"));
    EXPECT_FALSE(autor->gameObject()->activeInHierarchy());
    EXPECT_TRUE(screen->popupsMostrados);
    Tap(Find("CerrarAsistente"));
    EXPECT_FALSE(screen->popupsMostrados);

    // Accepted: the name is the author's, and the song step follows.
    Tap(Find("CrearNivel"));
    ASSERT_TRUE(autor->gameObject()->activeInHierarchy());
    service->Succeed("display_name", "Nueva");
    Tap(autor->botonAceptar->gameObject());
    AnswerYes();
    h->Frames(2);
    EXPECT_EQ(service->CountOf("display_name"), 1) << "the name is set on the back end";
    EXPECT_EQ(GlobalData::AuthorName(), "Nueva");
    EXPECT_EQ(BackendManager::Instance->titleDisplayName, "Nueva");
    // A new name sends the scores kept while there was none: none here, so
    // the notice that they are up to date follows at once.
    EXPECT_EQ(LastNotice(), LanguageManager::Trad("rankings_submitted"));
    AnswerNotice();
    ASSERT_TRUE(h->RunUntil(
        [&] { return screen->popUpCrearCancion->gameObject()->activeInHierarchy(); }, 60));
    EXPECT_FALSE(autor->gameObject()->activeInHierarchy());
    SongData* song = OfferedSong();
    ASSERT_NE(song, nullptr);
    Tap(Find("Cancion_" + song->name));
    ASSERT_TRUE(GlobalData::NivelDeUsuario());
    EXPECT_EQ(GlobalData::NivelDeUsuario()->strAuthor, "Nueva");
    const std::string file = GlobalData::NivelDeUsuario()->strFileName;

    // Closed at the rail step: no file, and the next run takes the same name;
    // the name chosen now skips the author step.
    Tap(Find("CerrarAsistente"));
    EXPECT_FALSE(MngFiles::ExisteNivelEnDisco(file));
    Tap(Find("CrearNivel"));
    EXPECT_FALSE(autor->gameObject()->activeInHierarchy());
    Tap(Find("Cancion_" + song->name));
    EXPECT_EQ(GlobalData::NivelDeUsuario()->strFileName, file);
}

TEST_F(NivelesUsuarioRoadTest, ALanguageChangeRetranslatesEveryItem) {
    LoadFirstScene();
    ASSERT_TRUE(h->RunUntil([] { return GlobalData::Songs() && GlobalData::Songs()->Count() > 0; },
                            60 * 10));
    const std::string song = GlobalData::Songs()->canciones.front()->name;
    Write("nivelcustom_0.json", Chart(song, "Uno", 1, 2));
    Write("nivelcustom_1.json", Chart(song, "Dos", 1, 6));
    ASSERT_NE(ReachMenu(), nullptr);
    ControlNivelesUsuario* screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    const std::string before = LanguageManager::currentLang;
    const std::string other = before == "es" ? "en" : "es";
    LanguageManager::currentLang = other;
    LanguageManager::onChangeLanguage.Invoke();
    for (BotonDeNivelDeUsuario* item : Items(screen)) {
        EXPECT_EQ(item->textoEditar->text, LanguageManager::Trad("editor_edit"));
        EXPECT_EQ(item->cantRielesRenderer->text.rfind(LanguageManager::Trad("editor_rails"), 0),
                  0u);
    }
    EXPECT_EQ(Items(screen)[1]->cantRielesRenderer->text,
              LanguageManager::Trad("editor_rails") + " <color=#A4A4A4>6</color>");
    LanguageManager::currentLang = before;
}

}  // namespace

namespace {

// The file button only reports the share: there is nowhere on this platform
// to hand a file to, so nothing else changes.
TEST_F(NivelesUsuarioRoadTest, TheFileButtonReportsTheShareAndTouchesNothingElse) {
    LoadFirstScene();
    ASSERT_TRUE(h->RunUntil([] { return GlobalData::Songs() && GlobalData::Songs()->Count() > 0; },
                            60 * 10));
    const std::string song = GlobalData::Songs()->canciones.front()->name;
    Write("nivelcustom_0.json", Chart(song, "Primero", 2));
    ASSERT_NE(ReachMenu(), nullptr);
    ControlNivelesUsuario* screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    auto items = Items(screen);
    ASSERT_EQ(items.size(), 1u);
    platform::Button* archivo = items[0]->botonArchivo.Get();
    ASSERT_NE(archivo, nullptr);
    ASSERT_TRUE(archivo->gameObject()->activeInHierarchy());
    EXPECT_EQ(UiBuilder::ButtonLabel(archivo)->text, LanguageManager::Trad("editor_file"));

    const std::optional<std::string> before = MngFiles::CargarNivelDeDisco("nivelcustom_0.json");
    ASSERT_TRUE(before);
    const size_t notices = h->Notices().size();
    AnalyticsManager::ClearLog();
    Tap(archivo->gameObject());
    ASSERT_EQ(AnalyticsManager::Log().size(), 1u);
    EXPECT_EQ(AnalyticsManager::Log().back().name, "NivelCustomCompartido");
    EXPECT_EQ(AnalyticsManager::Log().back().Param("LevelID"), song);
    EXPECT_EQ(h->Notices().size(), notices);
    EXPECT_FALSE(PopupsManager::Instance()->AnyOpen());
    EXPECT_FALSE(items[0]->enlaceRenderer->gameObject()->activeSelf()) << "no link, unlike the share button";
    EXPECT_EQ(MngFiles::CargarNivelDeDisco("nivelcustom_0.json"), before);
    EXPECT_TRUE(screen->gameObject()->activeInHierarchy());
}

// A save from before accounts carries the author's name; an account without
// a display name finds it already typed in the wizard's author step.
TEST_F(NivelesUsuarioRoadTest, TheAuthorStepOffersTheNameTheSaveCarriedFromBefore) {
    SaveData old;
    old.globalData.authorName = "Autora de antes";
    const std::vector<std::uint8_t> bytes = old.ToNrbf();
    std::ofstream(h->dataDir() / "save.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_NE(Boot(), nullptr);
    EXPECT_EQ(GlobalData::legacyAuthorName, "Autora de antes");
    ControlNivelesUsuario* screen = OpenOnAuthorStep();
    ASSERT_NE(screen, nullptr);
    PopUpCrearAutor* autor = screen->popUpCrearAutor.Get();
    ASSERT_TRUE(autor->gameObject()->activeInHierarchy());
    EXPECT_EQ(autor->inputText->text(), "Autora de antes");
    // Accepted as it stands, it becomes the account's name.
    service->Succeed("display_name", "Autora de antes");
    Tap(autor->botonAceptar->gameObject());
    AnswerYes();
    h->Frames(2);
    EXPECT_EQ(GlobalData::AuthorName(), "Autora de antes");
}

}  // namespace
