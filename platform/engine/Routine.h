#pragma once
// Per-frame routines as C++20 coroutines. A routine runs at once until its first
// co_await, then the engine resumes it when what it waits for has come:
//   co_await NextFrame{};              after the next frame's updates
//   co_await EndOfFrame{};             at the end of this frame, after drawing
//   co_await WaitForSeconds{1.5f};     game seconds (frozen at time scale 0)
//   co_await WaitForSecondsRealtime{2} real seconds
//   co_await WaitUntil{[&]{ ... }};    checked once a frame
//   co_await OtherRoutine();           runs a child routine to its end
// A routine belongs to a component and ends when the component's object is
// deactivated or destroyed. A routine that throws is logged and ended.
#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace platform {

enum class WaitKind { None, NextFrame, EndOfFrame, GameSeconds, RealSeconds, Until, Child };

struct WaitState {
    WaitKind kind = WaitKind::None;
    int frame = 0;       // frame at (or after) which the wait may end
    double until = 0;    // for the two kinds of seconds
    std::function<bool()> predicate;
    int childId = 0;
};

class Routine {
public:
    struct promise_type {
        WaitState wait;
        std::exception_ptr error;
        int stateId = 0;  // the engine's id of this routine, once started
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }

    Handle Release() { return std::exchange(h_, {}); }
    bool Valid() const { return static_cast<bool>(h_); }

    struct ChildAwaiter;
    ChildAwaiter operator co_await() &&;

private:
    Handle h_;
};

namespace detail {
int CurrentFrame();
bool InEndOfFramePhase();
double GameTime();
double RealTime();
// Starts `child` under the same owner as `parent`; returns 0 when it already finished.
int StartChildRoutine(Routine::Handle parent, Routine child);
}  // namespace detail

struct Routine::ChildAwaiter {
    Routine child;
    bool await_ready() const noexcept { return !child.Valid(); }
    bool await_suspend(Routine::Handle parent) {
        int id = detail::StartChildRoutine(parent, std::move(child));
        if (id == 0) return false;
        parent.promise().wait = WaitState{WaitKind::Child, 0, 0, {}, id};
        return true;
    }
    void await_resume() const noexcept {}
};

inline Routine::ChildAwaiter Routine::operator co_await() && { return ChildAwaiter{std::move(*this)}; }

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        h.promise().wait = WaitState{WaitKind::NextFrame, detail::CurrentFrame() + 1, 0, {}, 0};
    }
    void await_resume() const noexcept {}
};

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        int frame = detail::CurrentFrame() + (detail::InEndOfFramePhase() ? 1 : 0);
        h.promise().wait = WaitState{WaitKind::EndOfFrame, frame, 0, {}, 0};
    }
    void await_resume() const noexcept {}
};

struct WaitForSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        h.promise().wait = WaitState{WaitKind::GameSeconds, detail::CurrentFrame() + 1,
                                     detail::GameTime() + seconds, {}, 0};
    }
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        h.promise().wait = WaitState{WaitKind::RealSeconds, detail::CurrentFrame() + 1,
                                     detail::RealTime() + seconds, {}, 0};
    }
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        h.promise().wait =
            WaitState{WaitKind::Until, detail::CurrentFrame() + 1, 0, std::move(predicate), 0};
    }
    void await_resume() const noexcept {}
};

}  // namespace platform
