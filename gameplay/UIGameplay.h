#pragma once
// The in-level HUD: score, combo, bonus tier, life bar, stars, level name,
// objective panel, shields, the combo aura, the pause button (and Escape), and
// the buttons that leave the level. It follows the score keeper's value events
// and the controller's win and loss; the controller calls it for objectives,
// shields, the pause button and the revive.
#include <string>
#include <vector>

#include "core/content/DefinicionDePuntajesCombosEtc.h"
#include "platform/anim/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "services/TextUserName.h"

namespace game {

class EditorToolbar;
class MngGameplay;
class MngVidaYPuntos;
class UIPopLose;
class UIPuntajeFinal;
class UiPopPause;

class UIGameplay : public platform::Component {
public:
    using ComboBonus = DefinicionDePuntajesCombosEtc::ComboBonus;
    template <class T>
    using Ref = platform::Ref<T>;

    // Links.
    Ref<MngGameplay> gameplay;        // MngGameplay::Singleton() when unset
    Ref<MngVidaYPuntos> vidaYPuntos;  // the first in the scene when unset, then kept
    Ref<UIPuntajeFinal> popupWin;
    std::string escenaMenu = "MenuScene";

    // Halves.
    Ref<platform::GameObject> uiJugando, uiEditando, uiPausaJugando, uiPausaEditando;

    // Buttons.
    Ref<platform::Button> botonPausa, botonResumeFromPause;
    std::vector<Ref<platform::Button>> botonPlay, botonVolver, botonReplay, botonContinue;

    // Panels: the pause dialog, the results screen's object, the lose dialog.
    Ref<UiPopPause> popUpPausa;
    Ref<platform::GameObject> popUpGano;
    Ref<UIPopLose> popUpPerdio;

    // Score line.
    Ref<TextUserName> mainUserText;  // the player's display name
    Ref<platform::Slider> sliderVida;
    Ref<platform::Image> sliderVidaFill, logoZun;
    Ref<platform::Text> textLevelName, textPuntos;
    std::string formatPuntos = "000000";
    Ref<platform::Text> textCombo, textBonus, textComboLabel, textBonusLabel;
    Ref<platform::Image> bgBonus, bgCombo, bgObjetivo;
    std::string formatoBonus = "x{0}";
    std::vector<platform::Color> coloresBonus;

    // Stars.
    Ref<platform::GameObject> padreDeAnimatorsEstrellas;
    std::string floatEstadoEstrella = "porcentaje";
    std::vector<Ref<platform::Animator>> animatorsEstrellas;
    // Optional filled images, one a star, showing each star's fill.
    std::vector<Ref<platform::Image>> rellenosEstrellas;

    // Aura: each effect is a switchable group, on while its tier holds.
    Ref<platform::GameObject> efectoBonus2, efectoBonus3, efectoBonus4, efectoVortakuCartel;

    // Objective.
    Ref<platform::GameObject> contObjetivo;
    Ref<platform::Text> textObjetivoTitle, textObjetivo;
    Ref<platform::Animator> objetivoAnim;
    Ref<platform::GameObject> contObjExtra;
    Ref<platform::Text> textObjExtra;
    // The objective panel's sound is silenced when the level has no objective.
    float volumenObjetivo = 1;

    // Layout.
    Ref<platform::GameObject> contScore, contStars;
    Ref<platform::Canvas> canvas;

    // The cover enabled while a leave is under way.
    Ref<platform::Image> adBlockingQuad;

    // Shields, one icon each.
    std::vector<Ref<platform::Animator>> shieldsAnimators;

    // Versus (online).
    Ref<platform::GameObject> versusContainer;
    Ref<platform::Image> player1ScoreBar, player2ScoreBar;
    Ref<platform::Text> player1Score, player1Name, player2Score, player2Name;
    // Seconds between two readings of the rival's score.
    float esperaPuntajeRival = 2;
    // The rival's score as the versus bar shows it.
    void MostrarPuntajeRival(float score, bool tween);
    // Online: the rival's side of the versus bars, and leaving the room when it is gone.
    void IniciarOnline();
    platform::Routine PuntajeRival();
    // Leaves the room because the rival is gone; the level pauses.
    void SalirPorRival();

    std::string trigAnimAumenta = "aumenta";

    // Song sliders, shown without raising their change events.
    Ref<platform::Slider> sliderCancionEdit, sliderCancionPlay;

    // The editor's half: the toolbar's actions, its buttons and the note counter.
    Ref<EditorToolbar> toolbar;
    Ref<platform::Text> textCantNotasSombra, textCantNotasFill;
    std::string formatoNotasCount = "{0} / {1}";
    Ref<platform::Button> botonLimpiarCancion, botonCompartirCancion, botonDescartarCambios, botonBorrarNotas,
        botonSaltoAdelante, botonSaltoAtras;
    // Opens the save dialog (the editor's pause).
    Ref<platform::Button> botonGuardarEditando;
    Ref<platform::Text> textLimpiarCancion, textDescartarCambios, textBorrarNotas, textCompartirCancion;
    std::string boolAnimatorToggle = "activo";
    // The erase button's colours, off and on, for a front end without its animation.
    platform::Color colorBorrarApagado{0.16f, 0.15f, 0.25f, 0.85f}, colorBorrarEncendido{0.85f, 0.25f, 0.3f, 0.95f};
    double tiempoSaltadoAtras = 1;
    double tiempoSaltadoAdelante = 0.8;

