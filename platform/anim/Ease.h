#pragma once
// Easing functions: map a linear fraction of a tween's time to its eased fraction.
namespace platform {

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

// `t` is clamped to [0, 1]; every ease gives 0 at 0 and 1 at 1. Back and elastic
// eases overshoot in between.
float Evaluate(Ease ease, float t);

}  // namespace platform
