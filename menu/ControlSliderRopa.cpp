/*
 * Shows one clothing category as a ring of reused slots that wraps round, moved by taps and drags.
 * Choosing a category fills the item list, and a layout pass then gives the slots their position,
 * garment and state. Taps and drags both lead to Navegar, which moves the viewed index and starts
 * a slide that repeats the layout with a shrinking offset. The flags navegando and
 * cambiandoCategoria are shared by these steps: the first holds back a new slide, the second keeps
 * the slots hidden while the list is swapped.
 */
#include "menu/ControlSliderRopa.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "core/state/GlobalData.h"
#include "core/state/MngSkin.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Time.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "services/AudioManager.h"

namespace game {

void ControlSliderRopa::Awake() { Construir(); }

// Builds the ring once around the template, which ends up in the middle: one extra per side gives
// two clones on each side, five slots in all. Without a template it returns before setting the
// flag, so a later call can still build.
void ControlSliderRopa::Construir() {
    if (construido_) return;
    BotonDeRopa* plantilla = _template.Get();
    if (!plantilla) return;
    construido_ = true;
    platform::GameObject* parent = plantilla->gameObject()->parent();
    auto nuevo = [&]() -> BotonDeRopa* { return clonar ? clonar(parent) : nullptr; };
    slotsBotones.clear();
    slotsBotones.emplace_back(plantilla);
    for (int i = 0; i < ropasExtraPorLado + 1; ++i) {
        if (BotonDeRopa* a = nuevo()) slotsBotones.insert(slotsBotones.begin(), platform::Ref<BotonDeRopa>(a));
        if (BotonDeRopa* b = nuevo()) slotsBotones.emplace_back(b);
    }
    // Listeners are added once the ring is complete, because each insertion at the front shifts
    // the indices they capture. The index is a place in the vector, not a visual position, so it
    // stays right when posicionCero moves.
    for (size_t i = 0; i < slotsBotones.size(); ++i)
        if (BotonDeRopa* s = slotsBotones[i].Get())
            if (auto* button = s->GetComponent<platform::Button>()) {
                platform::Ref<ControlSliderRopa> self(this);
                const int k = static_cast<int>(i);
                button->onClick.AddListener([self, k] {
                    if (self) self->NavegarSegunOffet(k);
                });
            }
}

void ControlSliderRopa::Start() { ActualizarPosiciones(0); }

// The second modulo brings a negative p into range: with 5 slots and posicionCero 0, p = -1 gives
// slot 4.
BotonDeRopa* ControlSliderRopa::SlotEnPosicion(int p) const {
    const int n = static_cast<int>(slotsBotones.size());
    if (n == 0) return nullptr;
    return slotsBotones[static_cast<size_t>(((p + posicionCero) % n + n) % n)].Get();
}

// Gives -1 when the worn garment is not in the list; the modulo in ActualizarPosiciones turns that
// into the last item.
int ControlSliderRopa::PosicionEquipada() const {
    RopaData* equipada = MngSkin::PrendaActual(categoria);
    auto it = std::find(listaDeCategoria.begin(), listaDeCategoria.end(), equipada);
    return it == listaDeCategoria.end() ? -1 : static_cast<int>(it - listaDeCategoria.begin());
}

void ControlSliderRopa::CategoriaActual(Categoria value) {
    // The worn garment goes back on while categoria still names the old category; after the
    // assignment the previewed one could no longer be matched to it.
    if (previsualizarRopa)
        if (RopaData* equipada = MngSkin::PrendaActual(categoria)) MngSkin::CambiarRopa(equipada, false, true);
    categoria = value;
    listaDeCategoria.clear();
    if (const RopaList* lista = GlobalData::RopaList())
        for (const auto& item : lista->Item(categoria))
            if (item && (item->Adquirida() || item->remover == RopaData::RopasParaQuitar::NoRemover))
                listaDeCategoria.push_back(item.get());
    indiceRopaVista = PosicionEquipada();
    // An inactive carousel shows the new list when it is next shown.
    if (cambiandoCategoria || !gameObject()->activeInHierarchy()) return;
    StartCoroutine(CambiarCategoria());
}

// The first layout runs with the flag set and so hides the slots. The flag has to be cleared
// before the last one, or that would hide them again. A category chosen during the wait just
// replaces the list, and this same run shows it.
platform::Routine ControlSliderRopa::CambiarCategoria() {
    cambiandoCategoria = true;
    ActualizarPosiciones(0);
    co_await platform::WaitUntil{[this] {
        return std::none_of(slotsBotones.begin(), slotsBotones.end(),
                            [](const platform::Ref<BotonDeRopa>& s) { return s && s->enabled(); });
    }};
    cambiandoCategoria = false;
    ActualizarPosiciones(0);
}

void ControlSliderRopa::ActualizarPosiciones(float offset) {
    const int n = static_cast<int>(slotsBotones.size());
    const int m = static_cast<int>(listaDeCategoria.size());
    // Nothing to show (an empty category): every slot hidden, nothing tried on.
    if (!enabled() || cambiandoCategoria || m == 0) {
        OcultarTodos();
        return;
    }
    const int e = ropasExtraPorLado;
    const int centro = (2 * e + 3) / 2;
    for (int p = 0; p < n; ++p) {
        BotonDeRopa* slot = slotsBotones[static_cast<size_t>((p + posicionCero) % n)].Get();
        if (!slot) continue;
        slot->Posicion(PosEnSlider(static_cast<float>(p) + offset));
        // The centre, p = e + 1, lands on the viewed item and the rest follow in order. With e =
        // 1, 3 items and index 0, positions 0 to 4 show items 1, 2, 0, 1, 2, so a short list
        // repeats.
        const int item = ((indiceRopaVista - (e + 1) + p) % m + m) % m;
        slot->Ropa(listaDeCategoria[static_cast<size_t>(item)]);
        if (p == centro) {
            slot->EstadoActual(BotonDeRopa::Estado::Enfocado);
            if (previsualizarRopa) MngSkin::CambiarRopa(slot->Ropa(), false, false);
        } else if (p == 0 || p == n - 1) {
            slot->EstadoActual(BotonDeRopa::Estado::Oculto);
        } else {
            slot->EstadoActual(BotonDeRopa::Estado::Desenfocado);
        }
    }
}

platform::Vector2 ControlSliderRopa::PosEnSlider(float i) const {
    const auto* rt = GetComponent<platform::RectTransform>();
    const int n = static_cast<int>(slotsBotones.size());
    if (!rt || n < 2) return {};
    const platform::Rect r = rt->rect();
    // Clamping holds a sliding end slot at the edge: with 5 slots, i = 2 is the middle and 4.5 is
    // treated as 4. The check above also rules out a division by zero.
    const float t = std::clamp(i / static_cast<float>(n - 1), 0.0f, 1.0f);
    return {r.xMin() + (r.xMax() - r.xMin()) * t, r.yMin() + r.height * 0.5f};
}

void ControlSliderRopa::Navegar(int dir) {
    if (navegando || listaDeCategoria.empty()) return;
    // The index is left unwrapped and may go negative or past the end; the layout reduces it
    // modulo the list size.
    indiceRopaVista += dir;
    StartCoroutine(Deslizar(dir));
    if (platform::GameObject* line = lineaFondo.Get())
        if (auto* anim = line->GetComponent<platform::Animator>(); anim && anim->controller()) {
            static std::mt19937 rng{std::random_device{}()};
            int k = randomLinea ? randomLinea() : std::uniform_int_distribution<int>(1, 3)(rng);
            anim->SetTrigger("animar" + std::to_string(k));
        }
}

platform::Routine ControlSliderRopa::Deslizar(int dir) {
    navegando = true;
    const int n = static_cast<int>(slotsBotones.size());
    // The ring and the viewed index move by the same dir, so a card keeps its garment while its
    // visual position changes by -dir. Starting the offset at dir cancels that change, and the
    // first layout draws the card where it already was.
    posicionCero = ((posicionCero + dir) % n + n) % n;
    if (dir != 0)
        if (AudioManager* audio = AudioManager::Instance())
            audio->PlaySound(dir < 0 ? AudioId::SlideIzquierda : AudioId::SlideDerecha);
    float offset = static_cast<float>(dir);
    ActualizarPosiciones(offset);
    while (offset != 0) {
        co_await platform::NextFrame{};
        const float step = velocidadScroll * platform::Time::deltaTime();
        // The last step snaps to exactly 0, which the loop condition relies on and which prevents
        // overshoot. At speed 3 a slide takes about a third of a second.
        offset = std::fabs(offset) <= step ? 0 : offset - std::copysign(step, offset);
        ActualizarPosiciones(offset);
    }
    navegando = false;
}

void ControlSliderRopa::NavegarSegunOffet(int botonTocado) {
    if (!enabled() || cambiandoCategoria || listaDeCategoria.empty()) return;
    const int n = static_cast<int>(slotsBotones.size());
    if (botonTocado < 0 || botonTocado >= n) return;
    // Inverse of SlotEnPosicion: with 5 slots and posicionCero 1, slot 3 is at position 2, the
    // centre, and acts on its garment. A tap on either side moves one step, however far out the
    // card is.
    const int v = (botonTocado + n - posicionCero) % n;
    if (v > n / 2)
        Navegar(+1);
    else if (v < n / 2)
        Navegar(-1);
    else if (BotonDeRopa* slot = slotsBotones[static_cast<size_t>(botonTocado)].Get())
        slot->ComprarEquiparPrenda();
}

// Dragging right goes back one item. On a screen 1000 wide the default threshold is 10 per event,
// and events that arrive during a slide are dropped by Navegar.
void ControlSliderRopa::OnDrag(const DragEvent& e) {
    const float umbral = umbralDeltaScroll * static_cast<float>(platform::Screen::width());
    if (e.delta.x > umbral)
        Navegar(-1);
    else if (e.delta.x < -umbral)
        Navegar(+1);
}

void ControlSliderRopa::OnEnable() {
    indiceRopaVista = PosicionEquipada();
    ActualizarPosiciones(0);
}

void ControlSliderRopa::OnDisable() {
    // A slide or a category change cut short by hiding ends here, so the
    // next showing lays the slots out afresh.
    StopAllCoroutines();
    // A stopped routine does not reach its own resets, and a flag left set would block navigation
    // or keep the slots hidden.
    navegando = false;
    cambiandoCategoria = false;
    OcultarTodos();
}

void ControlSliderRopa::OcultarTodos() {
    for (const auto& s : slotsBotones)
        if (BotonDeRopa* b = s.Get()) b->EstadoActual(BotonDeRopa::Estado::Oculto);
}

}  // namespace game
