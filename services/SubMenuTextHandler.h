#pragma once
// Keeps a list of labels translated.
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"
#include "services/IText.h"

namespace game {

class SubMenuTextHandler : public platform::Component, public IText {
public:
    struct TextIdData {
        platform::Ref<platform::Text> Text;
        std::string Id;
    };
    std::vector<TextIdData> _textsToSet;

    SubMenuTextHandler() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }
    // Every row's label gets the text of its key, in list order; a label that
    // is unset or gone is skipped.
    void ChangeText() override;

protected:
    void Start() override { StartTexts(); }
    void OnDestroy() override { StopTexts(); }
};

}  // namespace game
