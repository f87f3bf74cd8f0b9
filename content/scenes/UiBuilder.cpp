/*
 * Builds small UI objects for scenes, each a new game object under the given parent with its
 * components already attached. Fill and Place create the rectangle, Box, Icon and Label put
 * something visible on it, and the button helpers chain these steps and add the click handler. The
 * key variants also attach a SubMenuTextHandler that holds the text together with its translation
 * key. Nothing is kept here between calls, so the caller works with the returned pointer.
 */
#include "content/scenes/UiBuilder.h"

#include "services/LanguageManager.h"
#include "services/SubMenuTextHandler.h"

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
    // With both anchors on one point the rectangle does not stretch with its parent, so sizeDelta
    // is its real size. With the pivot in the middle, offset {0, -100} and size {200, 60} cover x
    // from -100 to 100 and y from -130 to -70 around the anchor.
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

Image* UiBuilder::Icon(RectTransform* rt, const char* sprite, bool takesPointer, Color tint) {
    Image* img = Box(rt, tint, takesPointer);
    img->sprite = sprite;
    return img;
}

platform::Button* UiBuilder::IconButton(const std::string& name, GameObject* parent, Vector2 anchor, Vector2 offset,
                                        Vector2 size, const char* sprite, std::function<void()> onClick) {
    RectTransform* rt = Place(name, parent, anchor, offset, size);
    Icon(rt, sprite, true);
    auto* b = rt->gameObject()->AddComponent<platform::Button>();
    // An empty function is not registered, so a button may be built without an action and given
    // its listener later.
    if (onClick) b->onClick.AddListener(std::move(onClick));
    return b;
}

Text* UiBuilder::Label(RectTransform* rt, const std::string& text, int fontSize, TextAnchor alignment,
                       Color color) {
    Text* t = rt->gameObject()->AddComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->alignment = alignment;
    t->color = color;
    // Text lets the pointer through, so a click on a button's label reaches the box behind it.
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
    // The name "Label" is what ButtonLabel searches for; changing it here alone would make
    // KeyButton use a null label.
    Label(Fill("Label", rt->gameObject()), text, 24);
    return b;
}

Text* UiBuilder::ButtonLabel(platform::Button* button) {
    GameObject* label = button->gameObject()->FindChild("Label");
    // Null for a button made by IconButton, which has no such child.
    return label ? label->GetComponent<Text>() : nullptr;
}

Text* UiBuilder::KeyLabel(RectTransform* rt, const std::string& key, int fontSize) {
    Text* t = Label(rt, game::LanguageManager::Trad(key), fontSize);
    // The text is already translated above; the handler gets the pair of text and key so that it
    // can set the text again.
    rt->gameObject()->AddComponentWith<SubMenuTextHandler>(
        [&](SubMenuTextHandler& h) { h._textsToSet.push_back({t, key}); });
    return t;
}

platform::Button* UiBuilder::KeyButton(const std::string& name, GameObject* parent, Vector2 anchor, Vector2 offset,
                                       Vector2 size, const std::string& key, Color color,
                                       std::function<void()> onClick) {
    // Built with an empty text because the label must exist before it can be paired with its key.
    // Button has just created that child, so the label needs no null check.
    platform::Button* b = Button(name, parent, anchor, offset, size, "", color, std::move(onClick));
    Text* label = ButtonLabel(b);
    label->text = LanguageManager::Trad(key);
    b->gameObject()->AddComponentWith<SubMenuTextHandler>(
        [&](SubMenuTextHandler& h) { h._textsToSet.push_back({label, key}); });
    return b;
}

}  // namespace game
