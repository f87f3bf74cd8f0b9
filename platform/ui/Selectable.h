#pragma once
// Controls that take the pointer. The EventSystem sends a control the press,
// the drags and the release of a pointer that went down on it, and a click when
// the pointer comes up over the same control; a control that is not
// interactable (its flag, a CanvasGroup above it, or its object inactive) gets
// none of them, but still hides what lies behind it.
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/ui/Graphic.h"

namespace platform {

struct PointerEventData {
    int pointerId = -1;
    Vector2 position;
    Vector2 pressPosition;
};

class Selectable : public Component {
public:
    Selectable() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }
    bool interactable = true;
    // The graphic that stands for the control (optional, for game code).
    Ref<Graphic> targetGraphic;

    bool IsInteractable() const;
    bool isPressed() const { return pressed_; }
    // Makes this the EventSystem's selected object.
    void Select();

    virtual void OnPointerDown(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData&) {}
    virtual void OnPointerUp(const PointerEventData&) {}
    virtual void OnPointerClick(const PointerEventData&) {}
    virtual void OnSelect() {}
    virtual void OnDeselect() {}

protected:
    void Awake() override;

private:
    friend class EventSystem;
    bool pressed_ = false;
};

class Button : public Selectable {
public:
    Event<> onClick;
    // A click as the pointer would give it: ignored unless interactable.
    void Click();
    void OnPointerClick(const PointerEventData&) override { Click(); }
};

class Toggle : public Selectable {
public:
    // Shown while on (a check mark), when set.
    Ref<Graphic> graphic;
    Event<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value);
    void OnPointerClick(const PointerEventData&) override {
        if (IsInteractable()) SetIsOn(!isOn_);
    }

protected:
    void Awake() override;

private:
    void Show();
    bool isOn_ = false;
};

}  // namespace platform
