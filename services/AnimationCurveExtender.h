#pragma once
// Animation curves extended linearly past their first and last keys.
#include "platform/anim/AnimationCurve.h"

namespace game {

struct AnimationCurveExtender {
    static float EvaluateExtrapolando(const platform::AnimationCurve& curva, float t);
};

}  // namespace game
