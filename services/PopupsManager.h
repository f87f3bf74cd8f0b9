#pragma once
// The popup layer. Only the notice the editor opens so far; the dialogs work
// fills in the layer itself (one dialog at a time, the close lock, the back
// key). Until then a notice is kept in `abiertos`, so callers can be checked.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/GameObject.h"

namespace game {

class PopupsManager : public platform::Component {
public:
    static PopupsManager* Instance() { return instance_; }

    struct Mensaje {
        std::string text;
        bool canClose = true;
        std::string anim;
        std::function<void()> doSomething;
    };

    // `text` is what the notice shows; callers pass the localisation key until
    // the texts are looked up here.
    void OpenPopUpMessage(const std::string& text, std::function<void()> doSomething = {}, bool canClose = true,
                          const std::string& anim = "activar_message_gral") {
        abiertos.push_back({text, canClose, anim, std::move(doSomething)});
    }

    void OpenPopUpConfirm(const std::string& text, std::function<void()> confirme, std::function<void()> denegate) {
        pregunta = text;
        confirme_ = std::move(confirme);
        denegate_ = std::move(denegate);
        preguntaAbierta = true;
    }
    bool PopUpOpened() const { return !abiertos.empty() || preguntaAbierta; }
    // Closes the last notice when it may be closed, running its action.
    void CloseLastPopUp() {
        if (abiertos.empty() || !abiertos.back().canClose) return;
        PressMessageButton();
    }
    // The last notice's own button: closes it whatever its closability.
    void PressMessageButton() {
        if (abiertos.empty()) return;
        std::function<void()> action = std::move(abiertos.back().doSomething);
        abiertos.pop_back();
        if (action) action();
    }
    void Confirm(bool yes) {
        if (!preguntaAbierta) return;
        preguntaAbierta = false;
        std::function<void()> action = std::move(yes ? confirme_ : denegate_);
        confirme_ = denegate_ = nullptr;
        if (action) action();
    }

    std::vector<Mensaje> abiertos;
    std::string pregunta;
    bool preguntaAbierta = false;

protected:
    void Awake() override { platform::ClaimSingleton(instance_, this); }
    void OnDestroy() override { platform::ReleaseSingleton(instance_, this); }

private:
    std::function<void()> confirme_, denegate_;
    static inline PopupsManager* instance_ = nullptr;
};

}  // namespace game
