#pragma once
// The popup layer: one notice or question at a time. Stand-in until the popup
// layer's work lands: it keeps the open dialog's text and actions, and closing
// it runs them as the real notice and question do.
#include <functional>
#include <string>

#include "platform/engine/GameObject.h"

namespace game {

class PopupsManager : public platform::Component {
public:
    enum class Abierto { Nada, Mensaje, Confirmacion };

    static PopupsManager* Instance() { return instance_; }

    PopupsManager() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    bool PopUpOpened() const { return abierto != Abierto::Nada; }

    void OpenPopUpMessage(const std::string& text, std::function<void()> doSomething, bool canClose,
                          const std::string& anim) {
        CloseLastPopUp();
        abierto = Abierto::Mensaje;
        menuText = text;
        this->anim = anim;
        canBeClosed = canClose;
        this->doSomething = std::move(doSomething);
        ++opened;
    }
    void OpenPopUpConfirm(const std::string& text, std::function<void()> confirme, std::function<void()> denegate) {
        CloseLastPopUp();
        abierto = Abierto::Confirmacion;
        menuText = text;
        anim = "activar_confirmacion";
        this->confirme = std::move(confirme);
        this->denegate = std::move(denegate);
        ++opened;
    }
    // A closable notice closes and runs its action; a question just hides.
    void CloseLastPopUp() {
        if (abierto == Abierto::Mensaje && !canBeClosed) return;
        Abierto antes = abierto;
        abierto = Abierto::Nada;
        if (antes == Abierto::Mensaje) Run(doSomething);
    }
    void ForceCloseLastPopUp() { abierto = Abierto::Nada; }
    // The notice's own button: closes it whatever its closability.
    void PressMessageButton() {
        canBeClosed = true;
        CloseLastPopUp();
    }
    void Confirm(bool yes) {
        if (abierto != Abierto::Confirmacion) return;
        abierto = Abierto::Nada;
        Run(yes ? confirme : denegate);
    }

    Abierto abierto = Abierto::Nada;
    std::string menuText, anim;
    bool canBeClosed = true;
    int opened = 0;

protected:
    void Awake() override { platform::ClaimSingleton(instance_, this); }
    void OnDestroy() override { platform::ReleaseSingleton(instance_, this); }

private:
    static void Run(std::function<void()>& action) {
        std::function<void()> a = std::move(action);
        action = nullptr;
        if (a) a();
    }
    std::function<void()> doSomething, confirme, denegate;
    static inline PopupsManager* instance_ = nullptr;
};

}  // namespace game
