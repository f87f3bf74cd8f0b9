/*
 * Builds the rankings screen inside the menu's existing tab: a leaderboard panel, and an account
 * panel over the same area. The objects are created first and then bound in one block to a
 * HighScoreManager placed on the screen itself, which decides what is shown. Strips start empty
 * and grow through the two button factories given to the manager, while the table rows are made
 * here in advance. Clicks and field events reach the manager through weak references. Finally the
 * manager is registered with the hub, if there is one with a slot for this screen.
 */
#include "content/scenes/PantallaRankings.h"

#include <algorithm>
#include <string>
#include <vector>

#include "content/scenes/UiBuilder.h"
#include "menu/DragRouter.h"
#include "menu/HighScoreManager.h"
#include "menu/MainMenuManager.h"
#include "menu/RankPositionController.h"
#include "menu/RankingLevelSelector.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutGroup.h"

namespace game {
namespace {

using namespace platform;
using namespace estilo;

// Used as an index both into the menu's list of screens and into the hub's list of things to
// switch, so the two lists must keep the same order.
constexpr int kRankingsScreen = 4;
constexpr float kStripHeight = 60;
const Color kRowColor{0.2f, 0.17f, 0.3f, 1};
const Color kPlayerRow{0.75f, 0.5f, 0.15f, 1};
const Color kSelectorOff{0.3f, 0.22f, 0.5f, 1};
const Color kSelectorOn{0.85f, 0.6f, 0.15f, 1};

// Dragging a strip scrolls it sideways, as far as puts its first or its last
// button in the middle of its band (where choosing a tab puts a button).
class TiraDesplazable : public Component, public IDragReceiver {
public:
    // The row of buttons that moves. The component itself sits on the band around it, which stays
    // still and receives the drag.
    Ref<RectTransform> tira;

    // Both per-frame updates are turned off because the strip changes only when a drag event
    // arrives.
    TiraDesplazable() { wantsUpdate_ = wantsLateUpdate_ = false; }

