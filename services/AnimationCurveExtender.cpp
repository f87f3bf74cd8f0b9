/*
 * Continues a curve past either end key along the tangent that faces its inner keys.
 */
#include "services/AnimationCurveExtender.h"

namespace game {

float AnimationCurveExtender::EvaluateExtrapolando(const platform::AnimationCurve& curva, float t) {
    const auto& keys = curva.keys();
    if (keys.empty()) return curva.Evaluate(t);
    const platform::Keyframe& first = keys.front();
    const platform::Keyframe& last = keys.back();
    // A first key at time 1 with value 2 and outTangent 3 gives 2 + (0 - 1) * 3 = -1 at t = 0.
    if (t < first.time) return first.value + (t - first.time) * first.outTangent;
    if (t > last.time) return last.value + (t - last.time) * last.inTangent;
    return curva.Evaluate(t);
}

}  // namespace game
