#pragma once
// Base of scene objects and components, and the weak reference that reads empty
// once its target is destroyed.
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace platform {

struct ObjectLife {
    bool alive = true;
};

class Object {
public:
    Object() : life_(std::make_shared<ObjectLife>()) {}
    virtual ~Object() { life_->alive = false; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // True until the engine has destroyed the object (a pending Destroy still reads alive).
    bool IsAlive() const { return life_->alive; }
    const std::shared_ptr<ObjectLife>& Life() const { return life_; }

private:
    std::shared_ptr<ObjectLife> life_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {
        Reset(other.Get());
    }

    void Reset(T* target = nullptr) {
        ptr_ = target;
        if (target)
            life_ = static_cast<const Object*>(target)->Life();
        else
            life_.reset();
    }

    T* Get() const {
        if (!ptr_) return nullptr;
        auto life = life_.lock();
        return (life && life->alive) ? ptr_ : nullptr;
    }
    T* operator->() const {
        T* p = Get();
        if (!p) throw std::logic_error("reference to an object that no longer exists");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<ObjectLife> life_;
};

}  // namespace platform
