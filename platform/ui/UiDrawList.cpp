#include "platform/ui/UiDrawList.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/engine/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/LayoutRebuilder.h"

namespace platform {
namespace {

bool Inside(const Rect& r, const Rect& clip) {
    constexpr float kSlack = 1;
    return r.xMin() >= clip.xMin() - kSlack && r.xMax() <= clip.xMax() + kSlack && r.yMin() >= clip.yMin() - kSlack &&
           r.yMax() <= clip.yMax() + kSlack;
}

void Walk(GameObject* o, bool isRoot, const std::function<void(const UiGraphicVisit&)>& visit,
          const std::optional<Rect>& clipIn = std::nullopt) {
    if (!o->activeInHierarchy()) return;
    if (!isRoot)
        if (Canvas* nested = o->GetComponent<Canvas>(); nested && !nested->enabled()) return;
    std::optional<Rect> clip = clipIn;
    if (RectMask* mask = o->GetComponent<RectMask>(); mask && mask->enabled())
        if (RectTransform* rt = o->GetComponent<RectTransform>()) {
            Rect m = rt->ScreenRect();
            if (clip) {
                const float x0 = std::max(m.xMin(), clip->xMin()), y0 = std::max(m.yMin(), clip->yMin());
                const float x1 = std::min(m.xMax(), clip->xMax()), y1 = std::min(m.yMax(), clip->yMax());
                m = {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
            }
            clip = m;
        }
    for (Graphic* g : o->GetComponents<Graphic>()) {
        RectTransform* rt = g->rectTransform();
        if (!g->enabled() || !rt) continue;
        if (clip && !Inside(rt->ScreenRect(), *clip)) continue;
        CanvasGroup::Effect effect = CanvasGroup::Evaluate(o);
        auto* raycaster = o->GetComponentInParent<GraphicRaycaster>();
        bool takes = g->raycastTarget && effect.blocksRaycasts && raycaster && raycaster->isActiveAndEnabled();
        visit({g, rt->ScreenRect(), effect.alpha, rt->ScreenScale().y, takes});
    }
    // A copy: a visitor may reparent or create objects.
    std::vector<GameObject*> children = o->children();
    for (GameObject* child : children) Walk(child, false, visit, clip);
}

// Turns the corners by every z rotation from the object up to its canvas.
bool Rotate(const GameObject* o, std::array<Vector2, 4>& corners) {
    // Goes from the object outwards. ScreenPosition ignores rotation, so each pivot is where it
    // was before any turn; turning about the inner pivots first and the outer ones later carries
    // the inner turns along correctly.
    bool any = false;
    for (const GameObject* at = o; at; at = at->parent()) {
        RectTransform* rt = at->GetComponent<RectTransform>();
        if (!rt) break;
        float deg = at->transform().localRotation.EulerAngles().z;
        // The remainder is the distance to the nearest full turn, so 360 or 359.9999 degrees
        // counts as not rotated.
        if (std::fabs(std::remainder(deg, 360.0f)) > 1e-3f) {
            any = true;
            const float rad = deg * kDeg2Rad, c = std::cos(rad), s = std::sin(rad);
            const Vector2 pivot = rt->ScreenPosition();
            for (Vector2& p : corners) {
                Vector2 d = p - pivot;
                // Counter-clockwise with y up: at 90 degrees an offset of (10, 0) becomes (0, 10).
                p = pivot + Vector2{d.x * c - d.y * s, d.x * s + d.y * c};
            }
        }
        if (at->GetComponent<Canvas>() && at->GetComponent<Canvas>()->isRootCanvas()) break;
    }
    return any;
}

}  // namespace

void VisitUiGraphics(const std::function<void(const UiGraphicVisit&)>& visit) {
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) return;
    std::vector<Canvas*> roots;
    for (Canvas* c : engine->FindObjectsOfType<Canvas>())
        if (c->enabled() && c->isRootCanvas()) roots.push_back(c);
    // Stable, so canvases with equal sortingOrder keep the order in which they were found.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (Canvas* c : roots) Walk(c->gameObject(), true, visit);
}

std::vector<UiDrawItem> BuildUiDrawList() {
    LayoutRebuilder::RunPending();
    std::vector<UiDrawItem> items;
    VisitUiGraphics([&](const UiGraphicVisit& v) {
        UiDrawItem item;
        item.rect = v.rect;
        item.color = v.graphic->color;
        item.color.a *= v.alpha;
        item.source = v.graphic->gameObject();
        if (auto* image = dynamic_cast<Image*>(v.graphic)) {
            Rect f = image->FilledFraction();
            item.kind = UiDrawItem::Kind::Image;
            item.sprite = image->sprite;
            item.uv = f;
            // The same fraction cuts both the rectangle and the sprite, so a partly filled image
            // is cropped, not squeezed: a width of 0.25 on a 200 pixel box draws 50 pixels with a
            // quarter of the sprite.
            item.rect = {v.rect.x + f.x * v.rect.width, v.rect.y + f.y * v.rect.height, f.width * v.rect.width,
                         f.height * v.rect.height};
            // Leaves only the callback, so the walk goes on with the next graphic.
            if (item.color.a <= 0 || item.rect.width <= 0 || item.rect.height <= 0) return;
            const Rect& r = item.rect;
            item.corners = {Vector2{r.x, r.y}, Vector2{r.xMax(), r.y}, Vector2{r.xMax(), r.yMax()},
                            Vector2{r.x, r.yMax()}};
            item.rotated = Rotate(v.graphic->gameObject(), item.corners);
        } else if (auto* text = dynamic_cast<Text*>(v.graphic)) {
            item.kind = UiDrawItem::Kind::Text;
            item.runs = text->ResolvedRuns();
            for (TextRun& r : item.runs) {
                // Label sizes are in canvas units: size 14 at scale 2 becomes 28 pixels.
                r.size *= v.scale;
                r.color.a *= v.alpha;
            }
            item.alignment = text->alignment;
            item.wrap = text->wrap;
            item.outline = text->outlineColor;
            item.outline.a *= v.alpha;
            item.outlineWidth = text->outlineWidth * v.scale;
            if (item.runs.empty() || v.alpha <= 0) return;
        } else {
            return;  // a bare Graphic only catches the pointer
        }
        items.push_back(std::move(item));
    });
    return items;
}

}  // namespace platform
