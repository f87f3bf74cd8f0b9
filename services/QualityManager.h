#pragma once
// The graphics quality level: chosen from the processor's speed on the first
// run, then the player's choice, kept under "GraphicsQuality".
#include <string>

#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"

namespace game {

enum class GraphicsQuality { Low = 0, Medium = 1, High = 2, Ultra = 3 };

class QualityManager : public platform::Component {
public:
    static inline const std::string KEY_QUALITY = "GraphicsQuality";

    static QualityManager* Instance() { return instance_; }
    // The level in force.
    static inline GraphicsQuality currentSettings = GraphicsQuality::Low;

    QualityManager() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    // Applies a level to the renderer, stores it and raises onChangeQuality.
    void SetGraphicsSettings(GraphicsQuality settings);
    GraphicsQuality GetGraphicsSettings() const { return currentSettings; }
    // The default for this device, from its processor's speed.
    static GraphicsQuality SetDefaultValue();
    // The quality buttons: Low, Medium, High, Ultra, then Low again.
    static GraphicsQuality NextQuality(GraphicsQuality q);
    // The text key that names a level: "settings_low" ... "settings_ultra".
    static const char* TextKey(GraphicsQuality q);
    void StepGraphicsSettings() { SetGraphicsSettings(NextQuality(currentSettings)); }

    platform::Event<> onChangeQuality;

protected:
    void Awake() override { platform::ClaimSingleton(instance_, this, false); }
    void Start() override;
    void OnDestroy() override { platform::ReleaseSingleton(instance_, this); }

private:
    static inline QualityManager* instance_ = nullptr;
};

}  // namespace game
