#pragma once
// The controller of a song scene: loads the chart of the current level mode, uses
// the scene's timeline as the song clock, turns touches and keys into rail
// presses, judges them, moves the hit zone, checks the objective, and settles the
// win, the loss, pause with rewind, the shield and the revive.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/content/DefinicionDificultad.h"
#include "core/content/Eventos.h"
#include "core/content/LevelData.h"
#include "core/state/GlobalData.h"
#include "gameplay/RailsController.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/timeline/Timeline.h"

namespace game {

class CameraShake;
class GameRielesRenderer;
class MngVidaYPuntos;
class UIGameplay;

class MngGameplay : public platform::Component {
public:
    enum class ModoDeJuego { Jugando = 0, Editando = 1 };

    static MngGameplay* Singleton();
    static inline ModoDeJuego elegirModoDeJuego = ModoDeJuego::Jugando;

    // Scene values.
    platform::Ref<UIGameplay> _uigameplay;
    platform::Ref<GameRielesRenderer> gameRielesRenderer;
    platform::Ref<MngVidaYPuntos> mngVidaYPuntos;
    platform::Ref<CameraShake> cameraShake;
    platform::Ref<platform::Timeline> director;
    double anticipoPermitido = 1.0;
    double retrasoPermitido = 1.0;
    platform::Ref<platform::GameObject> posicionTiempoCero;
    float anchoTotal = 1.0f;
    float largoRielTocable = 1.2f;

    std::unique_ptr<RailsController> _railsController;
    int indiceMenorEnLaZona = 0;
    int indiceMayorEnLaZona = 0;
    int indiceCabezalEditando = 0;
    double ultimoTiempoRegistrado = 0;
    bool objetivoCompletado = false;

    platform::Event<> AlGanar, AlPerder, AlPausar, AlReanudar;
    EventoInt AlFallarNota;
    EventoNota AlTocarNota, AlPerderNota;
    EventoNotaDouble AlCargarNotaLarga;

    float escalaScrollBorraNotas = 1.0f;
    float escalaRadioBorrarNotas = 2.0f;
    double duracionMinimaNotaLarga = 0.3;
    bool establecerDivisorDeBeats = false;
    int divisionDeBeats = 4;
    bool publicIgnorarPerdidasDebug = false;
    bool borrandoNotas = false;
    std::string customLevelName;
    std::unique_ptr<LevelData> _levelData;
    std::shared_ptr<const DefinicionDificultad> dificultad;
    std::unique_ptr<LevelData> _levelDataOriginal;
    std::vector<double> trackBeatTimes;
    // Edit mode: each rail's notes in start order, the same notes as the chart's.
    std::map<int, std::vector<LevelData::Nota*>> notasPorRiel;
    // Edit mode: where the hit line sits on the highway.
    platform::Vector3 offsetCeroEditando{0, 0, 1};
    platform::Ref<platform::Camera> mainCamera;
    bool perdiste = false;
    bool ganaste = false;
    bool goingBackwards = false;
    LevelData::ListaDeNotas* notas = nullptr;  // the chart's own list

    // Song seconds one rewind goes back: about what a step of 0.06 s a frame,
    // eased out over 1.4 s, covers at 60 frames a second. Fixed in seconds so a
    // slow device rewinds as far as a fast one.
    static constexpr double kSegundosRebobinados = 1.8;
    static constexpr float kDuracionRebobinado = 1.4f;
    static constexpr float kDuracionFrenado = 3.0f;
    // Erase-mode scroll: song seconds for a drag over the whole screen height,
    // so a drag scrolls the same distance at any frame rate and screen size.
    static constexpr double kSegundosScrollPorPantalla = 12.0;
    // Inside the authoring tool, the preference "MngGameplay.EditandoDebug" = 1
    // also runs the scene in edit mode. Off in the game.
    static inline bool enHerramientaDeAutor = false;

    // Accessors.
    UIGameplay* UiGameplay() const { return _uigameplay.Get(); }
    GameRielesRenderer* GetGameRielesRenderer();
    MngVidaYPuntos* GetMngVidaYPuntos();
    RailsController* GetRailsController() const { return _railsController.get(); }
    int CantidadSeccionesRiel() const { return _railsController ? _railsController->Length() : -1; }
    int Combo();
    float Puntos();
    float Vida();
    double Tiempo() const;
    void Tiempo(double value);
    double TiempoNormalizado() const;
    void TiempoNormalizado(double value);
    static bool Editando() {
        return elegirModoDeJuego == ModoDeJuego::Editando || (enHerramientaDeAutor && EditandoDebug() == 1);
    }
    static int EditandoDebug();
    static void EditandoDebug(int value);
    bool BorrandoNotas() const { return Editando() && borrandoNotas; }
    // Edit mode only: on pauses the song, off plays it.
    void BorrandoNotas(bool value);
    LevelData* GetLevelData() const { return _levelData.get(); }
    bool Ganaste() const { return ganaste; }
    bool Perdiste() const { return perdiste; }
    bool TimelineTocando() const;
    bool TimelinePausado() const;
    platform::Transform* PosicionTiempoCero() const;

