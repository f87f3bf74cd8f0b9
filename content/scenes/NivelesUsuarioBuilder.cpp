/*
 * Builds the player-made levels screen as a hidden canvas: a list with its first item, a
 * three-step create wizard, and a ControlNivelesUsuario that is handed pointers to them. The
 * wizard steps are linked last to first, because the author step points to the song step and the
 * song step to the rails step. Button handlers that reach these objects hold Ref handles and test
 * them before use. A button added to the home screen switches the canvas on; with no home screen
 * nothing is built and the result is null.
 */
#include "content/scenes/NivelesUsuarioBuilder.h"

#include <algorithm>
#include <string>

#include "backend/BackendManager.h"
#include "content/scenes/UiBuilder.h"
#include "core/content/DefinicionDePuntajesCombosEtc.h"
#include "core/content/SongData.h"
#include "core/content/SongList.h"
#include "core/state/GlobalData.h"
#include "editor/ControlNivelesUsuario.h"
#include "editor/LevelNameValidator.h"
#include "editor/PopUpCrearNivel.h"
#include "menu/MainMenuManager.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutGroup.h"
#include "services/LanguageManager.h"

namespace game {

using namespace platform;
using namespace estilo;

namespace {

constexpr Color kFondoPantalla{0.1f, 0.08f, 0.16f, 0.97f};
constexpr Color kField{0.1f, 0.1f, 0.16f, 1};
// Sizes both the item built by CrearItem and the list's grid cells, so the two stay equal when it
// changes.
constexpr Vector2 kItemSize{600, 130};

// A text field with its text and placeholder children.
InputField* Campo(const std::string& name, GameObject* parent, Vector2 anchor, Vector2 offset,
                  Vector2 size, int fontSize, Text** placeholder) {
    RectTransform* rt = UiBuilder::Place(name, parent, anchor, offset, size);
    UiBuilder::Box(rt, kField, true);
    // The text is 20 units narrower than its box and centred in it, which leaves 10 at each side:
    // a 320-wide field gives 300 for text.
    Text* texto = UiBuilder::Label(
        UiBuilder::Place("Texto", rt->gameObject(), kCentre, {0, 0}, {size.x - 20, size.y}), "",
        fontSize, TextAnchor::MiddleLeft);
    // Takes the same rectangle as the typed text, so the two line up. It starts empty and goes
    // back through the out pointer, which is written unconditionally and so must not be null.
    Text* ph = UiBuilder::Label(
        UiBuilder::Place("Placeholder", rt->gameObject(), kCentre, {0, 0}, {size.x - 20, size.y}),
        "", fontSize, TextAnchor::MiddleLeft, {1, 1, 1, 0.45f});
    *placeholder = ph;
    // The setup lambda captures locals by reference, so it may only run during this call and must
    // not be stored.
    return rt->gameObject()->AddComponentWith<InputField>([&](InputField& f) {
        f.textComponent = texto;
        f.placeholder = ph;
        // Applies to both users of this helper, the level title and the author name.
        f.characterLimit = 40;
    });
}

// One level item: its title field, author and song line, rail line and buttons.
BotonDeNivelDeUsuario* CrearItem(GameObject* parent) {
    // Runs once for the list's template and again for each call of the control's clonar, so a
    // change here reaches both alike.
    GameObject* o = GameObject::Create("BotonDeNivelDeUsuario", parent);
    RectTransform* rt = RectTransform::Of(o);
    rt->sizeDelta = kItemSize;
    UiBuilder::Box(rt, kCard, false);
    Text* placeholder = nullptr;
    InputField* titulo = Campo("Titulo", o, {0, 1}, {170, -25}, {320, 40}, 24, &placeholder);
    // The title takes only what a level name may hold.
    titulo->gameObject()->AddComponent<LevelNameValidator>();
    Text* sub = UiBuilder::Label(UiBuilder::Place("SubData", o, {0, 1}, {170, -62}, {320, 28}), "",
                                 18, TextAnchor::MiddleLeft);
    Text* rieles = UiBuilder::Label(UiBuilder::Place("Rieles", o, {0, 1}, {170, -90}, {320, 26}),
                                    "", 18, TextAnchor::MiddleLeft);
    Text* enlace = UiBuilder::Label(UiBuilder::Place("Enlace", o, {0, 0}, {300, 12}, {580, 20}), "",
                                    12, TextAnchor::MiddleLeft, {0.7f, 0.9f, 1, 1});
    // The link line starts hidden; the item component gets the text pointer and with it the means
    // to show it.
    enlace->gameObject()->SetActive(false);
    // The buttons are made with empty handlers and passed to the item component below. Play, edit
    // and share also start with empty labels, while the file button takes its text from a language
    // key.
    Button* jugar = UiBuilder::Button("Jugar", o, {1, 1}, {-200, -30}, {120, 44}, "", kGreen, {});
    Button* editar = UiBuilder::Button("Editar", o, {1, 1}, {-70, -30}, {120, 44}, "", kButton, {});
    Button* compartir =
        UiBuilder::Button("Compartir", o, {1, 1}, {-215, -82}, {100, 44}, "", kButton, {});
    Button* archivo =
        UiBuilder::KeyButton("Archivo", o, {1, 1}, {-110, -82}, {100, 44}, "editor_file", kButton, {});
    Button* borrar = UiBuilder::IconButton("Borrar", o, {1, 1}, {-30, -82}, {44, 44}, sprites::kCerrar, {});
    return o->AddComponentWith<BotonDeNivelDeUsuario>([&](BotonDeNivelDeUsuario& b) {
        b.tituloRenderer = titulo;
        b.placeholderRenderer = placeholder;
        b.subdataRenderer = sub;
        b.cantRielesRenderer = rieles;
        b.botonJugar = jugar;
        b.botonEditar = editar;
        b.botonCompartir = compartir;
        b.botonBorrar = borrar;
        b.botonArchivo = archivo;
        b.enlaceRenderer = enlace;
        // The text renderer reads six-digit colours only.
        b.formatoSubData = "{0} <color=#777777>({1})</color>";
    });
}

// A wizard step's card with its title. The steps share one size and centre, so two shown at once
// would lie on top of each other.
GameObject* Paso(const std::string& name, GameObject* parent, const std::string& titleKey) {
    RectTransform* rt = UiBuilder::Place(name, parent, kCentre, {0, 0}, {900, 520});
    UiBuilder::Box(rt, kCard, true);
    UiBuilder::KeyLabel(
        UiBuilder::Place("Titulo", rt->gameObject(), {0.5f, 1}, {0, -40}, {860, 50}), titleKey, 30);
    return rt->gameObject();
}

}  // namespace

// The size test comes before the index, so a menu built without its home screen ends here, before
// any object is created.
ControlNivelesUsuario* ConstruirNivelesUsuario(const MenuConstruido& menu) {
    if (menu.pantallas.size() <= static_cast<size_t>(MainMenuManager::kHomeScreen)) return nullptr;
    GameObject* inicio = menu.pantallas[MainMenuManager::kHomeScreen];

    // Above the top bar, below the popup layer, so the screen's notices and
    // questions show over it.
    GameObject* pantalla = UiBuilder::Canvas("NivelesUsuario", 45);
    UiBuilder::Box(UiBuilder::Fill("Fondo", pantalla), kFondoPantalla, true);
    UiBuilder::KeyLabel(UiBuilder::Place("Titulo", pantalla, {0.5f, 1}, {0, -45}, {700, 60}),
                        "editor_levels_title", 38);
    Button* crear = UiBuilder::KeyButton("CrearNivel", pantalla, {1, 1}, {-170, -45}, {260, 64},
                                         "editor_create", kGreen, {});
    UiBuilder::KeyButton("CerrarNiveles", pantalla, {0, 1}, {110, -45}, {180, 64}, "editor_back",
                         kButton, [p = Ref<GameObject>(pantalla)] {
                             BotonDeNivelDeUsuario::PlayBtnSound();
                             if (p) p->SetActive(false);
                         });
    RectTransform* lista = UiBuilder::Place("Lista", pantalla, {0.5f, 0}, {0, 320}, {1240, 560});
    // Two columns need 2 x 600 + 20 = 1220 of the 1240 width, and four rows need 4 x 130 + 3 x 12
    // = 556 of the 560 height, so eight items fill the area. A larger item or gap has to be
    // checked against both.
    lista->gameObject()->AddComponentWith<GridLayoutGroup>([](GridLayoutGroup& g) {
        g.cellSize = kItemSize;
        g.spacing = {20, 12};
        g.constraint = GridConstraint::FixedColumnCount;
        g.constraintCount = 2;
    });
    BotonDeNivelDeUsuario* plantilla = CrearItem(lista->gameObject());

    // The wizard: a backdrop over the list with its close control and three steps.
    RectTransform* contRt = UiBuilder::Fill("PopUpsCrear", pantalla);
    UiBuilder::Box(contRt, {0, 0, 0, 0.7f}, true);
    GameObject* contenedor = contRt->gameObject();

    GameObject* autorObj = Paso("PopUpCrearAutor", contenedor, "editor_author_title");
    Text* autorPh = nullptr;
    InputField* autorCampo = Campo("Nombre", autorObj, kCentre, {0, 40}, {600, 70}, 30, &autorPh);
    // The message is looked up once, while building, and not bound to its key as the titles are.
    Text* error = UiBuilder::Label(
        UiBuilder::Place("Error", autorObj, kCentre, {0, -30}, {800, 40}),
        LanguageManager::Trad("empty_username"), 22, TextAnchor::MiddleCenter, {1, 0.4f, 0.4f, 1});
    Button* aceptar = UiBuilder::KeyButton("Aceptar", autorObj, kCentre, {0, -140}, {260, 70},
                                           "popup_ok", kGreen, {});

    GameObject* cancionObj = Paso("PopUpCrearCancion", contenedor, "editor_choose_song");
    RectTransform* canciones =
        UiBuilder::Place("Canciones", cancionObj, kCentre, {0, -30}, {860, 420});
    // Four columns take 4 x 200 + 3 x 12 = 836 of the 860 width. Six rows take 6 x 56 + 5 x 10 =
    // 386 of the 420 height, so 24 songs fit inside the area.
    canciones->gameObject()->AddComponentWith<GridLayoutGroup>([](GridLayoutGroup& g) {
        g.cellSize = {200, 56};
        g.spacing = {12, 10};
        g.constraint = GridConstraint::FixedColumnCount;
        g.constraintCount = 4;
    });
    GameObject* rielesObj = Paso("PopUpCrearRieles", contenedor, "editor_choose_rails");

    // Created from the last step to the first, since each step is given a pointer to the one that
    // follows it.
    auto* rielesPaso = rielesObj->AddComponent<PopUpCrearRieles>();
    auto* cancionPaso = cancionObj->AddComponentWith<PopUpCrearCancion>(
        [&](PopUpCrearCancion& p) { p.popUpCrearRieles = rielesPaso; });
    auto* autorPaso = autorObj->AddComponentWith<PopUpCrearAutor>([&](PopUpCrearAutor& p) {
        p.errorText = error;
        p.placeHolderText = autorPh;
        p.botonAceptar = aceptar;
        p.inputText = autorCampo;
        p.popUpCrearCancion = cancionPaso;
        // The author name is the account's display name, set on the back end.
        p.actualizarNombre = [](const std::string& name, PopUpCrearAutor::Respuesta ok,
                                PopUpCrearAutor::Respuesta fail) {
            // With no back end the failure callback is called at once, if there is one, so the
            // step still gets an answer. The callbacks are this lambda's own copies and can be
            // moved on.
            if (BackendManager* b = BackendManager::Instance)
                b->UpdateDisplayName(name, std::move(ok), std::move(fail));
            else if (fail)
                fail();
        };
    });

    // Every catalogue song with beat times can carry a level.
    if (SongList* songs = GlobalData::Songs())
        for (const auto& s : songs->canciones) {
            // The null test must come first, as the rest dereferences the entry. A song whose
            // songBeats is empty is still listed when it has a songBeatsSource.
            if (!s || (s->songBeats.empty() && !s->songBeatsSource)) continue;
            // The zero offset is only a start, as the grid places the buttons. The handler copies
            // the song's name as its id and does not hold the song itself; the player sees
            // strSongName instead.
            UiBuilder::Button("Cancion_" + s->name, canciones->gameObject(), kCentre, {0, 0},
                              {200, 56}, s->strSongName, kButton,
                              [paso = Ref<PopUpCrearCancion>(cancionPaso), id = s->name] {
                                  if (paso) paso->ElegirCancion(id);
                              });
        }
    // The scoring rules' rail range, 2 to 6 unless they say otherwise.
    const DefinicionDePuntajesCombosEtc* reglas = GlobalData::PuntosCombosEtc();
    const int minimo = reglas ? reglas->cantRielesMinimo : 2;
    const int maximo = reglas ? reglas->cantRielesMaximo : 6;
    // Both ends are included, so 2 to 6 makes five buttons; a minimum above the maximum makes
    // none.
    for (int r = minimo; r <= maximo; ++r) {
        // Centres the row on the card at 150 per button. For 2 to 6, r = 2 gives (0 - 2) x 150 =
        // -300, r = 4 gives 0 and r = 6 gives 300. With 120-wide buttons that row spans 720 of the
        // card's 900.
        float x =
            (static_cast<float>(r - minimo) - static_cast<float>(maximo - minimo) / 2) * 150.0f;
        Button* b = UiBuilder::Button("Rieles_" + std::to_string(r), rielesObj, kCentre, {x, -20}, {120, 120},
                                      std::to_string(r), kButton,
                                      [paso = Ref<PopUpCrearRieles>(rielesPaso), r] {
                                          // In the rails step this method takes the number of
                                          // rails, despite its name.
                                          if (paso) paso->ElegirCancion(r);
                                      });
        // A picture of the highway it makes: r rails over the number.
        if (Text* t = UiBuilder::ButtonLabel(b)) t->rectTransform()->anchorMax = {1, 0.3f};
        // The rails share 96 units. Two rails are 48 apart at -24 and 24; six are 16 apart, from
        // -40 to 40. The width is 80% of the step but at most 18, so up to four rails are 18 wide,
        // while six shrink to 12.8 and keep a gap.
        const float paso = 96.0f / static_cast<float>(r);
        for (int i = 0; i < r; ++i)
            UiBuilder::Icon(UiBuilder::Place("Riel" + std::to_string(i), b->gameObject(), {0.5f, 1},
                                             {(static_cast<float>(i) - static_cast<float>(r - 1) / 2) * paso, -44},
                                             {std::min(18.0f, paso * 0.8f), 72}),
                            sprites::kRiel);
    }

    auto* control =
        pantalla->AddComponentWith<ControlNivelesUsuario>([&](ControlNivelesUsuario& c) {
            c.botonTemplate = plantilla;
            // New items are built from scratch under the given parent, not copied from the
            // template.
            c.clonar = [](GameObject* parent) { return CrearItem(parent); };
            c.crearNivel = crear;
            c.contenedorPopUps = contenedor;
            c.popUpCrearAutor = autorPaso;
            c.popUpCrearCancion = cancionPaso;
            c.popUpCrearRieles = rielesPaso;
        });
    // Made after the control because its handler needs a handle to it.
    UiBuilder::KeyButton("CerrarAsistente", contenedor, {0.5f, 0}, {0, 50}, {180, 64},
                         "editor_back", kRed, [c = Ref<ControlNivelesUsuario>(control)] {
                             if (c) c->CerrarPopUps();
                         });
    // Hidden only once everything is in place. The button that opens it therefore sits on the home
    // screen, outside this canvas.
    pantalla->SetActive(false);

    UiBuilder::KeyButton("BtnNivelesUsuario", inicio, {1, 1}, {-130, -45}, {220, 64},
                         "editor_levels", kButton, [p = Ref<GameObject>(pantalla)] {
                             BotonDeNivelDeUsuario::PlayBtnSound();
                             if (p) p->SetActive(true);
                         });
    // The hub is optional; when present it gets the same control that is returned.
    if (menu.hub) menu.hub->popupsEditor = control;
    return control;
}

}  // namespace game
