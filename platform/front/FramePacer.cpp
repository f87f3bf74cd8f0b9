#include "platform/front/FramePacer.h"

#include <thread>

namespace platform {

namespace {
// Presents that wait at least this share of a period are taken as the display's own pace.
constexpr double kVsyncShare = 0.5;
// The last stretch of a wait is spun, since sleeping overshoots by the scheduler's slack.
constexpr auto kSpin = std::chrono::microseconds(500);
}  // namespace

FramePacer::FramePacer(double refreshHz) : period_(1.0 / (refreshHz > 0 ? refreshHz : 60.0)) {}

void FramePacer::Presented(double presentSeconds) {
    // A running average over about a second of frames.
    const double weight = presents_ < 60 ? 1.0 / ++presents_ : 1.0 / 60;
    presentAverage_ += (presentSeconds - presentAverage_) * weight;
    if (presents_ >= 10) pacing_ = presentAverage_ < kVsyncShare * period_;
}

void FramePacer::WaitForNextFrame() {
    Clock::time_point now = Clock::now();
    auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(period_));
    if (!pacing_) {
        next_ = now + step;
        return;
    }
    if (next_ == Clock::time_point{} || now > next_ + step) next_ = now;
    if (now < next_) {
        if (next_ - now > kSpin) std::this_thread::sleep_until(next_ - kSpin);
        while (Clock::now() < next_) std::this_thread::yield();
    }
    next_ += step;
}

}  // namespace platform
