#include "content/scenes/ConstruirMenu.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "menu/AnimZunMenu.h"
#include "menu/AnnouncementsManager.h"
#include "menu/BotonDeNivel.h"
#include "menu/ControlSliderNiveles.h"
#include "menu/DragRouter.h"
#include "menu/FondoMenu.h"
#include "menu/MainMenuManager.h"
#include "menu/ZunMeshReferences.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "services/Sprites.h"
#include "services/SubMenuTextHandler.h"
#include "services/UIEstadoGenerico.h"

namespace game {
namespace {

using platform::Color;
using platform::GameObject;
using platform::RectTransform;
using platform::Vector2;

// An object spanning the given fractions of its parent.
RectTransform* Span(const std::string& name, GameObject* parent, Vector2 min, Vector2 max) {
    GameObject* o = GameObject::Create(name, parent);
    RectTransform* rt = RectTransform::Of(o);
    rt->SetAnchors(min, max);
    // With no extra size the rectangle is exactly the anchored fraction and follows its parent's
    // size.
    rt->sizeDelta = {0, 0};
    return rt;
}

platform::Image* Box(RectTransform* rt, Color color, bool takesPointer = false) {
    auto* img = rt->gameObject()->AddComponent<platform::Image>();
    img->color = color;
    // Off by default, so a decorative image doesn't swallow a press meant for the card or tab
    // beneath it.
    img->raycastTarget = takesPointer;
    return img;
}

platform::Text* Label(RectTransform* rt, int size, Color color = Color::White()) {
    auto* t = rt->gameObject()->AddComponent<platform::Text>();
    t->fontSize = size;
    t->color = color;
    t->alignment = platform::TextAnchor::MiddleCenter;
    t->raycastTarget = false;
    return t;
}

// A label whose text is a key, kept translated.
platform::Text* KeyLabel(RectTransform* rt, int size, const std::string& key) {
    platform::Text* t = Label(rt, size);
    // The text isn't set here: the handler, on the same object, gets the label together with its
    // key.
    rt->gameObject()->AddComponentWith<SubMenuTextHandler>(
        [&](SubMenuTextHandler& h) { h._textsToSet.push_back({t, key}); });
    return t;
}

const Color kCard{0.2f, 0.15f, 0.32f, 1};
// An image showing a sprite in its own colours.
platform::Image* Icono(RectTransform* rt, const char* sprite) {
    platform::Image* img = Box(rt, Color::White());
    img->sprite = sprite;
    return img;
}

// A locked card's play button is a grey one: the lock's tint alone would
// leave the green of the playable one showing through.
class PlayDeCarta : public platform::Component {
public:
    PlayDeCarta() { wantsUpdate_ = false; }

protected:
    void LateUpdate() override {
        BotonDeNivel* c = gameObject()->GetComponent<BotonDeNivel>();
        if (platform::Image* i = c ? c->imgPlay.Get() : nullptr)
            i->sprite = c->Jugable() ? sprites::kJugar : sprites::kJugarBloqueado;
    }
};

// One level card, the carousel's template and every clone of it.
BotonDeNivel* CrearCarta(GameObject* parent, Vector2 size, AnimZunMenu* avatar) {
    GameObject* o = GameObject::Create("BotonDeNivel", parent);
    RectTransform* rt = RectTransform::Of(o);
    rt->sizeDelta = size;
    Box(rt, kCard, true);
    o->AddComponent<platform::Button>();
    platform::Text* numero = Label(Span("Numero", o, {0, 0.8f}, {1, 0.97f}), 40);
    platform::Text* titulo = Label(Span("Titulo", o, {0.05f, 0.58f}, {0.95f, 0.78f}), 26);
    platform::Text* sombra = Label(Span("SombraDificultad", o, {0.05f, 0.44f}, {0.95f, 0.56f}), 20, {0, 0, 0, 0.5f});
    platform::Text* dificultad = Label(Span("Dificultad", o, {0.05f, 0.45f}, {0.95f, 0.57f}), 20);
    std::vector<platform::Ref<platform::Image>> estrellas;
    for (int i = 0; i < 5; ++i) {
        float x = 0.12f + 0.16f * static_cast<float>(i);
        estrellas.emplace_back(
            Icono(Span("Estrella" + std::to_string(i), o, {x, 0.31f}, {x + 0.14f, 0.42f}), sprites::kEstrellaInactiva));
    }
    platform::Image* play = Icono(Span("Play", o, {0.24f, 0.06f}, {0.5f, 0.27f}), sprites::kJugar);
    // The lock's colour is the locked card's tint: a locked card's play button,
    // title and chest go grey, so it does not read as one to play.
    platform::Image* candado = Icono(Span("Candado", o, {0.36f, 0.78f}, {0.64f, 0.98f}), sprites::kCandado);
    candado->color = {0.58f, 0.56f, 0.66f, 1};
    RectTransform* cofre = Span("ContCofre", o, {0.62f, 0.08f}, {0.95f, 0.26f});
    platform::Image* imgCofre = Icono(Span("ImgCofre", cofre->gameObject(), {0.2f, 0.42f}, {0.8f, 1}), sprites::kCofre);
    platform::Text* textoCofre = Label(Span("TextoCofre", cofre->gameObject(), {0, 0}, {1, 0.42f}), 16);
    RectTransform* nuevo = Span("Nuevo", o, {0.84f, 0.89f}, {0.97f, 0.99f});
    Icono(nuevo, sprites::kInsignia);
    BotonDeNivel* carta = o->AddComponentWith<BotonDeNivel>([&](BotonDeNivel& b) {
        b.numeroRenderer = numero;
        b.tituloRenderer = titulo;
        b.dificultadRenderer = dificultad;
        b.sombraDificultadRenderer = sombra;
        b.estrellasUI = estrellas;
        b.imgPlay = play;
        b.bloqueadoRenderer = candado;
        b.contCofre = cofre->gameObject();
        b.imgCofre = imgCofre;
        b.textoCofre = textoCofre;
        b.newLevel = nuevo->gameObject();
        b.animZunMenu = avatar;
        b.spriteEstrellaActiva = sprites::kEstrellaActiva;
        b.spriteEstrellaInactiva = sprites::kEstrellaInactiva;
    });
    o->AddComponent<PlayDeCarta>();
    return carta;
}

ControlSliderNiveles* CrearCarrusel(GameObject* screen, AnimZunMenu* avatar) {
    // The line runs across the whole screen; the cards keep to its middle, so
    // the side cards stay clear of the avatar at the left.
    RectTransform* linea = Span("LineaFondo", screen, {0, 0.18f + 0.64f * 0.47f}, {1, 0.18f + 0.64f * 0.53f});
    Box(linea, {0.55f, 0.35f, 0.8f, 1});
    RectTransform* rt = Span("CarruselNiveles", screen, {0.1f, 0.18f}, {0.9f, 0.82f});
    // Presses between the cards still hold the carousel.
    Box(rt, {0, 0, 0, 0}, true);
    const int slots = 5;  // 2 x cards per side + 3
    float paso = RectTransform::Of(screen)->rect().width / static_cast<float>(slots - 1);
    Vector2 size{paso * 0.85f, std::min(rt->rect().height * 0.95f, paso * 1.3f)};
    BotonDeNivel* plantilla = CrearCarta(rt->gameObject(), size, avatar);
    return rt->gameObject()->AddComponentWith<ControlSliderNiveles>([&](ControlSliderNiveles& c) {
        c._template = plantilla;
        c.clonar = [size, avatar](GameObject* parent) { return CrearCarta(parent, size, avatar); };
        c.lineaFondo = linea->gameObject();
        // A hundredth of the screen per drag event moves the carousel.
        c.umbralDeltaScroll = 0.01f;
    });
}

// Screens that later work fills in: a title and a notice.
class PantallaMenu : public platform::Component {
public:
    // Does no work per frame; it gives the hub one component per screen for its list.
    PantallaMenu() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }
};

}  // namespace

