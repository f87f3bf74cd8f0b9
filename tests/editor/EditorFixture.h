#pragma once
// The song scene in edit mode, on a fresh data folder: the persistent input hub,
// transition, popups, sound and ads stand-ins, and a scene (camera, hit line,
// HUD, a 10 s timeline driving the highway, controller, score keeper, toolbar
// and save dialog) that can be loaded again as the editor's save-and-play and
// edit do.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/AdManager.h"
#include "content/scenes/PopupLayerBuilder.h"
#include "core/content/LevelData.h"
#include "core/content/MngFiles.h"
#include "core/content/SongData.h"
#include "core/content/SongList.h"
#include "core/state/GlobalData.h"
#include "editor/EditorSaveDialog.h"
#include "editor/EditorToolbar.h"
#include "platform/render/Camera.h"
#include "gameplay/GameRielesRenderer.h"
#include "gameplay/MngGameplay.h"
#include "gameplay/MngInputBasico.h"
#include "gameplay/MngVidaYPuntos.h"
#include "gameplay/UIGameplay.h"
#include "platform/engine/Log.h"
#include "platform/timeline/Timeline.h"
#include "services/AudioManager.h"
#include "services/LanguageManager.h"
#include "services/PopupMessage.h"
#include "services/PopupsManager.h"
#include "services/TransicionManager.h"
#include "tests/gameplay/GameplayFixture.h"
#include "tests/support/EscenasPedidas.h"
#include "tests/support/Harness.h"

namespace editortest {

using namespace game;
using gameplaytest::NotaDef;
using platform::KeyCode;
using Modo = MngGameplay::ModoDeJuego;

inline constexpr const char* kEscena = "EditorSong";

class EditorTest : public ::testing::Test {
public:
    void SetUp() override {
        GlobalData::SetPuntosCombosEtc(gameplaytest::FixtureRules());
        h = std::make_unique<testsupport::Harness>();
        // The game's own texts, in Spanish: a notice shows the text, never the key.
        LanguageManager::LoadTable();
        idiomaAnterior_ = LanguageManager::currentLang;
        LanguageManager::currentLang = "es";
        auto list = std::make_shared<SongList>();
        auto s = std::make_unique<SongData>();
        s->name = "fixture";
        s->strSceneForSong = kEscena;
        for (double t = 1.0; t <= 9.0 + 1e-9; t += 0.5) s->songBeats.push_back(t);
        song = s.get();
        list->canciones.push_back(std::move(s));
        GlobalData::SetSongs(list);

        MngInputBasico::Inicializar();
        auto* keep = platform::GameObject::Create("Servicios");
        platform::DontDestroyOnLoad(keep);
        transicion = keep->AddComponent<TransicionManager>();
        escenas.Clear();
        // Requests go nowhere: the tests end transitions by hand.
        transicion->SetEnabled(false);
        // The game's own layer, so each notice shows with its text.
        popups = BuildPopupLayer(keep);
        audio = keep->AddComponent<AudioManager>();
        ads = keep->AddComponent<AdManager>();
        h->Scene(kEscena, [this] { BuildScene(); });
    }

    void TearDown() override {
        h.reset();
        GlobalData::ResetCurrentPlay();
        GlobalData::SetPuntosCombosEtc(nullptr);
        GlobalData::SetSongs(nullptr);
        GlobalData::AuthorName("");
        MngGameplay::elegirModoDeJuego = Modo::Jugando;
        LanguageManager::dicTranslation.clear();
        LanguageManager::currentLang = idiomaAnterior_;
    }

    // A player-made level of the fixture's song.
    LevelData Nivel(const std::vector<NotaDef>& notas, const std::string& nombre = "",
                    const std::string& archivo = "nivelcustom_0.json", bool creado = false) {
        LevelData l = LevelData::CrearFromJSON(gameplaytest::ChartJson(notas), song);
        l.strName = nombre;
        l.strFileName = archivo;
        l.nivelCreado = creado;
        return l;
    }

    // Enters the song scene on a player-made level, as the menu would, and lets
    // the transition end so the song plays.
    void Entrar(LevelData nivel, Modo modo = Modo::Editando, const char* escena = kEscena) {
        GlobalData::ModoDeNivel(LevelMode::Custom);
        GlobalData::NivelDeUsuario(std::make_shared<LevelData>(std::move(nivel)));
        MngGameplay::elegirModoDeJuego = modo;
        Recargar(escena);
    }

    // Loads the scene again on the current play, as the transition does.
    void Recargar(const char* escena = kEscena) {
        if (!gp) h->LoadNow(escena);
        else {
            h->engine().LoadScene(escena);
            h->Frames(1);
        }
        h->Frames(2);
        transicion->alTerminarTransicion.Invoke();
        h->Frames(1);
    }