    // The objective animator's last state ("Start", "Cumplido", "Fallado",
    // "Restart"), and how many shield icons went out.
    std::string estadoObjetivo;
    int escudosApagados = 0;

    // Graphics faded together by SettearAlphaZero and FadearIn.
    std::vector<Ref<platform::Image>> imgsToFade;
    std::vector<Ref<platform::Text>> textsToFade;
    static constexpr float kFadearInSegundos = 2;

    // Accessors.
    MngGameplay* Gameplay() const;
    MngVidaYPuntos* VidaYPuntos();
    float VidaNormalizada() const;
    void VidaNormalizada(float value);
    float Puntos() const;
    void Puntos(float value);
    int Combo() const;
    void Combo(int value);
    platform::Animator* TextComboAnimator();
    platform::Animator* TextBonusAnimator();

    // Score keeper handlers.
    void AlVariarVidaNormalizada(float value) { VidaNormalizada(value); }
    void AlVariarPuntos(float value) { Puntos(value); }
    void AlVariarCombo(int value);
    void AlVariarEstrellas(int estrella, float fill);
    void AlVariarBonus(const ComboBonus* anterior, const ComboBonus* nuevo);

    // Controller handlers.
    void AlGanar();
    void AlPerder();

    // What the controller calls.
    void StartGame();
    void ActiveShields();
    void CheckShieldsStatus();
    void RestartObjetivo();
    void MarcarObjetivoCompletado();
    void MarcarObjetivoFallado();
    void ActualizarNotasPerdidas(int cuentaMiss);
    void ActualizarComboMayor(int combo);
    void SwitchUI();
    void DesactivarBtnPausa();
    void ActivarBtnPausa();
    void DesactivarVortaku();
    void InvocarVortaku(int bonus);
    void ColorearInterfaz(int n);
    void UpdateOtherPlayerScoreLastTime();
    // For animation events: every graphic to fade at alpha 0 at once, or
    // tweened to alpha 1.
    void SettearAlphaZero();
    void FadearIn();

    // Pause and resume.
    void Pausa();
    void Play();
    void ResumeFromPause();
    bool PausaMostrandose() const;
    bool BotonPausaMostrandose() const;

    // The editor's toolbar (edit mode only; each hides the pause dialog).
    void LimpiarCancion();
    void DeshacerCambiosNivel();
    void CompartirCancion();
    void SaltoTemporal(float nuevo);
    // "37 / 420".
    std::string TextoCantidadDeNotas() const;

    // Leaving.
    void OnBtnNavegarAtrasClicked();
    void OnBtnReplayClicked();
    void OnBtnGoToNextLevelClicked();
    void NavegarAtras();
    void Replay();
    void GoToNextLevel();
    bool SaliendoDelNivel() const;

    // The score text: rounded half away from zero, at least six digits.
    static std::string FormatearPuntos(float value, const std::string& format);
    struct AjusteDeAspecto {
        float match;          // canvas scaler: 0 matches width, 1 height
        float focal;          // camera focal length, mm
        bool subirPuntaje;    // tall screens lift the score line
        // The focal fit is for portrait screens; a landscape window keeps the
        // scene's own camera, which frames the whole highway.
        bool ajustarCamara;
    };
    static AjusteDeAspecto CalcularAjusteDeAspecto(float ancho, float alto);

    // Builds the HUD canvas with its panels, the pause and lose dialogs and the
    // results screen under `parent` (the scene root when null), wired to the
    // scene's controller and score keeper.
    static UIGameplay* CrearEnEscena(MngGameplay* gameplay, MngVidaYPuntos* vidaYPuntos,
                                     platform::GameObject* parent = nullptr);

protected:
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;

private:
    enum class Salida { Atras, Replay, Siguiente };
    void Salir(Salida salida);
    void TerminarSalida(Salida salida);
    std::vector<platform::Animator*> AnimatorsEstrellas();
    void MostrarObjetivoEnPanel();

    Ref<platform::Animator> textComboAnimator_, textBonusAnimator_;
    bool estrellasBuscadas_ = false;
    bool botonPausaVisible_ = true;
    bool saliendo_ = false;
    int extraMostrado_ = -1;  // the objective's extra line, written only on change
    bool iniciado_ = false;
    // Listener ids, removed at destruction while their owners still exist.
    Ref<MngGameplay> escuchado_;
    Ref<MngVidaYPuntos> escuchadoPuntos_;
    int ganarId_ = 0, perderId_ = 0;
    int vidaId_ = 0, puntosId_ = 0, comboId_ = 0, estrellasId_ = 0, bonusId_ = 0;

    void OnDestroy() override;
};

}  // namespace game