    // Operations.
    void StartGame();
    void Play();
    void Pause();
    void ResumeFromPause();
    void Revivir();
    void SetAnchoRieles();
    void UpdateOtherPlayerScore();
    void PlayDirector();
    void StopDirector();
    void Perder(bool porObjetivos);
    void Ganar();
    void UsarEscudo();
    bool ObjetivoFueConseguido();

    // Judgement.
    platform::Plane PlanoInputEnMundo() const;
    int GetClosestButton(platform::Vector2 screen) const;
    // The rail under a point in the hit line's frame (x across, z along), or -1.
    int RielEnPuntoLocal(float x, float z) const;
    platform::Vector3 BotonEnMundo(int riel) const;
    bool NotaEnVentanaTemporal(const LevelData::Nota& nota) const;
    double PrecisionDeToque(double tiempoApuntado, double tiempoQueSeToco) const;
    static float PrecisionDeNotaLarga(double tiempoTocado, double tiempoTotal);
    bool ElTiempoEstaDentroDelRango() const;
    void ActualizarIndicesEnLaZona();
    void ChequearObjetivosCumplidos();
    void BloquearNota(LevelData::Nota& nota);

    // Editor: placing, growing and erasing notes.
    // The note of a rail under the play head, placed on the beat grid when none
    // is there; null when nothing could be placed.
    LevelData::Nota* EditarRiel(int rielInicial);
    void BorrarNota(LevelData::Nota* nota);
    int BuscarIndiceBeatActualRecursivo(int indiceActual, double t, int direccion) const;
    // The note an erase tap would delete at a point of the hit line's frame, or null.
    LevelData::Nota* NotaEnPuntoBorrar(platform::Vector3 local);

    // Editor: the toolbar and the save dialog. The saves report whether the
    // level was written; a refusal or a failure has shown its notice.
    void LimpiarNivel();
    void DeshacerCambiosNivel();
    bool SaveAndBack(const std::string& name);
    bool SaveAndPlay(const std::string& name);
    void DontSaveAndBack();
    bool EditLevel();
    // The quit rule: a level never saved from the editor, left without notes
    // or without a name, leaves no file behind.
    void OnApplicationQuit() override;

    // A closable notice of the popup layer with a text key.
    static void Aviso(const std::string& key);

    // Input hub handlers.
    void TouchDown(const platform::Touch& touch);
    void TouchHold(const platform::Touch& touch);
    void TouchUp(const platform::Touch& touch);
    void KeyDown(int i);
    void KeyHold(int i);
    void KeyUp(int i);

    // The frame step, also driven directly by the benchmark.
    void PasoDeFrame();

    // Seconds an online level waits for both players to be ready.
    double tiempoMaximoListos = 20;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void CargarLevelData();
    std::unique_ptr<LevelData> GetLevelDataFromMode(LevelMode mode);
    void PrepararLevelData(std::unique_ptr<LevelData> chart);
    void OnRailPressedJugando(Rail& rail);
    void OnRailReleasedJugando(Rail& rail);
    void OnUpdateRailHoldJugando(Rail& rail);
    void OnRailPressedEditando(Rail& rail);
    void OnRailReleasedEditando(Rail& rail);
    void OnUpdateRailHoldEditando(Rail& rail);
    void DownBorrandoNota(const platform::Touch& touch);
    std::optional<platform::Vector3> PuntoLocalDeToque(platform::Vector2 screen) const;
    bool GuardarConNombre(const std::string& name);
    std::unique_ptr<LevelData> LeerNivelGuardado();
    void OlvidarToqueBorrar();
    void InsertarNota(std::unique_ptr<LevelData::Nota> nota);
    // Takes a note out of its rail's list and the chart; null when it is in neither.
    std::unique_ptr<LevelData::Nota> QuitarNota(LevelData::Nota* nota);
    // The highway rescans its window of notes at once.
    void InvalidarVentana();
    void DirectorPlay();
    void DirectorStopped();
    void TriggerPerder();
    void Rebobinar();
    void TriggerStopRebobinado();
    void MostrarAutopista(bool visible);
    platform::Routine PrimerFrame();
    platform::Routine EsperarJugadores();

    static inline MngGameplay* singleton_ = nullptr;
    std::vector<int> hubListeners_;
    int playedListener_ = 0, stoppedListener_ = 0, transicionListener_ = 0;
    int tweenId_ = 0;  // the controller's own tweens: slow-down and rewind
    // Whether the player-made level's file existed before this scene first wrote it.
    bool archivoVisto_ = false, archivoNuevo_ = false;
    bool finDeCancionAtendido_ = false;
    bool juegoIniciado_ = false;
    // The erase tap being followed: its finger and the note it picked.
    int dedoBorrando_ = -1;
    LevelData::Nota* notaABorrar_ = nullptr;
};

}  // namespace game