    // A press on a rail at a song time, held until another (the frame step
    // grows the note), as direct calls with the song standing still.
    LevelData::Nota* Poner(int rail, double t, double hasta = -1) {
        gp->Tiempo(t);
        gp->KeyDown(rail);
        LevelData::Nota* activa = gp->GetRailsController()->Rails[static_cast<size_t>(rail)].ActiveNote;
        if (hasta >= 0) {
            gp->Tiempo(hasta);
            gp->PasoDeFrame();
        }
        gp->KeyUp(rail);
        return activa;
    }

    // The chart in the file, on its rails, or nothing.
    std::optional<LevelData> Archivo(const std::string& nombre = "nivelcustom_0.json") const {
        if (!MngFiles::ExisteNivelEnDisco(nombre)) return std::nullopt;
        std::optional<std::string> text = MngFiles::CargarNivelDeDisco(nombre);
        if (!text) return std::nullopt;
        LevelData l = LevelData::CrearFromJSON(*text, nullptr);
        l.RepartirNotasEnRielesYEliminarColisiones(-1);
        return l;
    }

    // The keys of the notices shown, found back from their texts; a text of no
    // key (such as "No Word") stays as it is.
    std::vector<std::string> Avisos() const {
        std::vector<std::string> out;
        for (const auto& m : h->Notices()) {
            std::string clave = m.text;
            for (const auto& [key, textos] : LanguageManager::dicTranslation)
                if (auto t = textos.find(LanguageManager::currentLang); t != textos.end() && t->second == m.text)
                    clave = key;
            out.push_back(clave);
        }
        return out;
    }

    // Where the camera sees a point of the hit line's frame.
    platform::Vector2 Pantalla(platform::Vector3 local) const {
        platform::Vector3 s = camera->WorldToScreenPoint(zero->transform().TransformPoint(local));
        return {s.x, s.y};
    }
    // The screen point of a note's head on the highway now.
    platform::Vector2 PantallaDeNota(const LevelData::Nota& n, float dx = 0) const {
        platform::Vector3 p = highway->Pos3DEnDestinoSpace(highway->ProgresoDeTiempo(n.segundo), n.posicion);
        p.x += dx;
        return Pantalla(p);
    }

    std::unique_ptr<testsupport::Harness> h;
    platform::LogCapture log;
    testsupport::EscenasPedidas escenas;
    SongData* song = nullptr;
    TransicionManager* transicion = nullptr;
    PopupsManager* popups = nullptr;
    AudioManager* audio = nullptr;
    AdManager* ads = nullptr;

    // The scene's objects, set again at every load.
    platform::Camera* camera = nullptr;
    platform::GameObject* zero = nullptr;
    UIGameplay* ui = nullptr;
    platform::Timeline* director = nullptr;
    GameRielesRenderer* highway = nullptr;
    MngGameplay* gp = nullptr;
    MngVidaYPuntos* score = nullptr;
    EditorToolbar* toolbar = nullptr;
    EditorSaveDialog* dialog = nullptr;

private:
    std::string idiomaAnterior_;
    void BuildScene() {
        auto* camObj = platform::GameObject::Create("Camera");
        camObj->transform().localPosition = {0, 5, 0.5f};
        camObj->transform().localRotation = platform::Quaternion::Euler({90, 0, 0});
        camera = camObj->AddComponent<platform::Camera>();
        zero = platform::GameObject::Create("PosicionTiempoCero");
        ui = platform::GameObject::Create("HUD")->AddComponent<UIGameplay>();
        director = platform::GameObject::Create("Director")->AddComponentWith<platform::Timeline>(
            [](platform::Timeline& t) { t.SetDuration(10); });
        highway = platform::GameObject::Create("Autopista")->AddComponent<GameRielesRenderer>();
        director->AddTimeControlTarget(highway);
        auto* scene = platform::GameObject::Create("Gameplay");
        gp = scene->AddComponentWith<MngGameplay>([&](MngGameplay& g) {
            g.director = director;
            g.posicionTiempoCero = zero;
            g._uigameplay = ui;
            g.gameRielesRenderer = highway;
            g.anchoTotal = 0.6f;
        });
        score = scene->AddComponentWith<MngVidaYPuntos>([&](MngVidaYPuntos& s) { s.gameplay = gp; });
        toolbar = scene->AddComponentWith<EditorToolbar>([&](EditorToolbar& t) { t.gameplay = gp; });
        dialog = scene->AddComponentWith<EditorSaveDialog>([&](EditorSaveDialog& d) { d.gameplay = gp; });
    }
};

}  // namespace editortest
