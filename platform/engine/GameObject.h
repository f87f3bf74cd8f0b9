#pragma once
// Scene objects: a named object with an active flag, a place in a hierarchy, a
// transform and components; components receive the lifecycle callbacks.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace platform {

class GameObject;
class Engine;

class Transform {
public:
    Vector3 localPosition{0, 0, 0};
    Quaternion localRotation{};
    Vector3 localScale{1, 1, 1};

    GameObject& gameObject() const { return *owner_; }
    Transform* parent() const;

    Matrix4x4 LocalToWorldMatrix() const;
    Matrix4x4 WorldToLocalMatrix() const { return LocalToWorldMatrix().Inverse(); }
    Vector3 position() const;
    void SetPosition(Vector3 world);
    Quaternion rotation() const;
    void SetRotation(Quaternion world);
    Vector3 TransformPoint(Vector3 local) const { return LocalToWorldMatrix().MultiplyPoint3x4(local); }
    Vector3 InverseTransformPoint(Vector3 world) const {
        return WorldToLocalMatrix().MultiplyPoint3x4(world);
    }
    Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }
    Vector3 InverseTransformDirection(Vector3 world) const { return rotation().Inverse() * world; }
    Vector3 up() const { return TransformDirection(Vector3::Up()); }
    Vector3 forward() const { return TransformDirection(Vector3::Forward()); }
    Vector3 right() const { return TransformDirection(Vector3::Right()); }
    // A descendant by a "a/b/c" path of child names; null when absent.
    Transform* Find(const std::string& path) const;

private:
    friend class GameObject;
    GameObject* owner_ = nullptr;
};

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject* gameObject() const { return owner_; }
    Transform& transform() const;
    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;
    // Readable class name, for logs.
    std::string TypeName() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Routines and delayed calls owned by this component.
    int StartCoroutine(Routine routine);
    void StopCoroutine(int id);
    void StopAllCoroutines();
    // Runs `call` after `seconds` (game time, or real time when unscaled); dropped
    // with this component. Returns an id for CancelInvoke.
    int Invoke(std::function<void()> call, float seconds, bool unscaled = false);
    void CancelInvoke(int id);
    void CancelInvoke();

protected:
    // Lifecycle callbacks, in the order the engine sends them.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    // The application is about to quit (front ends send it when they can;
    // a killed process sends nothing).
    virtual void OnApplicationQuit() {}

    // Set by components without Update or LateUpdate, so the frame skips them.
    bool wantsUpdate_ = true;
    bool wantsLateUpdate_ = true;

private:
    friend class GameObject;
    friend class Engine;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool destroyQueued_ = false;
};

class GameObject : public Object {
public:
    // A new root object (or a child of `parent`) in the scene being built or played.
    static GameObject* Create(const std::string& name, GameObject* parent = nullptr,
                              bool active = true);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool value);

    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    void SetParent(GameObject* parent);
    GameObject* root();
    GameObject* FindChild(const std::string& path) const;
    bool IsPersistent() const;

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        return static_cast<T*>(Attach(std::make_unique<T>(std::forward<Args>(args)...), {}));
    }
    // Sets scene values before the component wakes up, as a scene file would.
    template <class T>
    T* AddComponentWith(const std::function<void(T&)>& init) {
        auto c = std::make_unique<T>();
        T* raw = c.get();
        Attach(std::move(c), [&] { init(*raw); });
        return raw;
    }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (!c->destroyQueued_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (!c->destroyQueued_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Self first, then descendants depth-first in hierarchy order.
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (GameObject* c : children_)
            if (T* t = c->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInParent() const {
        std::vector<T*> out;
        for (const GameObject* o = this; o; o = o->parent_)
            for (T* t : o->GetComponents<T>()) out.push_back(t);
        return out;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Engine;
    friend class Component;
    friend void DontDestroyOnLoad(GameObject*);
    GameObject(std::string name, int scene);
    Component* Attach(std::unique_ptr<Component> c, const std::function<void()>& init);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (T* t : GetComponents<T>()) out.push_back(t);
        for (GameObject* c : children_) c->CollectInChildren<T>(out, includeInactive);
    }

    std::string name_;
    Transform transform_;
    bool activeSelf_ = true;
    bool persistent_ = false;
    bool destroyQueued_ = false;
    int scene_ = 0;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return owner_->GetComponentInParent<T>();
}

// Destroys an object (with its children) or a component at the end of the frame,
// or after a delay in game seconds.
void Destroy(GameObject* object, float delay = 0);
void Destroy(Component* component, float delay = 0);
// Keeps a root object (and its children) across scene loads.
void DontDestroyOnLoad(GameObject* object);

// The single-instance rule of services: the first instance registers itself; a
// later one removes itself (its whole object, or only itself) and reports false.
template <class T>
bool ClaimSingleton(T*& slot, T* self, bool destroyWholeObject = true) {
    if (slot && slot != self) {
        if (destroyWholeObject)
            Destroy(self->gameObject());
        else
            Destroy(static_cast<Component*>(self));
        return false;
    }
    slot = self;
    return true;
}
template <class T>
void ReleaseSingleton(T*& slot, T* self) {
    if (slot == self) slot = nullptr;
}

}  // namespace platform
