/*
 * Builds a playable song scene in memory and steps it frame by frame with scripted input. Build
 * first fills the static game data (rules, mode, level), then creates the engine, the runner and
 * the scene objects, and last ends the transition so that the song runs. Tests queue input in the
 * feed and the runner applies it as the next frame begins, so a press has no effect until Frames
 * or RunTo steps the scene. Scene objects are reached through plain pointers that Build sets and
 * that stop being valid once TearDown drops the engine.
 */
#pragma once
// A song scene built in the test: the input hub, a transition manager, a camera
// looking down at the hit line, a 10 s timeline, the controller and the score
// keeper, on small scoring rules and a chart given as notes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/scenes/PopupsDePremio.h"
#include "core/content/DefinicionDePuntajesCombosEtc.h"
#include "core/content/LevelData.h"
#include "core/content/SongData.h"
#include "core/state/GlobalData.h"
#include "core/state/PowerupManager.h"
#include "gameplay/MngGameplay.h"
#include "gameplay/MngInputBasico.h"
#include "gameplay/MngVidaYPuntos.h"
#include "gameplay/UIGameplay.h"
#include "platform/anim/Tween.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/front/headless/HeadlessRunner.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/timeline/Timeline.h"
#include "services/TransicionManager.h"
#include "tests/support/EscenasPedidas.h"
#include "tests/support/NoticeRecorder.h"

