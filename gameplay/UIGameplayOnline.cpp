// The HUD's online half: the rival's name and score on the versus bars, and
// leaving the room when the rival is gone.
#include "core/state/GlobalData.h"
#include "core/state/NetworkReachability.h"
#include "gameplay/MngGameplay.h"
#include "gameplay/MngVidaYPuntos.h"
#include "gameplay/UIGameplay.h"
#include "online/RoomServiceManager.h"
#include "platform/anim/Tween.h"

namespace game {

namespace {
// Looked up afresh on every call, so a rival who leaves between two calls is noticed. No room
// manager and an empty otherPlayer both come back as null, and callers treat them alike.
NetworkingPlayer* Rival() {
    RoomServiceManager* room = RoomServiceManager::Instance();
    return room ? room->otherPlayer.Get() : nullptr;
}
}  // namespace

void UIGameplay::IniciarOnline() {
    platform::Ref<UIGameplay> self = this;
    RoomServiceManager* room = RoomServiceManager::Instance();
    // The handler is installed before the rival check below, so it is already in place if
    // SalirPorRival has to run at once.
    if (room) {
        // Confirming the rival-left notice wins the level.
        room->AfterDisconnection = [self] {
            if (UIGameplay* ui = self.Get()) ui->AlGanar();
        };
    }
    NetworkingPlayer* rival = Rival();
    if (!rival) {
        SalirPorRival();
        return;
    }
    if (platform::Text* t = player2Name.Get()) t->text = rival->PlayerName();
    StartCoroutine(PuntajeRival());
}

void UIGameplay::SalirPorRival() {
    RoomServiceManager* room = RoomServiceManager::Instance();
    if (!room) return;
    platform::Ref<UIGameplay> self = this;
    room->Disconnect([self] {
        if (UIGameplay* ui = self.Get())
            if (MngGameplay* g = ui->Gameplay()) g->Pause();
    }, RoomServiceManager::DisconnectionReasons::NormalDisconnection);
}

platform::Routine UIGameplay::PuntajeRival() {
    while (true) {
        co_await platform::WaitForSeconds{esperaPuntajeRival};
        NetworkingPlayer* rival = Rival();
        // A bot needs no connection of its own, so losing the network is what counts as its
        // departure. Either case ends this routine for good.
        if (!rival || (rival->IsBot() && !NetworkReachability::Any())) {
            SalirPorRival();
            co_return;
        }
        // A pause skips only the score update; the check for a missing rival has already run in
        // this round.
        if (PausaMostrandose()) continue;
        MngVidaYPuntos* keeper = VidaYPuntos();
        MngGameplay* g = Gameplay();
        float max = keeper ? keeper->puntajeMaximo : 0.f;
        float score = rival->IsBot() ? rival->GenerateBotScore(max, g ? static_cast<float>(g->TiempoNormalizado()) : 0.f)
                                     : rival->Score();
        // A score of zero is not drawn, which leaves the text and bar as they were.
        if (score > 0) MostrarPuntajeRival(score, true);
    }
}

// The bar fills by the share of puntajeMaximo: 3000 points out of 12000 give 0.25. With no keeper
// or a maximum of zero the fill is 0, which avoids the division.
void UIGameplay::MostrarPuntajeRival(float score, bool tween) {
    if (platform::Text* t = player2Score.Get()) t->text = FormatearPuntos(score, formatPuntos);
    platform::Image* bar = player2ScoreBar.Get();
    if (!bar) return;
    MngVidaYPuntos* keeper = VidaYPuntos();
    float max = keeper ? keeper->puntajeMaximo : 0.f;
    float fill = max > 0 ? score / max : 0.f;
    if (!tween) {
        bar->fillAmount = fill;
        return;
    }
    // The tween runs for 1.5 seconds, so both lambdas look the bar up again at each step instead
    // of keeping the raw pointer.
    platform::Ref<platform::Image> ref = bar;
    platform::Tweens::To([ref] { platform::Image* b = ref.Get(); return b ? b->fillAmount : 0.f; },
                         [ref](float v) { if (platform::Image* b = ref.Get()) b->fillAmount = v; }, fill, 1.5f);
}

// Writes the bar directly, without the tween. If the rival is gone, the last score shown stays.
void UIGameplay::UpdateOtherPlayerScoreLastTime() {
    NetworkingPlayer* rival = Rival();
    if (!rival) return;
    // The rival's final score once its level has ended, else its last one.
    MostrarPuntajeRival(rival->finalScore ? *rival->finalScore : rival->Score(), false);
}

}  // namespace game
