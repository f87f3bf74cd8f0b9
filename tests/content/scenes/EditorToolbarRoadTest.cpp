// The editor's toolbar as a player uses it, from the menu's "My levels" screen
// into the editor of a saved level, by taps, touches and the rail keys: the
// erase button and a tapped note erased, clear, undo and the two jumps, each
// seen in the level's file.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/content/MngFiles.h"
#include "core/content/SongList.h"
#include "editor/ControlNivelesUsuario.h"
#include "gameplay/GameRielesRenderer.h"
#include "gameplay/UiPopPause.h"
#include "platform/render/Camera.h"
#include "platform/ui/InputField.h"
#include "tests/content/scenes/RoadFixture.h"

namespace {

using namespace game;

constexpr const char* kArchivo = "nivelcustom_0.json";

// A note as the file holds it: its second and rail.
using Nota = std::pair<double, int>;

class EditorToolbarRoadTest : public boottest::RoadFixture {
protected:
    // Boots with a saved level of three notes (2, 3 and 4 s on rails 0, 1 and 2)
    // and opens it in the editor from the levels screen.
    MngGameplay* OpenEditor() {
        LoadFirstScene();
        EXPECT_TRUE(h->RunUntil([] { return GlobalData::Songs() && GlobalData::Songs()->Count() > 0; }, 60 * 10));
        SongData* song = GlobalData::Songs()->canciones.front().get();
        LevelData::ListaDeNotas notas;
        for (const Nota& n : kGuardadas) {
            auto nota = std::make_unique<LevelData::Nota>();
            nota->segundo = n.first;
            nota->posicion = n.second;
            nota->posicionNormalizada = (static_cast<float>(n.second) + 0.5f) / 4;
            notas.push_back(std::move(nota));
        }
        LevelData nivel = LevelData::CrearConData(LevelData::VERSION_FORMAT_ACTUAL, song->name, "Autora", "Guardado",
                                                  4, true, std::move(notas));
        nivel.strFileName = kArchivo;
        EXPECT_TRUE(nivel.GuardarEnDisco());
        if (!ReachMenu()) return nullptr;
        GlobalData::AuthorName("Autora");
        return EnterEditor(SongScene::Nombre(*song));
    }
    // From the menu: the levels screen, the level's edit button.
    MngGameplay* EnterEditor(const std::string& scene) {
        Tap(platform::EventSystem::FindByName("BtnNivelesUsuario"));
        auto* screen = h->engine().FindObjectOfType<ControlNivelesUsuario>();
        EXPECT_TRUE(screen && screen->gameObject()->activeInHierarchy());
        if (!screen) return nullptr;
        BotonDeNivelDeUsuario* item = nullptr;
        for (auto& b : screen->botones)
            if (b && b->gameObject()->activeInHierarchy()) item = b.Get();
        EXPECT_NE(item, nullptr);
        if (!item) return nullptr;
        Tap(item->botonEditar->gameObject());
        MngGameplay* gp = ReachLevel(scene);
        EXPECT_TRUE(gp && MngGameplay::Editando());
        return gp;
    }
    UIGameplay* Hud(MngGameplay* gp) { return gp->UiGameplay(); }

    // The song runs on to `seconds`.
    void RunTo(MngGameplay* gp, double seconds) {
        ASSERT_TRUE(h->RunUntil([&] { return gp->Tiempo() >= seconds; }, 60 * 60));
    }
    // A tap of a rail key; the second the note was placed at.
    double Place(MngGameplay* gp, int rail) {
        const auto& keys = MngInputBasico::_keyboardInputs;
        h->KeyDown(keys[static_cast<size_t>(rail)]);
        h->Frames(1);
        const double at = gp->Tiempo();
        h->KeyUp(keys[static_cast<size_t>(rail)]);
        h->Frames(1);
        return at;
    }
    // The longest step of the beat grid: how far a placed note may sit from
    // the time it was placed at.
    static double GridStep(MngGameplay* gp) {
        double step = 0;
        for (size_t i = 1; i < gp->trackBeatTimes.size(); ++i)
            step = std::max(step, gp->trackBeatTimes[i] - gp->trackBeatTimes[i - 1]);
        return step;
    }
    static std::vector<Nota> Notes(const LevelData& level) {
        std::vector<Nota> out;
        for (const auto& n : level.notasLevel) out.emplace_back(n->segundo, n->posicion);
        return out;
    }
    static std::vector<Nota> Notes(MngGameplay* gp) { return Notes(*gp->GetLevelData()); }
    // The file's notes on their rails, as a level loads them.
    static std::vector<Nota> OnDisk() {
        std::optional<LevelData> level = MngFiles::CargarLevelDataDeDisco(kArchivo);
        EXPECT_TRUE(level);
        if (!level) return {};
        level->RepartirNotasEnRielesYEliminarColisiones(-1);
        return Notes(*level);
    }
    // Where the camera shows a note's head now.
    static platform::Vector2 OnScreen(MngGameplay* gp, const Nota& nota) {
        GameRielesRenderer* r = gp->GetGameRielesRenderer();
        platform::Vector3 local = r->Pos3DEnDestinoSpace(r->ProgresoDeTiempo(nota.first), nota.second);
        platform::Vector3 s =
            gp->mainCamera->WorldToScreenPoint(gp->posicionTiempoCero->transform().TransformPoint(local));
        return {s.x, s.y};
    }
    // A finger down at `at` and up one frame later, `slide` pixels higher.
    void Touch(platform::Vector2 at, float slide = 0) {
        h->TouchDown(0, at);
        h->Frames(1);
        platform::Vector2 up{at.x, at.y + slide};
        if (slide != 0) {
            h->TouchMove(0, up);
            h->Frames(1);
        }
        h->TouchUp(0, up);
        h->Frames(1);
    }
    // The save dialog by its button, then save and exit under the shown name.
    void SaveAndExit(MngGameplay* gp) {
        TapOpen(Hud(gp)->botonGuardarEditando->gameObject());
        ASSERT_TRUE(Hud(gp)->PausaMostrandose());
        EXPECT_EQ(Hud(gp)->popUpPausa->textInput->text(), "Guardado");
        Tap(Hud(gp)->popUpPausa->btnSaveAndExit->gameObject());
    }
    std::string LastNotice() const {
        const std::vector<testsupport::Notice> all = h->Notices();
        return all.empty() ? std::string() : all.back().text;
    }

