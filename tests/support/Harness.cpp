/*
 * Runs an engine frame by frame for a test, on state swapped in for the whole process: the data
 * folder root, the preferences, the input feed and the URL opener. Scripted input and timed
 * actions are stored as closures, and BeforeFrame, which the runner calls ahead of a frame, plays
 * them into the input feed. The tap and drag helpers queue input and then step frames themselves,
 * so they return with the gesture finished. The static functions at the end work out whether a
 * press at an object's centre would reach it, and put the reason into words.
 */
#include "tests/support/Harness.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "platform/store/Files.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/store/Preferences.h"

namespace testsupport {

namespace {
std::filesystem::path MakeTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zq-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary data folder");
    // mkdtemp has written the unique name over the X's in this same string.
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
    // Built last, since the recorder hooks into the engine as it is constructed.
    notices_ = std::make_unique<NoticeRecorder>(*engine_);
}

Harness::~Harness() {
    // The recorder's destructor removes its hooks from the engine and the runner was built on it,
    // so both go before the engine.
    notices_.reset();
    runner_.reset();
    engine_.reset();
    platform::InputFeed::Reset();
    // urls_ dies with this object, so the opener found at the start must be back in place by then.
    platform::UrlOpener::Install(previousUrls_);
    std::error_code ec;
    if (!std::getenv("ZQ_KEEP_TEST_DATA")) std::filesystem::remove_all(dataDir_, ec);
}

void Harness::BeforeFrame() {
    platform::InputFeed::BeginFrame(static_cast<float>(step()));
    // The game time the coming frame will reach. At time scale 0 it stands still, so later actions
    // wait; at scale 2 and a step of 0.02 it is 0.04 ahead.
    double now = platform::Time::timeAsDouble() + step() * platform::Time::timeScale();
    for (size_t i = 0; i < timed_.size();) {
        if (timed_[i].at <= now + 1e-9) {
            // Moved out and erased before the call, because the action may itself call At and make
            // the vector reallocate. The next entry slides into slot i, so i stays. Due actions
            // run in the order they were added, not by time.
            auto action = std::move(timed_[i].action);
            timed_.erase(timed_.begin() + static_cast<long>(i));
            action();
        } else {
            ++i;
        }
    }
    // Taken after the timed actions, so input they queue still enters this frame. Whatever the
    // batch itself queues waits for the next one.
    auto batch = std::move(queued_);
    queued_.clear();
    for (auto& a : batch) a();
}

void Harness::Seconds(double seconds) {
    // 0.11 s at 60 steps a second is 6.6, so 7 frames. The small subtraction keeps a quotient a
    // hair above 6 from becoming 7.
    Frames(static_cast<int>(std::ceil(seconds / step() - 1e-9)));
}

void Harness::TapKey(platform::KeyCode k) {
    KeyDown(k);
    KeyUp(k);  // the feed holds a release that comes in the same frame over to the next
}

void Harness::TapAt(platform::Vector2 p, int finger) {
    TouchDown(finger, p);
    Frames(1);
    TouchUp(finger, p);
    Frames(1);
}

void Harness::DragAt(platform::Vector2 from, platform::Vector2 to, int frames, int finger) {
    TouchDown(finger, from);
    Frames(1);
    for (int i = 1; i <= frames; ++i) {
        // With 10 frames k goes 0.1, 0.2 up to 1, so the last move is already at the end point
        // before the finger lifts.
        float k = static_cast<float>(i) / static_cast<float>(std::max(1, frames));
        TouchMove(finger, from + (to - from) * k);
        Frames(1);
    }
    TouchUp(finger, to);
    Frames(1);
}

std::optional<platform::Vector2> Harness::ScreenCentre(const platform::GameObject* object) {
    auto* rt = object ? object->GetComponent<platform::RectTransform>() : nullptr;
    if (!rt) return std::nullopt;
    return rt->ScreenRect().center();
}

std::string Harness::PathOf(const platform::GameObject* object) {
    if (!object) return "(none)";
    std::string path = object->name();
    for (const platform::GameObject* o = object->parent(); o; o = o->parent()) path = o->name() + "/" + path;
    return path;
}

namespace {
// Walks up from `of`, counting the object itself; a null `of` gives false.
bool IsSelfOrAncestor(const platform::GameObject* a, const platform::GameObject* of) {
    for (const platform::GameObject* o = of; o; o = o->parent())
        if (o == a) return true;
    return false;
}
}  // namespace

// The first check that fails gives the answer, and later checks lean on earlier ones: the centre
// is read only once it is known to exist.
std::string Harness::WhyNotTappable(const platform::GameObject* object) {
    if (!object) return "no object to tap";
    const std::string name = PathOf(object);
    if (!object->activeInHierarchy()) return name + " is not on the screen (inactive)";
    std::optional<platform::Vector2> at = ScreenCentre(object);
    if (!at) return name + " has no rectangle on the screen";
    const platform::Vector2 screen = platform::Canvas::ScreenSize();
    // The far edges are outside: on a screen 800 wide, x = 799.5 passes and x = 800 does not.
    if (at->x < 0 || at->y < 0 || at->x >= screen.x || at->y >= screen.y)
        return "the centre of " + name + " (" + std::to_string(at->x) + ", " + std::to_string(at->y) +
               ") is off the screen";
    platform::EventSystem* es = platform::EventSystem::current();
    if (!es) return "no event system takes presses for " + name;
    platform::Graphic* top = es->RaycastTop(*at);
    const platform::GameObject* hit = top ? top->gameObject() : nullptr;
    // The press must land on the object, on a part of it, or on the control it is part of.
    if (!hit || !(IsSelfOrAncestor(object, hit) || IsSelfOrAncestor(hit, object)))
        return "a press at the centre of " + name + " (" + std::to_string(at->x) + ", " + std::to_string(at->y) +
               ") lands on " + (hit ? PathOf(hit) : std::string("nothing")) + ", which is on top there";
    // Covers a label inside a button: the press lands on the label, but the enclosing button
    // decides whether it is taken.
    platform::Selectable* control = es->SelectableAt(*at);
    if (control && IsSelfOrAncestor(control->gameObject(), object) && !control->IsInteractable())
        return "the control " + PathOf(control->gameObject()) + " under " + name + " does not take presses now";
    return "";
}

void Harness::At(double gameSeconds, std::function<void()> action) {
    timed_.push_back({gameSeconds, std::move(action)});
}

}  // namespace testsupport