namespace gameplaytest {

using namespace game;
using platform::InputFeed;
using platform::KeyCode;

using TipoDeNota = LevelData::TipoDeNota;

// Rails count from zero and times are seconds of song time. A duration left out is 0, so {1, 3.0}
// is a note on the second rail at 3 s.
struct NotaDef {
    int rail;
    double segundo;
    double duracion = 0;
};

// Grades: 0 "Perfecto" ≥ 0.95 (100 %), 1 "Bien" ≥ 0.8 (70 %), 2 "Regular" ≥ 0 (40 %), miss.
// Tiers: ×1 from 0, ×2 from 10, ×3 from 20. Tap 100, long 100, tail 10 a second.
inline std::shared_ptr<DefinicionDePuntajesCombosEtc> FixtureRules() {
    auto r = std::make_shared<DefinicionDePuntajesCombosEtc>();
    // Runs before the lists and tables are filled, so nothing it sets up can replace the values
    // below.
    r->OnAfterDeserialize();
    auto grade = [](const char* name, float min, float pct, bool combo) {
        DefinicionDePuntajesCombosEtc::ValorDePrecision v;
        v.nombreDePrecision = name;
        v.precisionMinimaNecesaria = min;
        v.porcentajePuntaje = pct;
        v.aumentaCombo = combo;
        return v;
    };
    // The order matters: tests pick grades by index, 3 being the miss. The minimums fall from 0.95
    // to -1, which puts the miss below the 0 that "Regular" asks for, and the miss is the one
    // grade that does not raise the combo.
    r->valorDePrecisions = {grade("Perfecto", 0.95f, 1.0f, true), grade("Bien", 0.8f, 0.7f, true),
                            grade("Regular", 0.0f, 0.4f, true), grade("Miss", -1.0f, 0.0f, false)};
    r->comboBonus = {{0, 1, ""}, {10, 2, ""}, {20, 3, ""}};
    r->estrellasDificultad = {{0.2f, 0.2f}, {0.4f, 0.4f}, {0.6f, 0.6f}, {0.8f, 0.8f}, {1.0f, 1.0f}};
    r->curacion->EsRelativo(false);
    // Fills one table in the order no note, tap, long note, tail. The damage row holds 300 for a
    // tap, so a level built with 200 life is lost on its first missed note.
    auto set = [](auto& table, int sin, int simple, int larga, int cola) {
        table->Set(TipoDeNota::SinNota, sin);
        table->Set(TipoDeNota::Simple, simple);
        table->Set(TipoDeNota::Larga, larga);
        table->Set(TipoDeNota::ColaDeLarga, cola);
    };
    set(r->puntos, 0, 100, 100, 10);
    set(r->dano, 50, 300, 300, 0);
    set(r->curacion, 0, 10, 10, 30);
    set(r->comboDa, 0, 1, 1, 0);
    set(r->comboQuita, 1, 1, 1, 0);
    return r;
}

inline std::string ChartJson(const std::vector<NotaDef>& notas, int rails = 4) {
    platform::Json list = platform::Json::array();
    // The position is the middle of the rail as a fraction of the full width: rail 1 of 4 gives
    // 1.5 / 4 = 0.375. The same `rails` goes into cantRielesBase below, so positions and rail
    // count agree; it must not be zero.
    for (const NotaDef& n : notas)
        list.push_back({{"posicionNormalizada", (n.rail + 0.5) / rails},
                        {"segundo", n.segundo},
                        {"duracion", n.duracion},
                        {"contVibracion", 0},
                        {"contEfectoParticulas", 0}});
    platform::Json j{{"versformat", 5}, {"idnum", -1},         {"songId", "fixture"},
                     {"strAuthor", "test"}, {"strName", "Fixture"}, {"strFileName", ""},
                     {"cantRielesBase", rails}, {"nivelCreado", false}, {"notasLevel", list}};
    return j.dump();
}

struct SceneOptions {
    LevelMode mode = LevelMode::Campaign;
    // The objective and its amount reach campaign and challenge levels; the Online and Custom
    // branches of Build do not read them.
    TypeOfObjective objective = TypeOfObjective::None;
    int objectiveAmount = 0;
    // Goes into the difficulty object, which the Custom branch of Build does not use, so it has no
    // effect there.
    int vidaMaxima = 1000;
    int rails = 4;
    int shields = 0;
    // The scene's full HUD canvas in place of a bare HUD component.
    bool fullHud = false;
    // Long-lived services to create before the scene's own objects.
    std::function<void()> services = nullptr;
};

// Input for the next frame: applied right after the frame's input begins, as a
// front end does.
struct ScriptedInput {
    // Each entry holds its own copy of the key, id or point, so the values are those at the time
    // of queueing. Entries run in the order they were queued, all in one frame: a down and an up
    // of the same key need a frame stepped between them to be seen apart.
    std::vector<std::function<void()>> pending;
    void KeyDown(KeyCode k) { pending.push_back([k] { InputFeed::KeyDown(k); }); }
    void KeyUp(KeyCode k) { pending.push_back([k] { InputFeed::KeyUp(k); }); }
    void TouchDown(int id, platform::Vector2 p) { pending.push_back([=] { InputFeed::TouchDown(id, p); }); }
    void TouchUp(int id, platform::Vector2 p) { pending.push_back([=] { InputFeed::TouchUp(id, p); }); }
    void MouseMove(platform::Vector2 p) { pending.push_back([=] { InputFeed::MouseMove(p); }); }
    void MouseButtonDown(int b) { pending.push_back([=] { InputFeed::MouseButtonDown(b); }); }
    void MouseButtonUp(int b) { pending.push_back([=] { InputFeed::MouseButtonUp(b); }); }
    void Apply() {
        InputFeed::BeginFrame(1.0f / 60.0f);
        // The list is moved out before it runs, so an event that queues another one adds it to the
        // following frame and does not disturb this loop. The clear gives the moved-from vector a
        // known empty state.
        auto now = std::move(pending);
        pending.clear();
        for (auto& f : now) f();
    }
};

class GameplayTest : public ::testing::Test {
public:
    void TearDown() override {
        // The recorder and the runner were built on a reference to the engine, so they go before
        // it. The check lets this run without a Build, and a second time after a test has called
        // it by hand between two cases.
        if (engine) {
            notices.reset();
            runner.reset();
            engine.reset();
        }
        // The input feed and the game data are static and outlive the engine; without these resets
        // one test's level, rules or play mode would reach the next.
        InputFeed::Reset();
        GlobalData::ResetCurrentPlay();
        GlobalData::SetCampania(nullptr);
        GlobalData::SetPuntosCombosEtc(nullptr);
        MngGameplay::elegirModoDeJuego = MngGameplay::ModoDeJuego::Jugando;
    }

