/*
 * Both buttons share one path, which accepts a single answer per opening, runs its action and
 * closes the dialog if that opening still stands.
 */
#pragma once
// The yes/no question.
#include <functional>

#include "platform/ui/Text.h"
#include "services/PopupBase.h"

namespace game {

class PopupConfirm : public PopupBase {
public:
    platform::Ref<platform::Text> menuText;
    std::function<void()> confirme;
    std::function<void()> denegate;

    void OnConfirmation() { Answer(confirme); }
    void OnDenegate() { Answer(denegate); }

private:
    void Answer(const std::function<void()>& action);
};

}  // namespace game