    static inline const std::vector<Nota> kGuardadas{{2.0, 0}, {3.0, 1}, {4.0, 2}};
};

TEST_F(EditorToolbarRoadTest, TheEraseButtonStopsTheSongAndATappedNoteIsErasedFromTheFile) {
    MngGameplay* gp = OpenEditor();
    ASSERT_NE(gp, nullptr);
    ASSERT_EQ(Notes(gp), kGuardadas);
    const double step = GridStep(gp);

    // Two notes placed by keys, on rails 3 and 0.
    RunTo(gp, 4.5);
    const double first = Place(gp, 3);
    RunTo(gp, 5.0);
    const double second = Place(gp, 0);
    ASSERT_EQ(gp->notas->size(), 5u);
    const Nota placed = Notes(gp)[3];
    ASSERT_EQ(placed.second, 3);
    EXPECT_NEAR(placed.first, first, step);

    // Erase mode: the song stands, the button lights.
    platform::Button* borrar = Hud(gp)->botonBorrarNotas.Get();
    Tap(borrar->gameObject());
    ASSERT_TRUE(gp->BorrandoNotas());
    EXPECT_EQ(borrar->GetComponent<platform::Image>()->color, Hud(gp)->colorBorrarEncendido);
    const double stood = gp->Tiempo();
    h->Seconds(0.5);
    EXPECT_DOUBLE_EQ(gp->Tiempo(), stood);

    // Taps that erase nothing, then the tap on the first placed note.
    struct Case {
        const char* what;
        float dx, slide;
        size_t left;
    };
    const Case cases[] = {{"away from every note", 400, 0, 5},
                          {"a tap that slides is a scroll", 0, 6, 5},
                          {"on the note", 0, 0, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::Vector2 at = OnScreen(gp, placed);
        const double t = gp->Tiempo();
        Touch({at.x + c.dx, at.y}, c.slide);
        EXPECT_EQ(gp->notas->size(), c.left);
        // Only the slide moves the song, upward forward.
        if (c.slide > 0)
            EXPECT_GT(gp->Tiempo(), t);
        else
            EXPECT_DOUBLE_EQ(gp->Tiempo(), t);
    }
    std::vector<Nota> expected = kGuardadas;
    expected.push_back(Notes(gp).back());
    EXPECT_EQ(Notes(gp), expected);
    EXPECT_EQ(expected.back().second, 0);
    EXPECT_NEAR(expected.back().first, second, step);

    // Off again: the song plays on.
    Tap(borrar->gameObject());
    EXPECT_FALSE(gp->BorrandoNotas());
    EXPECT_EQ(borrar->GetComponent<platform::Image>()->color, Hud(gp)->colorBorrarApagado);
    const double off = gp->Tiempo();
    h->Seconds(0.5);
    EXPECT_GT(gp->Tiempo(), off + 0.4);

    EXPECT_EQ(OnDisk(), kGuardadas) << "nothing is written before the save";
    SaveAndExit(gp);
    ASSERT_NE(ReachMenu(), nullptr);
    EXPECT_EQ(OnDisk(), expected);
}

// Undo brings back the level as it was entered, in the editor and in its file;
// clear empties the editor only, until a save: an empty level is refused, and
// a cleared level saved with one new note holds that note alone.
TEST_F(EditorToolbarRoadTest, UndoRestoresTheFileAndClearEmptiesTheLevelUntilASave) {
    MngGameplay* gp = OpenEditor();
    ASSERT_NE(gp, nullptr);
    const std::string scene = h->engine().ActiveSceneName();
    RunTo(gp, 4.5);
    Place(gp, 3);
    ASSERT_EQ(gp->notas->size(), 4u);

    Tap(Hud(gp)->botonDescartarCambios->gameObject());
    EXPECT_EQ(Notes(gp), kGuardadas);
    EXPECT_EQ(OnDisk(), kGuardadas);
    EXPECT_LT(gp->Tiempo(), 0.1) << "undo starts the song again";
    h->Seconds(0.5);
    EXPECT_GT(gp->Tiempo(), 0.4);

    // Cleared, then left without saving: the file keeps its notes.
    RunTo(gp, 2.5);
    Place(gp, 3);
    Tap(Hud(gp)->botonLimpiarCancion->gameObject());
    EXPECT_TRUE(gp->notas->empty());
    EXPECT_LT(gp->Tiempo(), 0.1) << "clear starts the song again";
    EXPECT_EQ(OnDisk(), kGuardadas);
    Tap(Hud(gp)->botonGuardarEditando->gameObject());
    Tap(Hud(gp)->popUpPausa->btnExit->gameObject());
    ASSERT_NE(ReachMenu(), nullptr);
    EXPECT_EQ(OnDisk(), kGuardadas);

    // Cleared and saved: refused while empty; with one note, that note alone.
    gp = EnterEditor(scene);
    ASSERT_NE(gp, nullptr);
    EXPECT_EQ(Notes(gp), kGuardadas);
    Tap(Hud(gp)->botonLimpiarCancion->gameObject());
    ASSERT_TRUE(gp->notas->empty());
    SaveAndExit(gp);
    EXPECT_EQ(LastNotice(), LanguageManager::Trad("editor_empty"));
    AnswerNotice();
    EXPECT_TRUE(MngGameplay::Editando());
    EXPECT_EQ(OnDisk(), kGuardadas);
    ASSERT_FALSE(Hud(gp)->botonPlay.empty());
    Tap(Hud(gp)->botonPlay.front()->gameObject());
    ASSERT_FALSE(Hud(gp)->PausaMostrandose());
    RunTo(gp, 2.5);
    const double at = Place(gp, 1);
    ASSERT_EQ(gp->notas->size(), 1u);
    SaveAndExit(gp);
    ASSERT_NE(ReachMenu(), nullptr);
    const std::vector<Nota> disk = OnDisk();
    ASSERT_EQ(disk.size(), 1u);
    EXPECT_EQ(disk[0].second, 1);
    EXPECT_NEAR(disk[0].first, at, 0.2);
}

// The jumps move the song by 0.8 s forward and 1 s back: notes placed after
// them sit at the new time; back stops at 0; forward stops at the song's end,
// which takes the editor back to 0 with the save dialog open.
TEST_F(EditorToolbarRoadTest, TheJumpsMoveTheSongAndTheNotesPlacedAfterThem) {
    MngGameplay* gp = OpenEditor();
    ASSERT_NE(gp, nullptr);
    const double step = GridStep(gp);
    platform::GameObject* adelante = Hud(gp)->botonSaltoAdelante->gameObject();
    platform::GameObject* atras = Hud(gp)->botonSaltoAtras->gameObject();

    RunTo(gp, 5.0);
    double before = gp->Tiempo();
    Tap(adelante);  // the song plays on over the tap's two frames
    EXPECT_NEAR(gp->Tiempo(), before + 0.8 + 2 * h->step(), 0.01);
    const double forward = Place(gp, 3);
    EXPECT_GT(forward, before + 0.8);
    before = gp->Tiempo();
    Tap(atras);
    EXPECT_NEAR(gp->Tiempo(), before - 1.0 + 2 * h->step(), 0.01);
    const double back = Place(gp, 3);
    EXPECT_LT(back, forward - 0.8);

    // Back from under a second, with the song stood by the erase button: 0.
    Tap(Hud(gp)->botonBorrarNotas->gameObject());
    ASSERT_TRUE(gp->BorrandoNotas());
    for (int i = 0; i < 10 && gp->Tiempo() > 0; ++i) Tap(atras);
    EXPECT_EQ(gp->Tiempo(), 0);
    Tap(adelante);
    EXPECT_DOUBLE_EQ(gp->Tiempo(), 0.8);
    Tap(Hud(gp)->botonBorrarNotas->gameObject());
    ASSERT_FALSE(gp->BorrandoNotas());

    // Forward to the song's end: back to 0, and the save dialog.
    for (int i = 0; i < 200 && !Hud(gp)->PausaMostrandose(); ++i) Tap(adelante);
    ASSERT_TRUE(Hud(gp)->PausaMostrandose());
    EXPECT_EQ(gp->Tiempo(), 0);
    EXPECT_TRUE(Hud(gp)->uiPausaEditando->activeInHierarchy());

    h->Frames(1);  // shown before it is tapped
    Tap(Hud(gp)->popUpPausa->btnSaveAndExit->gameObject());
    ASSERT_NE(ReachMenu(), nullptr);
    const std::vector<Nota> disk = OnDisk();
    ASSERT_EQ(disk.size(), 5u);
    std::vector<Nota> placed;
    for (const Nota& n : disk)
        if (n.second == 3) placed.push_back(n);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_NEAR(placed[0].first, back, step);
    EXPECT_NEAR(placed[1].first, forward, step);
}

}  // namespace
