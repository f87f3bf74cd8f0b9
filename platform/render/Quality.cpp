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

PostProcessProfile& PostProcessProfile::Main() { return detail::Render().post; }

}  // namespace platform
