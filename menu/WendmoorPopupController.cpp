/*
 * Browses outfit sets in step with an animator: an arrow or a drag fires a trigger, and the set is
 * swapped later, when the animation reports back by event name. From the trigger until the
 * OnAnimationEnd event, or until the popup is disabled, isMoving turns further moves away.
 * TomarSet copies the chosen entry into currentSet, and ShowSet hands that copy to the avatar
 * image and the two garment slots. The slots stay unfocused while sets slide and regain focus on
 * the OnFocus event.
 */
#include "menu/WendmoorPopupController.h"

#include "backend/AnalyticsManager.h"
#include "platform/render/Camera.h"
#include "platform/ui/Selectable.h"
#include "services/AudioManager.h"

namespace game {

namespace {

void Sonar(AudioId id) {
    if (AudioManager* a = AudioManager::Instance()) a->PlaySound(id);
}

}  // namespace

void WendmoorPopupController::Awake() { TomarSet(currentSetIndex); }

// The set at `indice`, wrapped round the list; the index follows it.
void WendmoorPopupController::TomarSet(int indice) {
    if (sets.empty()) {
        currentSet = {};
        return;
    }
    const int n = static_cast<int>(sets.size());
    // The remainder keeps the sign of the index in C++, hence the added n: with 3 sets, -1 gives
    // (-1 + 3) % 3 = 2, and 3 gives 0.
    currentSetIndex = (indice % n + n) % n;
    currentSet = sets[static_cast<size_t>(currentSetIndex)];
}

void WendmoorPopupController::Start() {
    for (BotonDeRopa* slot : {topButton.Get(), botButton.Get()}) {
        if (!slot) continue;
        if (auto* b = slot->GetComponent<platform::Button>()) {
            platform::Ref<BotonDeRopa> ref(slot);
            b->onClick.AddListener([ref] {
                if (ref) ref->ComprarEquiparPrenda();
            });
        }
    }
}

void WendmoorPopupController::Slots(BotonDeRopa::Estado estado) {
    if (BotonDeRopa* t = topButton.Get()) t->EstadoActual(estado);
    if (BotonDeRopa* b = botButton.Get()) b->EstadoActual(estado);
}

void WendmoorPopupController::ShowSet() {
    // A set with neither garment leaves the previous picture and garments showing; with just one,
    // the other slot is handed null.
    if (!currentSet.topData && !currentSet.botData) return;
    if (platform::Image* img = zunImage.Get()) img->sprite = currentSet.zunSprite;
    if (BotonDeRopa* t = topButton.Get()) t->Ropa(currentSet.topData);
    if (BotonDeRopa* b = botButton.Get()) b->Ropa(currentSet.botData);
}

void WendmoorPopupController::OnEnable() {
    AnalyticsManager::AddEventBasic("OpenPopup_wendmoor");
    Sonar(AudioId::SettingsButton);
    ShowSet();
    Slots(BotonDeRopa::Estado::Desenfocado);
    if (platform::GameObject* p = particles.Get()) p->SetActive(true);
    for (const auto& e : canvasElements)
        if (platform::GameObject* o = e.Get()) o->SetActive(false);
    if (platform::Animator* a = anim.Get()) a->SetTrigger("Open");
}

void WendmoorPopupController::OnDisable() {
    Sonar(AudioId::SettingsButton);
    // A popup closed in mid-slide may miss OnAnimationEnd, and a flag left true would block the
    // moves of the next opening.
    isMoving = false;
    if (platform::GameObject* p = particles.Get()) p->SetActive(false);
    for (const auto& e : canvasElements)
        if (platform::GameObject* o = e.Get()) o->SetActive(true);
}

void WendmoorPopupController::Mover(int dir) {
    if (isMoving) return;
    Sonar(dir < 0 ? AudioId::SlideIzquierda : AudioId::SlideDerecha);
    Slots(BotonDeRopa::Estado::Desenfocado);
    isMoving = true;
    if (platform::Animator* a = anim.Get()) a->SetTrigger(dir < 0 ? "ToLeft" : "ToRight");
}

void WendmoorPopupController::GoToLeft() { Mover(-1); }
void WendmoorPopupController::GoToRight() { Mover(+1); }

void WendmoorPopupController::OnDrag(const DragEvent& e) {
    // One hundredth of the screen width: at 1080 wide a delta must pass 10.8. Dragging right
    // brings the previous set, dragging left the next.
    const float umbral = 0.01f * static_cast<float>(platform::Screen::width());
    if (e.delta.x > umbral)
        GoToLeft();
    else if (e.delta.x < -umbral)
        GoToRight();
}

void WendmoorPopupController::OnAnimationLeft() {
    if (sets.empty()) return;
    TomarSet(currentSetIndex - 1);
    ShowSet();
}

void WendmoorPopupController::OnAnimationRight() {
    if (sets.empty()) return;
    TomarSet(currentSetIndex + 1);
    ShowSet();
}

void WendmoorPopupController::OnAnimationEnd() { isMoving = false; }
void WendmoorPopupController::OnFocus() { Slots(BotonDeRopa::Estado::Enfocado); }

// Returns false for a name it does not handle, so the caller can tell the event was not consumed
// here.
bool WendmoorPopupController::OnAnimationEvent(const std::string& name, int) {
    if (name == "OnAnimationLeft") OnAnimationLeft();
    else if (name == "OnAnimationRight") OnAnimationRight();
    else if (name == "OnAnimationEnd") OnAnimationEnd();
    else if (name == "OnFocus") OnFocus();
    else return false;
    return true;
}

}  // namespace game
