#pragma once
// Small helpers the scene builders use to lay out simple UI: canvases, boxes,
// labels and buttons, placed by anchors in canvas units (1280 x 720).
#include <functional>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "services/Sprites.h"

namespace game {

// The colours and anchor the menu's builders share, so their screens match.
namespace estilo {
inline constexpr platform::Vector2 kCentre{0.5f, 0.5f};
inline constexpr platform::Color kPanel{0.13f, 0.12f, 0.2f, 1};
inline constexpr platform::Color kCard{0.22f, 0.17f, 0.34f, 1};
inline constexpr platform::Color kButton{0.3f, 0.22f, 0.5f, 1};
inline constexpr platform::Color kGreen{0.2f, 0.55f, 0.3f, 1};
inline constexpr platform::Color kRed{0.6f, 0.22f, 0.22f, 1};
}  // namespace estilo

class UiBuilder {
public:
    // A root canvas that takes the pointer, drawn by `sortingOrder`.
    static platform::GameObject* Canvas(const std::string& name, int sortingOrder,
                                        platform::GameObject* parent = nullptr);
    // An object filling its parent.
    static platform::RectTransform* Fill(const std::string& name, platform::GameObject* parent);
    // An object of `size` centred at `offset` from the anchor point `anchor`
    // (fractions of the parent).
    static platform::RectTransform* Place(const std::string& name, platform::GameObject* parent,
                                          platform::Vector2 anchor, platform::Vector2 offset,
                                          platform::Vector2 size);
    static platform::Image* Box(platform::RectTransform* rt, platform::Color color, bool takesPointer = true);
    // An image showing a sprite (a name of services/Sprites.h) in its own
    // colours, or tinted by `tint`.
    static platform::Image* Icon(platform::RectTransform* rt, const char* sprite, bool takesPointer = false,
                                 platform::Color tint = platform::Color::White());
    // A button that is its sprite, with no label.
    static platform::Button* IconButton(const std::string& name, platform::GameObject* parent,
                                        platform::Vector2 anchor, platform::Vector2 offset, platform::Vector2 size,
                                        const char* sprite, std::function<void()> onClick);
    static platform::Text* Label(platform::RectTransform* rt, const std::string& text, int fontSize,
                                 platform::TextAnchor alignment = platform::TextAnchor::MiddleCenter,
                                 platform::Color color = platform::Color::White());
    // A coloured box with a centred label, clicking `onClick`; the label is
    // the object's child "Label".
    static platform::Button* Button(const std::string& name, platform::GameObject* parent,
                                    platform::Vector2 anchor, platform::Vector2 offset, platform::Vector2 size,
                                    const std::string& text, platform::Color color, std::function<void()> onClick);
    static platform::Text* ButtonLabel(platform::Button* button);
    // A label, and a button's label, kept translated from the text key `key`.
    static platform::Text* KeyLabel(platform::RectTransform* rt, const std::string& key, int fontSize);
    static platform::Button* KeyButton(const std::string& name, platform::GameObject* parent, platform::Vector2 anchor,
                                       platform::Vector2 offset, platform::Vector2 size, const std::string& key,
                                       platform::Color color, std::function<void()> onClick);
};

}  // namespace game
