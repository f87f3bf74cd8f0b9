/*
 * Builds the challenges screen and the contact form in code: the objects are made first, then
 * their pointers are handed to the component that runs them. ConstruirDesafios lays a root over
 * the canvas with one hidden background child; the child holds the visible parts, the root holds
 * the animator and the manager. The manager receives CrearCarta as a factory, so cards are made
 * when it asks for them and not here. Fixed labels are made from keys and registered to follow the
 * language. The animation graphs are built once and shared, and their trigger and state names must
 * match what the callers and the fade component use.
 */
#include "content/scenes/PantallaDesafios.h"

#include <string>
#include <vector>

#include "content/scenes/EfectosDeEscena.h"
#include "content/scenes/UiBuilder.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "menu/ChallengeUiController.h"
#include "menu/ChallengesManager.h"
#include "menu/PopupPlayerData.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/InputField.h"
#include "services/LanguageManager.h"
#include "services/SubMenuTextHandler.h"

namespace game {
namespace {

using namespace platform;

const Color kCarta{0.16f, 0.12f, 0.26f, 0.95f};
const Color kPagar{0.25f, 0.6f, 0.35f, 1};
const Color kVideo{0.55f, 0.3f, 0.7f, 1};
// The row of pips on a card is centred from this count, so changing it moves every pip.
constexpr int kPips = 6;  // the longest challenge's stages

// The titles' entrance and the spray behind them; the header's loop.
std::shared_ptr<AnimatorController> ControladorTitulo() {
    // The static local builds the graph on the first call and returns the same one afterwards.
    // Titles and sprays share it, so each of their animators knows both triggers.
    static const std::shared_ptr<AnimatorController> c = GrafoDeDisparos(
        "TituloDesafios", "Quieto", {{"empezar", "Entrada", 0.5f}, {"animar_spray_title", "Spray", 0.6f}});
    return c;
}
std::shared_ptr<AnimatorController> ControladorCabecera() {
    static const std::shared_ptr<AnimatorController> c = [] {
        auto x = std::make_shared<AnimatorController>();
        x->name = "CabeceraAnimada";
        // The two states have no transition between them, so the move from rest to "animation" has
        // to be asked for by state name from outside the graph.
        x->AddState("Quieto", 1, true);
        x->AddState("animation", 1.2f, true);
        return x;
    }();
    return c;
}
// The screen comes in and goes out; its separator line flashes at each slide
// in one of three ways.
std::shared_ptr<AnimatorController> ControladorPantalla() {
    static const std::shared_ptr<AnimatorController> c = [] {
        auto x = std::make_shared<AnimatorController>();
        x->name = "PantallaDesafios";
        x->AddParameter("open_popup", AnimatorParameterType::Trigger);
        x->AddParameter("close_popup", AnimatorParameterType::Trigger);
        x->AddState("Cerrada", 1, true);
        x->AddState("Abriendo", 0.5f);
        x->AddState("Abierta", 1, true);
        x->AddState("Cerrando", 0.2f);
        // The source is left empty so that the trigger works whatever state is playing. With
        // canTransitionToSelf, a second open request during the opening starts it again instead of
        // being ignored.
        x->AddTransition("", "Abriendo").If("open_popup").canTransitionToSelf = true;
        x->AddTransition("", "Cerrando").If("close_popup").canTransitionToSelf = true;
        // Each slide runs once to its end and then settles in its looping rest state: 0.5 for the
        // opening, 0.2 for the closing. Without these two lines the graph would stay in the
        // slide's state.
        x->AddTransition("Abriendo", "Abierta").ExitTime(1);
        x->AddTransition("Cerrando", "Cerrada").ExitTime(1);
        return x;
    }();
    return c;
}
// Adds an animator driven by a shared graph. The graph is common to several objects, so changing
// it through one of them changes it for all.
Animator* Animado(GameObject* o, const std::shared_ptr<AnimatorController>& c) {
    auto* a = o->AddComponent<Animator>();
    a->SetController(c);
    return a;
}
// A spray of colour behind a title.
Animator* Spray(GameObject* parent, Vector2 offset, Vector2 size) {
    RectTransform* rt = UiBuilder::Place("Spray", parent, {0.5f, 1}, offset, size);
    UiBuilder::Box(rt, {0.95f, 0.35f, 0.55f, 0.35f}, false);
    return Animado(rt->gameObject(), ControladorTitulo());
}

// A label whose text is a key, kept translated.
Text* Clave(RectTransform* rt, const std::string& key, int size) {
    Text* t = UiBuilder::Label(rt, LanguageManager::Trad(key), size);
    // The label already shows the current translation; the handler keeps the label and its key
    // together so that the text can be looked up again.
    rt->gameObject()->AddComponentWith<SubMenuTextHandler>(
        [&](SubMenuTextHandler& h) { h._textsToSet.push_back({t, key}); });
    return t;
}
// The button is made with an empty callback. The caller either adds a listener or passes the
// button to the component that will handle it. The key goes into a handler on the button itself,
// as Clave does for plain labels.
Button* BotonClave(const std::string& name, GameObject* parent, Vector2 offset, Vector2 size, const std::string& key,
                   Color color) {
    Button* b = UiBuilder::Button(name, parent, {0.5f, 0.5f}, offset, size, LanguageManager::Trad(key), color, {});
    Text* t = UiBuilder::ButtonLabel(b);
    b->gameObject()->AddComponentWith<SubMenuTextHandler>(
        [&](SubMenuTextHandler& h) { h._textsToSet.push_back({t, key}); });
    return b;
}

// Builds one empty card and returns its controller with the references filled in. Titles, scores
// and prices start as empty strings, since the card does not yet know which challenge it shows;
// only the labels made from keys have text. The object is placed at the centre of its parent, so
// moving cards apart is left to the caller.
ChallengeUiController* CrearCarta(GameObject* parent) {
    RectTransform* rt = UiBuilder::Place("CartaDesafio", parent, {0.5f, 0.5f}, {0, 0}, {480, 500});
    GameObject* o = rt->gameObject();
    UiBuilder::Box(rt, kCarta, false);
    Image* header = UiBuilder::Box(UiBuilder::Place("Header", o, {0.5f, 1}, {0, -60}, {460, 100}), Color::White(), false);
    // It has the same anchor, offset and size as Header and is created after it, so when both are
    // visible this one covers the plain one.
    RectTransform* animadaRt = UiBuilder::Place("HeaderAnimado", o, {0.5f, 1}, {0, -60}, {460, 100});
    UiBuilder::Box(animadaRt, {1, 0.85f, 0.4f, 1}, false);
    Animator* animada = Animado(animadaRt->gameObject(), ControladorCabecera());
    Image* logo = UiBuilder::Box(UiBuilder::Place("Logo", o, {0.5f, 1}, {0, -60}, {200, 80}), {1, 1, 1, 0.9f}, false);
    // Shown once the card is filled with a challenge that has a logo.
    logo->gameObject()->SetActive(false);
    Text* titulo = UiBuilder::Label(UiBuilder::Place("Titulo", o, {0.5f, 1}, {0, -60}, {440, 60}), "", 36);
    Text* disponible = Clave(UiBuilder::Place("NoDisponible", o, {0.5f, 0.5f}, {0, 0}, {440, 60}),
                             "challenge_unavailable", 28);
    // Star, scores, pips, price and prize hang from this one object, which the controller gets as
    // _challengeDataContainer, so a single switch hides them all. The title, the unavailable
    // notice and the four buttons are children of the card itself and need their own switches.
    RectTransform* datos = UiBuilder::Place("Datos", o, {0.5f, 0.5f}, {0, -40}, {480, 400});
    GameObject* d = datos->gameObject();
    Image* estrella = UiBuilder::Box(UiBuilder::Place("Estrella", d, {0, 1}, {40, -30}, {44, 44}), Color::White(), false);
    Text* veces = UiBuilder::Label(UiBuilder::Place("VecesGanado", d, {0, 1}, {90, -30}, {60, 44}), "", 26);
    Text* record = UiBuilder::Label(UiBuilder::Place("Record", d, {0.5f, 1}, {0, -80}, {440, 36}), "", 24);
    Text* actual = UiBuilder::Label(UiBuilder::Place("Actual", d, {0.5f, 1}, {0, -116}, {440, 36}), "", 24);
    std::vector<Ref<Image>> pips;
    // The offset centres the row on the card: with 6 pips, i = 0 gives (0 - 2.5) * 56 = -140 and i
    // = 5 gives 140. A step of 56 with pips 44 wide leaves gaps of 12.
    for (int i = 0; i < kPips; ++i)
        pips.emplace_back(UiBuilder::Box(
            UiBuilder::Place("Etapa" + std::to_string(i), d, {0.5f, 1}, {(i - (kPips - 1) / 2.f) * 56, -166}, {44, 20}),
            Color::White(), false));
    Clave(UiBuilder::Place("PrecioLabel", d, {0.5f, 1}, {-120, -214}, {200, 30}), "challenge_cost", 20);
    Image* moneda = UiBuilder::Box(UiBuilder::Place("MonedaPrecio", d, {0.5f, 1}, {-170, -250}, {36, 36}), Color::White(), false);
    Text* precio = UiBuilder::Label(UiBuilder::Place("Precio", d, {0.5f, 1}, {-100, -250}, {100, 36}), "", 28);
    Clave(UiBuilder::Place("PremioLabel", d, {0.5f, 1}, {120, -214}, {200, 30}), "challenge_prize", 20);
    Image* premio = UiBuilder::Box(UiBuilder::Place("MonedaPremio", d, {0.5f, 1}, {70, -250}, {36, 36}), Color::White(), false);
    Text* textoPremio = UiBuilder::Label(UiBuilder::Place("Premio", d, {0.5f, 1}, {140, -250}, {100, 36}), "", 28);
    Button* pagar = BotonClave("Pagar", o, {-115, -200}, {210, 64}, "challenge_pay", kPagar);
    Button* video = BotonClave("Video", o, {115, -200}, {210, 64}, "challenge_video", kVideo);
    // Continue and Unlock share one spot and span -150 to 150, which also overlaps Pay (-220 to
    // -10) and Video (10 to 220). Only Pay and Video fit side by side, so the other two each need
    // the row to themselves.
    Button* seguir = BotonClave("Continuar", o, {0, -200}, {300, 64}, "challenge_continue", kPagar);
    Button* desbloquear = BotonClave("Desbloquear", o, {0, -200}, {300, 64}, "challenge_unlock", kVideo);
    return o->AddComponentWith<ChallengeUiController>([&](ChallengeUiController& c) {
        c._challengeDataContainer = d;
        c._headerImage = header;
        c._logoImage = logo;
        c._skeleton = animada;
        c._challengeTitle = titulo;
        c._gemButton = pagar;
        c._videoButton = video;
        c._continueButton = seguir;
        c._unlock = desbloquear;
        c._availableText = disponible->gameObject();
        c._highScore = record;
        c._currentScore = actual;
        c._timesWon = veces;
        c._challengeProgress = pips;
        c._starImage = estrella;
        c._costCurrencyImage = moneda;
        c._costText = precio;
        c._rewardCurrencyImage = premio;
        c._rewardText = textoPremio;
    });
}

}  // namespace

// Builds the screen under `canvas` and returns its manager. `pestania` may be null: the screen is
// still built, but without an opening button and without the animators on the tab's own title.
ChallengesManager* ConstruirDesafios(GameObject* canvas, GameObject* pestania) {
    // The tab's placeholder gives way to the opening button.
    if (pestania)
        if (GameObject* pronto = pestania->FindChild("Pronto")) pronto->SetActive(false);
    // Stays null when there is no tab; the manager receives that null in _playThings, and the
    // listener below is skipped.
    GameObject* abrir = nullptr;
    if (pestania)
        abrir = BotonClave("AbrirDesafios", pestania, {0, 0}, {420, 110}, "challenge_open", {0.75f, 0.3f, 0.45f, 1})
                    ->gameObject();

    GameObject* raiz = UiBuilder::Fill("Desafios", canvas)->gameObject();
    RectTransform* fondoRt = UiBuilder::Fill("Fondo", raiz);
    Image* fondo = UiBuilder::Box(fondoRt, {0.05f, 0.05f, 0.2f, 1}, true);
    GameObject* f = fondoRt->gameObject();
    // The top colour fades down into the bottom one over the whole screen.
    RectTransform* arriba = UiBuilder::Fill("FondoArriba", f);
    Image* fondoArriba = UiBuilder::Icon(arriba, sprites::kDegradado, false, {0.2f, 0.3f, 0.7f, 1});
    Animator* sprayPantalla = Spray(f, {0, -110}, {640, 80});
    Text* tituloPantalla =
        Clave(UiBuilder::Place("Titulo", f, {0.5f, 1}, {0, -110}, {600, 60}), "menu_tab_challenges", 44);
    Animator* tituloDePantalla = Animado(tituloPantalla->gameObject(), ControladorTitulo());
    // The menu's own title of the tab, and a spray over its back.
    Animator* tituloDeMenu = nullptr;
    // This and tituloDeMenu remain null if the tab or its "Titulo" child is absent. The manager's
    // two lists still get two entries each, the second one null, so code that walks them has to
    // check.
    Animator* sprayMenu = nullptr;
    if (GameObject* t = pestania ? pestania->FindChild("Titulo") : nullptr) {
        tituloDeMenu = Animado(t, ControladorTitulo());
        RectTransform* rt = UiBuilder::Fill("Spray", t);
        UiBuilder::Box(rt, {0.95f, 0.35f, 0.55f, 0.2f}, false);
        sprayMenu = Animado(rt->gameObject(), ControladorTitulo());
    }
    const Color linea{0.9f, 0.9f, 1, 0.6f};
    RectTransform* lineaRt = UiBuilder::Place("Separador", f, {0.5f, 1}, {0, -165}, {1000, 4});
    // The resting colour goes in twice, once to paint the box and once to the slide effect, which
    // also gets the three flash colours. Both must stay equal for the line to start in its resting
    // look.
    Animator* separador = LineaDeSlide(UiBuilder::Box(lineaRt, linea, false), "LineaDesafios", linea,
                                       {Color{1, 0.4f, 0.7f, 1}, Color{0.4f, 0.9f, 1, 1}, Color{1, 0.85f, 0.3f, 1}});
    // The container has no size; it is only a point 40 below the middle. CrearCarta centres a card
    // on its parent, so each new card starts exactly on this point.
    RectTransform* cartas = UiBuilder::Place("Cartas", f, {0.5f, 0.5f}, {0, -40}, {0, 0});
    Button* atras = BotonClave("Atras", f, {-560, 300}, {120, 60}, "back", {0.35f, 0.3f, 0.45f, 1});
    Button* info = BotonClave("Info", f, {-440, 300}, {80, 60}, "challenge_info", {0.35f, 0.3f, 0.45f, 1});
    Image* infoImg = info->GetComponent<Image>();
    // The animator stays on the screen's root, which is never hidden, so a
    // trigger set while the background is off is taken when it shows.
    Animator* entrada = Animado(raiz, ControladorPantalla());
    // The group sits on the background while the animator and the fade component sit on the root,
    // so the fade covers the whole visible screen but is driven from an object that stays active.
    auto* grupo = f->AddComponent<CanvasGroup>();
    raiz->AddComponentWith<FundidoPorEstado>([&](FundidoPorEstado& fx) {
        fx.animator = entrada;
        fx.grupo = grupo;
        // Each row names a state of ControladorPantalla with its start and end pair: Abriendo goes
        // from {0, 0.94} to {1, 1}, Cerrando from {1, 1} to {0, 0.97}. The names are matched as
        // text, so renaming a state there means renaming it here.
        fx.tramos = {{"Abriendo", {0, 0.94f}, {1, 1}}, {"Cerrando", {1, 1}, {0, 0.97f}}};
    });
    // Starts hidden, in step with the graph's first state, Cerrada.
    f->SetActive(false);

    return raiz->AddComponentWith<ChallengesManager>([&](ChallengesManager& m) {
        m._backgroundImage = fondo;
        // The lambda captures nothing, so the manager can keep it and call it long after this
        // function has returned.
        m.cardTemplate = [](GameObject* parent) { return CrearCarta(parent); };
        m._challengesContainer = cartas;
        m._infoButtonImage = infoImg;
        m.title = {tituloDePantalla, tituloDeMenu};
        m.sprayTitle = {sprayPantalla, sprayMenu};
        m.anim = entrada;
        m._senLine = separador;
        m._infoButton = info;
        m._backButton = atras;
        // This is the same image as _backgroundImage above: a colour set through either field
        // shows in both, and it is the lower colour of the gradient.
        m._gradientDown = fondo;
        m._gradientUp = fondoArriba;
        m._playThings = abrir;
        if (abrir)
            if (Button* b = abrir->GetComponent<Button>())
                b->onClick.AddListener([] {
                    // The manager is looked up at the moment of the click, not captured, so a
                    // click with no manager alive does nothing.
                    if (ChallengesManager* s = ChallengesManager::Instance()) s->ShowChallengeCanvas(true);
                });
    });
}

// Builds the form hidden and returns its component. The seven rows come from one loop, and the
// submit button is wired here to the component's own handler.
PopupPlayerData* ConstruirFormularioContacto(GameObject* layer) {
    RectTransform* rt = UiBuilder::Place("PopupPlayerData", layer, {0.5f, 0.5f}, {0, 0}, {760, 640});
    UiBuilder::Box(rt, {0.13f, 0.12f, 0.2f, 1});
    GameObject* panel = rt->gameObject();
    Clave(UiBuilder::Place("Titulo", panel, {0.5f, 1}, {0, -40}, {700, 50}), "contact_title", 30);
    // The order is shared by three places: these keys, the lengths in kLargo and the assignments
    // from campos[0] to campos[6] below. Adding or moving a field means changing all three, and
    // the loop's count with them.
    static const char* const kCampos[] = {"contact_username", "contact_realname", "contact_mail", "contact_phone",
                                          "contact_address", "contact_city", "contact_dni"};
    // Lengths a person's data fit in; the back end keeps the record whole.
    static const int kLargo[] = {24, 80, 100, 30, 120, 60, 20};
    std::vector<InputField*> campos;
    for (int i = 0; i < 7; ++i) {
        // Rows go down from 215 in steps of 62, so the last one, i = 6, is at 215 - 372 = -157.
        // Its field ends at -182, clear of the submit button, whose top edge is at -238.
        float y = 215 - 62.f * static_cast<float>(i);
        Clave(UiBuilder::Place(std::string("Label_") + kCampos[i], panel, {0.5f, 0.5f}, {-220, y}, {260, 50}),
              kCampos[i], 22);
        RectTransform* f = UiBuilder::Place(std::string("Campo_") + kCampos[i], panel, {0.5f, 0.5f}, {130, y},
                                            {400, 50});
        UiBuilder::Box(f, {0.22f, 0.2f, 0.32f, 1});
        RectTransform* texto = UiBuilder::Fill("Text", f->gameObject());
        texto->sizeDelta = {-24, 0};  // a margin inside the field
        Text* t = UiBuilder::Label(texto, "", 22, TextAnchor::MiddleLeft);
        campos.push_back(f->gameObject()->AddComponentWith<InputField>([&](InputField& in) {
            // The label starts empty and is the field's display; the limit comes from the same
            // index as the key, so "contact_mail" gets 100.
            in.textComponent = t;
            in.characterLimit = kLargo[i];
        }));
    }
    auto* form = panel->AddComponentWith<PopupPlayerData>([&](PopupPlayerData& p) {
        p.username = campos[0];
        p.realname = campos[1];
        p.mail = campos[2];
        p.phone = campos[3];
        p.adress = campos[4];
        p.city = campos[5];
        p.dni = campos[6];
    });
    Button* enviar = BotonClave("Enviar", panel, {0, -270}, {260, 64}, "contact_submit", kPagar);
    // The listener holds a Ref and not the raw pointer, so it can find out that the form is gone
    // and then do nothing.
    enviar->onClick.AddListener([ref = Ref<PopupPlayerData>(form)] {
        if (PopupPlayerData* f = ref.Get()) f->OnSubmitButton();
    });
    panel->SetActive(false);
    return form;
}

}  // namespace game
