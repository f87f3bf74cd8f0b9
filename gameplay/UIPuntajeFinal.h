#pragma once
// The results screen of a won level. It recomputes the score from the judged
// notes, fills the precision table, works out stars, precision and coins, then
// by mode merges and saves the campaign level's best result, advances a
// challenge, or only shows the numbers; a strictly better campaign score goes to
// the level's leaderboard and the player's position is asked for. The offer to
// triple the coins (with the first-completion gems) comes last.
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/content/DefinicionDePuntajesCombosEtc.h"
#include "core/content/LevelData.h"
#include "core/content/LevelResult.h"
#include "platform/anim/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/hosted/RoomService.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "services/PopupBase.h"

namespace game {

class MngGameplay;
class MngVidaYPuntos;
class PopOnlineWinner;
class PopPremioExtra;
class PopRanking;
class RankUpdater;

// One row of the precision table: a grade's name and its note count.
class UICantidadNotasPrecision : public platform::Component {
public:
    using ValorDePrecision = DefinicionDePuntajesCombosEtc::ValorDePrecision;

    platform::Ref<platform::Text> textoNombreNotas, textoCantNotas;
    platform::Ref<platform::Image> spriteNota;
    std::string formatoTextoNombreNotas = "Notas {0}";
    std::string formatoTextoCantNotas = "{0}";

    const ValorDePrecision* Precision() const { return precision_; }
    void Precision(const ValorDePrecision* grade);
    const std::string& NombrePrecision() const { return nombrePrecision_; }
    void NombrePrecision(const std::string& key);
    int CantNotas() const { return cantNotas_; }
    void CantNotas(int count);
    void Sprite(const std::string& sprite);
    platform::Color Color() const;
    void Color(platform::Color c);

private:
    const ValorDePrecision* precision_ = nullptr;
    int cantNotas_ = 0;
    std::string nombrePrecision_;
};

// A star's sound, played by a clip event of the results or HUD star animations:
// the in-level set with `ingame`, the results set otherwise; ids 1 to 5.
class SonidoEstrella : public platform::Component, public platform::IAnimationEventReceiver {
public:
    int id = 1;
    bool ingame = false;

    void PlaySonidoEstrella();
    bool OnAnimationEvent(const std::string& functionName, int intParameter) override;
};

class UIPuntajeFinal : public platform::Component {
public:
    template <class T>
    using Ref = platform::Ref<T>;
    using ValorDePrecision = DefinicionDePuntajesCombosEtc::ValorDePrecision;

    Ref<MngGameplay> gameplay;  // MngGameplay::Singleton() when unset

    Ref<platform::Text> textNivelCancion, textCompleted, textCompletedGhost;
    Ref<UICantidadNotasPrecision> primerCantidadNotas;
    Ref<platform::Text> textPorcentajeLabel, textPorcentajePrecision;
    std::string formatoPorcentajePrecision = "%{0}";
    Ref<platform::Text> textPuntajeLabel, textPuntajeFinal, textRankingError, textRankingLabel, textRankingPosition;
    Ref<platform::Text> textPuntajeAnteriorLabel, textPuntajeAnterior;
    Ref<platform::Text> textComboLabel, textMaxCombo;
    std::string formatoMaxCombo = "{0}";
    Ref<platform::Text> rewardLabel, textCoinsToWin, textCoinsDuplicated, textGemsObtained, textTriplicateTimer;
    platform::Color colorGrey{0.5f, 0.5f, 0.5f, 1};
    platform::Color colorPuntajeAcumulado{1, 0.8f, 0.2f, 1};
    float maxTimeToUpload = 10;
    Ref<platform::GameObject> uploadingScreen;
    Ref<PopRanking> popRanking;
    Ref<PopPremioExtra> popPremioExtra;
    // The online winner's chest; the online results show it after a won match.
    Ref<PopOnlineWinner> popOnlineWinner;
    Ref<platform::Animator> anim;
    bool hasToShowPopPremio = false;
    bool hasToShowPopRanking = false;
    float timeWaitingForUpload = 0;
    LevelResult resultado;
    std::vector<Ref<UICantidadNotasPrecision>> uiCantidadNotas;

    // Triple offer.
    Ref<platform::Button> btnTriplicar, btnNoTriplicar;
    Ref<platform::Text> textBtnCoins, textBtnGems, noDuplicarTxt;
    Ref<platform::GameObject> contBtnTriplicar, contTriplicate, contOnTriplicated;

    // Button containers, bound by the scene to the HUD's leave operations.
    Ref<platform::GameObject> contBtnsCampania, contBtnsNivelCustom, contBtnsChallenge, contBtnsEndChallenge,
        contOnline, contCoins;

    // Stars.
    Ref<platform::GameObject> padreDeAnimatorsEstrellas;
    std::string floatEstadoEstrella = "porcentaje";
    std::vector<Ref<platform::Animator>> animatorsEstrellas;

