#pragma once
// The rail-width setting. The display-settings work fills in the list and its
// stored choice; for now the current value is set by whoever creates it.
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"

namespace game {

class AnchoRielesManager : public platform::Component {
public:
    static AnchoRielesManager* Instance() { return instance_; }

    const std::string& GetCurrent() const { return current; }
    // The next width of the list, wrapping to the first.
    void OnToggle() {
        if (values.empty()) return;
        index = (index + 1) % static_cast<int>(values.size());
        current = values[static_cast<size_t>(index)];
    }
    std::string current = "1";
    std::vector<std::string> values = {"1", "1.5", "2"};
    int index = 0;

protected:
    void Awake() override { platform::ClaimSingleton(instance_, this); }
    void OnDestroy() override { platform::ReleaseSingleton(instance_, this); }

private:
    static inline AnchoRielesManager* instance_ = nullptr;
};

}  // namespace game
