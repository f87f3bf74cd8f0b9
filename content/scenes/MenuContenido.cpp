/*
 * Fills an already built menu with its working content: the daily gift, the free rewards, the home
 * row of buttons, the news popup and the shop. ConstruirContenidoMenu at the end is the entry
 * point; it picks the shop and home screens out of MenuConstruido and hands them to one builder
 * per feature. A builder creates its widgets first, then attaches a behaviour component and stores
 * the widgets in its fields. Clicks reach those components through listeners that hold a Ref and
 * test it when the click comes. Animator state names tie the controllers made here to the
 * components that use them, so a name has to change in both places.
 */
#include "content/scenes/MenuContenido.h"

#include <memory>
#include <string>
#include <vector>

#include "content/scenes/EfectosDeEscena.h"
#include "content/scenes/MonedasFX.h"
#include "content/scenes/UiBuilder.h"
#include "menu/AnnouncementsManager.h"
#include "menu/BotonCambiarGemas.h"
#include "menu/ControlSliderNiveles.h"
#include "menu/DailyRewardManager.h"
#include "menu/MainMenuManager.h"
#include "menu/MenuButtons.h"
#include "menu/UICosasGratis.h"
#include "menu/UnlockChecker.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "services/LanguageManager.h"
#include "services/SubMenuTextHandler.h"

