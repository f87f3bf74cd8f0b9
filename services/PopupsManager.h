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

    std::vector<Mensaje> abiertos;

    // Stand-ins for the layer's dialogs the menu opens: kept in `abiertos` too
    // ("options", or the asked text), the confirm's answers in `confirmar`.
    void OpenPopUpOptions() { abiertos.push_back({"options", true, "", {}}); }
    void OpenPopUpConfirmAd(const std::string& text, std::function<void()> confirme, std::function<void()> denegate = {}) {
        abiertos.push_back({text, true, "", {}});
        confirmar = {std::move(confirme), std::move(denegate)};
    }
    std::pair<std::function<void()>, std::function<void()>> confirmar;
    bool PopUpOpened() const { return !abiertos.empty(); }
    void CloseLastPopUp() {
        if (abiertos.empty()) return;
        auto close = std::move(abiertos.back().doSomething);
        abiertos.pop_back();
        if (close) close();
    }

protected:
    void Awake() override { platform::ClaimSingleton(instance_, this); }
    void OnDestroy() override { platform::ReleaseSingleton(instance_, this); }

private:
    static inline PopupsManager* instance_ = nullptr;
};

}  // namespace game
