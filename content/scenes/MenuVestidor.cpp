#include "content/scenes/MenuVestidor.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/scenes/AvatarBuilder.h"
#include "content/scenes/ChispasUI.h"
#include "content/scenes/EfectosDeEscena.h"
#include "content/scenes/UiBuilder.h"
#include "core/state/GlobalData.h"
#include "menu/AnimZunMenu.h"
#include "menu/PetController.h"
#include "menu/BotonDeRopa.h"
#include "menu/ControlSelectorRopa.h"
#include "menu/ControlSliderRopa.h"
#include "menu/MainMenuManager.h"
#include "menu/RotateOnTouch.h"
#include "menu/WendmoorPopupController.h"
#include "menu/ZunMeshReferences.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshBuilder.h"
#include "services/EventosAlEnable.h"
#include "services/Sprites.h"
#include "services/UIEstadoGenerico.h"

namespace game {

using namespace platform;
using namespace estilo;

namespace {

constexpr Color kGold{0.95f, 0.75f, 0.2f, 1};
constexpr Color kGem{0.35f, 0.85f, 0.95f, 1};
// Used both as an index into the built screens and against the hub's ActualScreenIndex, so the two
// must keep the same order.
constexpr int kWardrobeScreen = 1;

// Where the camera stands for each menu screen, and in the wardrobe for each
// category ("posicion" of its animator): the avatar at the home screen's left
// edge, centred above the garments in the wardrobe, out of sight elsewhere.
class EncuadreMenu : public Component {
public:
    EncuadreMenu() { wantsUpdate_ = false; }
    Ref<Animator> animator;
    std::string parametro = "posicion";
    // True until the first LateUpdate, which places the camera straight at its target; without it
    // the menu would open with the camera gliding in from wherever it was created.
    bool inmediato = true;

protected:
    void LateUpdate() override {
        Vector3 destino = Destino();
        if (inmediato) {
            transform().localPosition = destino;
            inmediato = false;
            return;
        }
        // Covers a share of the remaining distance, so the move starts fast and settles softly. At
        // 60 frames a second t is 1/60 * 6 = 0.1, a tenth of the way; a frame of 1/6 second or
        // longer is capped at 1 and lands on the target instead of passing it. Unscaled time keeps
        // the camera moving while the game's time scale is zero.
        const float t = std::min(1.0f, Time::unscaledDeltaTime() * 6);
        transform().localPosition = Vector3::Lerp(transform().localPosition, destino, t);
    }

private:
    Vector3 Destino() const {
        MainMenuManager* hub = MainMenuManager::Instance();
        const int pantalla = hub ? hub->ActualScreenIndex() : MainMenuManager::kHomeScreen;
        if (pantalla == MainMenuManager::kHomeScreen) {
            // A window narrower than 16:9 steps back, so the home screen and
            // the online staging keep their width of the stage.
            Vector3 casa{2.3f, 0.7f, -6.2f};
            const Camera* cam = GetComponent<Camera>();
            const float aspecto = cam ? cam->aspect() : 16.0f / 9;
            if (aspecto > 0 && aspecto < 16.0f / 9) casa.z *= (16.0f / 9) / aspecto;
            return casa;
        }
        if (pantalla != kWardrobeScreen) return {40, 0.85f, -6.2f};
        const Animator* a = animator.Get();
        switch (a ? a->GetInteger(parametro) : -1) {
            // Each framing keeps the garment between the screen's title and
            // the garment slots: the tried-on item is what the player looks at.
            case 0: return {0, 1.15f, -4.6f};  // top
            case 1: return {0, 0.4f, -6.0f};   // bottom: the whole figure, head to shoes
            case 2: return {0, 0.25f, -4.2f};  // feet: the legs down to the shoes, above the slots
            case 3:                            // face
            case 4: return {0, 1.3f, -3.4f};   // hair
            default: return {0, 0.8f, -5.6f};
        }
    }
};

// Keeps its rectangle over the avatar's figure as the camera frames it, so a
// tap on the figure lands on it wherever the screen shows it.
class SobreElAvatar : public Component {
public:
    SobreElAvatar() { wantsUpdate_ = false; }
    Ref<GameObject> avatar;
    // Measured from the rig's origin upwards in its local space, so TransformPoint carries the
    // rig's own scale and rotation into the head position.
    float alto = 1.8f;   // the figure's height, in the rig's units
    float ancho = 0.5f;  // the area's width, as a fraction of its height

protected:
    void LateUpdate() override {
        GameObject* a = avatar.Get();
        Camera* cam = Camera::main();
        RectTransform* rt = RectTransform::Of(gameObject());
        if (!a || !cam || !rt) return;
        const Vector3 pies = cam->WorldToScreenPoint(a->transform().position());
        const Vector3 cabeza = cam->WorldToScreenPoint(a->transform().TransformPoint({0, alto, 0}));
        const Vector2 escala = rt->ScreenScale();
        // A point at or behind the camera plane has no usable screen position, and a zero scale
        // would divide by zero below; in both cases the rectangle keeps its last size and place.
        if (pies.z <= 0 || escala.x == 0 || escala.y == 0) return;
        const float h = std::fabs(cabeza.y - pies.y);
        // Screen pixels are divided by the rectangle's scale to get its own units. A figure 600
        // pixels tall with ancho 0.5 and a scale of 2 on both axes gives a width of 600 * 0.5 / 2
        // = 150 and a height of 300.
        rt->sizeDelta = {h * ancho / escala.x, h / escala.y};
        // The midpoint between feet and head, matching a rectangle that is as tall as the distance
        // between them.
        rt->SetScreenPosition({(pies.x + cabeza.x) / 2, (pies.y + cabeza.y) / 2});
    }
};

// The avatar dresses up as the wardrobe opens and goes back to its idles as
// it closes, whether a tab or a swipe changed the screen.
class AvatarAlVestidor : public Component {
public:
    AvatarAlVestidor() { wantsUpdate_ = false; }
    Ref<GameObject> vestidor;

protected:
    void LateUpdate() override {
        GameObject* v = vestidor.Get();
        // Asks for the state in the hierarchy, so hiding a parent of the screen also counts as
        // closing; a screen that no longer exists counts as closed.
        const bool abierto = v && v->activeInHierarchy();
        // Only a change gets past this line. Without it the dressing or idle call would be
        // repeated on every frame.
        if (abierto == abierto_) return;
        abierto_ = abierto;
        AnimZunMenu* zun = AnimZunMenu::Instance();
        if (!zun) return;
        if (abierto)
            zun->AnimarVestuario();
        else
            zun->VolverAIdle();
    }

private:
    bool abierto_ = false;  // the menu opens on another screen
};

// A tap on the avatar: its touch area holds the avatar's animator and reaches
// the animation driver through it.
void ToqueDelAvatar(GameObject* area) {
    // Stays null when there is no rig; the area is still built, and the listener below then finds
    // no animator and ignores the tap.
    Animator* animZun = nullptr;
    if (ZunMeshReferences* rig = ZunMeshReferences::Singleton()) animZun = rig->GetComponent<Animator>();
    auto* ref = area->AddComponentWith<AnimZunReference>([&](AnimZunReference& r) { r.animatorRef = animZun; });
    // Reuses a button the area already has, so the tap is added to its listeners rather than to a
    // second button.
    Button* b = area->GetComponent<Button>();
    if (!b) b = area->AddComponent<Button>();
    // The driver is looked up at the moment of the tap, from the animator upwards through its
    // parents, so nothing here holds a pointer to it between taps.
    b->onClick.AddListener([r = Ref<AnimZunReference>(ref)] {
        if (!r) return;
        if (Animator* a = r->animatorRef.Get())
            if (AnimZunMenu* zun = a->GetComponentInParent<AnimZunMenu>()) zun->ZunTocado();
    });
}

// The mean colour of a mesh, for a garment's preview swatch.
Color Promedio(const std::string& mesh) {
    std::shared_ptr<Mesh> m = MeshLibrary::Find(mesh);
    // A mesh that is not found, or has no vertex colours, gives a neutral grey; this also keeps
    // the division below from having a zero count.
    if (!m || m->colors().empty()) return {0.5f, 0.5f, 0.55f, 1};
    Color s{0, 0, 0, 1};
    for (const Color& c : m->colors()) {
        s.r += c.r;
        s.g += c.g;
        s.b += c.b;
    }
    // A plain mean over vertices, not weighted by area, so densely modelled parts count for more.
    // Three vertices with red 1, 1 and 0.4 give 2.4 / 3 = 0.8. Alpha is not averaged: the result
    // is opaque.
    const float n = static_cast<float>(m->colors().size());
    return {s.r / n, s.g / n, s.b / n, 1};
}

// The drawn sprites keep their own colours; a garment whose preview has no
// drawing shows as a box in its mesh's colour.
std::map<std::string, Color> ColoresDeVistaPrevia() {
    std::map<std::string, Color> colores;
    if (const RopaList* lista = GlobalData::RopaList())
        for (int c = 0; c < RopaData::kCategorias; ++c)
            for (const auto& item : lista->Item(static_cast<RopaData::Categoria>(c)))
                if (item && !item->vistaPrevia.empty()) colores[item->vistaPrevia] = Promedio(item->mesh);
    for (const char* dibujado : sprites::kTodos) colores[dibujado] = Color::White();
    // An icon with no picture for its case (a two-currency price's single icon) shows nothing.
    colores[""] = Color::Clear();
    return colores;
}

// One garment slot: background, preview swatch, name, price or state, the
// currency or video icon, the two amounts of a two-currency price, the brand
// badge and the info button of an item about to be withdrawn.
BotonDeRopa* Ranura(GameObject* parent, Vector2 size) {
    RegistrarMallasDeAvatar();
    RectTransform* rt = UiBuilder::Place("BotonDeRopa", parent, kCentre, {0, 0}, size);
    Image* fondo = UiBuilder::Box(rt, kCard);
    rt->gameObject()->AddComponent<Button>();
    GameObject* o = rt->gameObject();
    // From the top: the preview, the name, the two amounts of a two-currency
    // price, and the label row with its currency or video icon.
    Image* icono = UiBuilder::Box(UiBuilder::Place("Icono", o, {0.5f, 1}, {0, -31}, {46, 46}), Color::White(), false);
    Text* sombraNombre = UiBuilder::Label(UiBuilder::Place("SombraNombre", o, {0.5f, 1}, {2, -73}, {size.x - 10, 30}),
                                          "", 22, TextAnchor::MiddleCenter, {0, 0, 0, 0.5f});
    Text* nombre = UiBuilder::Label(UiBuilder::Place("Nombre", o, {0.5f, 1}, {0, -71}, {size.x - 10, 30}), "", 22);
    RectTransform* fila = UiBuilder::Place("Precio", o, {0.5f, 0}, {0, 24}, {size.x - 16, 34});
    Image* fondoFila = UiBuilder::Box(fila, {0, 0, 0, 0.25f}, false);
    // A price in both currencies reads coin, gold, "+", gem, gems: on the
    // price row, or above it when the row has a label of its own.
    RectTransform* montos = UiBuilder::Place("Montos", o, {0.5f, 0}, {0, 24}, {size.x - 16, 34});
    GameObject* m = montos->gameObject();
    Text* oro = UiBuilder::Label(UiBuilder::Place("Oro", m, kCentre, {-40, 0}, {58, 30}), "", 20, TextAnchor::MiddleLeft, kGold);
    GameObject* mas = UiBuilder::Label(UiBuilder::Place("Mas", m, kCentre, {0, 0}, {20, 30}), "+", 20)->gameObject();
    Text* gemas = UiBuilder::Label(UiBuilder::Place("Gemas", m, kCentre, {64, 0}, {58, 30}), "", 20, TextAnchor::MiddleLeft, kGem);
    m->AddComponentWith<IconoDeTexto>([&](IconoDeTexto& i) {
        i.texto = oro;
        i.icono = UiBuilder::Icon(UiBuilder::Place("IconoOro", m, kCentre, {-84, 0}, {24, 24}), sprites::kMoneda);
    });
    m->AddComponentWith<IconoDeTexto>([&](IconoDeTexto& i) {
        i.texto = gemas;
        i.icono = UiBuilder::Icon(UiBuilder::Place("IconoGemas", m, kCentre, {22, 0}, {24, 24}), sprites::kGema);
    });
    Image* moneda = UiBuilder::Box(UiBuilder::Place("IconoMoneda", fila->gameObject(), {0, 0.5f}, {20, 0}, {26, 26}),
                                   kGold, false);
    Image* video = UiBuilder::Box(UiBuilder::Place("IconoVideo", fila->gameObject(), {0, 0.5f}, {20, 0}, {26, 26}),
                                  Color::White(), false);
    video->sprite = sprites::kVideo;
    Text* sombraPrecio = UiBuilder::Label(UiBuilder::Place("SombraTexto", fila->gameObject(), kCentre, {12, -2}, {size.x - 60, 32}),
                                          "", 20, TextAnchor::MiddleCenter, {0, 0, 0, 0.5f});
    Text* precio = UiBuilder::Label(UiBuilder::Place("Texto", fila->gameObject(), kCentre, {10, 0}, {size.x - 60, 32}), "", 20);
    o->AddComponentWith<FilaDePrecio>([&](FilaDePrecio& f) {
        f.etiqueta = precio;
        f.fondo = fondoFila;
        f.icono = moneda;
        f.montos = montos->gameObject();
    });
    RectTransform* marca = UiBuilder::Place("Marca", o, {1, 1}, {-28, -20}, {44, 31});
    Image* logo = UiBuilder::Box(marca, Color::White(), false);
    Button* info = UiBuilder::Button("Info", o, {0, 1}, {22, -18}, {30, 30}, "i", kButton, {});
    // Sparks over the slot, replayed each time its garment is put on.
    GameObject* chispas = UiBuilder::Place("ParticulasEquipar", o, kCentre, {0, 10}, {10, 10})->gameObject();
    chispas->AddComponent<ChispasUI>();
    chispas->SetActive(false);
    BotonDeRopa* slot = o->AddComponentWith<BotonDeRopa>([&](BotonDeRopa& b) {
        b.nombreRenderer = nombre;
        b.sombraNombreRenderer = sombraNombre;
        b.precioRenderer = precio;
        b.sombraPrecioRenderer = sombraPrecio;
        b.precioCRenderer = oro;
        b.precioGRenderer = gemas;
        b.marcaContainer = marca->gameObject();
        b.masObject = mas;
        b.info = info->gameObject();
        b.iconoRopa = icono;
        b.backBoton = fondo;
        b.iconoCurrency = moneda;
        b.iconoVideo = video;
        b.logoMarca = logo;
        // Both currencies show in the amounts' row; the single icon stays empty.
        b.currencySprite = {sprites::kOro, sprites::kGemas, "", "", sprites::kCandado};
        b.marcasLogo = {sprites::kLogoMarca};
        b.equipParticles = chispas;
    });
    info->onClick.AddListener([ref = Ref<BotonDeRopa>(slot)] {
        if (ref) ref->OnInfoButton();
    });
    o->AddComponentWith<ColorPorSprite>([&](ColorPorSprite& c) {
        c.imagenes = {icono, moneda, video, logo};
        c.colores = ColoresDeVistaPrevia();
    });
    return slot;
}

ControlSliderRopa* Carrusel(GameObject* pantalla) {
    RectTransform* rt = UiBuilder::Fill("CarruselRopa", pantalla);
    rt->SetAnchors({0.05f, 0.0f}, {0.95f, 0.3f});
    rt->sizeDelta = {0, 0};
    UiBuilder::Box(rt, {0, 0, 0, 0}, true);
    RectTransform* linea = UiBuilder::Fill("LineaFondo", rt->gameObject());
    linea->SetAnchors({0, 0.46f}, {1, 0.54f});
    linea->sizeDelta = {0, 0};
    const Color reposo{0.55f, 0.35f, 0.8f, 1}, destello{0.85f, 0.6f, 1, 1};
    LineaDeSlide(UiBuilder::Box(linea, reposo, false), "LineaRopa", reposo, {destello, destello, destello});
    const Vector2 size{230, 170};
    BotonDeRopa* plantilla = Ranura(rt->gameObject(), size);
    return rt->gameObject()->AddComponentWith<ControlSliderRopa>([&](ControlSliderRopa& c) {
        c._template = plantilla;
        c.clonar = [size](GameObject* parent) { return Ranura(parent, size); };
        c.lineaFondo = linea->gameObject();
        // A hundredth of the screen per drag event moves the carousel.
        c.umbralDeltaScroll = 0.01f;
    });
}

// The brand popup: its sets are the brand's tops and bottoms, paired in order.
void PopupMarca(GameObject* pantalla, GameObject* canvasTabs, GameObject* carrusel) {
    std::vector<RopaData*> tops, bots;
    if (const RopaList* lista = GlobalData::RopaList()) {
        for (const auto& i : lista->Item(RopaData::Categoria::Top))
            if (i && i->marca == RopaData::Marca::Wendmoor) tops.push_back(i.get());
        for (const auto& i : lista->Item(RopaData::Categoria::Bot))
            if (i && i->marca == RopaData::Marca::Wendmoor) bots.push_back(i.get());
    }
    std::vector<WendmoorSet> sets;
    for (size_t i = 0; i < std::min(tops.size(), bots.size()); ++i)
        sets.push_back({"zun_" + tops[i]->ID(), tops[i], bots[i]});
    if (sets.empty()) return;

    GameObject* capa = UiBuilder::Canvas("CanvasMarca", 45);
    GameObject* popup = UiBuilder::Fill("PopupMarca", capa)->gameObject();
    UiBuilder::Box(RectTransform::Of(popup), {0, 0, 0, 0.65f});
    RectTransform* panel = UiBuilder::Place("Panel", popup, kCentre, {0, 0}, {900, 470});
    UiBuilder::Box(panel, {0.1f, 0.22f, 0.24f, 1});
    GameObject* p = panel->gameObject();
    UiBuilder::KeyLabel(UiBuilder::Place("Titulo", p, {0.5f, 1}, {0, -36}, {800, 50}), "wardrobe_brand_title", 34);
    // The avatar wearing the set: the set's own picture.
    Image* zun = UiBuilder::Icon(UiBuilder::Place("Zun", p, kCentre, {-230, -20}, {170, 340}), "");
    // Sparks round the figure while the popup is open.
    GameObject* chispas = UiBuilder::Place("Particulas", p, kCentre, {-230, 0}, {10, 10})->gameObject();
    chispas->AddComponentWith<ChispasUI>([](ChispasUI& c) {
        c.cuenta = 16;
        c.vida = 1.1f;
        c.velocidad = 300;
        c.repetir = 1.4f;
        c.color = {1, 0.95f, 0.6f, 1};
    });
    chispas->SetActive(false);
    BotonDeRopa* top = Ranura(p, {230, 170});
    RectTransform::Of(top->gameObject())->anchoredPosition = {150, 92};
    BotonDeRopa* bot = Ranura(p, {230, 170});
    RectTransform::Of(bot->gameObject())->anchoredPosition = {150, -92};

    auto* anim = popup->AddComponent<Animator>();
    {
        auto c = std::make_shared<AnimatorController>();
        c->name = "PopupMarca";
        c->AddState("Quieto", 1, true);
        c->AddState("Abrir", 0.3f).AddEvent(1, "OnFocus");
        c->AddState("Izquierda", 0.4f).AddEvent(0.5f, "OnAnimationLeft").AddEvent(0.99f, "OnAnimationEnd").AddEvent(0.99f, "OnFocus");
        c->AddState("Derecha", 0.4f).AddEvent(0.5f, "OnAnimationRight").AddEvent(0.99f, "OnAnimationEnd").AddEvent(0.99f, "OnFocus");
        for (const char* t : {"Open", "ToLeft", "ToRight"}) c->AddParameter(t, AnimatorParameterType::Trigger);
        c->AddTransition("", "Abrir").If("Open");
        c->AddTransition("", "Izquierda").If("ToLeft");
        c->AddTransition("", "Derecha").If("ToRight");
        for (const char* s : {"Abrir", "Izquierda", "Derecha"}) c->AddTransition(s, "Quieto").ExitTime(1);
        anim->SetController(c);
    }
    auto* control = popup->AddComponentWith<WendmoorPopupController>([&](WendmoorPopupController& w) {
        w.anim = anim;
        w.canvasElements = {canvasTabs, carrusel};
        w.sets = sets;
        w.particles = chispas;
        w.zunImage = zun;
        w.topButton = top;
        w.botButton = bot;
    });
    Ref<WendmoorPopupController> ref(control);
    UiBuilder::Button("Izquierda", p, {0, 0.5f}, {40, 0}, {56, 90}, "<", kButton, [ref] {
        if (ref) ref->GoToLeft();
    });
    UiBuilder::Button("Derecha", p, {1, 0.5f}, {-40, 0}, {56, 90}, ">", kButton, [ref] {
        if (ref) ref->GoToRight();
    });
    Ref<GameObject> popupRef(popup);
    UiBuilder::Button("Cerrar", p, {1, 1}, {-36, -36}, {52, 52}, "X", kRed, [popupRef] {
        if (popupRef) popupRef->SetActive(false);
    });
    popup->SetActive(false);
    UiBuilder::KeyButton("BtnMarca", pantalla, {0.88f, 0.6f}, {0, 0}, {220, 70}, "wardrobe_brand", {0.1f, 0.45f, 0.45f, 1},
                         [popupRef] {
                             if (popupRef) popupRef->SetActive(true);
                         });
}

void Vestidor(GameObject* pantalla, Animator* camara) {
    if (GameObject* pronto = pantalla->FindChild("Pronto")) pronto->SetActive(false);
    // The screen's title stands over the category tabs, so the whole column
    // above the garments is the avatar's.
    if (GameObject* titulo = pantalla->FindChild("Titulo"))
        if (RectTransform* rt = RectTransform::Of(titulo)) {
            rt->SetAnchors({0.02f, rt->anchorMin.y}, {0.2f, rt->anchorMax.y});
            rt->sizeDelta = {0, 0};
        }
    // Pointer drags over the avatar turn it.
    RectTransform* giro = UiBuilder::Fill("GiroZun", pantalla);
    giro->SetAnchors({0.25f, 0.32f}, {0.75f, 0.84f});
    giro->sizeDelta = {0, 0};
    UiBuilder::Box(giro, {0, 0, 0, 0}, true);
    if (ZunMeshReferences* rig = ZunMeshReferences::Singleton())
        giro->gameObject()->AddComponentWith<RotateOnTouch>([&](RotateOnTouch& r) { r.zunCont = rig->gameObject(); });
    // A tap there (a drag never ends in one) makes the avatar react.
    ToqueDelAvatar(giro->gameObject());

    RectTransform* columna = UiBuilder::Fill("Categorias", pantalla);
    columna->SetAnchors({0.02f, 0.34f}, {0.2f, 0.84f});
    columna->sizeDelta = {0, 0};
    static const char* const kTabs[] = {"wardrobe_top", "wardrobe_bot", "wardrobe_feet", "wardrobe_face", "wardrobe_hair"};
    std::vector<Ref<UIEstadoGenerico>> tabs;
    for (int i = 0; i < RopaData::kCategorias; ++i) {
        const float y = 1 - (static_cast<float>(i) + 0.5f) / RopaData::kCategorias;
        RectTransform* tab = UiBuilder::Place(std::string("Tab_") + kTabs[i], columna->gameObject(), {0.5f, y}, {0, 0},
                                              {210, 50});
        Image* icono = UiBuilder::Box(tab, kButton, true);
        tab->gameObject()->AddComponent<Button>();
        UiBuilder::KeyLabel(UiBuilder::Fill("Label", tab->gameObject()), kTabs[i], 22);
        tabs.emplace_back(tab->gameObject()->AddComponentWith<UIEstadoGenerico>([&](UIEstadoGenerico& u) {
            u.icono = icono;
            u.cambioDeColor = true;
            u.colorEstados = {kButton, {0.6f, 0.4f, 0.9f, 1}};
        }));
    }
    // The touch effect that flashes on the chosen tab.
    RectTransform* toque = UiBuilder::Place("ToqueTab", columna->gameObject(), kCentre, {0, 0}, {220, 58});
    Image* imgToque = UiBuilder::Box(toque, Color::Clear(), false);
    auto* fx = toque->gameObject()->AddComponent<Animator>();
    {
        auto c = std::make_shared<AnimatorController>();
        c->name = "ToqueTab";
        c->AddState("Toque", 0.35f);
        c->AddState("Quieto", 1, true);
        c->AddTransition("Toque", "Quieto").ExitTime(1);
        fx->SetController(c);
    }
    toque->gameObject()->AddComponentWith<TintePorEstado>([&](TintePorEstado& t) {
        t.animator = fx;
        t.grafico = imgToque;
        t.reposo = Color::Clear();
        t.tramos = {{"Toque", {1, 1, 1, 0.5f}, Color::Clear()}};
    });

    ControlSliderRopa* carrusel = Carrusel(pantalla);
    pantalla->AddComponentWith<ControlSelectorRopa>([&](ControlSelectorRopa& s) {
        s._screenSelectors = tabs;
        s.fxToqueDeBoton = fx;
        s.sliderRopa = carrusel;
        s.animatorCamara = camara;
    });
    // The pet stays out of the wardrobe.
    auto* eventos = pantalla->AddComponent<EventosAlEnable>();
    Ref<EventosAlEnable> ev(eventos);
    eventos->AlEnable.AddListener([ev] {
        if (ev) ev->OnEnableRopaCanvas();
    });
    eventos->AlDisable.AddListener([ev] {
        if (ev) ev->OnDisableRopaCanvas();
    });
    PopupMarca(pantalla, columna->gameObject(), carrusel->gameObject());
}

}  // namespace

AnimZunMenu* ConstruirAvatarMenu() {
    // The camera and its framings; the scene shows through the menu's clear areas.
    GameObject* camObj = GameObject::Create("Main Camera");
    camObj->AddComponentWith<Camera>([](Camera& c) {
        c.fieldOfView = 30;
        c.backgroundColor = {0.1f, 0.09f, 0.18f, 1};
        c.backgroundSprite = sprites::kFondoMenu;
    });
    auto* animCamara = camObj->AddComponent<Animator>();
    {
        // This controller animates nothing: its single looping state is there so the animator can
        // hold "posicion". The default of -1 matches no category, so the wardrobe shows the
        // general framing until one is set.
        auto c = std::make_shared<AnimatorController>();
        c->name = "CamaraVestidor";
        c->AddParameter("posicion", AnimatorParameterType::Int).defaultInt = -1;
        c->AddState("Encuadre", 1, true);
        animCamara->SetController(c);
    }
    camObj->AddComponentWith<EncuadreMenu>([&](EncuadreMenu& e) { e.animator = animCamara; });

    GameObject* escenario = GameObject::Create("Escenario3D");
    // Stands at the origin, the point the camera positions in EncuadreMenu are chosen around;
    // moving the avatar means changing those as well.
    AvatarConstruido avatar = ConstruirAvatar(escenario, {0, 0, 0}, 1, true);
    // On the home screen the pet sits at the avatar's feet, toward the cards.
    if (avatar.pet)
        if (GameObject* lugar = avatar.pet->_mySpot.Get()) lugar->transform().localPosition = {0.45f, 0.15f, -0.45f};
    // The rival waits out of sight until the online staging moves it.
    ConstruirAvatarRival(escenario, {-8, 0, 0}, 1);
    return avatar.anim;
}

// Needs the scene from ConstruirAvatarMenu. If the camera, the rig or a screen is missing, the
// parts that depend on it are skipped or get a null, and the rest is still built.
void ConstruirVestidor(const MenuConstruido& menu) {
    Animator* camara = nullptr;
    if (GameObject* cam = Engine::Current().FindObject("Main Camera")) camara = cam->GetComponent<Animator>();
    if (menu.pantallas.size() > static_cast<size_t>(kWardrobeScreen)) {
        Vestidor(menu.pantallas[kWardrobeScreen], camara);
        // The watcher lives on an object of its own, outside the wardrobe screen: placed on that
        // screen it would stop updating when the screen is hidden and could not notice the
        // closing.
        GameObject* o = GameObject::Create("AvatarAlVestidor");
        o->AddComponentWith<AvatarAlVestidor>([&](AvatarAlVestidor& a) { a.vestidor = menu.pantallas[kWardrobeScreen]; });
    }
    // On the home screen the avatar reacts to a tap on its figure.
    ZunMeshReferences* rig = ZunMeshReferences::Singleton();
    if (rig && menu.pantallas.size() > static_cast<size_t>(MainMenuManager::kHomeScreen)) {
        // The 1 by 1 size is only a starting value; SobreElAvatar gives the area its real size and
        // position once the camera can see the figure.
        RectTransform* area = UiBuilder::Place("ZunTocable", menu.pantallas[MainMenuManager::kHomeScreen], kCentre, {0, 0}, {1, 1});
        UiBuilder::Box(area, Color::Clear(), true);
        area->gameObject()->AddComponentWith<SobreElAvatar>([&](SobreElAvatar& s) { s.avatar = rig->gameObject(); });
        ToqueDelAvatar(area->gameObject());
    }
}

}  // namespace game
