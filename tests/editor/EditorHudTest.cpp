// The editor as the song scene builds it: the HUD's editor half and the save
// dialog in the pause panel, used through the EventSystem and the keyboard as a
// player would.
#include "editor/EditorSaveDialog.h"
#include "gameplay/UiPopPause.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"
#include "tests/editor/EditorFixture.h"

namespace editortest {
namespace {

constexpr const char* kEscenaHud = "EditorSongHud";

std::vector<std::tuple<int, double, double>> Notas(const LevelData& l) {
    std::vector<std::tuple<int, double, double>> out;
    for (const auto& n : l.notasLevel) out.emplace_back(n->posicion, n->segundo, n->duracion);
    return out;
}

class EditorHudTest : public EditorTest {
public:
    void SetUp() override {
        EditorTest::SetUp();
        song->strSceneForSong = kEscenaHud;
        auto* keep = platform::GameObject::Create("EventSystem");
        platform::DontDestroyOnLoad(keep);
        events = keep->AddComponent<platform::EventSystem>();
        h->Scene(kEscenaHud, [this] { Construir(); });
    }

    void EntrarHud(LevelData nivel, Modo modo = Modo::Editando) { Entrar(std::move(nivel), modo, kEscenaHud); }

    // Ends the transition the HUD asked for: the scene loads again and plays.
    void RecargarHud() { Recargar(kEscenaHud); }

    bool Click(const std::string& name) {
        bool hit = events->ClickObject(name);
        h->Frames(1);
        return hit;
    }

    // Holds a rail key from song time `desde` to `hasta`, frame by frame.
    void Tecla(KeyCode k, double desde, double hasta) {
        gp->Tiempo(desde);
        h->KeyDown(k);
        h->Frames(1);
        h->RunUntil([&] { return gp->Tiempo() >= hasta; }, 600);
        h->KeyUp(k);
        h->Frames(1);
    }

    UiPopPause* Pausa() const { return ui->popUpPausa.Get(); }
    platform::InputField* Campo() const { return Pausa()->textInput.Get(); }

