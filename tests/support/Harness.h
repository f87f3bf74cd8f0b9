#pragma once
// The headless harness: an engine on a fresh temporary data folder, stepped at a
// fixed rate, with scripted keys, touches and mouse buttons. Scripted input given
// between frames takes effect in the next frame.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/front/headless/HeadlessRunner.h"
#include "platform/hosted/UrlOpener.h"
#include "platform/input/Input.h"
#include "tests/support/NoticeRecorder.h"

namespace testsupport {

class Harness {
public:
    explicit Harness(double stepSeconds = 1.0 / 60.0);
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    platform::Engine& engine() { return *engine_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }
    // Web addresses the game asked to open: no test starts a browser.
    const std::vector<std::string>& openedUrls() const { return urls_.opened; }
    double step() const { return runner_->StepSeconds(); }
    // The notices the popup layer in use opened, in order (see NoticeRecorder).
    std::vector<Notice> Notices() const { return notices_->All(); }
    void ClearNotices() { notices_->Clear(); }

    // Frames.
    void Frames(int n = 1) { runner_->RunFrames(n); }
    // Game seconds at the fixed step (rounded up to whole frames).
    void Seconds(double seconds);
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 6000) {
        return runner_->RunUntil(done, maxFrames);
    }
    // Scenes: register, then load at once (before any frame) or between frames.
    void Scene(const std::string& name, std::function<void()> builder) {
        engine_->RegisterScene(name, std::move(builder));
    }
    bool LoadNow(const std::string& name) { return engine_->LoadSceneImmediate(name); }

    // Scripted input for the next frame.
    void KeyDown(platform::KeyCode k) { Queue([k] { platform::InputFeed::KeyDown(k); }); }
    void KeyUp(platform::KeyCode k) { Queue([k] { platform::InputFeed::KeyUp(k); }); }
    // Down in the next frame, up in the one after.
    void TapKey(platform::KeyCode k);
    void TouchDown(int id, platform::Vector2 p) { Queue([=] { platform::InputFeed::TouchDown(id, p); }); }
    void TouchMove(int id, platform::Vector2 p) { Queue([=] { platform::InputFeed::TouchMove(id, p); }); }
    void TouchUp(int id, platform::Vector2 p) { Queue([=] { platform::InputFeed::TouchUp(id, p); }); }
    void MouseMove(platform::Vector2 p) { Queue([=] { platform::InputFeed::MouseMove(p); }); }
    void MouseDown(int b) { Queue([=] { platform::InputFeed::MouseButtonDown(b); }); }
    void MouseUp(int b) { Queue([=] { platform::InputFeed::MouseButtonUp(b); }); }
    // A finger down at a screen point, a frame, up there, a frame: a tap as the
    // screen gives it to the event system and to every component that reads input.
    void TapAt(platform::Vector2 p, int finger = kTapFinger);
    // A finger down at `from`, moved to `to` over `frames` frames, up there, a frame.
    void DragAt(platform::Vector2 from, platform::Vector2 to, int frames = 10, int finger = kTapFinger);
    // Taps' own finger: one the rail keys' ids (0 to 5) and the mouse's (7 to 9) never take.
    static constexpr int kTapFinger = 11;

    // Where a player presses a UI object: the centre of its rectangle on the
    // screen, or none for an object with no rectangle.
    static std::optional<platform::Vector2> ScreenCentre(const platform::GameObject* object);
    // Why a press at the object's centre would not reach it ("" when it would):
    // the object is not on the screen, something else takes the pointer there,
    // or the control it lands on does not take presses now.
    static std::string WhyNotTappable(const platform::GameObject* object);
    // The object's name with its parents', for messages.
    static std::string PathOf(const platform::GameObject* object);
    // Runs `action` before the first frame whose start time reaches `gameSeconds`.
    void At(double gameSeconds, std::function<void()> action);

private:
    void Queue(std::function<void()> action) { queued_.push_back(std::move(action)); }
    void BeforeFrame();

    std::filesystem::path dataDir_;
    platform::RecordingUrlOpener urls_;
    platform::IUrlOpener* previousUrls_ = nullptr;
    std::unique_ptr<platform::Engine> engine_;
    std::unique_ptr<platform::HeadlessRunner> runner_;
    std::unique_ptr<NoticeRecorder> notices_;
    std::vector<std::function<void()>> queued_;
    struct Timed {
        double at;
        std::function<void()> action;
    };
    std::vector<Timed> timed_;
};

}  // namespace testsupport
