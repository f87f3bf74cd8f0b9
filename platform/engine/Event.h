#pragma once
// Multicast events with typed payloads. Listeners may be added or removed while
// the event is being raised: a listener removed mid-raise is not called, one
// added mid-raise is called from the next raise on.
#include <functional>
#include <memory>
#include <vector>

namespace platform {

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Id = int;

    Id AddListener(Handler handler) {
        auto slot = std::make_shared<Slot>(Slot{nextId_++, std::move(handler), true});
        slots_.push_back(slot);
        return slot->id;
    }

    void RemoveListener(Id id) {
        for (auto it = slots_.begin(); it != slots_.end(); ++it) {
            if ((*it)->id == id) {
                (*it)->alive = false;
                slots_.erase(it);
                return;
            }
        }
    }

    void RemoveAllListeners() {
        for (auto& s : slots_) s->alive = false;
        slots_.clear();
    }

    int ListenerCount() const { return static_cast<int>(slots_.size()); }

    // Copies the listener list first, so the raise survives any change to it,
    // including the destruction of this event by a listener.
    void Invoke(Args... args) const {
        if (slots_.empty()) return;
        std::vector<std::shared_ptr<Slot>> snapshot = slots_;
        for (const auto& slot : snapshot)
            if (slot->alive) slot->handler(args...);
    }

private:
    struct Slot {
        Id id;
        Handler handler;
        bool alive;
    };
    std::vector<std::shared_ptr<Slot>> slots_;
    Id nextId_ = 1;
};

// Removes a listener when it goes out of scope; handy for components that
// subscribe in Start and must unsubscribe when destroyed.
template <class... Args>
class ScopedListener {
public:
    ScopedListener() = default;
    ScopedListener(Event<Args...>& event, typename Event<Args...>::Handler handler)
        : event_(&event), id_(event.AddListener(std::move(handler))) {}
    ScopedListener(const ScopedListener&) = delete;
    ScopedListener& operator=(const ScopedListener&) = delete;
    ScopedListener(ScopedListener&& o) noexcept : event_(o.event_), id_(o.id_) { o.event_ = nullptr; }
    ScopedListener& operator=(ScopedListener&& o) noexcept {
        Reset();
        event_ = o.event_;
        id_ = o.id_;
        o.event_ = nullptr;
        return *this;
    }
    ~ScopedListener() { Reset(); }
    void Reset() {
        if (event_) event_->RemoveListener(id_);
        event_ = nullptr;
    }

private:
    Event<Args...>* event_ = nullptr;
    int id_ = 0;
};

}  // namespace platform