MenuConstruido ConstruirMenu(GameObject* canvas) {
    MenuConstruido out;
    // The index ties everything together: these keys, `kNames`, the tab and screen lists, and the
    // constants for shop, challenges and home have to keep the same order.
    static const char* const kTabs[] = {"menu_tab_shop", "menu_tab_wardrobe", "menu_tab_home", "menu_tab_challenges",
                                        "menu_tab_rankings"};
    constexpr int kScreens = 5;
    constexpr int kShopScreen = 0;

    // The tab bar first, so the band lies under the tabs.
    RectTransform* barra = Span("BarraPestanias", canvas, {0, 0}, {1, 0.12f});
    Box(barra, {0.08f, 0.06f, 0.14f, 1}, true);
    // One tab wide, from 0.4 to 0.6 of the bar: under the middle tab, home.
    RectTransform* banda = Span("FondoBanda", barra->gameObject(), {0.5f - 0.1f, 0}, {0.5f + 0.1f, 1});
    Box(banda, {0.45f, 0.3f, 0.75f, 1});
    banda->gameObject()->AddComponent<FondoMenu>();
    std::vector<platform::Ref<UIEstadoGenerico>> tabs;
    // The "new" badge on the challenges tab; the hub hides it after a few entries.
    constexpr int kChallengesTab = 3;
    GameObject* nuevoDesafio = nullptr;
    for (int i = 0; i < kScreens; ++i) {
        // Tab 3, for example, covers 0.6 to 0.8 of the bar.
        float x = static_cast<float>(i) / kScreens;
        RectTransform* tab = Span(std::string("Pestania_") + kTabs[i], barra->gameObject(), {x, 0}, {x + 1.0f / kScreens, 1});
        // Fully transparent but still a pointer target, so the tab's whole area takes the press.
        platform::Image* icono = Box(tab, {1, 1, 1, 0.0f}, true);
        tab->gameObject()->AddComponent<platform::Button>();
        KeyLabel(Span("Label", tab->gameObject(), {0, 0}, {1, 1}), 22, kTabs[i]);
        if (i == kChallengesTab)
            nuevoDesafio =
                Icono(Span("NuevoDesafio", tab->gameObject(), {0.84f, 0.56f}, {0.94f, 0.94f}), sprites::kInsignia)->gameObject();
        tabs.emplace_back(tab->gameObject()->AddComponentWith<UIEstadoGenerico>([&](UIEstadoGenerico& u) {
            u.icono = icono;
            u.cambioDeColor = true;
            // White in both states; the second raises the opacity from 0 to 0.15 over the band.
            u.colorEstados = {{1, 1, 1, 0.0f}, {1, 1, 1, 0.15f}};
        }));
    }

    RectTransform* vista = Span("MainMenu", canvas, {0, 0.12f}, {1, 0.9f});
    // An invisible surface, so drags that start on an empty part of a screen reach this object,
    // where the drag router is added.
    Box(vista, {0, 0, 0, 0}, true);
    // Five views wide with its left edge at the view's centre, so one fifth of it is a full view.
    // Centring screen i takes a shift of i + 0.5 views to the left, 2.5 for index 2; the hub gets
    // the container to move.
    RectTransform* contenedor = Span("Pantallas", vista->gameObject(), {0.5f, 0}, {0.5f + kScreens, 1});
    contenedor->pivot = {0, 0.5f};
    // The avatar's driver, when the scene built the avatar first.
    AnimZunMenu* avatar = AnimZunMenu::Instance();

    std::vector<platform::Ref<platform::Component>> pantallas;
    static const char* const kNames[] = {"PantallaTienda", "PantallaRopa", "PantallaInicio", "PantallaDesafios",
                                         "PantallaRankings"};
    for (int i = 0; i < kScreens; ++i) {
        float x = static_cast<float>(i) / kScreens;
        RectTransform* rt = Span(kNames[i], contenedor->gameObject(), {x, 0}, {x + 1.0f / kScreens, 1});
        GameObject* o = rt->gameObject();
        KeyLabel(Span("Titulo", o, {0, 0.85f}, {1, 1}), 40, kTabs[i]);
        if (i == MainMenuManager::kHomeScreen)
            out.carrusel = CrearCarrusel(o, avatar);
        else if (i != kShopScreen)  // the shop holds the gem exchange
            KeyLabel(Span("Pronto", o, {0, 0.4f}, {1, 0.6f}), 28, "menu_soon");
        pantallas.emplace_back(o->AddComponent<PantallaMenu>());
        out.pantallas.push_back(o);
    }

    // The news popup's panel and animator are the menu scene's content.
    auto* novedades = GameObject::Create("Novedades", canvas)->AddComponent<AnnouncementsManager>();
    vista->gameObject()->AddComponent<DragRouter>();
    // The avatar's materials, so the menu clears a glow a level left on them.
    std::vector<std::shared_ptr<platform::Material>> materialesZun;
    // Inactive renderers count too, so garments hidden at this moment are included. Without a rig
    // the list stays empty.
    if (ZunMeshReferences* rig = ZunMeshReferences::Singleton())
        for (platform::SkinnedMeshRenderer* r : rig->gameObject()->GetComponentsInChildren<platform::SkinnedMeshRenderer>(true))
            if (r->material()) materialesZun.push_back(r->sharedMaterial);  // the renderer's own instance, as drawn
    out.hub = vista->gameObject()->AddComponentWith<MainMenuManager>([&](MainMenuManager& m) {
        m.zunMaterials = materialesZun;
        m._screenSelectors = tabs;
        m.challengeNew = nuevoDesafio;
        m._activarDesactivarEstos = pantallas;
        // The start screen is picked by index, so `kHomeScreen` has to be below `kScreens`.
        m._activoInicial = pantallas[MainMenuManager::kHomeScreen];
        m._screensContainer = contenedor;
        m._announcements = novedades;
    });
    out.novedades = novedades;
    return out;
}

}  // namespace game