    void OnDrag(const DragEvent& e) override {
        RectTransform* t = tira.Get();
        if (!t) return;
        // The drag delta is divided by the screen scale to turn it into the row's own units: at
        // scale 2, a drag of 10 moves the row by 5. A scale of zero falls back to 1, which avoids
        // a division by zero.
        const float scale = t->ScreenScale().x > 0 ? t->ScreenScale().x : 1;
        const int n = static_cast<int>(t->gameObject()->children().size());
        // Each child's share of the row includes its part of the spacing. A row 1000 wide with 10
        // buttons gives w = 100 and limit = 450, so it can move 450 either way; with a single
        // button the limit is 0 and the strip does not move.
        const float w = n > 0 ? t->sizeDelta.x / static_cast<float>(n) : 0;
        const float limit = std::max(0.f, (t->sizeDelta.x - w) * 0.5f);
        t->anchoredPosition.x = std::clamp(t->anchoredPosition.x + e.delta.x / scale, -limit, limit);
    }
};

// One strip button of `width`, laid out by its strip.
RankingLevelSelector* Selector(GameObject* parent, float width) {
    RectTransform* rt = UiBuilder::Place("Selector", parent, kCentre, {0, 0}, {width, 50});
    UiBuilder::Box(rt, kSelectorOff);
    rt->gameObject()->AddComponent<Button>();
    Text* t = UiBuilder::Label(UiBuilder::Fill("Label", rt->gameObject()), "", 24);
    return rt->gameObject()->AddComponentWith<RankingLevelSelector>([&](RankingLevelSelector& s) {
        s._levelText = t;
        s._defaultColor = kSelectorOff;
        s._selectedColor = kSelectorOn;
    });
}

// A strip: a full-width band holding a row of buttons centred on its anchor.
RectTransform* Strip(const std::string& name, GameObject* parent, float y, HorizontalLayoutGroup** layout) {
    // The strip scrolls to centre the chosen button; the band shows the buttons
    // wholly inside it, clear of the window's edges.
    RectTransform* band = UiBuilder::Place(name, parent, {0.5f, 1}, {0, y}, {1220, kStripHeight + 16});
    // Hides the buttons that have scrolled past the band, since the row can be wider than the
    // band's 1220.
    band->gameObject()->AddComponent<RectMask>();
    UiBuilder::Box(band, Color::Clear());  // takes the drags between the buttons
    // The row starts with no width, because it has no buttons yet. TiraDesplazable reads this
    // width, so it has to be kept up to date as buttons are added for dragging to work.
    RectTransform* row = UiBuilder::Place("Selectores", band->gameObject(), kCentre, {0, 0}, {0, kStripHeight});
    auto* h = row->gameObject()->AddComponentWith<HorizontalLayoutGroup>([](HorizontalLayoutGroup& g) {
        g.spacing = 20;
        g.childAlignment = TextAnchor::MiddleLeft;
        // Without expansion the buttons keep the width their factory gave them, 80 or 180, instead
        // of being stretched to fill the row.
        g.childForceExpandWidth = false;
        g.childForceExpandHeight = false;
    });
    // A caller that has no use for the layout passes null, as the challenge strip does.
    if (layout) *layout = h;
    band->gameObject()->AddComponentWith<TiraDesplazable>([&](TiraDesplazable& d) { d.tira = row; });
    return row;
}

// Builds the row for place k, counted from 0, with empty texts that its controller fills in.
RankPositionController* Row(GameObject* parent, int k) {
    const int column = k / 10, line = k % 10;
    RectTransform* rt =
        UiBuilder::Place("Fila" + std::to_string(k + 1), parent, {0.5f, 1}, {column == 0 ? -310.f : 310.f, -18 - 31.f * line},
                         {600, 28});
    Image* bg = UiBuilder::Box(rt, kRowColor, false);
    GameObject* o = rt->gameObject();
    Text* rank = UiBuilder::Label(UiBuilder::Place("Rank", o, {0, 0.5f}, {40, 0}, {70, 28}), "", 20);
    Text* name = UiBuilder::Label(UiBuilder::Place("Nombre", o, {0, 0.5f}, {260, 0}, {330, 28}), "", 20,
                                  TextAnchor::MiddleLeft);
    Text* score = UiBuilder::Label(UiBuilder::Place("Puntaje", o, {1, 0.5f}, {-80, 0}, {140, 28}), "", 20);
    return o->AddComponentWith<RankPositionController>([&](RankPositionController& r) {
        r._backgroundImage = bg;
        r._rankText = rank;
        r._nameText = name;
        r._scoreText = score;
        r._playerColor = kPlayerRow;
        r._defaultColor = kRowColor;
    });
}

}  // namespace

// Needs a menu whose screens are already built; with fewer than five it changes nothing and
// returns null. Otherwise it returns the manager it has added to the fifth screen.
HighScoreManager* ConstruirRankings(MenuConstruido& menu) {
    if (menu.pantallas.size() <= static_cast<size_t>(kRankingsScreen)) return nullptr;
    GameObject* screen = menu.pantallas[kRankingsScreen];
    // The placeholder and the screen's title give way to the screen.
    for (const char* child : {"Pronto", "Titulo"})
        if (GameObject* o = screen->FindChild(child)) o->SetActive(false);

    // The leaderboard panel.
    GameObject* panel = UiBuilder::Fill("Rankings", screen)->gameObject();
    // The screen names the first two tabs itself; the online tab keeps its key.
    std::vector<Button*> tabs{
        UiBuilder::Button("TabClasico", panel, {0.5f, 1}, {-260, -30}, {240, 46}, "", kSelectorOff, {}),
        UiBuilder::Button("TabDesafios", panel, {0.5f, 1}, {0, -30}, {240, 46}, "", kSelectorOff, {}),
        UiBuilder::KeyButton("TabOnline", panel, {0.5f, 1}, {260, -30}, {240, 46}, "rankings_online", kSelectorOff,
                             {})};
    HorizontalLayoutGroup* layout = nullptr;
    // Both strips take the same place, so only one band may be visible at a time. The function
    // leaves the challenge one hidden.
    RectTransform* clasico = Strip("ScrollClasico", panel, -90, &layout);
    RectTransform* desafios = Strip("ScrollDesafios", panel, -90, nullptr);
    Text* titulo = UiBuilder::Label(UiBuilder::Place("TituloRanking", panel, {0.5f, 1}, {0, -142}, {1000, 36}), "", 28);
    RectTransform* tabla = UiBuilder::Place("Tabla", panel, {0.5f, 1}, {0, -322}, {1240, 320});
    std::vector<Ref<RankPositionController>> rows;
    // The order of creation is the order of the places: _rankDisplays[0] is the row for first
    // place.
    for (int k = 0; k < HighScoreManager::kRows; ++k) rows.emplace_back(Row(tabla->gameObject(), k));
    RectTransform* cargando = UiBuilder::Place("Cargando", panel, {0.5f, 1}, {0, -320}, {240, 60});
    UiBuilder::Box(cargando, kCard, false);
    UiBuilder::KeyLabel(UiBuilder::Fill("Label", cargando->gameObject()), "loading", 26);
    Text* fallo = UiBuilder::Label(UiBuilder::Place("Error", panel, {0.5f, 1}, {0, -320}, {1000, 60}), "", 28);
    // The position line is a button as well as a text. Its "!" mark is a separate child, so it can
    // be shown or hidden without touching the line.
    Button* posicion = UiBuilder::Button("Posicion", panel, {0.5f, 0}, {0, 30}, {720, 44}, "", kCard, {});
    Text* textoPosicion = UiBuilder::ButtonLabel(posicion);
    RectTransform* subir = UiBuilder::Place("Subir", posicion->gameObject(), {1, 0.5f}, {-24, 0}, {32, 32});
    UiBuilder::Box(subir, {0.9f, 0.25f, 0.3f, 1}, false);
    UiBuilder::Label(UiBuilder::Fill("Label", subir->gameObject()), "!", 24);

    // The account panel: register or log in, or choose a display name.
    GameObject* cuenta = UiBuilder::Fill("Cuenta", screen)->gameObject();
    RectTransform* cuentaPanel = UiBuilder::Place("Panel", cuenta, kCentre, {0, 0}, {820, 360});
    UiBuilder::Box(cuentaPanel, kPanel);
    // CrearCuenta and CrearNombre both fill the same panel and are meant as alternatives; the
    // manager gets each of them, and their common parent, as separate switches.
    GameObject* crear = UiBuilder::Fill("CrearCuenta", cuentaPanel->gameObject())->gameObject();
    Text* textoCuenta = UiBuilder::Label(UiBuilder::Place("Texto", crear, kCentre, {0, 70}, {760, 120}), "", 28);
    Button* registrar = UiBuilder::Button("Registrarse", crear, kCentre, {-150, -90}, {260, 64}, "", kGreen, {});
    Button* entrar = UiBuilder::Button("Entrar", crear, kCentre, {150, -90}, {260, 64}, "", kButton, {});
    GameObject* nombre = UiBuilder::Fill("CrearNombre", cuentaPanel->gameObject())->gameObject();
    Text* textoNombre = UiBuilder::Label(UiBuilder::Place("Texto", nombre, kCentre, {0, 100}, {760, 90}), "", 28);
    RectTransform* campo = UiBuilder::Place("Campo", nombre, kCentre, {0, 10}, {460, 56});
    UiBuilder::Box(campo, {0.22f, 0.2f, 0.32f, 1});
    Text* textoCampo = UiBuilder::Label(UiBuilder::Fill("Text", campo->gameObject()), "", 26, TextAnchor::MiddleLeft);
    Text* placeholder = UiBuilder::Label(UiBuilder::Fill("Placeholder", campo->gameObject()), "", 26,
                                         TextAnchor::MiddleLeft, {1, 1, 1, 0.45f});
    auto* input = campo->gameObject()->AddComponentWith<InputField>([&](InputField& in) {
        // The typed text and the placeholder are two labels in the same place; the field gets
        // both, and the manager also gets the placeholder to set its wording.
        in.textComponent = textoCampo;
        in.placeholder = placeholder;
        in.characterLimit = 25;
    });
    Button* seguir = UiBuilder::Button("Continuar", nombre, kCentre, {0, -100}, {300, 64}, "", kGreen, {});

    auto* m = screen->AddComponentWith<HighScoreManager>([&](HighScoreManager& h) {
        h._popupBack = cuenta;
        h._highScore = panel;
        h._createAccountPopup = crear;
        h._displayNamePopup = nombre;
        h._popupAccountText = textoCuenta;
        h._popupDisplayNameText = textoNombre;
        h._logInButtonText = UiBuilder::ButtonLabel(entrar);
        h._registerButtonText = UiBuilder::ButtonLabel(registrar);
        h._continueText = UiBuilder::ButtonLabel(seguir);
        h._placeHolderText = placeholder;
        h.inputText = input;
        h._highScoreContainer = tabla->gameObject();
        h._titleText = titulo;
        h._rankingPositionText = textoPosicion;
        h._failureText = fallo;
        h._loadingImage = cargando->gameObject();
        h._uploadImage = subir->gameObject();
        h._positionBg = posicion;
        h._rankDisplays = rows;
        h._selectorsContainer = clasico;
        h._selectorsChallengeContainer = desafios;
        // The two factories differ only in width, and the wider one leaves room for challenge
        // names. They capture nothing, so they stay valid after this function ends.
        h._rankingButtonPrefab = [](GameObject* parent) { return Selector(parent, 80); };
        h._challengeButtonPrefab = [](GameObject* parent) { return Selector(parent, 180); };
        h._horizontalLayout = layout;
        // Strip returns the inner row, so the parent is the band. Buttons are added to the row,
        // but hiding has to be done on the band, which also carries the mask and the drag area.
        h.classicScrollContainer = clasico->gameObject()->parent();
        h.challengeScrollContainer = desafios->gameObject()->parent();
        h._selected = kSelectorOn;
        h._deselected = kSelectorOff;
        h._buttonClassicText = UiBuilder::ButtonLabel(tabs[0]);
        h._buttonChallengeText = UiBuilder::ButtonLabel(tabs[1]);
        h._buttonClassicImage = tabs[0]->GetComponent<Image>();
        h._buttonChallengeImage = tabs[1]->GetComponent<Image>();
        h._buttonOnlineImage = tabs[2]->GetComponent<Image>();
    });
    desafios->gameObject()->parent()->SetActive(false);
    // The listeners copy this Ref, so an event that arrives after the manager is destroyed is
    // ignored.
    Ref<HighScoreManager> ref = m;
    for (int i = 0; i < 3; ++i)
        tabs[static_cast<size_t>(i)]->onClick.AddListener([ref, i] {
            // The tab's position is the number the manager receives: 0 for classic, 1 for
            // challenges, 2 for online. Reordering the tabs vector changes what each tab opens.
            if (HighScoreManager* h = ref.Get()) h->ChangeRankingToShow(i);
        });
    registrar->onClick.AddListener([ref] {
        if (HighScoreManager* h = ref.Get()) h->Register();
    });
    entrar->onClick.AddListener([ref] {
        if (HighScoreManager* h = ref.Get()) h->Login();
    });
    seguir->onClick.AddListener([ref] {
        if (HighScoreManager* h = ref.Get()) h->CrearDisplayName();
    });
    input->onSelect.AddListener([ref](const std::string&) {
        if (HighScoreManager* h = ref.Get()) h->OnSelectTextBox();
    });
    input->onDeselect.AddListener([ref](const std::string&) {
        if (HighScoreManager* h = ref.Get()) h->OnDeselectTextBox();
    });
    // The hub switches this screen through the rankings manager.
    if (MainMenuManager* hub = menu.hub)
        if (hub->_activarDesactivarEstos.size() > static_cast<size_t>(kRankingsScreen))
            hub->_activarDesactivarEstos[kRankingsScreen] = m;
    // The manager is returned even if the hub is absent or its list is too short; in that case
    // only the registration is skipped.
    return m;
}

}  // namespace game