    // Builds the scene; `start` also ends the transition so the song plays.
    void Build(const std::vector<NotaDef>& chart, SceneOptions opt = {}, bool start = true) {
        // The static data is complete before any scene object exists, so components find their
        // rules and level when they start. `rules` is shared with GlobalData, which lets a test
        // change a grade after the scene is built.
        rules = FixtureRules();
        GlobalData::SetPuntosCombosEtc(rules);
        song = std::make_unique<SongData>();
        // Gives 17 beats, at 1.0, 1.5 and so on up to 9.0; the small margin keeps the last one in
        // if the sum ends a hair above 9.
        for (double t = 1.0; t <= 9.0 + 1e-9; t += 0.5) song->songBeats.push_back(t);
        auto dif = std::make_shared<DefinicionDificultad>();
        dif->vidaMaxima = opt.vidaMaxima;
        std::string json = ChartJson(chart, opt.rails);
        GlobalData::ModoDeNivel(opt.mode);
        switch (opt.mode) {
            case LevelMode::Challenge: {
                auto stage = std::make_shared<ChallengeLevelData>();
                stage->songJson = json;
                stage->difficulty = dif;
                stage->song = song.get();
                stage->objective = opt.objective;
                stage->objectiveAmount = opt.objectiveAmount;
                GlobalData::CurrentChallengeLevel(stage);
                // The challenge itself starts without stages. A test that needs a run through
                // several stages replaces it, using the stage above as the model.
                GlobalData::CurrentChallenge(std::make_shared<ChallengeData>());
                break;
            }
            case LevelMode::Custom: {
                auto level = std::make_shared<LevelData>(LevelData::CrearFromJSON(json, song.get()));
                level->strFileName = "nivelcustom_0.json";
                GlobalData::NivelDeUsuario(level);
                break;
            }
            case LevelMode::Online: {
                // GlobalData receives a plain pointer to this object, so the fixture keeps it in a
                // member for as long as the scene uses it.
                online = std::make_unique<OnlineSongData>();
                online->song = song.get();
                OnlineSong version;
                version.songDifficulty = dif;
                version.song = json;
                online->songVersions.push_back(version);
                GlobalData::CurrentOnlineSong(online.get());
                break;
            }
            default: {
                // Campaign, and whatever mode has no case above. The campaign has one level at
                // index 0, so it is both the first level and the last, and its difficulty 0 points
                // at `dif`.
                auto nivel = std::make_shared<CampaniaData::NivelDeCampania>();
                nivel->jsonNivel = json;
                // The level's difficulty is the campaign's first.
                auto campania = std::make_shared<CampaniaData>();
                campania->dificultades = {dif};
                nivel->dificultad = 0;
                nivel->cancion = song.get();
                nivel->objetivo = opt.objective;
                nivel->objetivoCantidad = opt.objectiveAmount;
                campania->nivelesDeCampania = {nivel};
                GlobalData::SetCampania(campania);
                GlobalData::NivelDeCampaniaActualIndex(0);
            }
        }

        // A second Build replaces the engine below; the recorder still refers to the old one and
        // has to go first.
        notices.reset();
        engine = std::make_unique<platform::Engine>();
        runner = std::make_unique<platform::HeadlessRunner>(*engine);
        runner->SetBeforeFrame([this](int) { feed.Apply(); });
        notices = std::make_unique<testsupport::NoticeRecorder>(*engine);
        MngInputBasico::Inicializar();
        // The engine and the input hub exist by now but the HUD does not, so managers and popups
        // created here are in place when the HUD is built.
        if (opt.services) opt.services();
        transicion = platform::GameObject::Create("Transicion")->AddComponent<TransicionManager>();
        // Forgets scene requests recorded so far, so that a test can count its own from zero.
        escenas.Clear();
        shieldStock = platform::GameObject::Create("Powerups")->AddComponent<PowerupManager>();
        if (opt.shields > 0) shieldStock->AddShield(opt.shields);

        auto* camObj = platform::GameObject::Create("Camera");
        camObj->transform().localPosition = {0, 5, 0.5f};
        camObj->transform().localRotation = platform::Quaternion::Euler({90, 0, 0});
        camera = camObj->AddComponent<platform::Camera>();
        zero = platform::GameObject::Create("PosicionTiempoCero");
        ui = opt.fullHud ? UIGameplay::CrearEnEscena(nullptr, nullptr)
                         : platform::GameObject::Create("HUD")->AddComponent<UIGameplay>();
        // The reward popups are built onto the results popup, so they come after the HUD and with
        // the full canvas.
        if (opt.fullHud) ConstruirPopupsDePremio(ui->popupWin.Get());
        director = platform::GameObject::Create("Director")->AddComponentWith<platform::Timeline>(
            [](platform::Timeline& t) { t.SetDuration(10); });
        auto* scene = platform::GameObject::Create("Gameplay");
        // The score keeper below takes `gp`, so the controller has to be created first.
        gp = scene->AddComponentWith<MngGameplay>([&](MngGameplay& g) {
            g.director = director;
            g.posicionTiempoCero = zero;
            g._uigameplay = ui;
            g.anchoTotal = 0.6f;
        });
        score = scene->AddComponentWith<MngVidaYPuntos>([&](MngVidaYPuntos& s) { s.gameplay = gp; });
        // Two frames let the components start while the song still waits. With `start` false the
        // scene is left in that state.
        Frames(2);
        if (start) {
            transicion->alTerminarTransicion.Invoke();
            Frames(1);
        }
    }

