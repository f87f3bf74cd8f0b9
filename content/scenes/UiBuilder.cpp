#include "content/scenes/UiBuilder.h"

namespace game {

using namespace platform;

GameObject* UiBuilder::Canvas(const std::string& name, int sortingOrder, GameObject* parent) {
    GameObject* o = GameObject::Create(name, parent);
    o->AddComponentWith<platform::Canvas>([&](platform::Canvas& c) { c.sortingOrder = sortingOrder; });
    o->AddComponent<GraphicRaycaster>();
    return o;
}

RectTransform* UiBuilder::Fill(const std::string& name, GameObject* parent) {
    RectTransform* rt = RectTransform::Of(GameObject::Create(name, parent));
    rt->Stretch();
    return rt;
}

RectTransform* UiBuilder::Place(const std::string& name, GameObject* parent, Vector2 anchor, Vector2 offset,
                                Vector2 size) {
    RectTransform* rt = RectTransform::Of(GameObject::Create(name, parent));
    rt->anchorMin = rt->anchorMax = anchor;
    rt->pivot = {0.5f, 0.5f};
    rt->anchoredPosition = offset;
    rt->sizeDelta = size;
    return rt;
}

Image* UiBuilder::Box(RectTransform* rt, Color color, bool takesPointer) {
    Image* img = rt->gameObject()->AddComponent<Image>();
    img->color = color;
    img->raycastTarget = takesPointer;
    return img;
}

Text* UiBuilder::Label(RectTransform* rt, const std::string& text, int fontSize, TextAnchor alignment,
                       Color color) {
    Text* t = rt->gameObject()->AddComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->alignment = alignment;
    t->color = color;
    t->raycastTarget = false;
    return t;
}

platform::Button* UiBuilder::Button(const std::string& name, GameObject* parent, Vector2 anchor, Vector2 offset,
                                    Vector2 size, const std::string& text, Color color,
                                    std::function<void()> onClick) {
    RectTransform* rt = Place(name, parent, anchor, offset, size);
    Box(rt, color);
    auto* b = rt->gameObject()->AddComponent<platform::Button>();
    if (onClick) b->onClick.AddListener(std::move(onClick));
    Label(Fill("Label", rt->gameObject()), text, 24);
    return b;
}

Text* UiBuilder::ButtonLabel(platform::Button* button) {
    GameObject* label = button->gameObject()->FindChild("Label");
    return label ? label->GetComponent<Text>() : nullptr;
}

}  // namespace game
