#pragma once
// The graphics quality level. Stand-in until the display-settings work lands:
// the level in force and the step of the quality button.
#include "platform/engine/GameObject.h"

namespace game {

enum class GraphicsQuality { Low = 0, Medium = 1, High = 2, Ultra = 3 };

class QualityManager : public platform::Component {
public:
    static QualityManager* Instance() { return instance_; }
    static inline GraphicsQuality currentSettings = GraphicsQuality::Low;

    QualityManager() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    void SetGraphicsSettings(GraphicsQuality settings) { currentSettings = settings; }
    GraphicsQuality GetGraphicsSettings() const { return currentSettings; }
    // Low, Medium, High, Ultra, then Low again.
    static GraphicsQuality NextQuality(GraphicsQuality q) {
        return q == GraphicsQuality::Ultra ? GraphicsQuality::Low : static_cast<GraphicsQuality>(static_cast<int>(q) + 1);
    }

protected:
    void Awake() override { platform::ClaimSingleton(instance_, this, false); }
    void OnDestroy() override { platform::ReleaseSingleton(instance_, this); }

private:
    static inline QualityManager* instance_ = nullptr;
};

}  // namespace game
