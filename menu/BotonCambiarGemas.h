#pragma once
// The shop button that exchanges gems for gold after a yes/no question.
#include <cstdint>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"

namespace game {

class BotonCambiarGemas : public platform::Component {
public:
    static constexpr float kConfirmDelay = 0.1f;

    BotonCambiarGemas() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    std::int32_t GemasPrice = 10;
    std::int32_t OroAmount = 100;
    platform::Ref<platform::Text> gemasText;
    platform::Ref<platform::Text> oroText;

    void OnBuy();
    void TransactionConfirm();
    // The question's text for this button.
    std::string QuestionText() const;

protected:
    void Start() override;
};

}  // namespace game
