/*
 * Builds a song's playable scene in code and registers one such scene per song. Construir works in
 * order of dependence: the timeline and its audio track come first, then the controller that runs
 * on them, the score keeper, the HUD with its popups, and the highway, which is linked back to the
 * controller and the timeline. Effects and stage follow, as they take those objects as arguments.
 * A small component then starts the level when no transition will do it.
 */
#include "content/scenes/SongScene.h"

#include <cstdlib>

#include "content/scenes/EfectosDeNotasBuilder.h"
#include "content/scenes/EscenarioBuilder.h"
#include "content/scenes/PopupLayerBuilder.h"
#include "content/scenes/PopupsDePremio.h"
#include "content/scenes/SongAudioTrack.h"
#include "core/content/SongData.h"
#include "core/content/SongList.h"
#include "core/state/GlobalData.h"
#include "gameplay/GameRielesRenderer.h"
#include "gameplay/MngGameplay.h"
#include "gameplay/MngVidaYPuntos.h"
#include "gameplay/NoteHit.h"
#include "gameplay/UIGameplay.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Log.h"
#include "platform/render/Camera.h"
#include "services/TransicionManager.h"

namespace game {

using platform::Color;
using platform::GameObject;
using platform::Material;

namespace {

// Without a transition (a level entered straight from the command line) the
// level starts itself once its first frame has shown.
class ArranqueSinTransicion : public platform::Component {
public:
    platform::Ref<MngGameplay> gameplay;

protected:
    // The coroutine does the work, so the per-frame calls are switched off.
    void Awake() override { wantsUpdate_ = wantsLateUpdate_ = false; }
    void Start() override { StartCoroutine(Arrancar()); }

private:
    platform::Routine Arrancar() {
        co_await platform::NextFrame{};
        // The transition is asked about only after both waits, so one that begins during those
        // frames is still noticed and left to start the level.
        co_await platform::NextFrame{};
        // A transition under way starts the level when it ends.
        if (TransicionManager::Bloqueado()) co_return;
        if (MngGameplay* g = gameplay.Get()) g->StartGame();
    }
};

// Each call makes a material of its own, so changing the colour of one part of the highway leaves
// the others alone.
std::shared_ptr<Material> Color_(const char* name, Color c) {
    auto m = std::make_shared<Material>(name, "highway");
    m->SetColor(platform::kBaseColor, c);
    return m;
}

// The length of the level: the song's audio, or its last beat and two seconds more.
double Duracion(const platform::AudioClip* clip, SongData& song) {
    // The audio wins over the beats when both exist. Without it, a last beat at 92.5 gives 94.5
    // seconds, and a song with no beats gives 2, so the timeline never gets a zero length here.
    if (clip) return clip->length();
    const std::vector<double>& beats = song.SongBeats();
    return (beats.empty() ? 0.0 : beats.back()) + 2.0;
}

}  // namespace

// Registration and the entry from the command line both take the name from here, so the scene
// asked for is the one registered. A song without a scene name goes by its asset name.
std::string SongScene::Nombre(const SongData& song) {
    return song.strSceneForSong.empty() ? song.name : song.strSceneForSong;
}

// A non-empty ZQ_AUDIO_DIR replaces the build's audio folder. The file is named after `name`, not
// the scene: with the variable set to "sonidos", the song "tema" gives sonidos/tema.wav.
std::filesystem::path SongScene::RutaDeAudio(const SongData& song) {
    std::filesystem::path dir = std::filesystem::path(ZQ_BUILD_DIR) / "audio";
    if (const char* env = std::getenv("ZQ_AUDIO_DIR"); env && *env) dir = env;
    return dir / (song.name + ".wav");
}

// The current play's song comes first; `fallback`, the song the scene was registered for, serves
// when there is none. If both are null the scene is still built, with no audio and a two second
// timeline.
void SongScene::Construir(SongData* fallback) {
    SongData* song = GlobalData::CurrentSong();
    if (!song) song = fallback;

    GameObject* camara = GameObject::Create("Main Camera");
    camara->transform().localPosition = {0, 1.7f, -1.7f};
    camara->transform().localRotation = platform::Quaternion::Euler({30, 0, 0});
    camara->AddComponentWith<platform::Camera>([](platform::Camera& c) { c.fieldOfView = 55; });

    GameObject* cero = GameObject::Create("PosicionTiempoCero");

    // The timeline and its audio track.
    std::shared_ptr<platform::AudioClip> clip;
    if (song) {
        std::filesystem::path ruta = RutaDeAudio(*song);
        std::error_code ec;
        // A missing file and one that fails to load both leave `clip` null, which Duracion and
        // SongAudioTrack each handle.
        if (std::filesystem::exists(ruta, ec)) clip = platform::AudioClip::LoadWav(ruta.string());
        if (!clip) platform::Log::Error("No audio for song '{0}' at {1}: the level plays on game time", song->name, ruta.string());
    }
    GameObject* directorObj = GameObject::Create("Director");
    double duracion = song ? Duracion(clip.get(), *song) : 2.0;
    auto* director = directorObj->AddComponentWith<platform::Timeline>([&](platform::Timeline& t) {
        // The timeline stops at its end and stays there instead of looping.
        t.SetDuration(duracion);
        t.SetWrapMode(platform::WrapMode::Hold);
    });
    auto* fuente = directorObj->AddComponentWith<platform::AudioSource>([&](platform::AudioSource& s) { s.SetClip(clip); });
    auto* pista = directorObj->AddComponentWith<SongAudioTrack>([&](SongAudioTrack& p) {
        p.timeline = director;
        p.source = fuente;
    });
    // Has to come after the fields are set: Conectar returns at once without a timeline, and the
    // clock and the play listener would never be hooked.
    pista->Conectar();
    directorObj->AddComponent<TimelineNotasRenderer>();

    // The controller and the score keeper, then the highway that hears their tiers.
    GameObject* juego = GameObject::Create("Gameplay");
    auto* gp = juego->AddComponentWith<MngGameplay>([&](MngGameplay& g) {
        g.director = director;
        g.posicionTiempoCero = cero;
        g.anticipoPermitido = 0.5;
        g.retrasoPermitido = 0.5;
        g.offsetCeroEditando = {0, 0, 6};
    });
    auto* puntos = juego->AddComponentWith<MngVidaYPuntos>([&](MngVidaYPuntos& s) { s.gameplay = gp; });
    // The HUD with its dialogs and results, and the layer their notices open on.
    UIGameplay* hud = UIGameplay::CrearEnEscena(gp, puntos);
    // Needs the HUD to exist, as the popups become children of its results dialog; if that is
    // null, none are built.
    ConstruirPopupsDePremio(hud->popupWin.Get());
    BuildPopupLayer();
    auto* autopista = GameObject::Create("GameRielesRenderer")->AddComponentWith<GameRielesRenderer>([&](GameRielesRenderer& r) {
        r.gameplay = gp;
        r.topeDeNota = std::make_shared<platform::Mesh>(platform::Mesh::NoteCap());
        r.cuerpoDeNota = std::make_shared<platform::Mesh>(platform::Mesh::NoteBody());
        r.materialNota = Color_("nota", {0.35f, 0.85f, 1.0f, 1});
        // The rails are see-through, so the markers lying in them show.
        r.materialRiel = Color_("riel", {0.3f, 0.3f, 0.4f, 0.6f});
        r.materialPuntoCero = Color_("puntoCero", {1.0f, 1.0f, 1.0f, 1});
        r.spritePuntoCero = std::make_shared<Sprite>(Sprite::Quad("puntoCero"));
        // Buttons end short of the hit line, so its markers show whole.
        r.escalaBotonCero = 0.8f;
        r.largoBotones = 0.85f;
        // Ordered by multiplier: index 0 is NotaX2, 1 is NotaX3 and 2 is NotaX4.
        r.materialesDeBonus = {Color_("NotaX2", {0.4f, 1.0f, 0.45f, 1}), Color_("NotaX3", {1.0f, 0.85f, 0.25f, 1}),
                               Color_("NotaX4", {1.0f, 0.4f, 0.85f, 1})};
    });
    // The controller was made before the highway, so its side of the link can only be set now.
    gp->gameRielesRenderer = autopista;
    // The timeline now passes its time to the highway as well as to the audio track that Conectar
    // added.
    director->AddTimeControlTarget(autopista);
    CrearEfectosDeNotas(gp, autopista, hud);
    CrearEscenario(gp, camara);
    juego->AddComponentWith<ArranqueSinTransicion>([&](ArranqueSinTransicion& a) { a.gameplay = gp; });
}

void SongScene::Registrar(platform::Engine& engine, const SongList& songs) {
    for (const auto& song : songs.canciones) {
        // The builder captures a bare pointer, so the catalogue must outlive the registered
        // scenes; replacing it would leave them pointing at freed songs.
        SongData* s = song.get();
        engine.RegisterScene(Nombre(*s), [s] { Construir(s); });
    }
}

}  // namespace game