    int cantCoinsToWin = 0;
    bool triplicated = false;
    int COINS_MUTIPLICATION_FACTOR = 3;
    int cantGemas = 1;
    std::function<void()> updateRank = [] {};
    int triplicateTimerCor = 0;
    bool reviewDone = false;
    bool onlineLose = false;
    // Seconds of the triple countdown, started by the results animation.
    int segundosTriplicar = 5;
    // The first-completion gems: 2 or 3.
    std::function<int()> sorteoGemas;

    bool GetIsTriplicated() const { return triplicated; }

    // The opening sequence; runs when the screen's object is activated.
    void Abrir();
    void CalculateProfit(bool reduce);
    void CambiarBotones();
    void UploadScore(const std::string& leaderboardId, int score);
    void OnNewHighScoreFail(bool useDefaultText);
    void RewardClosed(bool chestOpened);
    void DoAnimation();
    void AnimarEstrella(int star, float fill);
    platform::Routine AnimarEstrellas();
    void TriplicarValor();
    void OnReward();
    void OnClosedPopDuplicated();
    void NoDuplicarValor();
    platform::Routine TriplicateTimerCorroutine(int value);
    void GenerarListaDePrecisionNotas();

    // The coins of a won level: single precision throughout, half on `reduce`
    // rounded to even; a level whose best score is 0 pays nothing.
    static int MonedasGanadas(float dificultadEstrellas, float puntos, float puntajeMaximo, bool reduce);
    // The level's score from its judged notes.
    static int PuntajeDeNotas(const LevelData::ListaDeNotas& notas, const DefinicionDePuntajesCombosEtc& rules);
    // The stored result after this play: the best stars and score each, the
    // chest once opened stays opened, the cloud flag kept only while the stored
    // score is not beaten; precision, maximum combo and the grade counts are this
    // play's, even when worse.
    static LevelResult Fusionar(const LevelResult& nuevo, const LevelResult& guardado);
    bool AnimacionIniciada() const { return animacionIniciada_; }
    bool Reclamado() const { return reclamado_; }
    // Times a reward popup reported its close.
    int RecompensasCerradas() const { return recompensasCerradas_; }

    // ---- online results ----
    static constexpr int kViewId = 666;
    Ref<RankUpdater> rankUpdater;
    Ref<platform::Text> textMyPlayer, textScoreMyPlayer, textRivalPlayer, textScoreRivalPlayer;
    Ref<platform::Text> textRankingSemanalLabel, textRankingSemanal;
    std::string formatoPuntaje = "{0:0}";
    Ref<platform::GameObject> contBtnsOnline;
    Ref<platform::Button> btnPlayAgainOnline;
    Ref<platform::Text> textRevancha;
    bool claimCurrency = false;
    // The players who accepted the rematch (the bot counts as actor -1).
    std::vector<int> continuePlaying;
    int weeklyCurrentScore = 0;
    int weeklyFinalScore = 0;
    // The weekly score was read from the back end; without it nothing is uploaded.
    bool weeklyConocido = false;
    // Seconds the screen waits for the rival's end, and for its rematch answer.
    float tiempoMaximoRival = 20;
    float tiempoMaximoRevancha = 30;
    // Layout shifts of the name and score labels outside random rooms.
    float bajadaEtiquetas = 50, subidaBotones = 62;

    void RamaOnline();
    platform::Routine WaitAndShowResults();
    void UpdateRankPoints(int scoreWeekly, float difficultyValue);
    platform::Routine UpdateWeeklyLeaderboardScore();
    void ContinuePlayingOnline();
    void ConfirmContinuePlaying();
    void ConfirmContinuePlayingCurrency();
    void SelectContinuePlaying(int actor);
    platform::Routine CheckContinues();
    // The online verdict, once decided.
    std::optional<int> VeredictoOnline() const { return veredicto_; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    MngGameplay* Gameplay() const;
    MngVidaYPuntos* VidaYPuntos() const;
    void CampaignBranch(const LevelResult& guardado);
    void ChallengeBranch();
    void CustomBranch();
    platform::Routine CheckRankingSubmitRequest(std::string leaderboardId);
    platform::Routine SeguirAlCerrar(platform::Ref<PopupBase> pregunta, int apertura);
    platform::Routine CheckRankingPositionRequest(std::string leaderboardId);
    bool RespuestaPara(const std::string& leaderboardId) const;
    void MostrarPosicion(int p);
    void DetenerCuenta();
    std::vector<platform::Animator*> AnimatorsEstrellas();
    void Mensaje(const std::string& text, std::function<void()> alCerrar, const std::string& anim);

    bool abierto_ = false;
    bool animacionIniciada_ = false;
    // The offer's grant is settled once: accept, decline or the countdown.
    bool reclamado_ = false;
    int indiceCampania_ = -1;
    int posicionMostrada_ = 0;
    int recompensasCerradas_ = 0;
    std::mt19937 rng_{std::random_device{}()};
    // Online.
    platform::Routine LeerSemanal();
    void RecibirOnline(const platform::RoomCall& call);
    void MostrarBotonesOnline();
    void PonerTextoError();
    bool vistaRegistrada_ = false;
    bool revancha_ = false;
    bool rangoMostrado_ = false;
    std::optional<int> veredicto_;
};

}  // namespace game
