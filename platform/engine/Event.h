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

    Event() = default;
    // A copy shares the listeners' handlers but raises on its own.
    Event(const Event& o) : slots_(o.slots_), nextId_(o.nextId_) { Compact(); }
    Event& operator=(const Event& o) {
        if (this != &o) {
            RemoveAllListeners();
            slots_ = o.slots_;
            nextId_ = o.nextId_;
            Compact();
        }
        return *this;
    }
    Event(Event&& o) noexcept : Event(static_cast<const Event&>(o)) {}
    Event& operator=(Event&& o) noexcept { return *this = static_cast<const Event&>(o); }
    ~Event() { raise_->destroyed = true; }

    Id AddListener(Handler handler) {
        auto slot = std::make_shared<Slot>(Slot{nextId_++, std::move(handler), true});
        slots_.push_back(slot);
        return slot->id;
    }

    void RemoveListener(Id id) {
        for (auto it = slots_.begin(); it != slots_.end(); ++it) {
            if ((*it)->id == id && (*it)->alive) {
                (*it)->alive = false;
                if (raise_->depth == 0)
                    slots_.erase(it);
                else
                    raise_->dirty = true;
                return;
            }
        }
    }

    void RemoveAllListeners() {
        for (auto& s : slots_) s->alive = false;
        if (raise_->depth == 0)
            slots_.clear();
        else
            raise_->dirty = true;
    }

    int ListenerCount() const {
        int n = 0;
        for (const auto& s : slots_) n += s->alive ? 1 : 0;
        return n;
    }

    // Calls the listeners present when the raise began. A listener removed during
    // the raise is not called, one added is called from the next raise on, and the
    // raise stops if a listener destroys this event. Removals wait for the raise to
    // end, so raising never allocates.
    void Invoke(Args... args) const {
        if (slots_.empty()) return;
        std::shared_ptr<RaiseState> raise = raise_;
        const size_t count = slots_.size();
        ++raise->depth;
        struct Leave {
            const Event* self;
            const std::shared_ptr<RaiseState>& raise;
            ~Leave() {
                if (--raise->depth == 0 && raise->dirty && !raise->destroyed)
                    const_cast<Event*>(self)->Compact();
            }
        } leave{this, raise};
        for (size_t i = 0; i < count; ++i) {
            if (raise->destroyed) return;
            std::shared_ptr<Slot> slot = slots_[i];
            if (slot->alive) slot->handler(args...);
        }
    }

private:
    struct Slot {
        Id id;
        Handler handler;
        bool alive;
    };
    struct RaiseState {
        int depth = 0;
        bool dirty = false;
        bool destroyed = false;
    };

    void Compact() {
        std::erase_if(slots_, [](const std::shared_ptr<Slot>& s) { return !s->alive; });
        raise_->dirty = false;
    }

    std::vector<std::shared_ptr<Slot>> slots_;
    Id nextId_ = 1;
    std::shared_ptr<RaiseState> raise_ = std::make_shared<RaiseState>();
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
