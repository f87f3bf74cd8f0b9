#pragma once
// Render quality levels and the post-processing profile. Both are plain values
// that the display settings change and the window reads; they return to their
// defaults when the engine shuts down.
#include "platform/engine/Math.h"

namespace platform {

enum QualityLevel { kQualityLow = 0, kQualityMedium = 1, kQualityHigh = 2, kQualityUltra = 3 };

class QualitySettings {
public:
    static int GetQualityLevel();
    // Clamped to Low..Ultra.
    static void SetQualityLevel(int level);
    static const char* LevelName(int level);
    // Halvings of the picture in the depth-of-field blur: the richer levels
    // blur wider and smoother.
    static int BlurSteps(int level);
};

struct PostProcessProfile {
    bool depthOfField = false;
    float focusDistance = 10;  // world units in front of the camera
    float aperture = 5.6f;
    float focalLength = 50;  // millimetres
    bool colorAdjustments = false;
    float saturation = 0;  // -100 (grey) .. 100

    // A colour of the scene as the colour adjustments leave it (alpha kept).
    Color Adjust(Color c) const;

    // The profile the window applies.
    static PostProcessProfile& Main();
};

}  // namespace platform
