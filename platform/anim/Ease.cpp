/*
 * Turns linear progress from 0 to 1 into eased progress. Most families define only their "in"
 * curve and get the other forms by mirroring it through Out and InOut. Back and elastic use a
 * separate base for "in-out", and bounce starts from its "out" form. Back and elastic results can
 * leave the 0 to 1 range.
 */
#include "platform/anim/Ease.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Math.h"

namespace platform {

namespace {

constexpr float kBack = 1.70158f;
// Back dips to about -0.1. InOut halves its base, so this larger constant dips to about -0.2 and
// ends at the same -0.1.
constexpr float kBackInOut = kBack * 1.525f;

// Four parabolas that meet at 1: the first reaches 1 at t = 1/2.75, and the next three dip to
// 0.75, 0.9375 and 0.984375 at their centres.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// The "out" and "in-out" forms of a power curve, from its "in" form.
template <class In>
float Out(In in, float t) {
    return 1 - in(1 - t);
}
template <class In>
float InOut(In in, float t) {
    // With quad, t = 0.25 gives 0.25 / 2 = 0.125 and t = 0.75 gives 1 - 0.125 = 0.875, so the
    // halves mirror each other around 0.5.
    return t < 0.5f ? in(2 * t) / 2 : 1 - in(2 - 2 * t) / 2;
}

float Pow(float t, int n) {
    float r = 1;
    for (int i = 0; i < n; ++i) r *= t;
    return r;
}

}  // namespace

float Evaluate(Ease ease, float t) {
    // Also keeps circ from taking the square root of a negative number.
    t = std::clamp(t, 0.0f, 1.0f);
    auto quad = [](float x) { return Pow(x, 2); };
    auto cubic = [](float x) { return Pow(x, 3); };
    auto quart = [](float x) { return Pow(x, 4); };
    auto quint = [](float x) { return Pow(x, 5); };
    auto sine = [](float x) { return 1 - std::cos(x * kPi / 2); };
    // The plain power would give about 0.001 at 0, so the start is forced to 0.
    auto expo = [](float x) { return x <= 0 ? 0.0f : std::pow(2.0f, 10 * x - 10); };
    auto circ = [](float x) { return 1 - std::sqrt(1 - x * x); };
    auto back = [](float x) { return (kBack + 1) * x * x * x - kBack * x * x; };
    auto backInOut = [](float x) { return x * x * ((kBackInOut + 1) * x - kBackInOut); };
    auto elastic = [](float x) {
        // The formula leaves a small residue at 0, so both ends are returned exactly.
        if (x <= 0 || x >= 1) return x;
        return -std::pow(2.0f, 10 * x - 10) * std::sin((10 * x - 10.75f) * (2 * kPi / 3));
    };
    auto elasticInOut = [](float x) {
        if (x <= 0 || x >= 1) return x;
        return -std::pow(2.0f, 10 * x - 10) * std::sin((10 * x - 11.125f) * (2 * kPi / 4.5f));
    };
    auto bounce = [](float x) { return 1 - OutBounce(1 - x); };

    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return sine(t);
        case Ease::OutSine: return Out(sine, t);
        case Ease::InOutSine: return InOut(sine, t);
        case Ease::InQuad: return quad(t);
        case Ease::OutQuad: return Out(quad, t);
        case Ease::InOutQuad: return InOut(quad, t);
        case Ease::InCubic: return cubic(t);
        case Ease::OutCubic: return Out(cubic, t);
        case Ease::InOutCubic: return InOut(cubic, t);
        case Ease::InQuart: return quart(t);
        case Ease::OutQuart: return Out(quart, t);
        case Ease::InOutQuart: return InOut(quart, t);
        case Ease::InQuint: return quint(t);
        case Ease::OutQuint: return Out(quint, t);
        case Ease::InOutQuint: return InOut(quint, t);
        case Ease::InExpo: return expo(t);
        case Ease::OutExpo: return t >= 1 ? 1.0f : Out(expo, t);
        case Ease::InOutExpo: return t <= 0 || t >= 1 ? t : InOut(expo, t);
        case Ease::InCirc: return circ(t);
        case Ease::OutCirc: return Out(circ, t);
        case Ease::InOutCirc: return InOut(circ, t);
        case Ease::InBack: return back(t);
        case Ease::OutBack: return Out(back, t);
        case Ease::InOutBack: return InOut(backInOut, t);
        case Ease::InElastic: return elastic(t);
        case Ease::OutElastic: return Out(elastic, t);
        case Ease::InOutElastic: return InOut(elasticInOut, t);
        case Ease::InBounce: return bounce(t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce: return InOut(bounce, t);
    }
    return t;
}

}  // namespace platform
