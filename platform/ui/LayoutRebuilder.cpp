/*
 * Collects requests for layout and runs them together, so many changes in a frame cost one pass
 * for each affected tree. A mark is raised to the root of its layout and stored; RunPending later
 * resolves the marks again, drops duplicates and nested roots, and rebuilds what is left. All
 * state sits in one shared Pass, whose running flag makes marks and nested runs during a rebuild
 * do nothing. The first mark under a new engine generation registers the hooks and discards what
 * was queued before.
 */
#include "platform/ui/LayoutRebuilder.h"

#include <algorithm>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/ui/Canvas.h"

namespace platform {
namespace {

// Marks and canvases are held as Ref because their objects may be destroyed before the pass reads
// them.
struct Pass {
    std::vector<Ref<RectTransform>> marked;
    std::vector<std::pair<Ref<Canvas>, Vector2>> canvasSizes;
    bool running = false;
    int hookedGeneration = 0;
};

Pass& P() {
    static Pass pass;
    return pass;
}

bool HasController(const GameObject* o) {
    // The interface does not derive from Component, so a dynamic_cast is needed to reach the
    // enabled flag. A disabled controller counts as absent.
    for (ILayoutController* c : o->GetComponents<ILayoutController>())
        if (auto* comp = dynamic_cast<Component*>(c); comp && comp->enabled()) return true;
    return false;
}

RectTransform* LayoutRoot(RectTransform* rect) {
    RectTransform* root = rect;
    for (GameObject* p = rect->gameObject()->parent(); p; p = p->parent()) {
        auto* rt = p->GetComponent<RectTransform>();
        // The climb needs an unbroken chain: a parent without a RectTransform or an enabled
        // controller ends it, even if a controller sits higher up. The starting rectangle itself
        // needs no controller.
        if (!rt || !HasController(p)) break;
        root = rt;
    }
    return root;
}

// Controllers of the active subtree, parents before children.
void Collect(GameObject* o, std::vector<Ref<Component>>& out) {
    if (!o->activeInHierarchy()) return;
    for (ILayoutController* c : o->GetComponents<ILayoutController>())
        if (auto* comp = dynamic_cast<Component*>(c); comp && comp->enabled()) out.emplace_back(comp);
    for (GameObject* child : o->children()) Collect(child, out);
}

void Rebuild(RectTransform* root) {
    std::vector<Ref<Component>> controllers;
    Collect(root->gameObject(), controllers);
    Engine* engine = Engine::CurrentOrNull();
    // The axis is the outer loop, so every width is settled before any height is computed. Parents
    // come first within an axis, since children read the size the parent gave them.
    for (int axis = 0; axis < 2; ++axis)
        for (const Ref<Component>& ref : controllers) {
            Component* c = ref.Get();
            // The list was made before any controller ran, and one of them may have destroyed
            // another.
            if (!c) continue;
            auto* lc = dynamic_cast<ILayoutController*>(c);
            auto call = [&] { axis == 0 ? lc->SetLayoutHorizontal() : lc->SetLayoutVertical(); };
            if (engine)
                engine->Guard(c, axis == 0 ? "SetLayoutHorizontal" : "SetLayoutVertical", call);
            else
                call();
        }
}

// A canvas whose size changed (the window was resized) lays out again.
void CheckCanvasSizes() {
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) return;
    auto& sizes = P().canvasSizes;
    std::erase_if(sizes, [](const auto& e) { return !e.first; });
    for (Canvas* c : engine->FindObjectsOfType<Canvas>()) {
        if (!c->isRootCanvas()) continue;
        Vector2 now = c->size();
        auto it = std::find_if(sizes.begin(), sizes.end(), [c](const auto& e) { return e.first.Get() == c; });
        // The first sight of a canvas only records its size; a later difference is what marks it.
        if (it == sizes.end()) {
            sizes.emplace_back(c, now);
        } else if (it->second != now) {
            it->second = now;
            if (auto* rt = c->GetComponent<RectTransform>()) P().marked.emplace_back(rt);
        }
    }
}

bool IsAncestor(const GameObject* a, const GameObject* of) {
    // Starts at the parent, so an object is not its own ancestor. RunPending relies on this, or
    // every root would remove itself.
    for (const GameObject* p = of->parent(); p; p = p->parent())
        if (p == a) return true;
    return false;
}

}  // namespace

void LayoutRebuilder::HookEngine() {
    Engine* engine = Engine::CurrentOrNull();
    Pass& pass = P();
    // The generation number keeps the hooks from being added twice to one engine, and tells a new
    // engine from the one the stored marks belong to.
    if (!engine || engine->Generation() == pass.hookedGeneration) return;
    pass.hookedGeneration = engine->Generation();
    pass.marked.clear();
    pass.canvasSizes.clear();
    engine->AddHook(FramePhase::Draw, [] { RunPending(); });
    engine->AddShutdownHook([] {
        P().marked.clear();
        P().canvasSizes.clear();
    });
}

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* rect) {
    if (!rect || P().running) return;
    HookEngine();
    // The root is found now too: a child being destroyed is gone by the pass.
    P().marked.emplace_back(LayoutRoot(rect));
}

bool LayoutRebuilder::IsPending() { return !P().marked.empty(); }

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rect) {
    // Lays out from the given rectangle without climbing to its root, and leaves stored marks in
    // place, so the regular pass still runs for them.
    if (!rect || P().running) return;
    P().running = true;
    Rebuild(rect);
    P().running = false;
}

void LayoutRebuilder::RunPending() {
    Pass& pass = P();
    if (pass.running) return;
    // Must come before the empty test, as a resized canvas adds its own mark here.
    CheckCanvasSizes();
    if (pass.marked.empty()) return;
    std::vector<RectTransform*> roots;
    for (const Ref<RectTransform>& ref : pass.marked) {
        RectTransform* rt = ref.Get();
        if (!rt) continue;
        // Parents or controllers may have changed since the mark was made, so the root is looked
        // up again.
        RectTransform* root = LayoutRoot(rt);
        // A hidden root is skipped and its mark is dropped with the rest below; showing it again
        // makes a new mark.
        if (!root->gameObject()->activeInHierarchy()) continue;
        if (std::find(roots.begin(), roots.end(), root) == roots.end()) roots.push_back(root);
    }
    pass.marked.clear();
    // A root inside another root is laid out with it.
    std::erase_if(roots, [&](RectTransform* r) {
        return std::any_of(roots.begin(), roots.end(),
                           [&](RectTransform* o) { return IsAncestor(o->gameObject(), r->gameObject()); });
    });
    // Placing children can enable or change rectangles that mark themselves. The flag discards
    // those marks, which would otherwise cause another layout in the next frame.
    pass.running = true;
    for (RectTransform* r : roots) Rebuild(r);
    pass.running = false;
}

void LayoutElement::OnEnable() { LayoutRebuilder::MarkLayoutForRebuild(GetComponent<RectTransform>()); }
void LayoutElement::OnDisable() { LayoutRebuilder::MarkLayoutForRebuild(GetComponent<RectTransform>()); }

}  // namespace platform
