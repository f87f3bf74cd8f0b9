/*
 * Turns the preview about its vertical axis: at speed 0.4, dragging 10 units along positive x
 * lowers the angle by 4 degrees.
 */
#include "menu/RotateOnTouch.h"

namespace game {

void RotateOnTouch::OnDrag(const DragEvent& e) {
    platform::GameObject* cont = zunCont.Get();
    if (!cont) return;
    platform::Vector3 euler = cont->transform().localRotation.EulerAngles();
    euler.y -= rotateSpeed * e.delta.x;
    cont->transform().localRotation = platform::Quaternion::Euler(euler);
}

}  // namespace game
