// The results screen's online branch: the wait for the rival's end, the stake
// given back, the verdict on both final scores, the winner's chest, rank
// points and the weekly score, the names and scores, and the rematch.
#include <algorithm>
#include <cmath>

#include "backend/BackendManager.h"
#include "core/content/RanksList.h"
#include "core/state/GlobalData.h"
#include "core/state/MngCurrency.h"
#include "core/state/SaveManager.h"
#include "gameplay/MngGameplay.h"
#include "gameplay/MngVidaYPuntos.h"
#include "gameplay/PopOnlineWinner.h"
#include "gameplay/RankUpdater.h"
#include "gameplay/UIGameplay.h"
#include "gameplay/UIPuntajeFinal.h"
#include "online/PuntosOnline.h"
#include "online/RechazosDeRival.h"
#include "online/RoomServiceManager.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/ui/RectTransform.h"
#include "services/LanguageManager.h"
#include "services/PopupsManager.h"
#include "services/TransicionManager.h"

namespace game {

using platform::Log;
using Reasons = RoomServiceManager::DisconnectionReasons;

namespace {

// Takes the bot's place in continuePlaying. It has to differ from 0, the entry used for the local
// player when the opponent is not human, so that both acceptances count as two.
constexpr int kActorBot = -1;
// Id of the weekly leaderboard. LeerSemanal reads under it and the win and loss paths upload under
// it, so the score read and the score written belong to the same board.
const char* const kSemanal = "online_normal";

// An unset label is skipped, so a scene may leave out optional texts. The same holds for both Ver
// overloads below.
void Poner(const platform::Ref<platform::Text>& t, const std::string& s) {
    if (platform::Text* x = t.Get()) x->text = s;
}
template <class T>
void Ver(const platform::Ref<T>& c, bool on) {
    if (T* t = c.Get()) t->gameObject()->SetActive(on);
}
void Ver(const platform::Ref<platform::GameObject>& o, bool on) {
    if (platform::GameObject* g = o.Get()) g->SetActive(on);
}
// Shifts relative to the current position, with positive dy upwards. UI objects move by their
// anchored position; an object without a RectTransform moves by its local position instead.
void Mover(platform::GameObject* o, float dy) {
    if (!o) return;
    if (auto* rt = o->GetComponent<platform::RectTransform>())
        rt->anchoredPosition.y += dy;
    else
        o->transform().localPosition.y += dy;
}

// A whole score in the screen's format ("{0:0}": no decimals).
std::string ConFormato(const std::string& formato, double v) {
    // Rounds to the nearest whole number, halves away from zero: 1234.5 becomes "1235".
    std::string n = std::to_string(std::llround(v));
    std::string out = formato;
    // "{0:000000}": the whole number padded with zeros to that many digits.
    if (const auto at = out.find("{0:0"); at != std::string::npos) {
        // For "{0:000000}" the zeros start three characters after the brace, so ceros becomes
        // "000000". Without a closing brace it stays empty and the padded case is skipped.
        const auto end = out.find('}', at);
        const std::string ceros = end == std::string::npos ? "" : out.substr(at + 3, end - at - 3);
        // A single zero is left to the loop below, since "{0:0}" asks for no padding. Anything
        // other than zeros, as in "{0:0.0}", is not handled as padding either.
        if (ceros.size() > 1 && ceros.find_first_not_of('0') == std::string::npos)
            return out.replace(at, end - at + 1, UIGameplay::FormatearPuntos(static_cast<float>(v), ceros));
    }
    // The longer mark is tried first, and only the first match is replaced; the text around it is
    // kept.
    for (const std::string marca : {"{0:0}", "{0}"})
        if (auto at = out.find(marca); at != std::string::npos) return out.replace(at, marca.size(), n);
    // A format with neither mark gives the bare number, and its other text is dropped.
    return n;
}

RoomServiceManager* Sala() { return RoomServiceManager::Instance(); }
// Null means there is no room manager or no opponent left. The results routine takes null as a win
// by absence, and CheckContinues takes it as the end of the rematch, so callers ask again after
// every wait.
NetworkingPlayer* Rival() {
    RoomServiceManager* r = Sala();
    return r ? r->otherPlayer.Get() : nullptr;
}
// Only random rooms touch rank points and the weekly score here; other rooms just show the result.
// A missing room manager counts as not random.
bool SalaAleatoria() {
    RoomServiceManager* r = Sala();
    return r && r->currentType == RoomServiceManager::ConnectionType::RandomRoom;
}
// Decides which id the local player accepts a rematch under: the room's actor number against a
// human, 0 otherwise.
bool ContraHumano() {
    RoomServiceManager* r = Sala();
    return r && r->currentConnectionStatus == RoomServiceManager::ConnectionStatus::ConnectedWithRealPlayer;
}
void Guardar() {
    if (GlobalData* g = GlobalData::Singleton()) g->SaveData(false);
    if (SaveManager* s = SaveManager::Instance) s->SaveGameData(false);
}

}  // namespace

// Entry to the online results. It prepares the labels and the rematch button, opens the waiting
// message, records the local final score and leaves the rest to WaitAndShowResults.
void UIPuntajeFinal::RamaOnline() {
    Ver(textPuntajeAnteriorLabel, false);
    Ver(textPuntajeAnterior, false);
    bool aleatoria = SalaAleatoria();
    Ver(textRankingSemanalLabel, aleatoria);
    Ver(textRankingSemanal, aleatoria);
    // The flag keeps the view from being registered twice if this branch runs again. The handler
    // looks the screen up through the Ref on each call and does nothing once that yields null.
    if (platform::IRoomService* s = RoomServiceManager::Servicio(); s && !vistaRegistrada_) {
        platform::Ref<UIPuntajeFinal> self = this;
        s->RegisterView(kViewId, [self](const platform::RoomCall& call) {
            if (UIPuntajeFinal* u = self.Get()) u->RecibirOnline(call);
        });
        vistaRegistrada_ = true;
    }
    Poner(textRevancha, LanguageManager::Trad("online_rematch"));
    if (platform::Button* b = btnPlayAgainOnline.Get()) {
        platform::Ref<UIPuntajeFinal> self = this;
        b->onClick.AddListener([self] {
            if (UIPuntajeFinal* u = self.Get()) u->ContinuePlayingOnline();
        });
    }
    // Stays open until WaitAndShowResults closes it, after the rival has ended, left or run out of
    // time.
    if (PopupsManager* p = PopupsManager::Instance())
        p->OpenPopUpMessage(LanguageManager::Trad("waiting_other_player"), {}, false, "activar_message_sin_boton");
    float final = static_cast<float>(resultado.puntajeFinal);
    // The bot's current score is fixed as its final one, and its level is marked as ended, so the
    // wait loop stops at its first check.
    if (NetworkingPlayer* rival = Rival(); rival && rival->IsBot()) {
        rival->finalScore = rival->Score();
        rival->levelEnded = true;
    }
    RoomServiceManager* room = Sala();
    if (NetworkingPlayer* me = room ? room->myPlayer.Get() : nullptr) me->SetLocalLevelComplete(final);
    StartCoroutine(WaitAndShowResults());
}

// Fills weeklyCurrentScore and sets weeklyConocido. On a missing back end, a failed answer or a
// timeout the flag is left as it was, normally false, and the callers then upload nothing.
platform::Routine UIPuntajeFinal::LeerSemanal() {
    // The weekly score asked for when the match started; asked again when that
    // answer failed, so a lost read never overwrites the real score.
    auto respuesta = [] {
        // The board id is compared as well, because a finished request may belong to another
        // leaderboard.
        BackendManager* b = BackendManager::Instance;
        return b && b->RankingRequestDone && b->rankingLeaderboardId == kSemanal;
    };
    BackendManager* b = BackendManager::Instance;
    if (!b) co_return;
    if (!(respuesta() && b->RankingSuccess)) {
        b->RequestLeaderboardWithPlayer(kSemanal);
        // Unscaled time keeps this limit running even while game time is paused. The limit is
        // maxTimeToUpload, 10 seconds by default.
        float espera = 0;
        while (!respuesta() && espera < maxTimeToUpload) {
            co_await platform::NextFrame{};
            espera += platform::Time::unscaledDeltaTime();
        }
        // Fetched again because the manager may have gone during the frames spent waiting.
        b = BackendManager::Instance;
        if (!b) co_return;
    }
    if (respuesta() && b->RankingSuccess) {
        weeklyConocido = true;
        // A successful answer without an entry for the player is a known score of 0, not a
        // failure, so a first win can still be uploaded.
        weeklyCurrentScore = b->CurrentPlayerLeaderBoard ? b->CurrentPlayerLeaderBoard->value : 0;
    }
}

// Runs the online ending in a fixed order: wait for the rival, refund the stake, read the weekly
// score, decide, then fill the labels. The refund and the weekly read come before the verdict
// because wins and losses are worked out from those values.
platform::Routine UIPuntajeFinal::WaitAndShowResults() {
    double limite = platform::Time::time() + tiempoMaximoRival;
    // The rival is looked up on every pass, so one who leaves during the wait ends the loop at
    // once and leads to the branch without a rival.
    while (NetworkingPlayer* rival = Rival()) {
        if (rival->levelEnded) break;
        if (platform::Time::time() >= limite) {
            // A rival that never ends its level counts as gone.
            Log::Warning("UIPuntajeFinal: el rival no termino a tiempo");
            if (RoomServiceManager* r = Sala()) r->Disconnect({}, Reasons::NormalDisconnection);
            break;
        }
        co_await platform::NextFrame{};
    }
    bool aleatoria = SalaAleatoria();
    if (RankUpdater* r = rankUpdater.Get()) {
        r->CheckRank();
        if (!aleatoria) r->gameObject()->SetActive(false);
    }
    // The stake comes back exactly as it was taken.
    if (RoomServiceManager* r = Sala(); r && r->apuestaPendiente) {
        // With 30 points and a stake of 5 the player is back at 35 before the result counts.
        // Clearing the amount and the flag in the same step keeps the refund from being paid
        // twice.
        GlobalData::rankPoints += r->apuestaTomada;
        r->apuestaTomada = 0;
        r->apuestaPendiente = false;
        if (GlobalData* g = GlobalData::Singleton()) g->SaveData(false);
    }
    // Repeated because the refund may have changed rankPoints since the first call.
    if (RankUpdater* r = rankUpdater.Get()) r->CheckRank();
    if (MngGameplay* g = MngGameplay::Singleton()) g->UpdateOtherPlayerScore();
    if (PopupsManager* p = PopupsManager::Instance()) p->ForceCloseLastPopUp();
    CalculateProfit(true);
    CambiarBotones();

    OnlineDifficulty dif = GlobalData::CurrentOnlineDifficulty();
    // The weekly points at play for this difficulty: added on a win, taken off on a loss in a
    // random room.
    int w = PuntosOnline::CantidadSemanal(dif);
    RanksList* ranks = GlobalData::GetRanksList();
    float f = ranks ? PuntosOnline::Factor(*ranks, dif) : 1.f;
    if (aleatoria) co_await LeerSemanal();

    float S = static_cast<float>(resultado.puntajeFinal);
    // Room and rival are looked up only after the weekly read, which can last several seconds. A
    // rival who left in that time is treated as gone, and no pointer is held across the
    // suspension.
    RoomServiceManager* room = Sala();
    NetworkingPlayer* rival = Rival();
    auto titular = [this](const char* key) {
        Poner(textCompleted, LanguageManager::Trad(key));
        Poner(textCompletedGhost, LanguageManager::Trad(key));
    };
    // A win: a rival leaving now no longer wins the level again; the chest in
    // random rooms, then the points.
    auto ganar = [&] {
        titular("won");
        if (room) room->AfterDisconnection = [] {};
        // Goes before the chest and the animation because it installs updateRank, the step that
        // shows the points won.
        UpdateRankPoints(w, f);
        if (aleatoria && popOnlineWinner.Get())
            popOnlineWinner->Show();
        else
            DoAnimation();
    };
    if (rival) {
        // The reported final score wins over the running score, which serves only when no final
        // one was set.
        float R = rival->finalScore ? *rival->finalScore : rival->Score();
        rival->levelEnded = false;
        PuntosOnline::Veredicto v = PuntosOnline::Decidir(S, R);
        veredicto_ = static_cast<int>(v);
        // No buttons are shown here: UpdateRankPoints does that, either at once or through
        // updateRank when the rank display is done.
        if (v == PuntosOnline::Veredicto::Gano) {
            ganar();
        } else if (v == PuntosOnline::Veredicto::Empate) {
            // A draw changes neither rank points nor the weekly score, so the buttons can appear
            // immediately.
            titular("draw");
            DoAnimation();
            MostrarBotonesOnline();
        } else {
            titular("lost");
            // Outside random rooms a defeat costs nothing.
            if (!aleatoria) {
                MostrarBotonesOnline();
                DoAnimation();
            } else {
                if (weeklyConocido) {
                    // The weekly score never drops below zero: with 4 points and a loss of 10 the
                    // result is 0, not -6.
                    weeklyFinalScore = std::max(0, weeklyCurrentScore - w);
                    onlineLose = true;
                    UploadScore(kSemanal, weeklyFinalScore);
                } else {
                    // Equal values leave UpdateWeeklyLeaderboardScore nothing to count, so the
                    // label stays as it is.
                    weeklyFinalScore = weeklyCurrentScore;
                    PonerTextoError();
                    DoAnimation();
                }
                platform::Ref<UIPuntajeFinal> self = this;
                auto botones = [self] {
                    if (UIPuntajeFinal* u = self.Get()) u->MostrarBotonesOnline();
                };
                // At the top rank, or without a rank table, a defeat takes no points and the
                // buttons come at once.
                if (ranks && !PuntosOnline::EsRangoMaximo(*ranks, GlobalData::rankPoints)) {
                    Log::Message("Bajo puntos");
                    if (RankUpdater* r = rankUpdater.Get())
                        r->UpdateProgress(PuntosOnline::TrasDerrota(*ranks, GlobalData::rankPoints), botones, true);
                    else {
                        // Without a RankUpdater there is nothing to hand the new points to, so
                        // they are stored and saved here, and the buttons are shown directly.
                        GlobalData::rankPoints = PuntosOnline::TrasDerrota(*ranks, GlobalData::rankPoints);
                        Guardar();
                        botones();
                    }
                } else {
                    botones();
                }
            }
        }
        if (rival->IsBot()) {
            // The bot answers at once. It accepts more often after beating the player; a draw uses
            // the same wider draw as a player's win. A refusal disconnects it.
            bool acepta = R > S ? platform::Random::Range(0, 2) == 0 : platform::Random::Range(0, 4) == 0;
            if (acepta)
                continuePlaying.push_back(kActorBot);
            else if (room)
                room->DisconnectBot();
        }
    } else {
        // With no rival left the player wins whatever the score.
        veredicto_ = static_cast<int>(PuntosOnline::Veredicto::Gano);
        ganar();
        MostrarBotonesOnline();
        // There is nobody to play again, so the rematch button is disabled and its image and first
        // child are hidden, while the rest of the button container stays usable.
        if (platform::Button* b = btnPlayAgainOnline.Get()) {
            b->interactable = false;
            b->SetEnabled(false);
            if (auto* img = b->GetComponent<platform::Image>()) img->SetEnabled(false);
            if (!b->gameObject()->children().empty()) b->gameObject()->children().front()->SetActive(false);
        }
    }

    Poner(textMyPlayer, GlobalData::authorName);
    Poner(textScoreMyPlayer, ConFormato(formatoPuntaje, S));
    // The rival's name and score come from the HUD texts, which can still be read when the rival
    // has already left the room.
    UIGameplay* hud = MngGameplay::Singleton() ? MngGameplay::Singleton()->UiGameplay() : nullptr;
    if (platform::Text* t = textRivalPlayer.Get()) {
        // Rich text is off so that tags typed into a rival's name appear as plain characters
        // instead of changing the label.
        t->supportRichText = false;
        t->text = hud && hud->player2Name ? hud->player2Name->text : std::string();
    }
    Poner(textScoreRivalPlayer, hud && hud->player2Score ? hud->player2Score->text : std::string());
    if (!aleatoria) {
        for (auto* t : {&textMyPlayer, &textScoreMyPlayer, &textRivalPlayer, &textScoreRivalPlayer})
            if (platform::Text* x = t->Get()) Mover(x->gameObject(), -bajadaEtiquetas);
        Mover(contBtnsOnline.Get(), subidaBotones);
    }
    Ver(textRankingLabel, aleatoria);
    Ver(textRankingPosition, aleatoria);
    Ver(textPuntajeLabel, false);
    Ver(textPuntajeFinal, false);
    // Needs a text already set: the win and loss paths write it when the weekly score is unknown,
    // a draw does not.
    Ver(textRankingError, !weeklyConocido && aleatoria && textRankingError && !textRankingError->text.empty());
    Poner(textRankingSemanalLabel, "Ranking Semanal");
    // Shows the score from before this match; UpdateWeeklyLeaderboardScore counts it on to the
    // final value.
    Poner(textRankingSemanal, ConFormato(formatoPuntaje, weeklyCurrentScore));
    Ver(contCoins, false);
    // No coins in an online match: their label goes with them.
    Ver(rewardLabel, false);
    // A rematch waits for both players to be ready again.
    if (NetworkingPlayer* me = room ? room->myPlayer.Get() : nullptr) me->LimpiarNivel();
    // Asked for again rather than reusing the earlier pointer, since a bot that refused the
    // rematch has been disconnected above. Both resets come last, after the scores have been used.
    if (NetworkingPlayer* r = Rival()) r->LimpiarNivel();
}

void UIPuntajeFinal::PonerTextoError() {
    Poner(textRankingError, LanguageManager::Trad("score_submit_error"));
}

void UIPuntajeFinal::MostrarBotonesOnline() { Ver(contBtnsOnline, true); }

// Called for wins only. It settles the weekly score and rank points at once and leaves in
// updateRank what the screen still has to show.
void UIPuntajeFinal::UpdateRankPoints(int w, float /*f*/) {
    if (!SalaAleatoria()) {
        MostrarBotonesOnline();
        return;
    }
    RoomServiceManager* room = Sala();
    // With this flag on, the weekly total is still raised locally, but it is not uploaded and no
    // rank points are given.
    bool beta = room && room->betaTesters;
    if (weeklyConocido) {
        weeklyFinalScore = w + weeklyCurrentScore;
        if (!beta) UploadScore(kSemanal, weeklyFinalScore);
    } else {
        weeklyFinalScore = weeklyCurrentScore;
        PonerTextoError();
    }
    RanksList* ranks = GlobalData::GetRanksList();
    platform::Ref<UIPuntajeFinal> self = this;
    auto botones = [self] {
        if (UIPuntajeFinal* u = self.Get()) u->MostrarBotonesOnline();
    };
    // No points are won in these cases, so updateRank only brings up the buttons. At the top rank
    // or without a table they are also shown right away; otherwise they wait for updateRank to be
    // called.
    if (!ranks || PuntosOnline::EsRangoMaximo(*ranks, GlobalData::rankPoints) || beta) {
        updateRank = [botones] { botones(); };
        if (!ranks || PuntosOnline::EsRangoMaximo(*ranks, GlobalData::rankPoints)) MostrarBotonesOnline();
        return;
    }
    MngVidaYPuntos* keeper = MngGameplay::Singleton() ? MngGameplay::Singleton()->GetMngVidaYPuntos() : nullptr;
    int g = PuntosOnline::PuntosDeVictoria(*ranks, static_cast<float>(resultado.puntajeFinal),
                                           keeper ? keeper->puntajeMaximo : 0.f, GlobalData::CurrentOnlineDifficulty());
    // The points are won now; the animation only shows them, once.
    int antes = GlobalData::rankPoints;
    GlobalData::rankPoints = antes + g;
    // Saved before anything is animated, so closing the game during the animation does not lose
    // the points.
    Guardar();
    // The old total is captured because rankPoints already holds the new one. With 120 points and
    // 15 won, the bar runs from 120 to 135.
    updateRank = [self, antes, botones] {
        UIPuntajeFinal* u = self.Get();
        // Once: a second start of the animation shows nothing new.
        if (!u || u->rangoMostrado_) return;
        u->rangoMostrado_ = true;
        if (RankUpdater* r = u->rankUpdater.Get())
            r->Animar(antes, GlobalData::rankPoints, botones, true);
        else
            botones();
    };
}

// After two seconds the label moves one point per frame, up or down, so it lands exactly on the
// final score: 40 to 50 takes ten steps. Equal scores end it without a change.
platform::Routine UIPuntajeFinal::UpdateWeeklyLeaderboardScore() {
    co_await platform::WaitForSeconds{2.0};
    while (weeklyCurrentScore != weeklyFinalScore) {
        weeklyCurrentScore += weeklyFinalScore > weeklyCurrentScore ? 1 : -1;
        Poner(textRankingSemanal, ConFormato(formatoPuntaje, weeklyCurrentScore));
        co_await platform::NextFrame{};
    }
}

// ---- rematch ----

void UIPuntajeFinal::ContinuePlayingOnline() {
    // One handshake per screen: a second tap starts nothing more.
    if (!revancha_) {
        revancha_ = true;
        StartCoroutine(CheckContinues());
    }
    // Outside random rooms a rematch is free, so the acceptance goes straight out. In random rooms
    // the player first picks a way to pay, and nothing is charged yet.
    if (!SalaAleatoria()) {
        ConfirmContinuePlaying();
        return;
    }
    PopupsManager* p = PopupsManager::Instance();
    if (!p) return;
    platform::Ref<UIPuntajeFinal> self = this;
    p->OpenPopupPaymethod(
        LanguageManager::Trad("play_now"),
        [self] {
            if (UIPuntajeFinal* u = self.Get()) u->ConfirmContinuePlayingCurrency();
        },
        [self] {
            if (UIPuntajeFinal* u = self.Get()) u->ConfirmContinuePlaying();
        },
        GlobalData::GetOnlineSongCurrency(), GlobalData::GetOnlineSongCost(), true);
}

// Only notes that currency is owed. CheckContinues takes it once both sides have accepted, so a
// rematch that never starts costs nothing.
void UIPuntajeFinal::ConfirmContinuePlayingCurrency() {
    claimCurrency = true;
    ConfirmContinuePlaying();
}

void UIPuntajeFinal::ConfirmContinuePlaying() {
    platform::IRoomService* s = RoomServiceManager::Servicio();
    // CheckContinues works out this id by the same rule; the two have to agree, or it would not
    // find the local acceptance.
    int yo = ContraHumano() && s ? s->LocalActor() : 0;
    if (std::find(continuePlaying.begin(), continuePlaying.end(), yo) != continuePlaying.end()) return;
    if (platform::Button* b = btnPlayAgainOnline.Get()) b->interactable = false;
    if (PopupsManager* p = PopupsManager::Instance())
        p->OpenPopUpMessage(LanguageManager::Trad("waiting_other_player"), {}, false, "activar_message_sin_boton");
    // Without a human opponent there is nobody to notify, so the acceptance is recorded directly.
    if (!ContraHumano()) {
        continuePlaying.push_back(0);
        return;
    }
    RoomServiceManager* room = Sala();
    // The local acceptance is not added here: it has to come back through RecibirOnline like the
    // rival's. The round number goes along so that the receiver can tell which match it belongs
    // to.
    if (s && s->InRoom())
        s->Call(kViewId, "SelectContinuePlaying", {static_cast<std::int32_t>(room ? room->ronda : 0)},
                platform::RoomCallTarget::All);
}

void UIPuntajeFinal::RecibirOnline(const platform::RoomCall& call) {
    std::int32_t ronda = 0;
    RoomServiceManager* room = Sala();
    platform::IRoomService* s = RoomServiceManager::Servicio();
    bool enSala = false;
    if (s)
        for (const platform::RoomPlayer& p : s->Players()) enSala = enSala || p.actor == call.senderActor;
    // RoomArg must run before the round is compared, since it fills ronda. A call from round 2
    // arriving in round 3 is refused, as is one from an actor not listed in the room.
    if (call.method != "SelectContinuePlaying" || !platform::RoomArg(call.args, 0, ronda) || !room ||
        ronda != room->ronda || !enSala) {
        RechazosDeRival::Rechazar(call.senderActor, platform::Format("UIPuntajeFinal: {0} rechazado del actor {1}",
                                                                     call.method, call.senderActor));
        return;
    }
    SelectContinuePlaying(call.senderActor);
}

// CheckContinues starts the rematch as soon as the list holds more than one entry, so the same
// actor added twice would pass for two players.
void UIPuntajeFinal::SelectContinuePlaying(int actor) {
    // One acceptance per player.
    if (std::find(continuePlaying.begin(), continuePlaying.end(), actor) != continuePlaying.end()) return;
    continuePlaying.push_back(actor);
}

platform::Routine UIPuntajeFinal::CheckContinues() {
    co_await platform::NextFrame{};
    // Negative means the player has not accepted yet, and until then no time limit runs.
    double limite = -1;
    while (true) {
        platform::IRoomService* s = RoomServiceManager::Servicio();
        int yo = ContraHumano() && s ? s->LocalActor() : 0;
        bool acepte = std::find(continuePlaying.begin(), continuePlaying.end(), yo) != continuePlaying.end();
        // Set once, at the first pass that sees the acceptance. Accepting at second 100 with the
        // default of 30 gives the rival until 130.
        if (acepte && limite < 0) limite = platform::Time::time() + tiempoMaximoRevancha;
        bool vencido = limite >= 0 && platform::Time::time() >= limite;
        // Checked before the acceptances are counted, so a rival who accepted and then left does
        // not start a rematch.
        if (!Rival() || vencido) {
            if (PopupsManager* p = PopupsManager::Instance()) {
                if (acepte) p->ForceCloseLastPopUp();
                p->OpenPopUpMessage(LanguageManager::Trad("opponent_disconnect"), [] {
                    if (RoomServiceManager* r = Sala()) {
                        // Replaced before disconnecting, so an action installed earlier for a
                        // disconnection does not run on top of the return to the menu.
                        r->AfterDisconnection = [] {};
                        r->Disconnect({}, Reasons::DisconnectOnWinOrLose);
                    }
                    TransicionManager::IniciarTransicion(TransicionManager::MENU_SCENE_NAME, 0, false);
                }, true, "activar_message_gral");
            }
            co_return;
        }
        // Two entries mean both sides agreed; against the bot they are -1 and 0.
        if (continuePlaying.size() > 1) {
            if (claimCurrency) {
                if (GlobalData::GetOnlineSongCurrency() == CurrencyType::Gemas)
                    MngCurrency::RestGemas(GlobalData::GetOnlineSongCost(), true);
                else
                    MngCurrency::RestMonedas(GlobalData::GetOnlineSongCost(), true);
                // Cleared with the charge, so one acceptance is paid for once.
                claimCurrency = false;
            }
            if (PopupsManager* p = PopupsManager::Instance()) p->ForceCloseLastPopUp();
            // The room is not disconnected on this path, unlike the one above, because both
            // players go on together.
            TransicionManager::IniciarTransicion(TransicionManager::MENU_SCENE_NAME, 0, false);
            co_return;
        }
        co_await platform::NextFrame{};
    }
}

}  // namespace game
