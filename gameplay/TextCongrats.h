#pragma once
// A congratulation that floats up and fades over a second, then hides; and
// an alpha setter for the images of a group.
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/ui/Text.h"

namespace game {

class TextCongrats : public platform::Component {
public:
    static constexpr float kSubida = 30;
    static constexpr float kDuracion = 1;

    TextCongrats() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }
    platform::Ref<platform::Text> textMsg;

    void SetText(const std::string& text) {
        if (platform::Text* t = textMsg.Get()) t->text = text;
    }

protected:
    void Start() override;
};

class UILight : public platform::Component {
public:
    UILight() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }
    // Every image on this object and below, inactive ones too.
    void SetAlpha(float alpha);
};

}  // namespace game
