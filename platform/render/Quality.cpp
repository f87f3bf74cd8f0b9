/*
 * Gets and sets the quality level and post-processing profile inside the shared render state; the
 * name, blur and colour helpers need nothing but their arguments and own fields.
 */
#include "platform/render/Quality.h"

#include <algorithm>

#include "platform/render/RenderState.h"

namespace platform {

int QualitySettings::GetQualityLevel() { return detail::Render().quality; }

void QualitySettings::SetQualityLevel(int level) {
    detail::Render().quality = std::clamp(level, static_cast<int>(kQualityLow), static_cast<int>(kQualityUltra));
}

const char* QualitySettings::LevelName(int level) {
    static const char* names[] = {"Low", "Medium", "High", "Ultra"};
    return names[std::clamp(level, 0, 3)];
}

int QualitySettings::BlurSteps(int level) { return level >= kQualityHigh ? 4 : 3; }

Color PostProcessProfile::Adjust(Color c) const {
    if (!colorAdjustments || saturation == 0) return c;
    // Towards or away from the colour's own grey (Rec. 709 luma).
    float k = 1 + std::clamp(saturation, -100.0f, 100.0f) / 100;
    float luma = 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
    // k scales each channel's distance from luma: saturation -100 gives k = 0, pure grey, and 100
    // gives k = 2. With luma 0.5, a channel of 0.8 at k = 2 reaches 1.1 and clamps to 1.
    auto mix = [&](float v) { return std::clamp(luma + (v - luma) * k, 0.0f, 1.0f); };
    return {mix(c.r), mix(c.g), mix(c.b), c.a};
}

PostProcessProfile& PostProcessProfile::Main() { return detail::Render().post; }

}  // namespace platform
