/*
 * Listens for hit and missed notes, finds the grade to name and hands it with the rail to Mostrar,
 * which takes a free label, restarts its animation and places it on screen over the rail's button.
 * Labels live in textsUI: Start fills the list and EtiquetaLibre adds to it when every label is in
 * use. A label is busy while its object is active and its text enabled, so no code here needs to
 * hand it back.
 */
#include "gameplay/UIEfectosPrecisionNota.h"

#include "core/state/GlobalData.h"
#include "gameplay/MngGameplay.h"
#include "gameplay/OnCompleteAnimHit.h"
#include "platform/anim/Animator.h"
#include "platform/ui/RectTransform.h"
#include "services/LanguageManager.h"

namespace game {

MngGameplay* UIEfectosPrecisionNota::Gameplay() const {
    if (MngGameplay* g = gameplay.Get()) return g;
    return MngGameplay::Singleton();
}

platform::Canvas* UIEfectosPrecisionNota::Canvas() {
    if (!canvas) canvas = GetComponentInParent<platform::Canvas>();
    return canvas.Get();
}

void UIEfectosPrecisionNota::Start() {
    if (platform::Text* t = template_.Get()) {
        // The template itself stays hidden and out of textsUI, so it is never handed out as a
        // label.
        t->gameObject()->SetActive(false);
        for (int i = 0; i < cantPool; ++i) textsUI.emplace_back(CopiarTemplate());
    }
    mainCamera = platform::Camera::main();
    if (MngGameplay* g = Gameplay()) {
        platform::Ref<UIEfectosPrecisionNota> self(this);
        g->AlTocarNota.AddListener([self](LevelData::Nota* n) { if (auto* s = self.Get()) s->AlTocarNota(n); });
        g->AlPerderNota.AddListener([self](LevelData::Nota* n) { if (auto* s = self.Get()) s->AlPerderNota(n); });
    }
}

// template_ must be set: it is read without a check, and both callers test it first.
platform::Text* UIEfectosPrecisionNota::CopiarTemplate() {
    platform::Text* t = template_.Get();
    platform::GameObject* origen = t->gameObject();
    platform::GameObject* go = platform::GameObject::Create(origen->name(), origen->parent(), false);
    go->transform().localScale = origen->transform().localScale;
    if (platform::RectTransform* rt = origen->GetComponent<platform::RectTransform>())
        platform::RectTransform::Of(go)->CopyLayout(*rt);
    auto* texto = go->AddComponent<platform::Text>();
    texto->CopyFrom(*t);
    if (platform::Animator* a = origen->GetComponent<platform::Animator>()) {
        auto* copia = go->AddComponent<platform::Animator>();
        copia->updateMode = a->updateMode;
        copia->speed = a->speed;
        copia->SetController(a->controller());
    }
    if (OnCompleteAnimHit* h = origen->GetComponent<OnCompleteAnimHit>())
        go->AddComponent<OnCompleteAnimHit>()->estado = h->estado;
    return texto;
}

platform::Text* UIEfectosPrecisionNota::EtiquetaLibre() {
    for (const auto& ref : textsUI)
        if (platform::Text* t = ref.Get(); t && (!t->enabled() || !t->gameObject()->activeSelf())) return t;
    // With cantPool at 10, an eleventh label needed at once is copied here and kept for reuse.
    if (!template_) return nullptr;
    platform::Text* nueva = CopiarTemplate();
    textsUI.emplace_back(nueva);
    return nueva;
}

void UIEfectosPrecisionNota::AlTocarNota(LevelData::Nota* nota) {
    if (!nota) return;
    // A note with duracion 0 passes at once; a long one waits for a call with some duracionTocado.
    if (nota->duracion > 0 && nota->duracionTocado == 0) return;  // a long note's start
    Mostrar(nota->posicion, nota->tipoDePrecision);
}

void UIEfectosPrecisionNota::AlPerderNota(LevelData::Nota* nota) {
    if (!nota || MngGameplay::Editando()) return;
    const DefinicionDePuntajesCombosEtc* reglas = GlobalData::PuntosCombosEtc();
    // Without rules the grade is null and Mostrar shows nothing.
    Mostrar(nota->posicion, reglas ? reglas->PrecisionDeNota(-1.0f, true) : nullptr);
}

void UIEfectosPrecisionNota::Mostrar(int riel, const DefinicionDePuntajesCombosEtc::ValorDePrecision* grado) {
    MngGameplay* g = Gameplay();
    platform::Camera* cam = mainCamera.Get();
    if (!g || !cam || !grado) return;
    platform::Text* t = EtiquetaLibre();
    if (!t) return;
    platform::Vector3 punto = cam->WorldToScreenPoint(g->BotonEnMundo(riel));
    platform::GameObject* go = t->gameObject();
    // A label freed by its disabled text can still be active, so it is switched off to make the
    // later SetActive(true) a real activation.
    if (go->activeSelf()) go->SetActive(false);
    if (platform::Animator* a = go->GetComponent<platform::Animator>())
        if (const auto& c = a->controller(); c && c->DefaultState()) a->Play(c->DefaultState()->name, 0, 0);
    // Disabling the text is one way a label is freed, so a reused one could stay invisible without
    // this.
    t->SetEnabled(true);
    platform::RectTransform::Of(go)->SetScreenPosition({punto.x, punto.y});
    go->SetActive(true);
    t->text = LanguageManager::Trad(grado->nombreDePrecision);
    t->color = grado->colorDePrecision;
}

}  // namespace game
