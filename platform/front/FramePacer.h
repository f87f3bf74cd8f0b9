#pragma once
// Keeps the window's loop at the display's rate when presenting does not wait
// for the display (no real vsync: offscreen drivers, some X servers, a
// minimised window), so a frame is not drawn thousands of times a second.
// Sleeps to an absolute deadline on the steady clock, not to whole milliseconds.
#include <chrono>

namespace platform {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    // `refreshHz` 0 or less when the display does not say: 60.
    explicit FramePacer(double refreshHz = 0);

    double period() const { return period_; }
    // True while the presents come back faster than the display could show
    // them, so the loop waits by itself.
    bool pacing() const { return pacing_; }

    // How long the last present took; presents that take about a display
    // period are real vsync, and then no waiting is added.
    void Presented(double presentSeconds);
    // Sleeps until the next frame is due when pacing; a frame that came late
    // starts the count afresh instead of hurrying the next ones.
    void WaitForNextFrame();

private:
    double period_;
    bool pacing_ = true;
    double presentAverage_ = 0;
    int presents_ = 0;
    Clock::time_point next_{};
};

}  // namespace platform
