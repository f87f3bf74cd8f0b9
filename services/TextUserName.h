#pragma once
// A label that shows the player's display name and follows every change of it.
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"

namespace game {

class TextUserName : public platform::Component {
public:
    TextUserName() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    platform::Ref<platform::Text> text;

    // Writes the current display name into the label.
    void ChangeAuthorName();

protected:
    void Start() override;
    void OnDestroy() override { cambio_.Reset(); }

private:
    platform::ScopedListener<> cambio_;
};

}  // namespace game
