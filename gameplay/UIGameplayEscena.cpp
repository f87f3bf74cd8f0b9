// The song scene's HUD canvas: the score block, the pause button, the level
// name, the objective panel and the shields sit in the corners, clear of the
// highway in the middle; the pause and lose dialogs and the results screen
// cover the screen when shown.
#include <memory>
#include <tuple>

#include "backend/UIBannerHeightAdapter.h"
#include "core/state/GlobalData.h"
#include "editor/EditorSaveDialog.h"
#include "editor/EditorToolbar.h"
#include "editor/LevelNameValidator.h"
#include "gameplay/MngGameplay.h"
#include "gameplay/MngVidaYPuntos.h"
#include "gameplay/NoteHit.h"
#include "gameplay/RankUpdater.h"
#include "gameplay/UIGameplay.h"
#include "gameplay/UIPopLose.h"
#include "gameplay/UIPuntajeFinal.h"
#include "gameplay/UiPopPause.h"
#include "platform/ui/LayoutGroup.h"
#include "services/LanguageManager.h"
#include "services/Sprites.h"

namespace game {

using platform::Color;
using platform::GameObject;
using platform::TextAnchor;
using platform::Vector2;

namespace {

// One row of the versus box: a player's name, score and score bar.
struct FilaVersus {
    // These pointers do not own anything: the objects belong to the scene tree, and the row is
    // just a way to carry three results out of the filaVersus helper until the HUD's links are
    // filled at the end.
    platform::Text* nombre;
    platform::Text* puntaje;
    platform::Image* barra;
};

// Anchor points as fractions of the parent, x from left to right and y from bottom to top.
// Colocado uses the same point as the pivot, so {190, -20} with kArribaIzq puts an object's top
// left corner 190 units right of and 20 units below its parent's. Anything hung from the top
// therefore needs a negative y to go down.
constexpr Vector2 kArribaIzq{0, 1};
constexpr Vector2 kArribaDer{1, 1};
constexpr Vector2 kCentro{0.5f, 0.5f};
constexpr Vector2 kAbajo{0.5f, 0};
// Also handed to the HUD as colorBorrarApagado, so that the erase button, when off, looks like the
// other labelled buttons. Changing it here changes both.
constexpr Color kFondoBoton{0.16f, 0.15f, 0.25f, 0.85f};
// The backing of the score boxes, the objective panel and the unfilled part of the bars.
constexpr Color kApagado{0.25f, 0.25f, 0.3f, 0.9f};

// A container filling its parent.
GameObject* Nodo(const std::string& name, GameObject* parent, bool active = true) {
    // Stretching ties the rectangle to the parent's, so children placed inside can use the
    // parent's corners and centre as their own. Use Colocado when a size of its own is needed.
    GameObject* o = GameObject::Create(name, parent);
    platform::RectTransform::Of(o)->Stretch();
    if (!active) o->SetActive(false);
    return o;
}

// An object of `size` whose pivot sits on the anchor point `anchor` of its
// parent, moved by `pos` (canvas units).
GameObject* Colocado(const std::string& name, GameObject* parent, Vector2 anchor, Vector2 pos, Vector2 size,
                     bool active = true) {
    GameObject* o = GameObject::Create(name, parent);
    platform::RectTransform* rt = platform::RectTransform::Of(o);
    // With both anchors on one point the parent's size drops out, which makes sizeDelta the
    // object's whole size. On a stretched object, such as one from Nodo, the same field would only
    // be a difference from the parent's size.
    rt->anchorMin = rt->anchorMax = rt->pivot = anchor;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    if (!active) o->SetActive(false);
    return o;
}

platform::Image* Caja(GameObject* o, Color color, bool takesPointer = false) {
    auto* i = o->AddComponent<platform::Image>();
    i->color = color;
    // Off unless asked for, so decorations let a press through to whatever lies behind them.
    // Buttons, the full-screen panels, the editor's slider, the name field and the leaving cover
    // pass true because they have to catch it.
    i->raycastTarget = takesPointer;
    return i;
}

platform::Text* Rotulo(GameObject* o, const std::string& text, int size, TextAnchor alignment) {
    auto* t = o->AddComponent<platform::Text>();
    t->text = text;
    t->fontSize = size;
    t->alignment = alignment;
    // A label lies over its button's box; since it ignores the pointer, the box is what gets hit.
    t->raycastTarget = false;
    return t;
}

platform::Text* Texto(const std::string& name, GameObject* parent, Vector2 anchor, Vector2 pos, Vector2 size,
                      int fontSize, TextAnchor alignment = TextAnchor::MiddleCenter, const std::string& text = {}) {
    return Rotulo(Colocado(name, parent, anchor, pos, size), text, fontSize, alignment);
}

// Centred texts of a full-screen panel, by height from the centre.
platform::Text* Linea(const std::string& name, GameObject* parent, float y, int fontSize, float width = 900) {
    // The box is 1.6 times the font size high, enough for one line: size 30 gives 48 units. The
    // pivot is the centre, so `y` is the middle of the line and not its top.
    return Texto(name, parent, kCentro, {0, y}, {width, fontSize * 1.6f}, fontSize);
}

platform::Button* Boton(const std::string& name, GameObject* parent, Vector2 anchor, Vector2 pos, Vector2 size,
                        const std::string& label) {
    GameObject* o = Colocado(name, parent, anchor, pos, size);
    Caja(o, kFondoBoton, true);
    auto* b = o->AddComponent<platform::Button>();
    // The label's name is the button's name plus "Label". BotonConIcono and the triple offer look
    // the label up by that name to move or hide it, so the suffix has to stay the same in all
    // three places.
    GameObject* l = Nodo(name + "Label", o);
    // The text takes 45% of the button's height, cut to a whole number: a button 64 high gets size
    // 28. Callers with long texts set a smaller size afterwards.
    Rotulo(l, label, static_cast<int>(size.y * 0.45f), TextAnchor::MiddleCenter);
    return b;
}

platform::Button* BotonCentrado(const std::string& name, GameObject* parent, Vector2 pos, const std::string& label,
                                Vector2 size = {200, 80}) {
    return Boton(name, parent, kCentro, pos, size, label);
}

// An image showing a sprite in its own colours.
platform::Image* Icono(GameObject* o, const char* sprite, bool takesPointer = false) {
    // White leaves the sprite untinted, because an image's colour multiplies its picture.
    auto* i = Caja(o, Color::White(), takesPointer);
    i->sprite = sprite;
    return i;
}

// A button that is its picture.
platform::Button* BotonIcono(const std::string& name, GameObject* parent, Vector2 anchor, Vector2 pos, float size,
                             const char* sprite) {
    GameObject* o = Colocado(name, parent, anchor, pos, {size, size});
    // There is no box or label here, so the picture itself has to take the pointer. Looking for a
    // text under such a button finds none.
    Icono(o, sprite, true);
    return o->AddComponent<platform::Button>();
}

platform::Button* BotonIconoCentrado(const std::string& name, GameObject* parent, Vector2 pos, const char* sprite,
                                     float size = 110) {
    return BotonIcono(name, parent, kCentro, pos, size, sprite);
}

// A labelled button with its picture inside, at the left (or the right) of
// the label; `giro` turns the picture (degrees, counter-clockwise).
platform::Button* BotonConIcono(const std::string& name, GameObject* parent, Vector2 anchor, Vector2 pos,
                                Vector2 size, const char* sprite, const std::string& label, bool iconoALaDerecha = false,
                                float giro = 0) {
    platform::Button* b = Boton(name, parent, anchor, pos, size, label);
    // The picture is 80% of the button's height with a margin of 10%, and `borde` is the distance
    // from the button's edge to the picture's centre. For a height of 64 the picture is 51.2 wide,
    // the margin 6.4, and the centre lies 6.4 + 25.6 = 32 units in.
    const float lado = size.y * 0.8f, borde = size.y * 0.1f + lado / 2;
    Vector2 punto = iconoALaDerecha ? Vector2{1, 0.5f} : Vector2{0, 0.5f};
    GameObject* icono = Colocado("Icono", b->gameObject(), punto, {iconoALaDerecha ? -borde : borde, 0}, {lado, lado});
    // Colocado left the pivot on the button's edge. Moving it to the middle makes `borde` measure
    // to the picture's centre and lets the turn below spin the picture in place; around an edge
    // pivot, 180 degrees would swing it out of the button.
    platform::RectTransform::Of(icono)->pivot = {0.5f, 0.5f};
    icono->transform().localRotation = platform::Quaternion::Euler({0, 0, giro});
    Icono(icono, sprite);
    if (auto* l = b->gameObject()->FindChild(name + "Label")) {
        platform::RectTransform* rt = platform::RectTransform::Of(l);
        // Without a label the picture has the button to itself: the label is hidden but still
        // exists, and the picture's anchor and position both go to the centre. Resetting only one
        // of them would leave it off to a side.
        if (label.empty()) {
            l->SetActive(false);
            platform::RectTransform::Of(icono)->anchorMin = platform::RectTransform::Of(icono)->anchorMax = {0.5f, 0.5f};
            platform::RectTransform::Of(icono)->anchoredPosition = {0, 0};
        } else if (iconoALaDerecha) {
            // The label gives up the picture's width and margin on that side, so it is centred in
            // what remains. At a height of 64 its right edge moves in by 51.2 + 6.4 = 57.6,
            // exactly where the picture starts.
            rt->SetOffsetMax({-(lado + size.y * 0.1f), 0});
        } else {
            // The same inset from the left edge, where a positive offset moves inwards.
            rt->SetOffsetMin({lado + size.y * 0.1f, 0});
        }
    }
    return b;
}

GameObject* PanelCompleto(const std::string& name, GameObject* parent, float alpha) {
    // Built hidden; whoever opens the dialog activates it. Its backing takes the pointer, so while
    // it shows, a press beside the dialog's buttons stops here and does not reach the HUD behind.
    GameObject* o = Nodo(name, parent, false);
    Caja(o, Color{0, 0, 0, alpha}, true);
    return o;
}

// Hands the objective animator's fade events to the HUD.
class FundidoDelHud : public platform::Component, public platform::IAnimationEventReceiver {
public:
    // This component only reacts to animation events, so it stays out of the per-frame updates.
    FundidoDelHud() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }
    // Empty until the last step of CrearEnEscena, because the HUD component is created after the
    // objective panel. An event that comes before that is accepted and does nothing.
    platform::Ref<UIGameplay> hud;
    bool OnAnimationEvent(const std::string& name, int) override {
        UIGameplay* h = hud.Get();
        // The two known names return true even when there is no HUD to call, since the answer
        // tells whether the event is known here and not whether anything faded. Other names return
        // false.
        if (name == "SettearAlphaZero") {
            if (h) h->SettearAlphaZero();
            return true;
        }
        if (name == "FadearIn") {
            if (h) h->FadearIn();
            return true;
        }
        return false;
    }
};

std::shared_ptr<platform::AnimatorController> ControladorObjetivo() {
    auto c = std::make_shared<platform::AnimatorController>();
    // No transition joins these states, so a change has to be asked for by name. The names other
    // than "Oculto" are the ones the HUD keeps in estadoObjetivo; renaming one here means renaming
    // it there. In "Start" both events sit at time 0 and their order counts: the graphics are
    // cleared first and the fade to full follows. The other way round, the clearing would come on
    // top of a fade that had just begun.
    c->AddState("Oculto", 1, true);
    // The panel fades in as it is first shown.
    c->AddState("Start", 0.5f).AddEvent(0, "SettearAlphaZero").AddEvent(0, "FadearIn");
    // These carry no fade events, so moving to one of them leaves the panel's alpha as it is.
    for (const char* s : {"Restart", "Cumplido", "Fallado"}) c->AddState(s, 0.5f);
    return c;
}

std::shared_ptr<platform::AnimatorController> ControladorEstrella() {
    auto c = std::make_shared<platform::AnimatorController>();
    // The name has to match the HUD's floatEstadoEstrella, which is "porcentaje" by default. The
    // single state does nothing visible with the value; what the player sees filling is the
    // separate image listed in rellenosEstrellas.
    c->AddParameter("porcentaje", platform::AnimatorParameterType::Float);
    c->AddState("Estrella", 1, true);
    return c;
}

// A results star: empty until the screen sets its "porcentaje", then full with
// its sound.
std::shared_ptr<platform::AnimatorController> ControladorEstrellaResultado() {
    auto c = std::make_shared<platform::AnimatorController>();
    c->AddParameter("porcentaje", platform::AnimatorParameterType::Float);
    c->AddState("Vacia", 1, true);
    c->AddState("Llena", 0.3f).AddEvent(0, "PlaySonidoEstrella");
    // The test is strictly greater, so a value of exactly 0.5 leaves the star empty and 1 fills
    // it. There is no transition back: once full, a star stays full even if the value drops. The
    // sound event sits at the start of "Llena", which ties the sound to the moment the star fills.
    c->AddTransition("Vacia", "Llena").Greater("porcentaje", 0.5f);
    return c;
}

// Fills a results star's picture when its animator reaches the full state.
class RellenoEstrella : public platform::Component, public platform::IStateHook {
public:
    platform::Ref<platform::Image> relleno;
    void OnStateEnter(platform::Animator&, const platform::AnimatorStateInfo& s) override {
        // Results stars are either full or empty, unlike the HUD's stars, which can show a partial
        // fill. Any state other than "Llena" empties the picture, so entering "Vacia" also resets
        // it.
        if (platform::Image* i = relleno.Get()) i->fillAmount = s.IsName("Llena") ? 1.f : 0.f;
    }
};

// The results' formats in the language shown ("Perfect notes", "Notas
// Perfecto"; "65.42%"), set as the screen opens and when the language changes;
// a key without a text keeps the format there is.
class FormatosDeResultados : public platform::Component {
public:
    // Set once the results screen has been created; until then Aplicar has nothing to write to and
    // returns.
    platform::Ref<UIPuntajeFinal> resultados;

protected:
    void Awake() override {
        wantsUpdate_ = wantsLateUpdate_ = false;
        // The scoped listener is a member, so it is dropped along with the component and the
        // captured `this` cannot be called after it is gone.
        listener_ = platform::ScopedListener<>(LanguageManager::onChangeLanguage, [this] { Aplicar(); });
    }
    void OnEnable() override { Aplicar(); }

private:
    static void Poner(std::string& formato, const char* clave) {
        std::string texto = LanguageManager::Trad(clave);
        // NO_WORD is a marker and not a text, so it must not end up in a format. When a key is
        // missing in the new language, the format of the language shown before remains.
        if (texto != LanguageManager::NO_WORD) formato = texto;
    }
    void Aplicar() {
        UIPuntajeFinal* r = resultados.Get();
        if (!r) return;
        Poner(r->formatoPorcentajePrecision, "results_precision_format");
        // Each row holds its own copy of the format, so the first row and the rows of the list are
        // written one by one. Empty links are skipped.
        if (UICantidadNotasPrecision* p = r->primerCantidadNotas.Get()) Poner(p->formatoTextoNombreNotas, "results_notes_format");
        for (const auto& fila : r->uiCantidadNotas)
            if (UICantidadNotasPrecision* f = fila.Get()) Poner(f->formatoTextoNombreNotas, "results_notes_format");
    }
    platform::ScopedListener<> listener_;
};

}  // namespace