    void Frames(int n) { runner->RunFrames(n); }
    double Now() const { return director->time(); }
    // Steps until the song time reaches `t` (so the next frame's judgement sees it).
    void RunTo(double t) {
        // The margin absorbs rounding in the summed frame times. The limit stops the loop if the
        // song stands still, as when paused or lost; it then returns without failing the test, so
        // callers check for a lost level themselves.
        runner->RunUntil([&] { return director->time() >= t - 1e-6; }, 100000);
    }
    LevelData::Nota& Nota(int i) { return *(*gp->notas)[static_cast<size_t>(i)]; }
    void TapKey(KeyCode key) {
        // Down and up fall in separate frames, so the game sees a held key for one frame. The song
        // moves on by two frames in all.
        feed.KeyDown(key);
        Frames(1);
        feed.KeyUp(key);
        Frames(1);
    }
    static KeyCode KeyOfRail(int rail) {
        // There are six keys, so the rail must be from 0 to 5.
        static const KeyCode keys[] = {KeyCode::A, KeyCode::S, KeyCode::D, KeyCode::F, KeyCode::G, KeyCode::H};
        return keys[rail];
    }
    // Where on the screen the camera sees a point of the hit line's frame.
    platform::Vector2 ScreenOf(float x, float z) const {
        // Goes from the hit line's own space to the world and then to the screen; the depth is
        // dropped because touch and mouse input take a flat point.
        platform::Vector3 s = camera->WorldToScreenPoint(zero->transform().TransformPoint({x, 0, z}));
        return {s.x, s.y};
    }

    ScriptedInput feed;
    platform::LogCapture log;
    testsupport::EscenasPedidas escenas;
    std::shared_ptr<DefinicionDePuntajesCombosEtc> rules;
    // Levels hold plain pointers to this song, so it has to outlive the scene.
    std::unique_ptr<SongData> song;
    std::unique_ptr<OnlineSongData> online;
    // Declared after the song data and before the runner and the recorder: members are destroyed
    // in reverse order, so the engine goes after its users and before the data its scene reads.
    std::unique_ptr<platform::Engine> engine;
    std::unique_ptr<platform::HeadlessRunner> runner;
    std::unique_ptr<testsupport::NoticeRecorder> notices;
    // From here on the pointers are set by Build and are not owned by the fixture, which deletes
    // none of them.
    TransicionManager* transicion = nullptr;
    PowerupManager* shieldStock = nullptr;
    platform::Camera* camera = nullptr;
    platform::GameObject* zero = nullptr;
    UIGameplay* ui = nullptr;
    platform::Timeline* director = nullptr;
    MngGameplay* gp = nullptr;
    MngVidaYPuntos* score = nullptr;
};

}  // namespace gameplaytest
