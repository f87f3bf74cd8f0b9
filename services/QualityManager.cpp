/*
 * Picks a graphics level from 0 to 3, applies it and stores it. Start takes the stored level, or
 * one derived from the processor's clock when none is stored, and hands it to SetGraphicsSettings,
 * which updates the renderer, the preference and the listeners. On a first run Start also switches
 * vibration off.
 */
#include "services/QualityManager.h"

#include "platform/engine/Log.h"
#include "platform/hosted/DeviceInfo.h"
#include "platform/render/Quality.h"
#include "platform/store/Preferences.h"
#include "services/TzVibrationManager.h"

namespace game {

GraphicsQuality QualityManager::SetDefaultValue() {
    platform::Log::Message("Setting defaults");
    int mhz = platform::DeviceInfo::ProcessorFrequencyMHz();
    // Each bound belongs to the level above it: 1599 MHz gives Medium, 1600 gives High.
    if (mhz < 1300) return GraphicsQuality::Low;
    if (mhz < 1600) return GraphicsQuality::Medium;
    if (mhz < 2400) return GraphicsQuality::High;
    return GraphicsQuality::Ultra;
}

const char* QualityManager::TextKey(GraphicsQuality q) {
    switch (q) {
        case GraphicsQuality::Low: return "settings_low";
        case GraphicsQuality::Medium: return "settings_medium";
        case GraphicsQuality::High: return "settings_high";
        case GraphicsQuality::Ultra: return "settings_ultra";
    }
    return "settings_low";
}

GraphicsQuality QualityManager::NextQuality(GraphicsQuality q) {
    int next = static_cast<int>(q) + 1;
    return static_cast<GraphicsQuality>(next > 3 || next < 0 ? 0 : next);
}

void QualityManager::Start() {
    // Must be read before SetGraphicsSettings, which writes the key and would hide that this is
    // the first run.
    bool firstRun = !platform::Preferences::HasKey(KEY_QUALITY);
    int stored = platform::Preferences::GetInt(KEY_QUALITY, static_cast<int>(SetDefaultValue()));
    // An out-of-range stored value ends the start here, with nothing applied and no event raised.
    if (stored < 0 || stored > 3) return;
    SetGraphicsSettings(static_cast<GraphicsQuality>(stored));
    if (!firstRun) return;
    if (TzVibrationManager* h = TzVibrationManager::Instance())
        h->VibrationOn(false);
    else
        platform::Preferences::SetInt(TzVibrationManager::KEY_VIBRATION, 0);
}

void QualityManager::SetGraphicsSettings(GraphicsQuality settings) {
    currentSettings = settings;
    int level = static_cast<int>(settings);
    if (level >= 0 && level <= 3) platform::QualitySettings::SetQualityLevel(level);
    platform::Preferences::SetInt(KEY_QUALITY, level);
    onChangeQuality.Invoke();
}

}  // namespace game
