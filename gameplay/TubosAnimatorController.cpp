/*
 * One coroutine enables the animators pair by pair and then subscribes SetPause to the four game
 * events. Pausing means disabling each animator, and resuming enables them again.
 */
#include "gameplay/TubosAnimatorController.h"

#include "gameplay/MngGameplay.h"

namespace game {

namespace {
void Habilitar(const std::vector<platform::Ref<platform::Animator>>& lista, size_t i, bool value) {
    // An index past the end or an unset animator is skipped.
    if (i < lista.size())
        if (platform::Animator* a = lista[i].Get()) a->SetEnabled(value);
}
}  // namespace

platform::Routine TubosAnimatorController::Encender() {
    for (size_t i = 0; i < rightAnimators.size(); ++i) {
        Habilitar(rightAnimators, i, true);
        // A shorter left array leaves its missing partners out.
        Habilitar(leftAnimators, i, true);
        // Three pairs start at 0, 1.3 and 2.6 s, and the listeners join after 3.9 s.
        co_await platform::WaitForSeconds{kEntrePares};
    }
    MngGameplay* g = MngGameplay::Singleton();
    if (!g) co_return;
    // The listeners hold a Ref, so an event after destruction does nothing.
    platform::Ref<TubosAnimatorController> self(this);
    auto pausa = [self](bool v) {
        if (auto* s = self.Get()) s->SetPause(v);
    };
    g->AlGanar.AddListener([pausa] { pausa(true); });
    g->AlPerder.AddListener([pausa] { pausa(true); });
    g->AlPausar.AddListener([pausa] { pausa(true); });
    g->AlReanudar.AddListener([pausa] { pausa(false); });
}

void TubosAnimatorController::SetPause(bool value) {
    for (const auto* lista : {&rightAnimators, &leftAnimators})
        for (size_t i = 0; i < lista->size(); ++i) Habilitar(*lista, i, !value);
}

}  // namespace game