    platform::EventSystem* events = nullptr;

private:
    void Construir() {
        auto* camObj = platform::GameObject::Create("Camera");
        camObj->transform().localPosition = {0, 5, 0.5f};
        camObj->transform().localRotation = platform::Quaternion::Euler({90, 0, 0});
        camera = camObj->AddComponent<platform::Camera>();
        zero = platform::GameObject::Create("PosicionTiempoCero");
        director = platform::GameObject::Create("Director")->AddComponentWith<platform::Timeline>(
            [](platform::Timeline& t) { t.SetDuration(10); });
        highway = platform::GameObject::Create("Autopista")->AddComponent<GameRielesRenderer>();
        director->AddTimeControlTarget(highway);
        auto* scene = platform::GameObject::Create("Gameplay");
        gp = scene->AddComponentWith<MngGameplay>([&](MngGameplay& g) {
            g.director = director;
            g.posicionTiempoCero = zero;
            g.gameRielesRenderer = highway;
            g.mainCamera = camera;
            g.anchoTotal = 0.6f;
        });
        score = scene->AddComponentWith<MngVidaYPuntos>([&](MngVidaYPuntos& s) { s.gameplay = gp; });
        ui = UIGameplay::CrearEnEscena(gp, score);
        toolbar = ui->toolbar.Get();
        dialog = Pausa()->dialogoEditor.Get();
    }
};

TEST_F(EditorHudTest, TheToolbarsButtonsClearUndoEraseAndJump) {
    EntrarHud(Nivel({{0, 2.0}, {1, 3.0}}, "Saved", "nivelcustom_0.json", true));
    auto entrada = Notas(*gp->GetLevelData());
    EXPECT_TRUE(platform::EventSystem::FindByName("Editando")) << "the editor's half shows";
    EXPECT_EQ(ui->textCantNotasFill.Get()->text, "2 / 420");

    Tecla(KeyCode::D, 5.0, 5.05);
    EXPECT_EQ(gp->notas->size(), 3u);
    EXPECT_EQ(ui->textCantNotasSombra.Get()->text, "3 / 420");

    gp->Tiempo(6.0);
    ASSERT_TRUE(Click("BotonLimpiar"));
    EXPECT_TRUE(gp->notas->empty());
    EXPECT_EQ(ui->textCantNotasFill.Get()->text, "0 / 420");
    EXPECT_LT(gp->Tiempo(), 0.1);
    EXPECT_TRUE(gp->TimelineTocando());
    EXPECT_FALSE(ui->PausaMostrandose());

    Tecla(KeyCode::F, 4.0, 4.05);
    ASSERT_TRUE(Click("BotonDeshacer"));
    EXPECT_EQ(Notas(*gp->GetLevelData()), entrada);
    EXPECT_EQ(Notas(*Archivo()), entrada);

    // Erase mode stops the song, the button shows it, Space turns it off again.
    ASSERT_TRUE(Click("BotonBorrarNotas"));
    EXPECT_TRUE(gp->BorrandoNotas());
    EXPECT_FALSE(gp->TimelineTocando());
    auto* boton = ui->botonBorrarNotas.Get()->GetComponent<platform::Image>();
    EXPECT_EQ(boton->color, ui->colorBorrarEncendido);
    h->TapKey(KeyCode::Space);
    h->Frames(1);
    EXPECT_FALSE(gp->BorrandoNotas());
    EXPECT_TRUE(gp->TimelineTocando());
    EXPECT_EQ(boton->color, ui->colorBorrarApagado);

    struct Salto {
        const char* boton;
        double desde, hasta;
    };
    for (Salto s : {Salto{"BotonSaltoAtras", 5.0, 4.0}, Salto{"BotonSaltoAtras", 0.4, 0.0},
                    Salto{"BotonSaltoAdelante", 5.0, 5.8}}) {
        ASSERT_TRUE(Click("BotonBorrarNotas"));  // the song stands still while jumping
        gp->Tiempo(s.desde);
        ASSERT_TRUE(Click(s.boton));
        EXPECT_NEAR(gp->Tiempo(), s.hasta, 1e-9) << s.boton << " from " << s.desde;
        ASSERT_TRUE(Click("BotonBorrarNotas"));
    }

    // The slider follows the song, and a drag on it moves the song.
    platform::Slider* slider = ui->sliderCancionEdit.Get();
    gp->Tiempo(2.5);
    h->Frames(1);
    EXPECT_NEAR(slider->value(), gp->TiempoNormalizado(), 1e-6);
    slider->SetValue(0.75f);
    EXPECT_NEAR(gp->Tiempo(), 7.5, 1e-5);
}

TEST_F(EditorHudTest, TheSaveDialogsFieldTakesOnlyWhatANameMayHold) {
    EntrarHud(Nivel({{0, 2.0}}));
    ASSERT_TRUE(Click("BotonGuardar"));
    ASSERT_TRUE(ui->PausaMostrandose());
    EXPECT_FALSE(gp->TimelineTocando());
    EXPECT_TRUE(ui->uiPausaEditando.Get()->activeSelf());
    EXPECT_FALSE(ui->uiPausaJugando.Get()->activeSelf()) << "no resume, replay or edit while editing";
    EXPECT_EQ(Pausa()->textCantNotasFill.Get()->text, "1 / 420");
    EXPECT_EQ(Campo()->text(), "") << "a new level has no name yet";
    EXPECT_EQ(Pausa()->saveAndPlayText.Get()->text, LanguageManager::Trad("editor_save_play"));

    // Typed as on the keyboard: what a name may not hold is never entered, and
    // Space in the field leaves erase mode alone.
    ASSERT_TRUE(events->ClickObject(Campo()->gameObject()));
    EXPECT_TRUE(Campo()->isFocused());
    Campo()->TypeText("Mi-nivel/2 ");
    h->TapKey(KeyCode::Space);
    h->Frames(1);
    EXPECT_EQ(Campo()->text(), "Minivel2 ");
    EXPECT_FALSE(gp->BorrandoNotas());
    EXPECT_FALSE(gp->TimelineTocando());

    // A pasted name of spaces or with a separator is refused with the notice.
    for (const char* malo : {"    ", "a/b", ""}) {
        h->ClearNotices();
        Campo()->SetText(malo);
        ASSERT_TRUE(Click("GuardarYSalir"));
        EXPECT_EQ(Avisos(), std::vector<std::string>{"editor_create_name"}) << malo;
        EXPECT_EQ(h->Notices().back().text, LanguageManager::Trad("editor_create_name"));
        // The notice's own button, as the player answers it.
        popups->Get<PopupMessage>(PopupName::MESSAGE)->CloseButton();
    }
    EXPECT_TRUE(escenas.Lista().empty());
    EXPECT_FALSE(Archivo()->nivelCreado);

    // Keep editing: the dialog closes and the song plays on.
    ASSERT_TRUE(Click("Seguir"));
    EXPECT_FALSE(ui->PausaMostrandose());
    EXPECT_TRUE(gp->TimelineTocando());
}

TEST_F(EditorHudTest, KeysPlaceNotesThenSaveAndPlayAndEditComeBackToThem) {
    GlobalData::AuthorName("Autora");
    EntrarHud(Nivel({}));
    Tecla(KeyCode::A, 2.0, 2.05);
    Tecla(KeyCode::S, 2.5, 2.55);
    Tecla(KeyCode::D, 3.0, 4.0);  // held: a long note
    ASSERT_EQ(gp->notas->size(), 3u);
    EXPECT_GT((*gp->notas)[2]->duracion, 0.9);
    auto puestas = Notas(*gp->GetLevelData());

    ASSERT_TRUE(Click("BotonGuardar"));
    ASSERT_TRUE(events->ClickObject(Campo()->gameObject()));
    Campo()->TypeText("Neon uno");
    ASSERT_TRUE(Click("GuardarYJugar"));
    ASSERT_EQ(escenas.Lista(), std::vector<std::string>{kEscenaHud});
    EXPECT_EQ(MngGameplay::elegirModoDeJuego, Modo::Jugando);
    ASSERT_TRUE(Archivo());
    EXPECT_EQ(Archivo()->strName, "Neon uno");
    EXPECT_EQ(Notas(*Archivo()), puestas);

    // The saved level plays, and its pause offers the way back to the editor.
    RecargarHud();
    EXPECT_FALSE(MngGameplay::Editando());
    EXPECT_EQ(Notas(*gp->GetLevelData()), puestas);
    EXPECT_FALSE(platform::EventSystem::FindByName("BotonLimpiar")) << "no toolbar while playing";
    ui->Pausa();
    h->Frames(1);
    EXPECT_TRUE(Pausa()->botonEditar.Get()->gameObject()->activeInHierarchy());
    EXPECT_EQ(Pausa()->editarText.Get()->text, LanguageManager::Trad("pause_edit"));
    ASSERT_TRUE(Click("Editar"));
    ASSERT_EQ(escenas.Lista().size(), 2u);

    RecargarHud();
    EXPECT_TRUE(MngGameplay::Editando());
    EXPECT_EQ(Notas(*gp->GetLevelData()), puestas);
    EXPECT_EQ(ui->textCantNotasFill.Get()->text, "3 / 420");
    ASSERT_TRUE(Click("BotonGuardar"));
    EXPECT_EQ(Campo()->text(), "Neon uno") << "the field starts with the level's name";
}

TEST_F(EditorHudTest, TheSongsEndInTheEditorGoesBackToTheStartAndOpensTheSaveDialog) {
    EntrarHud(Nivel({{0, 2.0}}));
    gp->Tiempo(9.9);
    ASSERT_TRUE(h->RunUntil([&] { return ui->PausaMostrandose(); }, 60));
    EXPECT_EQ(gp->Tiempo(), 0);
    EXPECT_TRUE(ui->uiPausaEditando.Get()->activeSelf());
    EXPECT_FALSE(gp->ganaste) << "the editor never wins";
    // Once more after keeping on: the end is reached every time.
    ASSERT_TRUE(Click("Seguir"));
    gp->Tiempo(9.9);
    EXPECT_TRUE(h->RunUntil([&] { return ui->PausaMostrandose(); }, 60));
}

}  // namespace
}  // namespace editortest
