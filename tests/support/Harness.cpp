/*
 * Sets up an engine under a headless runner on its own data folder and replays scripted input into
 * it. The constructor redirects process-wide state (data root, preferences, input feed, URL
 * opener), and the destructor resets the feed and puts the former opener back. Ahead of a frame, a
 * hook fires the timed actions that are due, then the queued ones.
 */
#include "tests/support/Harness.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "platform/store/Files.h"
#include "platform/store/Preferences.h"

namespace testsupport {

namespace {
std::filesystem::path MakeTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zq-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary data folder");
    return pattern;
}
}  // namespace

Harness::Harness(double stepSeconds) : dataDir_(MakeTempFolder()) {
    platform::DataFolder::SetRoot(dataDir_);
    platform::Preferences::Reload();
    platform::InputFeed::Reset();
    previousUrls_ = &platform::UrlOpener::Current();
    platform::UrlOpener::Install(&urls_);
    engine_ = std::make_unique<platform::Engine>();
    runner_ = std::make_unique<platform::HeadlessRunner>(*engine_, stepSeconds);
    runner_->SetBeforeFrame([this](int) { BeforeFrame(); });
}

Harness::~Harness() {
    // The runner was built on the engine, so it goes first.
    runner_.reset();
    engine_.reset();
    platform::InputFeed::Reset();
    platform::UrlOpener::Install(previousUrls_);
    std::error_code ec;
    if (!std::getenv("ZQ_KEEP_TEST_DATA")) std::filesystem::remove_all(dataDir_, ec);
}

void Harness::BeforeFrame() {
    platform::InputFeed::BeginFrame(static_cast<float>(step()));
    double now = platform::Time::timeAsDouble() + step() * platform::Time::timeScale();
    for (size_t i = 0; i < timed_.size();) {
        if (timed_[i].at <= now + 1e-9) {
            auto action = std::move(timed_[i].action);
            // Removed before it runs, since the action may call At and grow this vector.
            timed_.erase(timed_.begin() + static_cast<long>(i));
            action();
        } else {
            ++i;
        }
    }
    // Taken out whole, so input queued by one of these actions waits for the next frame.
    auto batch = std::move(queued_);
    queued_.clear();
    for (auto& a : batch) a();
}

void Harness::Seconds(double seconds) {
    // The small term absorbs rounding noise: 0.2 s at 1/60 stays 12 frames even if the quotient
    // lands just above 12.
    Frames(static_cast<int>(std::ceil(seconds / step() - 1e-9)));
}

void Harness::TapKey(platform::KeyCode k) {
    KeyDown(k);
    KeyUp(k);  // the feed holds a release that comes in the same frame over to the next
}

void Harness::At(double gameSeconds, std::function<void()> action) {
    timed_.push_back({gameSeconds, std::move(action)});
}

}  // namespace testsupport
