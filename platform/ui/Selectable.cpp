/*
 * Lets clicks through only while a control is interactable, and keeps a toggle's graphic in step
 * with its flag, which is stored before listeners run.
 */
#include "platform/ui/Selectable.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"

namespace platform {

void Selectable::Awake() { RectTransform::Of(gameObject()); }

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::Evaluate(gameObject()).interactable;
}

void Selectable::Select() {
    if (EventSystem* es = EventSystem::current())
        es->SetSelectedGameObject(gameObject());
    else
        OnSelect();
}

void Button::Click() {
    if (IsInteractable()) onClick.Invoke();
}

void Toggle::Awake() {
    Selectable::Awake();
    Show();
}

void Toggle::SetIsOn(bool value) {
    // Stops repeats: a listener that sets the same value again returns here instead of notifying
    // once more.
    if (value == isOn_) return;
    SetIsOnWithoutNotify(value);
    onValueChanged.Invoke(value);
}

void Toggle::SetIsOnWithoutNotify(bool value) {
    isOn_ = value;
    Show();
}

void Toggle::Show() {
    if (Graphic* g = graphic.Get()) g->SetEnabled(isOn_);
}

}  // namespace platform
