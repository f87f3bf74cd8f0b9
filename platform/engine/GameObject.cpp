/*
 * Implements the scene hierarchy: transforms derive world values by walking up parents, and
 * objects own components and track whether they are effectively active. State changes are made
 * here first and then reported to the current Engine, which handles callbacks, routines, delayed
 * calls and destruction. Most operations that add, toggle or destroy something therefore need a
 * running engine, since Engine::Current throws without one. Destruction is only queued here, so
 * pointers are not freed inside the Destroy call itself.
 */
#include "platform/engine/GameObject.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

#include "platform/engine/Engine.h"

namespace platform {

// --- Transform -------------------------------------------------------------

Transform* Transform::parent() const {
    GameObject* p = owner_ ? owner_->parent() : nullptr;
    return p ? &p->transform() : nullptr;
}

// Recurses to the root on each call and caches nothing, so changes to an ancestor show at once, at
// a cost that grows with depth. The parent's matrix stands on the left because local scale,
// rotation and translation apply first.
Matrix4x4 Transform::LocalToWorldMatrix() const {
    Matrix4x4 local = Matrix4x4::TRS(localPosition, localRotation, localScale);
    Transform* p = parent();
    return p ? p->LocalToWorldMatrix() * local : local;
}

Vector3 Transform::position() const { return LocalToWorldMatrix().MultiplyPoint3x4({0, 0, 0}); }

// Stores the world point in the parent's space, so later movement of the parent carries this
// object along.
void Transform::SetPosition(Vector3 world) {
    Transform* p = parent();
    localPosition = p ? p->InverseTransformPoint(world) : world;
}

Quaternion Transform::rotation() const {
    Transform* p = parent();
    return p ? p->rotation() * localRotation : localRotation;
}

void Transform::SetRotation(Quaternion world) {
    Transform* p = parent();
    // World rotation is parent times local, so the parent's inverse must be multiplied on the left
    // to solve for local.
    localRotation = p ? p->rotation().Inverse() * world : world;
}

Transform* Transform::Find(const std::string& path) const {
    GameObject* found = owner_->FindChild(path);
    return found ? &found->transform() : nullptr;
}

// --- Component -------------------------------------------------------------

Transform& Component::transform() const { return owner_->transform(); }

bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_ && owner_->activeInHierarchy();
}

void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    // The flag is already stored, but the engine hears of it only while the object is active in
    // the hierarchy and the component is not queued for destruction.
    if (!owner_ || !owner_->activeInHierarchy() || destroyQueued_) return;
    Engine& e = Engine::Current();
    if (value)
        e.ActivateComponent(this);
    else
        e.DeactivateComponent(this);
}

std::string Component::TypeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && readable ? readable : mangled;
    // The demangler allocates its result with malloc, so it is released with free once copied; a
    // null result is fine here too.
    std::free(readable);
    // Namespaces add nothing to a log line.
    size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

int Component::StartCoroutine(Routine routine) {
    return Engine::Current().StartRoutine(this, std::move(routine));
}
void Component::StopCoroutine(int id) { Engine::Current().StopRoutine(id); }
void Component::StopAllCoroutines() { Engine::Current().StopRoutinesOf(this); }
int Component::Invoke(std::function<void()> call, float seconds, bool unscaled) {
    return Engine::Current().DelayedCall(this, std::move(call), seconds, unscaled);
}
void Component::CancelInvoke(int id) { Engine::Current().CancelDelayedCall(id); }
void Component::CancelInvoke() { Engine::Current().CancelDelayedCallsOf(this); }

// --- GameObject ------------------------------------------------------------

GameObject::GameObject(std::string name, int scene) : name_(std::move(name)), scene_(scene) {
    transform_.owner_ = this;
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(const std::string& name, GameObject* parent, bool active) {
    return Engine::Current().AddObject(name, parent, active);
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    // Effective activity is compared rather than the object's own flag: switching a child on under
    // an inactive parent gives false before and after, so the engine is not notified.
    bool before = activeInHierarchy();
    activeSelf_ = value;
    bool after = activeInHierarchy();
    if (before != after) Engine::Current().HierarchyActiveChanged(this, after);
}

void GameObject::SetParent(GameObject* parent) {
    if (parent == parent_ || parent == this) return;
    // Walking up from the new parent rejects any descendant of this object; a loop would make the
    // parent walks in this file endless.
    for (GameObject* p = parent; p; p = p->parent_)
        if (p == this) return;  // no cycles
    bool before = activeInHierarchy();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    // Only the links change. The local position, rotation and scale stay as they are, so the world
    // pose can shift under the new parent. Detaching to null also keeps the current scene number.
    parent_ = parent;
    if (parent) {
        parent->children_.push_back(this);
        scene_ = parent->scene_;
    }
    bool after = activeInHierarchy();
    if (before != after) Engine::Current().HierarchyActiveChanged(this, after);
}

GameObject* GameObject::root() {
    GameObject* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

// Persistence is read from the root alone, so a child gains or loses it when moved under another
// root.
bool GameObject::IsPersistent() const {
    const GameObject* o = this;
    while (o->parent_) o = o->parent_;
    return o->persistent_;
}

// Consumes one path part per level: "a/b" finds child "a", then "b" among its children. The first
// match in child order wins with no backtracking, so a second "a" that holds the "b" is not tried.
// Inactive children do match.
GameObject* GameObject::FindChild(const std::string& path) const {
    const GameObject* at = this;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos
                                                                          : slash - start);
        const GameObject* next = nullptr;
        for (GameObject* c : at->children_)
            if (!c->destroyQueued_ && c->name_ == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        at = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<GameObject*>(at);
}

Component* GameObject::Attach(std::unique_ptr<Component> c, const std::function<void()>& init) {
    Component* raw = c.get();
    raw->owner_ = this;
    components_.push_back(std::move(c));
    // The owner is set and the component is listed before init runs, so init can already reach the
    // object and its other components. Activation comes last, which lets callbacks see the
    // initialised values.
    if (init) init();
    Engine& e = Engine::Current();
    e.RegisterComponent(raw);
    // Checked after init, which may itself have changed the active state. Under an inactive object
    // the component is only registered.
    if (activeInHierarchy()) e.ActivateComponent(raw);
    return raw;
}

void Destroy(GameObject* object, float delay) {
    if (!object) return;
    Engine& e = Engine::Current();
    if (delay > 0) {
        Ref<GameObject> target(object);
        // The call has no owner, so it is not tied to any component's life. The target is looked
        // up again when the delay ends, and nothing is queued if it is gone by then.
        e.DelayedCall(nullptr, [target] {
            if (GameObject* o = target.Get()) Engine::Current().QueueDestroy(o);
        }, delay, false);
        return;
    }
    e.QueueDestroy(object);
}

void Destroy(Component* component, float delay) {
    if (!component) return;
    Engine& e = Engine::Current();
    if (delay > 0) {
        Ref<Component> target(component);
        // Holds a Ref instead of the raw pointer because the component may be destroyed during the
        // wait.
        e.DelayedCall(nullptr, [target] {
            if (Component* c = target.Get()) Engine::Current().QueueDestroy(c);
        }, delay, false);
        return;
    }
    e.QueueDestroy(component);
}

void DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    GameObject* r = object->root();
    if (r != object)
        Log::Warning("DontDestroyOnLoad only works for root objects; keeping '{0}' with its root",
                     object->name());
    // The flag goes on the root even when a child was passed, because IsPersistent looks nowhere
    // else; the whole tree is kept.
    r->persistent_ = true;
}

}  // namespace platform
