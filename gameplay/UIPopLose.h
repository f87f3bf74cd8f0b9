#pragma once
// The lose dialog: one revive per play for a loss a revive can undo (life at
// zero, too many missed notes), otherwise, or after the revive was used, the
// retry and menu buttons. A lost challenge stage ends the challenge.
#include <string>

#include "platform/engine/Object.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "services/PopupBase.h"

namespace game {

class UIPopLose : public PopupBase {
public:
    template <class T>
    using Ref = platform::Ref<T>;
    enum class Estado { Cerrado, Oferta, Revivido, Final };

    Ref<platform::Text> textIntentaloDeNuevo, textNoCumplisteObjetivo, textSubtitleObjetivo, textPerdiste;
    Ref<platform::Text> textRevivir, textCuracion, textTimer, textNoRevivir;
    Ref<platform::GameObject> contRevivir;
    Ref<platform::Button> btnReplay, btnMenu, btnMenuCentrado, btnRevivir, btnNoRevivir;
    // Seconds the revive offer waits before it becomes the final buttons.
    int segundosOferta = 5;

    void OpenPopup() override;

    void Revivir();
    void NoDuplicarValor();
    void MostrarBotonesNoRevivir();
    void OnReward();
    void OnDuplicated();
    platform::Routine TimerCorroutine(int value);
    bool GetIsRevived() const { return revived; }
    Estado EstadoActual() const { return estado_; }

    bool revived = false;
    int timerCor = 0;

protected:
    void Awake() override;

private:
    // Whether a revive could undo the loss being shown.
    static bool PerdidaReversible();
    void DetenerCuenta();
    void BotonesFinales(bool reportar);
    void Mostrar(Ref<platform::Button>& b, bool visible);
    std::string LevelNum() const;

    Estado estado_ = Estado::Cerrado;
    // Set when accept, decline or the countdown has settled this offer.
    bool resuelto_ = false;
    bool desafioTerminado_ = false;
};

}  // namespace game
