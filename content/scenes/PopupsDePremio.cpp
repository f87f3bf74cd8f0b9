/*
 * Lays three full-screen popups over the results object and hands them to it, each popup and the
 * results holding a link to the other. Every popup starts the same way: Panel creates a hidden
 * object with its component and a surface-wide button, then the caller adds texts, pictures and
 * animation and stores them in the popup's fields. Those texts begin empty, and the button
 * callbacks only pass the tap on to the popup, so wording and flow belong to the popup classes.
 */
#include "content/scenes/PopupsDePremio.h"

#include "content/scenes/EfectosDeEscena.h"
#include "content/scenes/UiBuilder.h"
#include "gameplay/PopOnlineWinner.h"
#include "gameplay/PopPremioExtra.h"
#include "gameplay/PopRanking.h"
#include "gameplay/UIPuntajeFinal.h"
#include "platform/anim/AnimatorController.h"
#include "platform/ui/LayoutGroup.h"
#include "services/PlaySoundOnEnable.h"

namespace game {

using platform::Color;
using platform::GameObject;
using platform::Vector2;

namespace {

constexpr Vector2 kCentro{0.5f, 0.5f};
constexpr Color kVelo{0, 0, 0, 0.85f};
constexpr Color kBoton{0.16f, 0.15f, 0.25f, 0.95f};

// A full-screen panel, hidden, whose whole surface is a button: a tap
// anywhere that no button above it takes runs the popup's `tocar`.
template <class Pop>
Pop* Panel(const std::string& name, GameObject* parent, void (Pop::*tocar)()) {
    platform::RectTransform* rt = UiBuilder::Fill(name, parent);
    GameObject* o = rt->gameObject();
    UiBuilder::Box(rt, kVelo);
    auto* pop = o->AddComponent<Pop>();
    // The listener goes through a Ref and looks the popup up at each tap, so a tap that finds it
    // gone does nothing.
    platform::Ref<Pop> self = pop;
    o->AddComponent<platform::Button>()->onClick.AddListener([self, tocar] {
        if (Pop* p = self.Get()) (p->*tocar)();
    });
    o->SetActive(false);
    return pop;
}

// `pos` is the label's centre measured from the parent's centre, y upwards: a title at 290, 60
// high, spans 260 to 320, inside the 360 of half a 720-unit canvas.
platform::Text* Texto(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size, int fontSize) {
    return UiBuilder::Label(UiBuilder::Place(name, parent, kCentro, pos, size), "", fontSize);
}

// Built with takesPointer false, so a tap on the picture reaches the panel's button behind it.
platform::Image* Imagen(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size, Color color) {
    return UiBuilder::Box(UiBuilder::Place(name, parent, kCentro, pos, size), color, false);
}

PopPremioExtra* Cofre(UIPuntajeFinal* results, GameObject* parent) {
    // While handing out, a tap on the chest gives the next reward.
    PopPremioExtra* pop = Panel("PopPremioExtra", parent, &PopPremioExtra::Siguiente);
    GameObject* o = pop->gameObject();
    platform::Ref<PopPremioExtra> self = pop;
    pop->uiPuntajeFinal = results;
    pop->textTitle = Texto("Titulo", o, {0, 290}, {900, 60}, 44);
    pop->textExplanation = Texto("Explicacion", o, {0, 230}, {900, 40}, 26);
    // An Icon takes no pointer by default; this is what lets a tap on the chest fall through to
    // the panel and run Siguiente.
    platform::Image* cofre = UiBuilder::Icon(UiBuilder::Place("CofreImagen", o, kCentro, {0, 60}, {220, 220}), sprites::kCofre);
    // The chest waits in "cofre_reward", its loop sounding once a turn; each
    // reward handed out plays "open" (a golden flash over the picture) and it
    // settles back.
    auto grafo = std::make_shared<platform::AnimatorController>();
    grafo->AddParameter("open", platform::AnimatorParameterType::Trigger);
    grafo->AddState("cofre_reward", 1, true).AddEvent(0, "PlaySonidoCofre");
    grafo->AddState("open", 0.4f);
    grafo->AddTransition("cofre_reward", "open").If("open");
    // A trigger arriving during the 0.4 s flash restarts it. Without this transition nothing would
    // answer the trigger until the chest was back in "cofre_reward".
    grafo->AddTransition("open", "open").If("open");
    grafo->AddTransition("open", "cofre_reward").ExitTime(1);
    auto* animador = o->AddComponent<platform::Animator>();
    // Unscaled time keeps the chest moving while the game's time scale is slowed or zero.
    animador->updateMode = platform::AnimatorUpdateMode::UnscaledTime;
    animador->SetController(grafo);
    pop->anim = animador;
    o->AddComponent<SonidoCofreLoop>();
    o->AddComponentWith<TintePorEstado>([&](TintePorEstado& t) {
        t.animator = animador;
        t.grafico = cofre;
        // The tint finds its state by this string, so it must match the name given to AddState
        // above.
        t.tramos = {{"open", Color{1, 0.85f, 0.3f, 1}, Color::White(), false}};
    });
    pop->thumbPremio = Imagen("Premio", o, {0, 60}, {120, 120}, Color::White());
    // Hidden at first because it shares the chest's centre and would cover the middle of it with a
    // plain white square.
    pop->thumbPremio.Get()->SetEnabled(false);
    pop->textPremio = Texto("TextoPremio", o, {0, -50}, {900, 50}, 34);
    GameObject* slots = UiBuilder::Place("Premios", o, kCentro, {0, -130}, {600, 90})->gameObject();
    // The rewards shown sit side by side under the chest, centred however many there are.
    slots->AddComponentWith<platform::HorizontalLayoutGroup>([](platform::HorizontalLayoutGroup& g) {
        // With the 80-wide slots this gives a step of 180: three take 3 * 80 + 2 * 100 = 440 of
        // the 600 available, and two sit at -90 and 90.
        g.spacing = 100;
        g.childAlignment = platform::TextAnchor::MiddleCenter;
        g.childForceExpandWidth = false;
        g.childForceExpandHeight = false;
    });
    // Slot i is named Premio(i + 1) and lands at index i of rewardsObject. The offsets -180, 0 and
    // 180 agree with the layout group's own result for three slots.
    for (int i = 0; i < 3; ++i) {
        platform::RectTransform* s = UiBuilder::Place("Premio" + std::to_string(i + 1), slots, kCentro,
                                                      {static_cast<float>(i - 1) * 180.f, 0}, {80, 80});
        UiBuilder::Box(s, Color::White(), false);
        // Hung from the slot's bottom edge: centred 20 below it and 30 high, so it runs from 5 to
        // 35 under the picture.
        UiBuilder::Label(UiBuilder::Place("Cantidad", s->gameObject(), {0.5f, 0}, {0, -20}, {160, 30}), "", 24);
        s->gameObject()->SetActive(false);
        pop->rewardsObject.emplace_back(s->gameObject());
    }
    GameObject* botones = UiBuilder::Place("BotonVideo", o, kCentro, {0, -250}, {320, 70})->gameObject();
    platform::Button* abrir = UiBuilder::Button("Abrir", botones, kCentro, {0, 0}, {320, 70}, "", kBoton, [self] {
        if (PopPremioExtra* p = self.Get()) p->ButtonReward();
    });
    // The chest opens with a video: its button says so.
    UiBuilder::Icon(UiBuilder::Place("IconoVideo", abrir->gameObject(), {0, 0.5f}, {44, 0}, {56, 56}), sprites::kVideo);
    // The popup gets the container, so hiding that one object hides the button, its label and its
    // video icon together.
    pop->buttonsContainer = botones;
    pop->buttonText = UiBuilder::ButtonLabel(abrir);
    // The campaign's skip leaves the chest closed; the challenge's takes the
    // reward without doubling.
    platform::Button* saltarCampania =
        UiBuilder::Button("SaltarCampania", o, kCentro, {0, -326}, {420, 60}, "", kBoton, [self] {
            if (PopPremioExtra* p = self.Get()) p->OnEndReward();
        });
    platform::Button* saltarDesafio =
        UiBuilder::Button("SaltarDesafio", o, kCentro, {0, -326}, {420, 60}, "", kBoton, [self] {
            if (PopPremioExtra* p = self.Get()) p->NotDuplicate();
        });
    // skipButtons and skipText run in parallel, index 0 for the campaign and 1 for the challenge;
    // keep both in the same order.
    pop->skipButtons = {saltarCampania->gameObject(), saltarDesafio->gameObject()};
    pop->skipText = {UiBuilder::ButtonLabel(saltarCampania), UiBuilder::ButtonLabel(saltarDesafio)};
    // Both skip buttons occupy the same spot, so at most one may be shown at a time; they start
    // hidden and the popup has to turn on the one it needs.
    for (auto& b : pop->skipButtons) b.Get()->SetActive(false);
    return pop;
}

}  // namespace

// Does nothing for null results. Call it once per results object, as each call adds three more
// panels and points the fields at the new ones.
void ConstruirPopupsDePremio(UIPuntajeFinal* results) {
    if (!results) return;
    GameObject* parent = results->gameObject();
    PopPremioExtra* cofre = Cofre(results, parent);

    PopRanking* ranking = Panel("PopRanking", parent, &PopRanking::Touch);
    GameObject* rankingObj = ranking->gameObject();
    ranking->uiPuntajeFinal = results;
    ranking->textTitle = Texto("Titulo", rankingObj, {0, 200}, {900, 60}, 44);
    ranking->thumbMedal = Imagen("Medalla", rankingObj, {0, 40}, {140, 140}, Color::White());
    ranking->textRanking = Texto("Posicion", rankingObj, {0, -100}, {900, 50}, 34);

    PopOnlineWinner* ganador = Panel("PopOnlineWinner", parent, &PopOnlineWinner::Touch);
    GameObject* ganadorObj = ganador->gameObject();
    ganador->uiPuntajeFinal = results;
    ganador->textTitle = Texto("Titulo", ganadorObj, {0, 200}, {900, 60}, 44);
    platform::Image* cofreGanador =
        UiBuilder::Icon(UiBuilder::Place("CofreImagen", ganadorObj, kCentro, {0, 40}, {220, 220}), sprites::kCofre);
    // The winner's chest waits in "pop_ranking", its loop sounding once a
    // turn, and flashes golden as it opens.
    auto grafoGanador = std::make_shared<platform::AnimatorController>();
    grafoGanador->AddState("pop_ranking", 1, true).AddEvent(0, "PlaySonidoCofre");
    // Unlike the other chest's graph, this one has no parameters or transitions: nothing in it
    // leads from "pop_ranking" to this state or back, so code has to play the state by name.
    grafoGanador->AddState("cofre_reward_abierto", 0.4f);
    auto* animGanador = ganadorObj->AddComponent<platform::Animator>();
    animGanador->updateMode = platform::AnimatorUpdateMode::UnscaledTime;
    animGanador->SetController(grafoGanador);
    ganadorObj->AddComponentWith<TintePorEstado>([&](TintePorEstado& t) {
        t.animator = animGanador;
        t.grafico = cofreGanador;
        t.tramos = {{"cofre_reward_abierto", Color{1, 0.85f, 0.3f, 1}, Color::White(), false}};
    });
    ganadorObj->AddComponent<SonidoCofreLoop>();
    ganador->rewardImage = Imagen("Premio", ganadorObj, {0, 40}, {100, 100}, Color::White());
    ganador->textPremio = Texto("TextoPremio", ganadorObj, {0, -100}, {900, 50}, 34);

    // Handed over last, once every popup has its children and fields in place.
    results->popPremioExtra = cofre;
    results->popRanking = ranking;
    results->popOnlineWinner = ganador;
}

}  // namespace game
