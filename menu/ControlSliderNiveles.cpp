/*
 * Lays out the campaign's level cards on a recycled ring of slots and slides them one place at a
 * time. Side taps, drags and a held drag all go through Navegar, which stores the new level and
 * starts Deslizar; that routine turns the ring and calls ActualizarPosiciones each frame until the
 * offset is zero. While navegando is set, further moves are refused, so slides do not overlap.
 * Inicializar makes the first layout once levelsChecked is set, and OnEnable and OnDisable deal
 * with a routine cut short.
 */
#include "menu/ControlSliderNiveles.h"

#include <algorithm>
#include <cmath>

#include "core/state/GlobalData.h"
#include "menu/AnimZunMenu.h"
#include "online/RoomServiceManager.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "services/AudioManager.h"

namespace game {
namespace {

constexpr float kSoundGap = 0.05f;
constexpr float kMaxSpeed = 3;
// Per second of holding: from 1 the speed reaches kMaxSpeed after 8 seconds.
constexpr float kSpeedGrowth = 0.25f;

}  // namespace

int ControlSliderNiveles::CampaniaCount() const {
    CampaniaData* c = GlobalData::Campania();
    return c ? c->Count() : 0;
}

BotonDeNivel* ControlSliderNiveles::NuevoSlot() {
    platform::GameObject* parent = _template ? _template->gameObject()->parent() : gameObject();
    if (clonar)
        if (BotonDeNivel* b = clonar(parent)) return b;
    platform::GameObject* o = platform::GameObject::Create("BotonDeNivel", parent);
    platform::RectTransform::Of(o);
    o->AddComponent<platform::Image>();
    o->AddComponent<platform::Button>();
    return o->AddComponent<BotonDeNivel>();
}

void ControlSliderNiveles::Awake() {
    nivelesExtraPorLado = std::max(0, nivelesExtraPorLado);
    slotsBotones.clear();
    // The first card goes in alone and pairs are added around it, so it ends at index
    // nivelesExtraPorLado + 1, the centre while posicionCero is 0. With one extra card per side
    // that is index 2 of 5.
    slotsBotones.emplace_back(_template ? _template.Get() : NuevoSlot());
    for (int i = 0; i < nivelesExtraPorLado + 1; ++i) {
        slotsBotones.insert(slotsBotones.begin(), platform::Ref<BotonDeNivel>(NuevoSlot()));
        slotsBotones.emplace_back(NuevoSlot());
    }
    // Indexes are captured only now, since each insertion at the front shifted the earlier slots.
    for (size_t k = 0; k < slotsBotones.size(); ++k) {
        BotonDeNivel* slot = slotsBotones[k].Get();
        if (platform::Button* b = slot ? slot->GetComponent<platform::Button>() : nullptr) {
            int index = static_cast<int>(k);
            b->onClick.AddListener([this, index] { NavegarSegunOffet(index); });
        }
    }
}

void ControlSliderNiveles::Start() {
    if (GlobalData::animarPasoAlSigNivel) {
        RoomServiceManager* room = RoomServiceManager::Instance();
        if (!room || !room->otherPlayer) {
            platform::Log::Message("Animacion al volver al menu");
            AnimZunMenu* avatar = _template ? _template->animZunMenu.Get() : nullptr;
            if (!avatar)
                if (platform::Engine* e = platform::Engine::CurrentOrNull()) avatar = e->FindObjectOfType<AnimZunMenu>();
            if (avatar) avatar->Festejar();
        }
    }
    initializer = StartCoroutine(Inicializar());
    if (GlobalData::Loaded)
        if (GlobalData* hub = GlobalData::Singleton()) hub->CheckLevelsProgress();
}

platform::Routine ControlSliderNiveles::Inicializar() {
    while (true) {
        co_await platform::EndOfFrame{};
        GlobalData* hub = GlobalData::Singleton();
        if (hub && hub->levelsChecked) break;
    }
    bool avanzo = false;
    if (GlobalData::animarPasoAlSigNivel) {
        GlobalData::animarPasoAlSigNivel = false;
        Navegar(+1);
        // Navegar returns nothing, but Deslizar sets navegando before its first wait, so the flag
        // tells at once whether a slide began.
        avanzo = navegando;
    }
    // On the last level there is no next one to slide to: lay out as usual.
    if (!avanzo) ActualizarPosiciones(0);
    if (GlobalData* hub = GlobalData::Singleton()) hub->levelsChecked = false;
    inicializado = true;
    initializer = 0;
}

BotonDeNivel* ControlSliderNiveles::SlotEnPosicion(int p) const {
    int n = static_cast<int>(slotsBotones.size());
    if (n == 0) return nullptr;
    // The second modulo brings negatives back into range: with 5 slots and posicionCero 0, p = -1
    // gives slot 4.
    return slotsBotones[static_cast<size_t>(((p + posicionCero) % n + n) % n)].Get();
}

platform::Vector2 ControlSliderNiveles::PosEnSlider(float i) const {
    auto* rt = GetComponent<platform::RectTransform>();
    platform::Rect r = rt ? rt->rect() : platform::Rect{};
    int n = static_cast<int>(slotsBotones.size());
    // The clamp parks an end slot at the edge when the offset would push it past; with 5 slots, i
    // = 2.5 lies at 0.625 of the width.
    float t = n > 1 ? std::clamp(i / static_cast<float>(n - 1), 0.0f, 1.0f) : 0.5f;
    return {r.xMin() + (r.xMax() - r.xMin()) * t, r.center().y};
}

void ControlSliderNiveles::ActualizarPosiciones(float offset) {
    if (platform::GameObject* line = lineaFondo.Get()) line->SetActive(enabled());
    int n = static_cast<int>(slotsBotones.size());
    if (!enabled()) {
        for (const auto& s : slotsBotones)
            if (BotonDeNivel* b = s.Get()) b->EstadoActual(BotonDeNivel::Estado::Oculto);
        return;
    }
    int e = nivelesExtraPorLado;
    int count = CampaniaCount();
    int a = Enfocado(count);
    int centro = (2 * e + 3) / 2;
    for (int p = 0; p < n; ++p) {
        BotonDeNivel* slot = SlotEnPosicion(p);
        if (!slot) continue;
        slot->Posicion(PosEnSlider(static_cast<float>(p) + offset));
        // With e = 1 and the first level focused (a = 0), positions 0 and 1 get d = -2 and -1 and
        // are hidden, position 2 shows display position 0 and position 3 shows 1. States follow p,
        // not the offset, so the card bound for the centre counts as focused from the slide's
        // first frame.
        int d = a - (e + 1) + p;
        if (d < 0 || d >= count) {
            slot->EstadoActual(BotonDeNivel::Estado::Oculto);
        } else {
            slot->SetLevel(GlobalData::GetNivelDeCampania(GlobalData::GetIndiceReordenado(d)));
            if (p == centro)
                slot->EstadoActual(BotonDeNivel::Estado::Enfocado);
            else if (p == 0 || p == n - 1)
                slot->EstadoActual(BotonDeNivel::Estado::Oculto);
            else
                slot->EstadoActual(BotonDeNivel::Estado::Desenfocado);
        }
        slot->IndiceDeMentirita(d);
    }
}

// The stored position as the campaign can show it: a damaged save may hold any
// int, and the layout and moves add to it.
int ControlSliderNiveles::Enfocado(int count) {
    // An empty campaign gives 0: std::clamp needs an upper bound no lower than the lower one.
    return std::clamp(GlobalData::NivelDeCampaniaActualIndex(), 0, std::max(0, count - 1));
}

void ControlSliderNiveles::Navegar(int dir) {
    int a = Enfocado(CampaniaCount());
    if (navegando || a + dir < 0 || a + dir >= CampaniaCount()) return;
    // Stored before the slide starts, because Deslizar's first layout already reads the new level
    // as its centre.
    GlobalData::NivelDeCampaniaActualIndex(a + dir);
    slide_ = StartCoroutine(Deslizar(dir));
    if (platform::GameObject* line = lineaFondo.Get())
        if (auto* anim = line->GetComponent<platform::Animator>(); anim && anim->controller()) {
            int k = randomLinea ? randomLinea() : std::uniform_int_distribution<int>(1, 3)(rng_);
            anim->SetTrigger("animar" + std::to_string(k));
        }
}

platform::Routine ControlSliderNiveles::Deslizar(int dir) {
    navegando = true;
    int n = static_cast<int>(slotsBotones.size());
    posicionCero = ((posicionCero + dir) % n + n) % n;
    if (!soundIsPlaying && dir != 0) {
        soundIsPlaying = true;
        if (AudioManager* audio = AudioManager::Instance())
            audio->PlaySound(dir < 0 ? AudioId::SlideIzquierda : AudioId::SlideDerecha);
        Invoke([this] { soundIsPlaying = false; }, kSoundGap);
    }
    // The ring has already turned by dir, so starting at that same offset draws the cards in view
    // where they stood: for dir = +1, the one at position 3 is now at 2 and drawn at 2 + 1.
    float offset = static_cast<float>(dir);
    ActualizarPosiciones(offset);
    while (offset != 0) {
        co_await platform::NextFrame{};
        float step = velocidadScroll * speed * platform::Time::deltaTime();
        // The last step lands on exactly 0, which the loop's test needs. At speed 1 and
        // velocidadScroll 3 a slide lasts about a third of a second.
        offset = std::fabs(offset) <= step ? 0 : offset - std::copysign(step, offset);
        ActualizarPosiciones(offset);
    }
    navegando = false;
    slide_ = 0;
}

void ControlSliderNiveles::NavegarSegunOffet(int botonTocado) {
    if (!enabled()) return;
    int n = static_cast<int>(slotsBotones.size());
    if (botonTocado < 0 || botonTocado >= n) return;
    // Turns the list index into a visual position: with 5 slots and posicionCero 4, button 1 is at
    // (1 + 5 - 4) % 5 = 2, the centre.
    int v = (botonTocado + n - posicionCero) % n;
    if (v > n / 2) {
        Navegar(+1);
    } else if (v < n / 2) {
        Navegar(-1);
    } else if (BotonDeNivel* slot = slotsBotones[static_cast<size_t>(botonTocado)].Get(); slot && slot->Jugable()) {
        SetEnabled(false);
        slot->IniciarNivel();
    }
}

// ---- drags ----

// A press anywhere on the carousel, its cards included, holds it; releasing
// the pointer (finger or mouse button) lets go, so a mouse drag ends with the
// button.
void ControlSliderNiveles::OnPointerEnter(const DragEvent&) { touched = true; }
void ControlSliderNiveles::OnEndDrag(const DragEvent&) { touched = false; }
void ControlSliderNiveles::OnPointerUp(const DragEvent&) { touched = false; }

void ControlSliderNiveles::OnDrag(const DragEvent& e) {
    float w = platform::Canvas::ScreenSize().x;
    int antes = direction;
    if (e.delta.x > umbralDeltaScroll * w)
        direction = -1;
    else if (e.delta.x < -umbralDeltaScroll * w)
        direction = +1;
    // Turning round drops the speed built up by holding. An event below the threshold keeps the
    // earlier direction and still asks for a move.
    if (direction != antes) speed = 1;
    if (direction != 0) Navegar(direction);
}

void ControlSliderNiveles::Update() {
    if (!touched) {
        speed = 1;
        direction = 0;
        return;
    }
    if (direction == 0) return;
    if (speed < kMaxSpeed) speed = std::min(kMaxSpeed, speed + kSpeedGrowth * platform::Time::deltaTime());
    // Asked every frame while a drag is held; Navegar refuses until the current slide ends, so the
    // cards follow one after another.
    Navegar(direction);
}

void ControlSliderNiveles::OnEnable() {
    if (inicializado) {
        ActualizarPosiciones(0);
        return;
    }
    // Hidden before its first layout: the start-up wait went with the object.
    platform::Engine* e = platform::Engine::CurrentOrNull();
    if (initializer != 0 && e && !e->IsRoutineRunning(initializer)) initializer = StartCoroutine(Inicializar());
}

void ControlSliderNiveles::OnDisable() {
    // Routines end with the object; a slide cut short must not leave the
    // carousel thinking it still runs.
    if (slide_ != 0) {
        // The ring and the stored level took their final values as the slide began, so a layout at
        // offset 0 completes it.
        StopCoroutine(slide_);
        slide_ = 0;
        navegando = false;
    }
    touched = false;
    if (inicializado) ActualizarPosiciones(0);
}

}  // namespace game