UIGameplay* UIGameplay::CrearEnEscena(MngGameplay* gameplay, MngVidaYPuntos* vidaYPuntos, GameObject* parent) {
    GameObject* root = Nodo("UIGameplay", parent);
    // The scale depends on whether width or height is matched. With the height matched, a 1920 by
    // 1080 window has a scale of 1080 / 960 = 1.125 and is about 1707 units wide, which is why
    // rows wider than 540, such as the editor's slider with its jumps, have room there.
    auto* canvas = root->AddComponentWith<platform::Canvas>([](platform::Canvas& c) {
        c.referenceResolution = {540, 960};
        c.sortingOrder = 10;
    });
    // Without a raycaster on the canvas, presses would not reach any of the buttons below.
    root->AddComponent<platform::GraphicRaycaster>();

    // The play half. Children are made from back to front throughout this method: a backing comes
    // before its text, and the dialogs come after the HUD they cover. Keep that order when adding
    // something, or it may be hidden by what follows.
    GameObject* jugando = Nodo("Jugando", root);

    // The score block, top left but short of the corner, where the scene's
    // background stays bare.
    GameObject* contScore = Colocado("Puntaje", jugando, kArribaIzq, {190, -20}, {400, 250});
    // Two boxes of 190 with a gap of 20 fill the block's width of 400. The combo and bonus texts
    // are placed in the block itself and not inside these boxes, so moving a box means moving its
    // label and value too.
    auto* bgCombo = Caja(Colocado("FondoCombo", contScore, kArribaIzq, {0, -104}, {190, 76}), kApagado);
    auto* bgBonus = Caja(Colocado("FondoBonus", contScore, kArribaIzq, {210, -104}, {190, 76}), kApagado);
    platform::Text* puntos = Texto("Puntos", contScore, kArribaIzq, {0, 0}, {400, 64}, 52, TextAnchor::MiddleLeft, "000000");
    platform::Text* comboLabel = Texto("ComboLabel", contScore, kArribaIzq, {10, -106}, {170, 28}, 20, TextAnchor::MiddleLeft);
    platform::Text* combo = Texto("Combo", contScore, kArribaIzq, {10, -134}, {170, 44}, 34, TextAnchor::MiddleLeft, "0");
    platform::Text* bonusLabel = Texto("BonusLabel", contScore, kArribaIzq, {220, -106}, {170, 28}, 20, TextAnchor::MiddleLeft);
    platform::Text* bonus = Texto("Bonus", contScore, kArribaIzq, {220, -134}, {170, 44}, 34, TextAnchor::MiddleLeft, "x1");
    GameObject* vidaObj = Colocado("Vida", contScore, kArribaIzq, {0, -72}, {400, 22});
    Caja(vidaObj, kApagado);
    GameObject* rellenoVida = Nodo("Relleno", vidaObj);
    // Kept in a variable because the HUD needs the image as sliderVidaFill, while the slider only
    // needs its rectangle.
    auto* fill = Caja(rellenoVida, Color::White());
    auto* slider = vidaObj->AddComponentWith<platform::Slider>([&](platform::Slider& s) {
        s.fillRect = rellenoVida->GetComponent<platform::RectTransform>();
        // The bar shows the life and must not be dragged by the player.
        s.interactable = false;
    });
    // Starts full. The quiet setter avoids raising a change event for a value that is no change in
    // the game.
    slider->SetValueWithoutNotify(1);
    GameObject* estrellas = Colocado("Estrellas", contScore, kArribaIzq, {0, -194}, {400, 50});
    // The player's name under the stars.
    platform::Text* nombreTexto =
        Texto("NombreJugador", contScore, kArribaIzq, {0, -248}, {400, 30}, 22, TextAnchor::MiddleLeft);
    // The component sits on the text's own object and gets the text as a link.
    auto* nombreJugador =
        nombreTexto->gameObject()->AddComponentWith<TextUserName>([&](TextUserName& t) { t.text = nombreTexto; });
    auto controladorEstrella = ControladorEstrella();
    std::vector<Ref<platform::Image>> rellenos;
    // The stars are 58 apart and 52 wide, so the five take 4 * 58 + 52 = 284 of the 400 units.
    // `rellenos` is filled in the same order, which makes index 0 the leftmost star.
    for (int i = 0; i < 5; ++i) {
        GameObject* e = Colocado("Estrella" + std::to_string(i + 1), estrellas, kArribaIzq, {i * 58.f, 0}, {52, 52});
        Icono(e, sprites::kEstrellaInactiva);
        e->AddComponent<platform::Animator>()->SetController(controladorEstrella);
        auto* r = Icono(Nodo("Relleno", e), sprites::kEstrellaActiva);
        // fillAmount only has an effect on a Filled image. At 0 the active star is fully hidden
        // and the inactive one behind it shows.
        r->type = platform::ImageType::Filled;
        r->fillAmount = 0;
        rellenos.emplace_back(r);
    }

    // The top right: pause button, level name, objective panel and shields.
    platform::Button* pausa = BotonIcono("BotonPausa", jugando, kArribaDer, {-20, -20}, 90, sprites::kPausa);
    // The pause button covers the 110 units nearest the right edge (20 of margin and 90 of width),
    // so the name ends at 130 and leaves a gap of 20. Being right-aligned, a longer name grows
    // away from the button.
    platform::Text* levelName = Texto("NombreNivel", jugando, kArribaDer, {-130, -40}, {420, 50}, 32, TextAnchor::MiddleRight);
    GameObject* contObjetivo = Colocado("Objetivo", jugando, kArribaDer, {-20, -130}, {420, 140});
    auto* bgObjetivo = Caja(contObjetivo, kApagado);
    auto* objetivoAnim = contObjetivo->AddComponent<platform::Animator>();
    objetivoAnim->SetController(ControladorObjetivo());
    platform::Text* objetivoTitle = Texto("Titulo", contObjetivo, kArribaIzq, {14, -8}, {392, 34}, 24, TextAnchor::MiddleLeft);
    platform::Text* objetivo = Texto("Texto", contObjetivo, kArribaIzq, {14, -44}, {392, 70}, 22, TextAnchor::UpperLeft);
    // Hidden at first, as not every objective has an extra line.
    GameObject* contExtra = Colocado("Extra", contObjetivo, kArribaIzq, {14, -96}, {392, 40}, false);
    platform::Text* extra = Rotulo(Nodo("TextoExtra", contExtra), "", 22, TextAnchor::MiddleLeft);
    contObjetivo->AddComponentWith<PopObjetivo>([&](PopObjetivo& p) { p.textObjetivo = objetivo; });
    // Its link to the HUD is filled at the very end, when the HUD component exists.
    auto* fundido = contObjetivo->AddComponent<FundidoDelHud>();

    // The song's progress, under the score block; it only shows.
    GameObject* progreso = Colocado("SliderCancionPlay", contScore, kArribaIzq, {0, -282}, {400, 10});
    Caja(progreso, kApagado);
    GameObject* rellenoProgreso = Nodo("Relleno", progreso);
    Caja(rellenoProgreso, Color{0.35f, 0.85f, 1.0f, 0.9f});
    auto* sliderPlay = progreso->AddComponentWith<platform::Slider>([&](platform::Slider& s) {
        s.fillRect = rellenoProgreso->GetComponent<platform::RectTransform>();
        s.interactable = false;
    });
    // Starts at the beginning of the song, again without a change event.
    sliderPlay->SetValueWithoutNotify(0);

    GameObject* escudos = Colocado("Escudos", jugando, kArribaDer, {-20, -290}, {200, 60});
    std::vector<Ref<platform::Animator>> iconos;
    for (int i = 0; i < 3; ++i) {
        // The icons hang from the right corner and step 66 units to the left, so the first shield
        // is the rightmost and the third covers 132 to 188 of the 200 units. They start hidden.
        GameObject* icono = Colocado("Escudo" + std::to_string(i + 1), escudos, kArribaDer, {-i * 66.f, 0}, {56, 56}, false);
        Icono(icono, sprites::kEscudo);
        iconos.emplace_back(icono->AddComponent<platform::Animator>());
    }
    // The editor's half: the note count top left with the toolbar under it, the
    // save button top right, the song slider and the jumps along the bottom.
    GameObject* editando = Nodo("Editando", root, false);
    GameObject* contCuenta = Colocado("CantidadNotas", editando, kArribaIzq, {190, -20}, {300, 70});
    // The count is written twice: a dark copy 3 units right and 3 down, and the bright one made
    // after it so that it lies on top. Both texts have to be given the same string, or the shadow
    // shows another number.
    platform::Text* cuentaSombra = Rotulo(Colocado("Sombra", contCuenta, kArribaIzq, {3, -3}, {300, 70}), "", 48,
                                          TextAnchor::MiddleLeft);
    cuentaSombra->color = Color{0, 0, 0, 0.6f};
    platform::Text* cuentaFill = Rotulo(Nodo("Relleno", contCuenta), "", 48, TextAnchor::MiddleLeft);
    // The four toolbar labels start empty; their texts are linked to the HUD below so that they
    // can be written in the player's language.
    platform::Button* limpiar = Boton("BotonLimpiar", editando, kArribaIzq, {190, -110}, {240, 64}, "");
    platform::Button* deshacer = Boton("BotonDeshacer", editando, kArribaIzq, {190, -186}, {240, 64}, "");
    platform::Button* borrar = Boton("BotonBorrarNotas", editando, kArribaIzq, {190, -262}, {240, 64}, "");
    platform::Button* compartir = Boton("BotonCompartir", editando, kArribaIzq, {190, -338}, {240, 64}, "");
    // The same place and picture as the play half's pause button. They do not collide as long as
    // just one of the two halves is active.
    platform::Button* guardar = BotonIcono("BotonGuardar", editando, kArribaDer, {-20, -20}, 90, sprites::kPausa);
    GameObject* barra = Colocado("SliderCancion", editando, kAbajo, {0, 40}, {700, 36});
    // Unlike the play half's bar, this one takes the pointer and its slider is left interactable,
    // because the editor moves through the song by dragging it.
    Caja(barra, kApagado, true);
    GameObject* rellenoBarra = Nodo("Relleno", barra);
    Caja(rellenoBarra, Color{0.35f, 0.85f, 1.0f, 0.9f});
    auto* sliderEdit = barra->AddComponentWith<platform::Slider>(
        [&](platform::Slider& s) { s.fillRect = rellenoBarra->GetComponent<platform::RectTransform>(); });
    // The jumps: the same arrow, turned back for the one that goes back.
    platform::Button* atras =
        BotonConIcono("BotonSaltoAtras", editando, kAbajo, {-430, 26}, {130, 64}, sprites::kSiguiente, "1s", false, 180);
    // The labels "1s" and "0.8s" are fixed texts that repeat the defaults of tiempoSaltadoAtras
    // and tiempoSaltadoAdelante; a change to either time needs its label changed too. The slider
    // ends 350 units from the centre and the buttons start at 430 - 65 = 365, which leaves 15
    // between them.
    platform::Button* adelante =
        BotonConIcono("BotonSaltoAdelante", editando, kAbajo, {430, 26}, {130, 64}, sprites::kSiguiente, "0.8s", true);
    auto* toolbar = editando->AddComponentWith<EditorToolbar>([&](EditorToolbar& t) { t.gameplay = gameplay; });

    // Empty holders that the HUD switches on and off by bonus tier; the effects go inside them.
    // They come before the dialogs, which therefore cover them.
    GameObject* aura2 = Nodo("AuraX2", root, false);
    GameObject* aura3 = Nodo("AuraX3", root, false);
    GameObject* aura4 = Nodo("AuraX4", root, false);
    GameObject* cartel = Nodo("CartelAura", root, false);

    // The pause dialog.
    GameObject* pausaObj = PanelCompleto("PopPausa", root, 0.7f);
    platform::Text* pTitle = Linea("Titulo", pausaObj, 300, 56);
    platform::Text* pNivel = Linea("Nivel", pausaObj, 220, 30);
    GameObject* pausaJugando = Nodo("Jugando", pausaObj);
    // The pause dialog asks for a banner: room for it once its height is known.
    GameObject* rellenoBanner = Colocado("BannerRelleno", pausaObj, kAbajo, {0, 0}, {720, 0});
    // The filler has a height of 0, so nothing of it shows until a banner height is applied.
    Caja(rellenoBanner, Color{0, 0, 0, 1});
    rellenoBanner->AddComponentWith<UIBannerHeightAdapter>([](UIBannerHeightAdapter& a) { a.isBlackFiller = true; });
    pausaJugando->AddComponent<UIBannerHeightAdapter>();
    platform::Button* resume = BotonIconoCentrado("Reanudar", pausaJugando, {-240, 40}, sprites::kJugar);
    platform::Button* pReplay = BotonIconoCentrado("Repetir", pausaJugando, {0, 40}, sprites::kRepetir);
    platform::Button* pMenu = BotonIconoCentrado("Menu", pausaJugando, {240, 40}, sprites::kMenu);
    // This button has the same position as the replay button, so the two must not show together:
    // the dialog uses either replay with the menu at the side, or this one in the middle.
    platform::Button* pMenuCentrado = BotonIconoCentrado("MenuCentrado", pausaJugando, {0, 40}, sprites::kMenu);
    platform::Button* pEditar = BotonCentrado("Editar", pausaJugando, {0, -50}, "", {240, 60});

    // The save dialog: the note count, the level's name, then keep editing,
    // save and play, save and exit, exit without saving.
    GameObject* pausaEditando = Nodo("Editando", pausaObj, false);
    GameObject* lineaCuenta = Colocado("CantidadNotas", pausaEditando, kCentro, {0, 150}, {500, 50});
    platform::Text* pCuentaSombra = Rotulo(Colocado("Sombra", lineaCuenta, kCentro, {2, -2}, {500, 50}), "", 34,
                                           TextAnchor::MiddleCenter);
    pCuentaSombra->color = Color{0, 0, 0, 0.6f};
    platform::Text* pCuentaFill = Rotulo(Nodo("Relleno", lineaCuenta), "", 34, TextAnchor::MiddleCenter);
    // The box behind the field takes the pointer so that a press anywhere on it reaches the field,
    // and not only a press on the letters.
    GameObject* campoObj = Colocado("NombreNivel", pausaEditando, kCentro, {0, 70}, {600, 70});
    Caja(campoObj, Color{0.1f, 0.1f, 0.16f, 1}, true);
    platform::Text* campoTexto = Rotulo(Colocado("Texto", campoObj, kCentro, {0, 0}, {570, 70}), "", 32,
                                        TextAnchor::MiddleLeft);
    // The same rectangle and size as the typed text, at 45% alpha, so the hint sits exactly where
    // the name will appear.
    platform::Text* campoPlaceholder = Rotulo(Colocado("Placeholder", campoObj, kCentro, {0, 0}, {570, 70}), "", 32,
                                              TextAnchor::MiddleLeft);
    campoPlaceholder->color = Color{1, 1, 1, 0.45f};
    auto* campo = campoObj->AddComponentWith<platform::InputField>([&](platform::InputField& f) {
        f.textComponent = campoTexto;
        f.characterLimit = 40;
    });
    // Placed on the same object as the input field, and after it, since the field is what it works
    // beside.
    campoObj->AddComponent<LevelNameValidator>();
    platform::Button* seguir =
        BotonConIcono("Seguir", pausaEditando, kCentro, {-345, -30}, {210, 70}, sprites::kJugar, "");
    // The four buttons stand 230 apart and are 210 wide, which leaves gaps of 20. The sound,
    // vibration, quality and width row below uses the same four columns.
    platform::Button* guardarYJugar = BotonCentrado("GuardarYJugar", pausaEditando, {-115, -30}, "", {210, 70});
    platform::Button* guardarYSalir = BotonCentrado("GuardarYSalir", pausaEditando, {115, -30}, "", {210, 70});
    platform::Button* salir = BotonCentrado("SalirSinGuardar", pausaEditando, {345, -30}, "", {210, 70});
    // Created before UiPopPause because that component takes a pointer to it. This one is given
    // the controller and the name field; the buttons that save or exit are linked to UiPopPause
    // instead.
    auto* dialogo = pausaObj->AddComponentWith<EditorSaveDialog>([&](EditorSaveDialog& d) {
        d.gameplay = gameplay;
        d.campo = campo;
    });
    platform::Button* pSound = BotonCentrado("Sonido", pausaObj, {-345, -140}, "", {210, 64});
    platform::Button* pVibration = BotonCentrado("Vibracion", pausaObj, {-115, -140}, "", {210, 64});
    platform::Button* pQuality = BotonCentrado("Calidad", pausaObj, {115, -140}, "", {210, 64});
    platform::Button* pAncho = BotonCentrado("Ancho", pausaObj, {345, -140}, "", {210, 64});
    // Their texts ("Rail width: x1.5", "Vibración: No") fit one line.
    for (platform::Button* b : {pSound, pVibration, pQuality, pAncho})
        if (auto* t = b->GetComponentInChildren<platform::Text>(true)) t->fontSize = 22;
    auto* popPausa = pausaObj->AddComponentWith<UiPopPause>([&](UiPopPause& p) {
        p.textTitle = pTitle;
        p.textNivelCancion = pNivel;
        p.btnReplay = pReplay;
        p.btnMenu = pMenu;
        p.btnMenuCentrado = pMenuCentrado;
        p.btnSound = pSound;
        p.btnVibration = pVibration;
        p.btnQuality = pQuality;
        p.btnAncho = pAncho;
        // The `true` includes inactive objects in the search. The dialog is hidden while it is
        // being built, and without it the texts would not be found. The same holds for the other
        // lookups of this kind in the method.
        p.soundButtonText = pSound->GetComponentInChildren<platform::Text>(true);
        p.vibrationButtonText = pVibration->GetComponentInChildren<platform::Text>(true);
        p.qualityButtonText = pQuality->GetComponentInChildren<platform::Text>(true);
        p.anchoText = pAncho->GetComponentInChildren<platform::Text>(true);
        p.textCantNotasSombra = pCuentaSombra;
        p.textCantNotasFill = pCuentaFill;
        p.placeHolder = campoPlaceholder;
        p.textInput = campo;
        p.cancionText = lineaCuenta;
        p.botonEditar = pEditar;
        p.placeholderText = campoPlaceholder;
        p.editarText = pEditar->GetComponentInChildren<platform::Text>(true);
        p.saveAndPlayText = guardarYJugar->GetComponentInChildren<platform::Text>(true);
        p.saveAndExitText = guardarYSalir->GetComponentInChildren<platform::Text>(true);
        p.exitText = salir->GetComponentInChildren<platform::Text>(true);
        p.btnSaveAndPlay = guardarYJugar;
        p.btnSaveAndExit = guardarYSalir;
        p.btnExit = salir;
        p.dialogoEditor = dialogo;
    });

    // Online: the versus bars, the player's above the rival's, top right
    // (an online level has no objective panel there).
    // Below the wallet bar, which shows over the top right on the results.
    GameObject* versus = Colocado("Versus", jugando, kArribaDer, {-20, -125}, {440, 120}, false);
    Caja(versus, Color{0, 0, 0, 0.35f});
    // Builds one player's row. The second row starts 56 units below the first and is 50 high, so
    // it ends at 64 + 50 = 114 inside the box of 120. The name takes 310 units from the left and
    // the score 100 from the right, which leaves 10 between them in the 420.
    auto filaVersus = [&](const char* name, float y, Color color) {
        GameObject* f = Colocado(name, versus, kArribaIzq, {10, y}, {420, 50});
        // The name on one line in the room the score leaves it.
        platform::Text* nombre = Texto("Nombre", f, kArribaIzq, {0, 0}, {310, 24}, 20, TextAnchor::MiddleLeft);
        nombre->wrap = false;
        platform::Text* puntaje = Texto("Puntaje", f, kArribaDer, {0, 0}, {100, 24}, 22, TextAnchor::MiddleRight, "000000");
        // The backing has the same rectangle as the bar after it, so the part that is not filled
        // yet shows in grey.
        Caja(Colocado("Fondo", f, kArribaIzq, {0, -28}, {420, 16}), kApagado);
        platform::Image* barra = Caja(Colocado("Barra", f, kArribaIzq, {0, -28}, {420, 16}), color);
        barra->type = platform::ImageType::Filled;
        barra->fillMethod = platform::FillMethod::Horizontal;
        // Both bars start empty, to match the score texts at zero.
        barra->fillAmount = 0;
        return FilaVersus{nombre, puntaje, barra};
    };
    // Plain variables, not structured bindings: the component's set-up lambda
    // below captures them (clang before 16 refuses captured bindings).
    const FilaVersus fila1 = filaVersus("Jugador1", -8, Color{0.3f, 0.8f, 0.45f, 1});
    const FilaVersus fila2 = filaVersus("Jugador2", -64, Color{0.9f, 0.35f, 0.35f, 1});

    // The lose dialog.
    GameObject* perdioObj = PanelCompleto("PopPerdio", root, 0.7f);
    GameObject* contRevivir = Colocado("Revivir", perdioObj, kCentro, {0, 40}, {600, 220});
    // The button, the healing text and the countdown share one container, so the whole offer can
    // be hidden at once. The button that declines it hangs from the dialog itself and has to be
    // hidden separately.
    platform::Button* revivir = BotonCentrado("BotonRevivir", contRevivir, {0, -20}, "", {320, 90});
    // The revive is a video's reward: its button says so.
    Icono(Colocado("IconoVideo", revivir->gameObject(), {0, 0.5f}, {14, 0}, {60, 60}), sprites::kVideo);
    platform::Text* curacion = Texto("Curacion", contRevivir, kCentro, {0, 70}, {600, 40}, 26);
    platform::Text* timer = Texto("Cuenta", contRevivir, kCentro, {220, -20}, {90, 90}, 48);
    platform::Button* noRevivir = BotonCentrado("BotonNoRevivir", perdioObj, {0, -120}, "", {320, 70});
    // Two alternative headings: this line and the one below it for a plain loss, and the two after
    // them for a missed objective. Their heights overlap, so only one pair may show at a time.
    platform::Text* perdiste = Linea("Perdiste", perdioObj, 280, 44);
    platform::Text* intentalo = Linea("IntentaloDeNuevo", perdioObj, 200, 40);
    platform::Text* noCumpliste = Linea("NoCumplisteObjetivo", perdioObj, 300, 40);
    platform::Text* subtitulo = Linea("SubtituloObjetivo", perdioObj, 240, 28);
    platform::Button* lReplay = BotonIconoCentrado("Repetir", perdioObj, {-130, -240}, sprites::kRepetir);
    platform::Button* lMenu = BotonIconoCentrado("Menu", perdioObj, {130, -240}, sprites::kMenu);
    platform::Button* lMenuCentrado = BotonIconoCentrado("MenuCentrado", perdioObj, {0, -240}, sprites::kMenu);
    // The links are set while the component is being added, so it has them all from the start.
    // Every object named here must therefore already exist.
    auto* popPerdio = perdioObj->AddComponentWith<UIPopLose>([&](UIPopLose& p) {
        p.textIntentaloDeNuevo = intentalo;
        p.textNoCumplisteObjetivo = noCumpliste;
        p.textSubtitleObjetivo = subtitulo;
        p.textPerdiste = perdiste;
        p.textRevivir = revivir->GetComponentInChildren<platform::Text>(true);
        p.textCuracion = curacion;
        p.textTimer = timer;
        p.contRevivir = contRevivir;
        p.btnReplay = lReplay;
        p.btnMenu = lMenu;
        p.btnMenuCentrado = lMenuCentrado;
        p.btnRevivir = revivir;
        p.btnNoRevivir = noRevivir;
        p.textNoRevivir = noRevivir->GetComponentInChildren<platform::Text>(true);
    });

    // The results screen: the level, then a column of label and value pairs
    // beside the precision table, then the triple offer and the leave buttons.
    GameObject* ganoObj = PanelCompleto("PopGano", root, 0.8f);
    GameObject* tabla = Colocado("TablaPrecision", ganoObj, kCentro, {-330, 60}, {300, 300});
    // The layout group places the rows, so the position given to a row below has no lasting
    // effect. Without force expansion, rows keep their height of 40 with 6 between them: six rows
    // need 6 * 40 + 5 * 6 = 270 of the 300 units.
    tabla->AddComponentWith<platform::VerticalLayoutGroup>([](platform::VerticalLayoutGroup& g) {
        g.spacing = 6;
        g.childForceExpandHeight = false;
    });
    // The only precision row built here; it reaches the results screen as primerCantidadNotas.
    GameObject* filaObj = Colocado("Fila", tabla, kArribaIzq, {0, 0}, {300, 40});
    platform::Text* filaNombre = Texto("Nombre", filaObj, {0, 0.5f}, {0, 0}, {200, 40}, 24, TextAnchor::MiddleLeft);
    platform::Text* filaCant = Texto("Cantidad", filaObj, {1, 0.5f}, {0, 0}, {100, 40}, 24, TextAnchor::MiddleRight);
    auto* fila = filaObj->AddComponentWith<UICantidadNotasPrecision>([&](UICantidadNotasPrecision& r) {
        r.textoNombreNotas = filaNombre;
        r.textoCantNotas = filaCant;
    });
    // A label covers -70 to 190 and its value 200 to 460, both measured from the centre. Calling
    // the two helpers with the same `y` gives one line of the column.
    auto etiqueta = [&](const char* name, float y) {
        return Texto(name, ganoObj, kCentro, {60, y}, {260, 40}, 26, TextAnchor::MiddleLeft);
    };
    auto valor = [&](const char* name, float y) {
        return Texto(name, ganoObj, kCentro, {330, y}, {260, 40}, 26, TextAnchor::MiddleRight);
    };
    GameObject* uploading = Colocado("Subiendo", ganoObj, kCentro, {200, -140}, {500, 40}, false);
    // The offer and the "Triplicado" panel further down have the same position and size: one takes
    // the place of the other once the coins are tripled, so both start hidden.
    GameObject* contTriplicate = Colocado("Triplicar", ganoObj, kCentro, {0, -230}, {700, 100}, false);
    GameObject* contBtnTriplicar = Nodo("BotonesTriplicar", contTriplicate);
    // The offer says what it gives and how: a video for the tripled coins and the gems.
    platform::Button* triplicar = BotonCentrado("BotonTriplicar", contBtnTriplicar, {-160, 0}, "", {300, 90});
    GameObject* tri = triplicar->gameObject();
    Icono(Colocado("IconoVideo", tri, {0, 0.5f}, {12, 0}, {60, 60}), sprites::kVideo);
    Icono(Colocado("IconoMonedas", tri, {0, 0.5f}, {84, 17}, {30, 30}), sprites::kMoneda);
    Icono(Colocado("IconoGemas", tri, {0, 0.5f}, {86, -21}, {26, 26}), sprites::kGema);
    if (GameObject* l = tri->FindChild("BotonTriplicarLabel")) {
        platform::RectTransform* rt = platform::RectTransform::Of(l);
        // The label came stretched over the whole button. Anchoring it to one point makes the size
        // below absolute, and it then covers 120 to 290 of the button's 300 units, clear of the
        // icons. Its height of 17 above the middle is that of the coin icon; the gem amount is
        // placed beside its own icon at -21.
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0.5f};
        rt->anchoredPosition = {120, 17};
        rt->sizeDelta = {170, 42};
        if (auto* t = l->GetComponent<platform::Text>()) {
            t->fontSize = 32;
            t->alignment = TextAnchor::MiddleLeft;
        }
    }
    platform::Button* noTriplicar = BotonCentrado("BotonNoTriplicar", contBtnTriplicar, {150, 0}, "", {260, 80});
    GameObject* contOnTriplicated = Colocado("Triplicado", ganoObj, kCentro, {0, -230}, {700, 100}, false);
    Icono(Colocado("IconoMonedas", contOnTriplicated, kCentro, {-230, 0}, {44, 44}), sprites::kMoneda);
    Icono(Colocado("IconoGemas", contOnTriplicated, kCentro, {70, 0}, {44, 44}), sprites::kGema);
    std::vector<GameObject*> salidas;
    // One row of leave buttons for each kind of level, all hidden and in the same place, so one is
    // to be shown at a time. The rows are picked by index below (3 is the end of a challenge, 4 is
    // online), so the order of the names must not change.
    for (const char* name : {"BotonesCampania", "BotonesCustom", "BotonesDesafio", "BotonesFinDesafio", "BotonesOnline"})
        salidas.push_back(Colocado(name, ganoObj, kCentro, {0, -360}, {700, 90}, false));
    GameObject *contCampania = salidas[0], *contCustom = salidas[1], *contChallenge = salidas[2];
    // These lists become the HUD's botonVolver, botonReplay and botonContinue. A new button that
    // leaves the level has to be added to the right list, otherwise the HUD does not know it. With
    // the five made in the loop below, there are nine menu buttons.
    std::vector<Ref<platform::Button>> volver{pMenu, pMenuCentrado, lMenu, lMenuCentrado};
    std::vector<Ref<platform::Button>> replay{pReplay, lReplay};
    std::vector<Ref<platform::Button>> continuar;
    for (GameObject* cont : salidas) volver.emplace_back(BotonIconoCentrado("Menu", cont, {-220, 0}, sprites::kMenu, 96));
    // Replay is offered after campaign and custom levels only, and the next level after campaign
    // and challenge levels only. The other rows have just the menu button from the loop.
    replay.emplace_back(BotonIconoCentrado("Repetir", contCampania, {0, 0}, sprites::kRepetir, 96));
    replay.emplace_back(BotonIconoCentrado("Repetir", contCustom, {0, 0}, sprites::kRepetir, 96));
    continuar.emplace_back(BotonIconoCentrado("Siguiente", contCampania, {220, 0}, sprites::kSiguiente, 96));
    continuar.emplace_back(BotonIconoCentrado("Siguiente", contChallenge, {220, 0}, sprites::kSiguiente, 96));
    GameObject* estrellasGano = Colocado("Estrellas", ganoObj, kCentro, {0, 258}, {290, 48});
    auto controladorGano = ControladorEstrellaResultado();
    for (int i = 0; i < 5; ++i) {
        GameObject* e = Colocado("Estrella" + std::to_string(i + 1), estrellasGano, {0, 0.5f}, {i * 60.f, 0}, {52, 52});
        Icono(e, sprites::kEstrellaInactiva);
        auto* r = Icono(Nodo("Relleno", e), sprites::kEstrellaActiva);
        r->type = platform::ImageType::Filled;
        r->fillAmount = 0;
        // The fill and sound components are added before the animator gets its controller, so they
        // are in place when it enters its first state.
        e->AddComponentWith<RellenoEstrella>([&](RellenoEstrella& h) { h.relleno = r; });
        e->AddComponentWith<SonidoEstrella>([&](SonidoEstrella& s) { s.id = i + 1; });
        auto* a = e->AddComponent<platform::Animator>();
        // Unscaled time lets the stars play even if the game's time is stopped while the results
        // show.
        a->updateMode = platform::AnimatorUpdateMode::UnscaledTime;
        a->SetController(controladorGano);
    }
    // Online results: the rank widget, both names and scores, the weekly
    // score and the rematch row.
    GameObject* rango = Colocado("Rango", ganoObj, kCentro, {-330, -150}, {300, 70});
    platform::Image* rangoIcono = Icono(Colocado("Icono", rango, {0, 0.5f}, {0, 0}, {60, 60}), sprites::kTrofeo);
    platform::Text* rangoNombre = Texto("Nombre", rango, kArribaIzq, {70, 0}, {230, 34}, 22, TextAnchor::MiddleLeft);
    Caja(Colocado("Fondo", rango, kArribaIzq, {70, -42}, {230, 16}), kApagado);
    platform::Image* rangoBarra = Caja(Colocado("Barra", rango, kArribaIzq, {70, -42}, {230, 16}), Color{1, 0.8f, 0.25f, 1});
    rangoBarra->type = platform::ImageType::Filled;
    rangoBarra->fillMethod = platform::FillMethod::Horizontal;
    auto* rangoUpdater = rango->AddComponentWith<RankUpdater>([&](RankUpdater& u) {
        u._rankName = rangoNombre;
        u._rankIcon = rangoIcono;
        u._rankProgressBar = rangoBarra;
    });
    // The rematch row is separate from the online leave row: this one goes to contBtnsOnline and
    // sits 90 units higher, while the last of `salidas` goes to contOnline.
    GameObject* revancha = Colocado("BotonesRevancha", ganoObj, kCentro, {0, -270}, {700, 90}, false);
    platform::Button* otraVez = BotonCentrado("Revancha", revancha, {0, 0}, "", {320, 80});

    // Before the results screen, so its formats are set when the screen opens.
    auto* formatos = ganoObj->AddComponent<FormatosDeResultados>();
    // Many of the screen's texts are created inside this set-up function, in the same step that
    // links them, so each needs no variable outside it.
    auto* results = ganoObj->AddComponentWith<UIPuntajeFinal>([&](UIPuntajeFinal& r) {
        r.gameplay = gameplay;
        // Left of centre: the wallet bar shows over the top right while coins count.
        r.textNivelCancion = Texto("Titulo", ganoObj, kCentro, {-140, 390}, {760, 36 * 1.6f}, 36);
        // One line: a long rival's name makes it smaller, never two lines.
        r.textNivelCancion.Get()->wrap = false;
        // The shadow is the same line made first and 4 units lower (326 against 330). It needs the
        // same text as the line on top.
        r.textCompletedGhost = Linea("CompletadoSombra", ganoObj, 326, 52);
        r.textCompleted = Linea("Completado", ganoObj, 330, 52);
        r.primerCantidadNotas = fila;
        r.textPorcentajeLabel = etiqueta("PrecisionLabel", 220);
        r.textPorcentajePrecision = valor("Precision", 220);
        r.textPuntajeLabel = etiqueta("PuntajeLabel", 170);
        r.textPuntajeFinal = valor("Puntaje", 170);
        r.textPuntajeAnteriorLabel = etiqueta("RecordLabel", 120);
        r.textPuntajeAnterior = valor("Record", 120);
        r.textComboLabel = etiqueta("ComboLabel", 70);
        r.textMaxCombo = valor("MaxCombo", 70);
        r.textRankingLabel = etiqueta("RankingLabel", 20);
        r.textRankingPosition = valor("RankingPosicion", 20);
        // Stands on the same line as the ranking label and position and spans both, so it is meant
        // to show instead of them and not along with them.
        r.textRankingError = Texto("RankingError", ganoObj, kCentro, {200, 20}, {540, 40}, 24);
        r.rewardLabel = etiqueta("PremioLabel", -40);
        r.textCoinsToWin = valor("Monedas", -40);
        r.textCoinsDuplicated =
            Texto("MonedasTriplicadas", contOnTriplicated, kCentro, {-100, 0}, {200, 60}, 34, TextAnchor::MiddleLeft);
        r.textGemsObtained = Texto("Gemas", contOnTriplicated, kCentro, {200, 0}, {200, 60}, 34, TextAnchor::MiddleLeft);
        r.textTriplicateTimer = Texto("Cuenta", contTriplicate, kCentro, {320, 0}, {80, 80}, 40);
        // The lookup takes the first text under the button, which is the label. The gem amount
        // made next is also a text under that button, but it comes later in the tree and does not
        // change the answer.
        r.textBtnCoins = triplicar->GetComponentInChildren<platform::Text>(true);
        r.textBtnGems = Texto("GemasBoton", tri, {0, 0.5f}, {120, -21}, {170, 32}, 24, TextAnchor::MiddleLeft);
        r.noDuplicarTxt = noTriplicar->GetComponentInChildren<platform::Text>(true);
        r.uploadingScreen = uploading;
        r.btnTriplicar = triplicar;
        r.btnNoTriplicar = noTriplicar;
        r.contBtnTriplicar = contBtnTriplicar;
        r.contTriplicate = contTriplicate;
        r.contOnTriplicated = contOnTriplicated;
        r.contBtnsCampania = contCampania;
        r.contBtnsNivelCustom = contCustom;
        r.contBtnsChallenge = contChallenge;
        r.contBtnsEndChallenge = salidas[3];
        r.contOnline = salidas[4];
        // The container is the value's own object, so hiding it leaves the reward label, a
        // separate object, as it was.
        r.contCoins = r.textCoinsToWin.Get()->gameObject();
        r.padreDeAnimatorsEstrellas = estrellasGano;
        r.rankUpdater = rangoUpdater;
        // Online: both names, each on one line in the room the score leaves
        // (the longest nickname is drawn smaller), both scores as the versus
        // bars show them, then the weekly board's score with the position on
        // it just below.
        const bool online = GlobalData::ModoDeNivel() == LevelMode::Online;
        // The level mode is read once, while the screen is built, so it has to be set before
        // CrearEnEscena is called; a later change would not move these lines. A name covers -70 to
        // 330 and its score 340 to 460.
        auto nombre = [&](const char* name, float y) {
            platform::Text* t = Texto(name, ganoObj, kCentro, {130, y}, {400, 40}, 26, TextAnchor::MiddleLeft);
            t->wrap = false;
            return t;
        };
        auto puntos = [&](const char* name, float y) {
            return Texto(name, ganoObj, kCentro, {400, y}, {120, 40}, 26, TextAnchor::MiddleRight);
        };
        r.textMyPlayer = nombre("MiNombre", online ? 20 : -90);
        r.textScoreMyPlayer = puntos("MiPuntaje", online ? 20 : -90);
        r.textRivalPlayer = nombre("RivalNombre", online ? -30 : -140);
        r.textScoreRivalPlayer = puntos("RivalPuntaje", online ? -30 : -140);
        // Six digits padded with zeros: 4250 is shown as 004250, as wide as the "000000" the
        // versus texts start with.
        r.formatoPuntaje = "{0:000000}";
        r.textRankingSemanalLabel = etiqueta("SemanalLabel", online ? -90 : -190);
        r.textRankingSemanal = valor("Semanal", online ? -90 : -190);
        if (online) {
            // Online, the players' names use the lines at 20 and -30, so the ranking texts leave
            // 20 for -140, just under the weekly score at -90. The error text moves with them
            // because it stands in for the same line.
            for (platform::Text* t : {r.textRankingLabel.Get(), r.textRankingPosition.Get(), r.textRankingError.Get()})
                platform::RectTransform::Of(t->gameObject())->anchoredPosition.y = -140;
        }
        r.contBtnsOnline = revancha;
        r.btnPlayAgainOnline = otraVez;
        if (platform::Text* t = otraVez->GetComponentInChildren<platform::Text>(true)) r.textRevancha = t;
    });
    // From here on, opening the screen or changing the language reaches its formats.
    formatos->resultados = results;

    // An invisible image over the whole screen that catches presses while it is enabled. It is the
    // last child of the root, so it also covers the dialogs and the results. It starts disabled
    // because otherwise no button would respond.
    auto* cover = Caja(Nodo("Cubierta", root), Color{0, 0, 0, 0}, true);
    cover->SetEnabled(false);

    // The HUD component comes last, since it links to nearly everything made above. Its links are
    // filled in the set-up function, before the component is returned to the caller.
    return root->AddComponentWith<UIGameplay>([&](UIGameplay& ui) {
        ui.gameplay = gameplay;
        ui.vidaYPuntos = vidaYPuntos;
        ui.popupWin = results;
        ui.uiJugando = jugando;
        ui.uiEditando = editando;
        ui.uiPausaJugando = pausaJugando;
        ui.uiPausaEditando = pausaEditando;
        // Holds only the save dialog's button to go on editing; the play half's resume button is a
        // separate link, botonResumeFromPause.
        ui.botonPlay = {seguir};
        ui.toolbar = toolbar;
        ui.textCantNotasSombra = cuentaSombra;
        ui.textCantNotasFill = cuentaFill;
        ui.sliderCancionEdit = sliderEdit;
        ui.sliderCancionPlay = sliderPlay;
        ui.botonCompartirCancion = compartir;
        ui.textCompartirCancion = compartir->GetComponentInChildren<platform::Text>(true);
        // What the objective panel's fade events act on: its backing and its three texts. A new
        // graphic in that panel has to be listed here, or it would stay at full alpha while the
        // rest fades in.
        ui.imgsToFade = {bgObjetivo};
        ui.textsToFade = {objetivoTitle, objetivo, extra};
        ui.botonLimpiarCancion = limpiar;
        ui.botonDescartarCambios = deshacer;
        ui.botonBorrarNotas = borrar;
        ui.botonSaltoAdelante = adelante;
        ui.botonSaltoAtras = atras;
        ui.botonGuardarEditando = guardar;
        ui.textLimpiarCancion = limpiar->GetComponentInChildren<platform::Text>(true);
        ui.textDescartarCambios = deshacer->GetComponentInChildren<platform::Text>(true);
        ui.textBorrarNotas = borrar->GetComponentInChildren<platform::Text>(true);
        ui.colorBorrarApagado = kFondoBoton;
        ui.botonPausa = pausa;
        ui.botonResumeFromPause = resume;
        ui.botonVolver = volver;
        ui.botonReplay = replay;
        ui.botonContinue = continuar;
        ui.popUpPausa = popPausa;
        ui.popUpGano = ganoObj;
        ui.popUpPerdio = popPerdio;
        ui.sliderVida = slider;
        ui.sliderVidaFill = fill;
        ui.textLevelName = levelName;
        ui.textPuntos = puntos;
        ui.mainUserText = nombreJugador;
        ui.textCombo = combo;
        ui.textBonus = bonus;
        ui.textComboLabel = comboLabel;
        ui.textBonusLabel = bonusLabel;
        ui.bgBonus = bgBonus;
        ui.bgCombo = bgCombo;
        ui.bgObjetivo = bgObjetivo;
        ui.coloresBonus = {{0.2f, 0.6f, 1, 1}, {0.3f, 0.9f, 0.4f, 1}, {1, 0.7f, 0.2f, 1}, {0.9f, 0.2f, 0.8f, 1}};
        // Only the parent is linked for the animators, and the list animatorsEstrellas stays empty
        // here; the fill images are passed as a list, from left to right.
        ui.padreDeAnimatorsEstrellas = estrellas;
        ui.rellenosEstrellas = rellenos;
        ui.efectoBonus2 = aura2;
        ui.efectoBonus3 = aura3;
        ui.efectoBonus4 = aura4;
        ui.efectoVortakuCartel = cartel;
        ui.contObjetivo = contObjetivo;
        ui.textObjetivoTitle = objetivoTitle;
        ui.textObjetivo = objetivo;
        ui.objetivoAnim = objetivoAnim;
        ui.contObjExtra = contExtra;
        ui.textObjExtra = extra;
        ui.contScore = contScore;
        ui.contStars = estrellas;
        ui.canvas = canvas;
        ui.adBlockingQuad = cover;
        ui.shieldsAnimators = iconos;
        ui.versusContainer = versus;
        ui.player1Name = fila1.nombre;
        ui.player1Score = fila1.puntaje;
        ui.player1ScoreBar = fila1.barra;
        ui.player2Name = fila2.nombre;
        ui.player2Score = fila2.puntaje;
        ui.player2ScoreBar = fila2.barra;
        // The link back, so that the controller can call this HUD. The controller may be null, in
        // which case the HUD is built all the same.
        if (gameplay) gameplay->_uigameplay = &ui;
        // Completes the panel's event receiver, which until now had no HUD to pass the fades to.
        fundido->hud = &ui;
    });
}

}  // namespace game