namespace game {

using namespace platform;
using namespace estilo;

namespace {

// Background of the chest button, bright enough that CosasGratis gives its label a dark colour.
constexpr Color kGold{0.95f, 0.75f, 0.2f, 1};

// A label kept translated from `key`.
Text* KeyLabel(RectTransform* rt, const std::string& key, int size) { return UiBuilder::KeyLabel(rt, key, size); }

// A button whose label is kept translated.
// A button's picture at its left, its label in the rest.
void ConIcono(Button* b, const char* sprite) {
    UiBuilder::Icon(UiBuilder::Place("Icono", b->gameObject(), {0, 0.5f}, {32, 0}, {46, 46}), sprite);
    // The left inset of 54 keeps the text clear of the icon placed above. A button without a label
    // just gets the picture.
    if (Text* t = UiBuilder::ButtonLabel(b)) t->rectTransform()->SetOffsetMin({54, 0});
}

// Forwards to UiBuilder::KeyButton. Passing {} as onClick creates the button without a handler,
// for callers whose handler needs a component that can only be added once the button exists, such
// as BtnOnline.
Button* KeyButton(const std::string& name, GameObject* parent, Vector2 anchor, Vector2 offset, Vector2 size,
                  const std::string& key, Color color, std::function<void()> onClick) {
    return UiBuilder::KeyButton(name, parent, anchor, offset, size, key, color, std::move(onClick));
}

// An overlay canvas above the top bar and below the popup layer, so the
// notices of a claim show over it.
GameObject* Overlay(const std::string& name) { return UiBuilder::Canvas(name, 45); }

// Builds a controller from state names alone: those in `loops` loop with length 1, those in `once`
// carry their own length. It adds no parameters or transitions, so a caller that wants triggers
// adds them to the result, as Novedades does.
std::shared_ptr<AnimatorController> Controlador(const std::string& name, const std::vector<std::string>& loops,
                                                const std::vector<std::pair<std::string, float>>& once = {}) {
    auto c = std::make_shared<AnimatorController>();
    c->name = name;
    for (const auto& s : loops) c->AddState(s, 1, true);
    for (const auto& [s, len] : once) c->AddState(s, len);
    return c;
}

// ---- the daily gift ----

struct Regalo {
    // Gold and gems given on one day; zero means that currency is not part of the gift.
    int oro, gemas;
};
// One entry per day, in calendar order: index 0 is the first day and index 6 the last, the one day
// that pays both currencies (300 gold and 20 gems). RegaloDiario reads exactly seven entries and
// Celda divides the row by seven, so a change of length has to reach both.
const Regalo kRegalos[] = {{50, 0}, {100, 0}, {0, 5}, {150, 0}, {200, 0}, {0, 10}, {300, 20}};

// Builds the cell of day i (zero-based) and returns its component for the manager's list. The
// texts start empty and are handed to DailyRewardButton along with the two covers, "Bloqueado" and
// "Obtenido".
DailyRewardButton* Celda(GameObject* parent, int i, Regalo r) {
    // Centre of column i out of seven, as a fraction of the row: i = 0 gives 0.071, i = 3 gives
    // 0.5, i = 6 gives 0.929. In the 900-wide row a column is about 128 wide, so the 118-wide
    // cells do not touch.
    const float x = (static_cast<float>(i) + 0.5f) / 7.0f;
    RectTransform* rt = UiBuilder::Place("Dia" + std::to_string(i + 1), parent, {x, 0.5f}, {0, 0}, {118, 150});
    UiBuilder::Box(rt, kCard);
    Button* b = rt->gameObject()->AddComponent<Button>();
    GameObject* o = rt->gameObject();
    Text* dia = UiBuilder::Label(UiBuilder::Place("Dia", o, {0.5f, 1}, {0, -18}, {110, 30}), "", 20);
    RectTransform* imagen = UiBuilder::Place("Imagen", o, kCentre, {0, 8}, {54, 54});
    // Gold decides the picture, so the last day, with 300 gold and 20 gems, shows the coin; the
    // gem appears only where the gold is zero.
    UiBuilder::Icon(imagen, r.oro != 0 ? sprites::kMoneda : sprites::kGema);
    Text* premio = UiBuilder::Label(UiBuilder::Place("Premio", o, {0.5f, 0}, {0, 24}, {110, 30}), "", 20);
    RectTransform* candado = UiBuilder::Fill("Bloqueado", o);
    UiBuilder::Box(candado, {0, 0, 0, 0.55f}, false);
    RectTransform* obtenido = UiBuilder::Fill("Obtenido", o);
    UiBuilder::Box(obtenido, {0.15f, 0.5f, 0.25f, 0.8f}, false);
    Text* textoObtenido = UiBuilder::Label(UiBuilder::Fill("Texto", obtenido->gameObject()), "", 18);
    // The lambda captures the locals above by reference, so it is only valid for use during this
    // call and must not be kept.
    return o->AddComponentWith<DailyRewardButton>([&](DailyRewardButton& c) {
        c._goldAmount = r.oro;
        c._gemAmount = r.gemas;
        c._rewardButton = b;
        c._rewardImage = imagen->gameObject();
        c._availabilityToggle = candado->gameObject();
        c._dayText = dia;
        c._rewardText = premio;
        c._obtainedContainer = obtenido->gameObject();
        c._obtainedText = textoObtenido;
    });
}

// Builds the button on the home screen and the popup on its own canvas, then joins them through
// one DailyRewardManager. The home buttons share one row split into six equal columns, centred on
// the odd twelfths of the width: gift 1/12, chest 3/12, shield 5/12, trophy 7/12, online 9/12 and
// settings 11/12. A new button needs all of these anchors moved.
void RegaloDiario(GameObject* home) {
    // The menu's gift button: the countdown, a badge while a gift waits, a pulse.
    RectTransform* boton = UiBuilder::Place("BtnRegaloDiario", home, {1.0f / 12, 0}, {0, 52}, {190, 70});
    Image* fondoBoton = UiBuilder::Box(boton, kButton);
    Button* abrir = boton->gameObject()->AddComponent<Button>();
    Text* textoBoton = UiBuilder::Label(UiBuilder::Fill("Label", boton->gameObject()), "", 22);
    RectTransform* aviso = UiBuilder::Place("Disponible", boton->gameObject(), {1, 1}, {-8, -8}, {30, 30});
    UiBuilder::Icon(aviso, sprites::kInsignia);
    aviso->gameObject()->SetActive(false);  // until a gift is ready
    auto* pulso = boton->gameObject()->AddComponent<Animator>();
    // "Pulso" is also the state named in the tint's `tramos` below; the two strings have to stay
    // equal for the tint to find its state.
    pulso->SetController(Controlador("PulsoRegalo", {"Pulso"}));
    boton->gameObject()->AddComponentWith<TintePorEstado>([&](TintePorEstado& t) {
        t.animator = pulso;
        t.grafico = fondoBoton;
        t.reposo = kButton;
        t.tramos = {{"Pulso", kButton, {0.75f, 0.45f, 0.95f, 1}, true}};
    });

    // The calendar's popup, on its own canvas; the manager stays active so
    // its countdown runs with the popup closed.
    GameObject* capa = Overlay("CanvasRegaloDiario");
    GameObject* raiz = UiBuilder::Fill("RegaloDiario", capa)->gameObject();
    auto* animPopup = raiz->AddComponent<Animator>();
    // The state's name comes from the manager's own constant, so the controller and the code that
    // refers to the state cannot drift apart.
    animPopup->SetController(Controlador("RegaloDiario", {"Idle"}, {{DailyRewardManager::PopUpAnimationState, 0.3f}}));
    GameObject* popup = UiBuilder::Fill("PopUpDiario", raiz)->gameObject();
    // The dark backdrop is itself a button. It gets no listener here, and neither do the open,
    // close, double and skip buttons: they are passed to the manager as fields.
    Button* fondo = popup->AddComponent<Button>();
    UiBuilder::Box(RectTransform::Of(popup), {0, 0, 0, 0.6f});
    RectTransform* panel = UiBuilder::Place("Panel", popup, kCentre, {0, 0}, {960, 460});
    UiBuilder::Box(panel, kPanel);
    GameObject* p = panel->gameObject();
    Text* titulo = UiBuilder::Label(UiBuilder::Place("Titulo", p, {0.5f, 1}, {0, -40}, {800, 50}), "", 38);
    Text* explicacion = UiBuilder::Label(UiBuilder::Place("Explicacion", p, {0.5f, 1}, {0, -88}, {880, 40}), "", 24);
    RectTransform* fila = UiBuilder::Place("Dias", p, kCentre, {0, 10}, {900, 160});
    std::vector<Ref<DailyRewardButton>> celdas;
    // The order of insertion is the order of the days, so `celdas[i]` matches `kRegalos[i]`.
    for (int i = 0; i < 7; ++i) celdas.emplace_back(Celda(fila->gameObject(), i, kRegalos[i]));
    Text* reloj = UiBuilder::Label(UiBuilder::Place("Reloj", p, {0.5f, 0}, {0, 60}, {800, 40}), "", 28);
    Button* cerrar = UiBuilder::IconButton("Cerrar", p, {1, 1}, {-36, -36}, {56, 56}, sprites::kCerrar, {});

    // The offer to double the last claim.
    RectTransform* doble = UiBuilder::Place("Duplicar", popup, kCentre, {0, 0}, {620, 340});
    UiBuilder::Box(doble, {0.18f, 0.14f, 0.3f, 1});
    GameObject* d = doble->gameObject();
    Text* tituloDoble = UiBuilder::Label(UiBuilder::Place("Titulo", d, {0.5f, 1}, {0, -40}, {560, 50}), "", 32);
    RectTransform* iconoOro = UiBuilder::Place("IconoOro", d, kCentre, {-150, 40}, {52, 52});
    UiBuilder::Icon(iconoOro, sprites::kMoneda);
    Text* textoOro = UiBuilder::Label(UiBuilder::Place("Oro", d, kCentre, {-70, 40}, {120, 48}), "", 30);
    RectTransform* iconoGema = UiBuilder::Place("IconoGemas", d, kCentre, {60, 40}, {52, 52});
    UiBuilder::Icon(iconoGema, sprites::kGema);
    Text* textoGemas = UiBuilder::Label(UiBuilder::Place("Gemas", d, kCentre, {140, 40}, {120, 48}), "", 30);
    Button* duplicar = KeyButton("Video", d, kCentre, {-140, -90}, {240, 70}, "daily_double_watch", kGreen, {});
    Button* saltar = UiBuilder::Button("NoGracias", d, kCentre, {140, -90}, {240, 70}, "", kRed, {});

    // Comes after the widgets because it stores pointers to all of them, including the open button
    // and its badge, which live on the home screen and not under this popup.
    raiz->AddComponentWith<DailyRewardManager>([&](DailyRewardManager& m) {
        m._rewardButtons = celdas;
        m._popUpContainer = popup;
        m._popUpTitleText = titulo;
        m._popUpExplanationText = explicacion;
        m._popUpTimerText = reloj;
        m._bgButton = fondo;
        m._closeButton = cerrar;
        m._openButton = abrir;
        m._availableIcon = aviso->gameObject();
        m._openButtonText = textoBoton;
        m._openButtonAnimator = pulso;
        m._duplicateContainer = d;
        m._doubleButton = duplicar;
        m._skipDoubleButton = saltar;
        m._doubleTitle = tituloDoble;
        // The skip button was created with an empty label; its text object goes to the manager,
        // unlike the "Video" button, whose label follows a translation key.
        m._skipDoubleText = UiBuilder::ButtonLabel(saltar);
        m._goldText = textoOro;
        m._goldIcon = iconoOro->gameObject();
        m._gemsText = textoGemas;
        m._gemIcon = iconoGema->gameObject();
    });
    // Hides only the child `popup`. Hiding `raiz` instead would also switch off the manager and
    // the popup's animator that sit on it.
    popup->SetActive(false);
}

// ---- the free stuff ----

struct Gratis {
    // Amounts granted by one slot; a slot may combine several of them, and zero leaves that reward
    // out.
    int oro, gemas, escudos;
    bool adBlock;
};
// The four slots from left to right: 100 gold; 5 gems; 50 gold with one shield; 200 gold with 10
// gems and the adBlock flag. The loop in CosasGratis and the column width in Ranura both assume
// four.
const Gratis kGratis[] = {{100, 0, 0, false}, {0, 5, 0, false}, {50, 0, 1, false}, {200, 10, 0, true}};

// Builds reward card i and wires its click. The card comes back without its `uiCosasGratis` link,
// which CosasGratis fills in once the panel component exists.
BotonDeCosasGratis* Ranura(GameObject* parent, int i, const Gratis& g) {
    // Centre of column i out of four: 0.125, 0.375, 0.625 and 0.875. In the 900-wide row that is
    // 225 per column, which leaves 25 between the 200-wide cards for the arrow.
    const float x = (static_cast<float>(i) + 0.5f) / 4.0f;
    RectTransform* rt = UiBuilder::Place("Ranura" + std::to_string(i + 1), parent, {x, 0.5f}, {0, 0}, {200, 230});
    Image* fondo = UiBuilder::Box(rt, kCard);
    Button* b = rt->gameObject()->AddComponent<Button>();
    GameObject* o = rt->gameObject();
    // The first match wins: gold, then gems, then the shield. The third slot (50 gold and a
    // shield) therefore shows the coin, and the shield would appear only for a slot with neither
    // currency. The adBlock flag has no say in the picture.
    const char* arte = g.oro > 0 ? sprites::kMoneda : g.gemas > 0 ? sprites::kGema : sprites::kEscudo;
    Image* icono = UiBuilder::Icon(UiBuilder::Place("Icono", o, {0.5f, 1}, {0, -50}, {64, 64}), arte);
    // The reward's text between the picture and the button.
    Text* premio = UiBuilder::Label(UiBuilder::Place("Premio", o, kCentre, {0, -12}, {184, 84}), "", 20);
    RectTransform* activo = UiBuilder::Place("Activo", o, {0.5f, 0}, {0, 36}, {170, 46});
    UiBuilder::Box(activo, kGreen, false);
    Text* obtener = UiBuilder::Label(UiBuilder::Fill("Label", activo->gameObject()), "", 22);
    // Same place and size as "Activo", so swapping one for the other leaves the card's layout
    // unmoved.
    RectTransform* inactivo = UiBuilder::Place("Inactivo", o, {0.5f, 0}, {0, 36}, {170, 46});
    UiBuilder::Box(inactivo, {0.3f, 0.3f, 0.35f, 1}, false);
    Text* bloqueado = UiBuilder::Label(UiBuilder::Fill("Label", inactivo->gameObject()), "", 22);
    // The arrows lead from each card to the next one; the last card has none.
    Image* flecha = i < 3 ? UiBuilder::Icon(UiBuilder::Place("Flechita", o, {1, 0.5f}, {14, 0}, {28, 28}), sprites::kFlechaOff)
                          : nullptr;
    auto* anim = o->AddComponent<Animator>();
    // The controller has no transitions, so nothing in it leads from one of these states to
    // another; a change of state has to come from code holding `anim`.
    anim->SetController(Controlador("RanuraGratis", {"Idle"}, {{"Activado", 0.3f}, {"Desactivado", 0.3f}}));
    BotonDeCosasGratis* ranura = o->AddComponentWith<BotonDeCosasGratis>([&](BotonDeCosasGratis& r) {
        r.rewardOro = g.oro;
        r.rewardGemas = g.gemas;
        r.rewardEscudos = g.escudos;
        r.AdBlock = g.adBlock;
        r.contActivo = activo->gameObject();
        r.contInactivo = inactivo->gameObject();
        r.myImages = {fondo, icono};
        r.textMesh = {premio};
        r.textBloqueado = bloqueado;
        r.textObtener = obtener;
        r.textPremio = premio;
        // Null for the last card, so code using `flechita` has to allow for that.
        r.flechita = flecha;
        r.spFlechitaOn = "flecha_on";
        r.spFlechitaOff = "flecha_off";
        r.anim = anim;
    });
    // The listener keeps a Ref and checks it at the click, so an empty one turns the click into a
    // no-op.
    Ref<BotonDeCosasGratis> ref(ranura);
    b->onClick.AddListener([ref] {
        if (ref) ref->OnButton();
    });
    return ranura;
}

// Builds the panel, its four cards and the chest button that opens it. Opening and closing is
// simply SetActive on `panelObj`, wired here, whereas the daily gift leaves its buttons to the
// manager.
void CosasGratis(GameObject* home) {
    GameObject* capa = Overlay("CanvasCosasGratis");
    GameObject* panelObj = UiBuilder::Fill("CosasGratis", capa)->gameObject();
    Button* fondo = panelObj->AddComponent<Button>();
    UiBuilder::Box(RectTransform::Of(panelObj), {0, 0, 0, 0.6f});
    RectTransform* marco = UiBuilder::Place("Panel", panelObj, kCentre, {0, 0}, {940, 420});
    UiBuilder::Box(marco, kPanel);
    KeyLabel(UiBuilder::Place("Titulo", marco->gameObject(), {0.5f, 1}, {0, -36}, {800, 50}), "free_stuff_button", 36);
    RectTransform* fila = UiBuilder::Place("Ranuras", marco->gameObject(), kCentre, {0, 0}, {900, 240});
    Text* reinicio = UiBuilder::Label(UiBuilder::Place("Reinicio", marco->gameObject(), {0.5f, 0}, {0, 36}, {800, 40}),
                                      "", 24);
    Button* cerrar = UiBuilder::IconButton("Cerrar", marco->gameObject(), {1, 1}, {-36, -36}, {56, 56}, sprites::kCerrar, {});
    std::vector<Ref<BotonDeCosasGratis>> ranuras;
    for (int i = 0; i < 4; ++i) ranuras.emplace_back(Ranura(fila->gameObject(), i, kGratis[i]));
    // The cards exist before the panel component because its `rewards` list is filled from them.
    UICosasGratis* panel = panelObj->AddComponentWith<UICosasGratis>([&](UICosasGratis& u) {
        u.rewards = ranuras;
        u.restartText = reinicio;
    });
    // The link back from card to panel can only be made now: the panel needed the cards first.
    // Until this loop has run, a card does not know its panel.
    for (auto& r : ranuras) r->uiCosasGratis = panel;
    Ref<GameObject> ref(panelObj);
    // One handler serves both the backdrop and the close button; each listener holds its own copy
    // of the Ref.
    auto cerrarPanel = [ref] {
        if (ref) ref->SetActive(false);
    };
    fondo->onClick.AddListener(cerrarPanel);
    cerrar->onClick.AddListener(cerrarPanel);
    // The component sits on the very object being hidden, so UICosasGratis is inactive while the
    // panel is closed. Work that must go on in the meantime belongs elsewhere, as with the daily
    // gift's manager.
    panelObj->SetActive(false);

    // The chest on the home screen opens the panel.
    Button* cofre = UiBuilder::Button("BtnCosasGratis", home, {3.0f / 12, 0}, {0, 52}, {190, 70}, "", kGold, [ref] {
        if (ref) ref->SetActive(true);
    });
    Text* label = UiBuilder::ButtonLabel(cofre);
    // Dark text, since this button is gold where its neighbours use kButton.
    label->color = {0.15f, 0.1f, 0.05f, 1};
    label->wrap = false;  // one line beside the chest, smaller where the words are long
    ConIcono(cofre, sprites::kCofre);
    // The button was created with an empty label; CofreCosasGratis receives that text object.
    cofre->gameObject()->AddComponentWith<CofreCosasGratis>([&](CofreCosasGratis& c) { c.cofreText = label; });
}

// ---- the home screen's buttons ----

void BotonesInicio(GameObject* home, GameObject* canvas) {
    // The shield toggle with its stock.
    RectTransform* escudo = UiBuilder::Place("BtnPowerUp", home, {5.0f / 12, 0}, {0, 52}, {190, 70});
    UiBuilder::Box(escudo, kButton);
    Button* toggle = escudo->gameObject()->AddComponent<Button>();
    GameObject* e = escudo->gameObject();
    Image* icono = UiBuilder::Icon(UiBuilder::Place("Icono", e, {0, 0.5f}, {26, 0}, {40, 40}), sprites::kEscudoOff);
    // The state on one line over the stock (a long one, as in Spanish, drawn smaller).
    Text* sombra = UiBuilder::Label(UiBuilder::Place("Sombra", e, kCentre, {26, 10}, {136, 30}), "", 18,
                                    TextAnchor::MiddleCenter, {0, 0, 0, 0.5f});
    // The same box as `sombra`, but 2 to the left and 2 up, which leaves the half-transparent copy
    // showing at the lower right as a shadow.
    Text* estado = UiBuilder::Label(UiBuilder::Place("Estado", e, kCentre, {24, 12}, {136, 30}), "", 18);
    // Both texts must wrap alike, or the shadow would break its lines differently from the text it
    // belongs to.
    sombra->wrap = estado->wrap = false;
    Text* cantidad = UiBuilder::Label(UiBuilder::Place("Cantidad", e, kCentre, {24, -16}, {136, 26}), "", 18);
    auto* powerUp = e->AddComponentWith<BtnPowerUp>([&](BtnPowerUp& b) {
        b.textAmount = cantidad;
        b.textShadow = sombra;
        b.textShield = estado;
        // Order matters: index 0 is the "on" picture and index 1 the "off" one. The icon was
        // created with the "off" picture.
        b.spIcon = {sprites::kEscudoOn, sprites::kEscudoOff};
        b.icon = icono;
    });
    toggle->onClick.AddListener([powerUp = Ref<BtnPowerUp>(powerUp)] {
        if (powerUp) powerUp->ToggleButton();
    });

    // The trophy switch; players without a trophy do not see it.
    Button* trofeo = UiBuilder::Button("BtnTrophy", home, {7.0f / 12, 0}, {0, 52}, {190, 70}, "", kButton, {});
    ConIcono(trofeo, sprites::kTrofeo);
    // The component is added after the button so that it can take the button's own label; the
    // click listener follows because it needs the component.
    auto* btnTrofeo =
        trofeo->gameObject()->AddComponentWith<BtnTrophy>([&](BtnTrophy& b) { b.buttonText = UiBuilder::ButtonLabel(trofeo); });
    trofeo->onClick.AddListener([ref = Ref<BtnTrophy>(btnTrofeo)] {
        if (ref) ref->OnButton();
    });

    // Online opens the online dialog once the mode is unlocked; until then the
    // button stays locked.
    Button* online = KeyButton("BtnOnline", home, {9.0f / 12, 0}, {0, 52}, {190, 70}, "menu_online", kButton, {});
    auto* btnOnline = online->gameObject()->AddComponent<BtnOnline>();
    online->onClick.AddListener([ref = Ref<BtnOnline>(btnOnline)] {
        if (ref) ref->OnClick();
    });
    // The lock has two halves, the disabled button here and the dark cover with its padlock below.
    // The unlock listener has to undo both.
    online->interactable = false;
    RectTransform* candado = UiBuilder::Fill("Candado", online->gameObject());
    UiBuilder::Box(candado, {0, 0, 0, 0.55f}, false);
    UiBuilder::Icon(UiBuilder::Place("Icono", candado->gameObject(), {0, 0.5f}, {32, 0}, {40, 40}), sprites::kCandado);
    // Sits on the menu's canvas and not on the home screen, so its active state does not depend on
    // that screen's own.
    auto* unlock = canvas->AddComponent<UnlockChecker>();
    // Hears only an unlock raised after this line. Button and cover are tested separately, so one
    // still changes if the other's Ref is empty.
    unlock->onlineUnlock.AddListener([b = Ref<Button>(online), lock = Ref<GameObject>(candado->gameObject())] {
        if (b) b->interactable = true;
        if (lock) lock->SetActive(false);
    });

    Button* ajustes = KeyButton("BtnSettings", home, {11.0f / 12, 0}, {0, 52}, {190, 70}, "menu_settings", kButton, {});
    auto* btnAjustes = ajustes->gameObject()->AddComponent<BtnSettings>();
    ajustes->onClick.AddListener([ref = Ref<BtnSettings>(btnAjustes)] {
        if (ref) ref->OnClick();
    });
}

// ---- the news popup ----

void Novedades(AnnouncementsManager* novedades, GameObject* playThings) {
    // Without a manager nothing could open or close the popup, so none of it is built.
    if (!novedades) return;
    GameObject* capa = Overlay("CanvasNovedades");
    GameObject* raiz = UiBuilder::Fill("Novedades", capa)->gameObject();
    auto* anim = raiz->AddComponent<Animator>();
    auto c = Controlador("Novedades", {"Oculto", "Visible"});
    c->AddParameter("appear", AnimatorParameterType::Trigger);
    c->AddParameter("disappear", AnimatorParameterType::Trigger);
    // The "appear" trigger leads to "Visible" and the next line's "disappear" to "Oculto". These
    // names are the contract with whoever drives `anim`.
    c->AddTransition("", "Visible").If("appear");
    c->AddTransition("", "Oculto").If("disappear");
    anim->SetController(c);
    GameObject* popup = UiBuilder::Fill("PopupNovedades", raiz)->gameObject();
    UiBuilder::Box(RectTransform::Of(popup), {0, 0, 0, 0.6f});
    RectTransform* panel = UiBuilder::Place("Panel", popup, kCentre, {0, 0}, {760, 400});
    UiBuilder::Box(panel, kPanel);
    KeyLabel(UiBuilder::Place("Titulo", panel->gameObject(), {0.5f, 1}, {0, -44}, {680, 56}), "news_title", 40);
    KeyLabel(UiBuilder::Place("Texto", panel->gameObject(), kCentre, {0, 10}, {680, 160}), "news_text", 28);
    Ref<AnnouncementsManager> ref(novedades);
    // The button asks the manager to close and does not hide `popup` itself, because visibility is
    // meant to follow the animator's state.
    KeyButton("Cerrar", panel->gameObject(), {0.5f, 0}, {0, 60}, {240, 70}, "popup_ok", kGreen, [ref] {
        if (ref) ref->ClosePopup();
    });
    popup->SetActive(false);
    // Lives on `raiz`, which stays active; on `popup` it would be switched off together with the
    // object it has to show again. "Visible" must match the state name in the controller above.
    raiz->AddComponentWith<MostrarPorEstado>([&](MostrarPorEstado& m) {
        m.animator = anim;
        m.objetivo = popup;
        m.estados = {"Visible"};
    });
    // The manager existed before this popup, so it gets the animator here, once the controller is
    // in place.
    novedades->anim = anim;
    // May be null: the caller passes nullptr when the menu has no carousel.
    novedades->playThings = playThings;
}

// ---- the shop ----

void Tienda(GameObject* shop) {
    // One exchange offer: the gems paid and the gold received.
    struct Cambio {
        int gemas, oro;
    };
    // Larger offers give a better rate: 1 gem buys 8 gold, 10 gems buy 100 (10 each) and 50 gems
    // buy 600 (12 each). Keep that slope when changing the amounts, and the loop's count of three
    // when adding an offer.
    const Cambio cambios[] = {{1, 8}, {10, 100}, {50, 600}};
    for (int i = 0; i < 3; ++i) {
        // Centre of column i out of three: 0.167, 0.5 and 0.833 of the shop's width.
        const float x = (static_cast<float>(i) + 0.5f) / 3.0f;
        RectTransform* rt =
            UiBuilder::Place("BotonCambiarGemas" + std::to_string(i + 1), shop, {x, 0.55f}, {0, 0}, {260, 220});
        UiBuilder::Box(rt, kCard);
        Button* b = rt->gameObject()->AddComponent<Button>();
        GameObject* o = rt->gameObject();
        UiBuilder::Icon(UiBuilder::Place("IconoOro", o, {0.5f, 1}, {-50, -60}, {60, 60}), sprites::kMoneda);
        Text* oro = UiBuilder::Label(UiBuilder::Place("Oro", o, {0.5f, 1}, {40, -60}, {120, 50}), "", 32);
        RectTransform* precio = UiBuilder::Place("Precio", o, {0.5f, 0}, {0, 46}, {200, 60});
        UiBuilder::Box(precio, kGreen, false);
        UiBuilder::Icon(UiBuilder::Place("IconoGemas", precio->gameObject(), {0, 0.5f}, {36, 0}, {42, 42}), sprites::kGema);
        Text* gemas = UiBuilder::Label(UiBuilder::Place("Gemas", precio->gameObject(), kCentre, {20, 0}, {120, 50}), "", 30);
        // Price and amount are set together with the two texts, so the figures in `cambios` are
        // the single source for this card.
        auto* cambio = o->AddComponentWith<BotonCambiarGemas>([&](BotonCambiarGemas& c) {
            c.GemasPrice = cambios[i].gemas;
            c.OroAmount = cambios[i].oro;
            c.gemasText = gemas;
            c.oroText = oro;
        });
        b->onClick.AddListener([ref = Ref<BotonCambiarGemas>(cambio)] {
            if (ref) ref->OnBuy();
        });
    }
    struct Enlace {
        BtnExteralLink::Link link;
        const char* key;
    };
    // The key serves twice, as the label's translation key and in the object's name, for example
    // "Enlace_link_store".
    const Enlace enlaces[] = {{BtnExteralLink::Link::LINK_QUIB, "link_store"},
                              {BtnExteralLink::Link::LINK_WENDMOOR, "link_brand"},
                              {BtnExteralLink::Link::LINK_SPOTIFY, "link_music"},
                              {BtnExteralLink::Link::LINK_EVENT, "link_event"}};
    for (int i = 0; i < 4; ++i) {
        const float x = (static_cast<float>(i) + 0.5f) / 4.0f;
        Button* b = KeyButton(std::string("Enlace_") + enlaces[i].key, shop, {x, 0}, {0, 52}, {200, 64},
                              enlaces[i].key, kButton, {});
        // `enlaces` is local to this function; the link value is stored in the component, so the
        // click listener needs nothing from the array.
        auto* link = b->gameObject()->AddComponentWith<BtnExteralLink>(
            [&](BtnExteralLink& l) { l.linkUrl = enlaces[i].link; });
        b->onClick.AddListener([ref = Ref<BtnExteralLink>(link)] {
            if (ref) ref->OpenLink();
        });
    }
}

}  // namespace

// Expects the screens in `menu.pantallas` at fixed positions: the shop at 0 and the home screen at
// kHomeScreen.
void ConstruirContenidoMenu(GameObject* canvas, const MenuConstruido& menu) {
    // If the list is too short to hold the home screen, nothing is built at all, neither the shop
    // nor the coin effect. The test also covers the read at index 0 below, since a list that
    // passes it is not empty.
    if (menu.pantallas.size() <= static_cast<size_t>(MainMenuManager::kHomeScreen)) return;
    GameObject* tienda = menu.pantallas[0];
    GameObject* inicio = menu.pantallas[MainMenuManager::kHomeScreen];
    Tienda(tienda);
    RegaloDiario(inicio);
    CosasGratis(inicio);
    BotonesInicio(inicio, canvas);
    // The play controls the news hide while they show.
    Novedades(menu.novedades, menu.carrusel ? menu.carrusel->gameObject() : nullptr);
    CrearMonedasFX();
}

}  // namespace game
