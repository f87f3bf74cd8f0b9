/*
 * Builds two widget trees in code, the online popup and the lobby canvas, and hands their parts to
 * the components that run them, PopupOnline and MatchmakingManager. The small helpers at the top
 * place the panels, labels, rank widget and text fields. Each builder first creates the objects,
 * then fills the component's public fields with pointers to them, and returns that component.
 * Button callbacks hold a Ref instead of a raw pointer and do nothing when Get() returns null. The
 * lobby looks up the scene's Escenario3D object while it is being built, so that object has to
 * exist beforehand for the rival to get a place.
 */
#include "content/scenes/OnlineBuilder.h"

#include <memory>

#include "content/scenes/EfectosDeEscena.h"
#include "content/scenes/UiBuilder.h"
#include "gameplay/RankUpdater.h"
#include "online/MatchmakingManager.h"
#include "online/NetworkPlayerCreator.h"
#include "online/PopupOnline.h"
#include "platform/anim/AnimatorController.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutGroup.h"
#include "services/LanguageManager.h"
#include "services/PopupsManager.h"
#include "services/Sprites.h"

namespace game {

using namespace platform;
using namespace estilo;

namespace {

// Fill of the rank progress bar.
constexpr Color kOro{0.95f, 0.75f, 0.2f, 1};
// Marks the three info buttons apart from the action buttons around them.
constexpr Color kAzul{0.25f, 0.4f, 0.7f, 1};

// A centred box that can start hidden. With Color::Clear() it serves as an invisible container, so
// a whole group of widgets can be switched on or off through one object.
RectTransform* Panel(const std::string& name, GameObject* parent, Vector2 offset, Vector2 size, Color color,
                     bool active = true) {
    RectTransform* rt = UiBuilder::Place(name, parent, kCentre, offset, size);
    UiBuilder::Box(rt, color);
    rt->gameObject()->SetActive(active);
    return rt;
}

// Centred label whose text comes from a language key; Etiqueta below takes literal text instead.
Text* Clave(GameObject* parent, const char* name, const std::string& key, Vector2 offset, Vector2 size, int font) {
    return UiBuilder::KeyLabel(UiBuilder::Place(name, parent, kCentre, offset, size), key, font);
}

// The text defaults to empty for labels whose content is filled in at run time through a pointer
// kept by the owning component.
Text* Etiqueta(GameObject* parent, const char* name, Vector2 offset, Vector2 size, int font,
               const std::string& text = "") {
    return UiBuilder::Label(UiBuilder::Place(name, parent, kCentre, offset, size), text, font);
}

// A rank widget: icon, name and bar.
RankUpdater* Rango(GameObject* parent, Vector2 offset) {
    // The icon and name start blank here; RankUpdater receives pointers to them and to the bar.
    RectTransform* rt = UiBuilder::Place("Rango", parent, kCentre, offset, {320, 70});
    Image* icono = UiBuilder::Box(UiBuilder::Place("Icono", rt->gameObject(), {0, 0.5f}, {30, 0}, {60, 60}), Color::White(), false);
    Text* nombre = UiBuilder::Label(UiBuilder::Place("Nombre", rt->gameObject(), {0, 1}, {190, -18}, {240, 34}), "", 24,
                                    TextAnchor::MiddleLeft);
    // Fondo and Barra share exactly the same rectangle. The background is created first so that
    // the gold bar is drawn over it and the grey shows where the bar is not filled.
    UiBuilder::Box(UiBuilder::Place("Fondo", rt->gameObject(), {0, 0}, {190, 14}, {240, 16}), {0.25f, 0.25f, 0.3f, 1},
                   false);
    Image* barra = UiBuilder::Box(UiBuilder::Place("Barra", rt->gameObject(), {0, 0}, {190, 14}, {240, 16}), kOro, false);
    // Filled lets the bar show a fraction of its image without changing its rectangle, so it stays
    // aligned with the background.
    barra->type = ImageType::Filled;
    return rt->gameObject()->AddComponentWith<RankUpdater>([&](RankUpdater& u) {
        u._rankName = nombre;
        u._rankIcon = icono;
        u._rankProgressBar = barra;
    });
}

// Builds a text box with its typed text and its hint. The hint label is also returned through the
// placeholder reference, because the popup sets its own fields to it later; the caller's pointer
// is overwritten.
InputField* Campo(GameObject* parent, const char* name, Vector2 offset, Text*& placeholder) {
    RectTransform* f = UiBuilder::Place(name, parent, kCentre, offset, {460, 60});
    UiBuilder::Box(f, {0.22f, 0.2f, 0.32f, 1});
    Text* t = UiBuilder::Label(UiBuilder::Fill("Text", f->gameObject()), "", 26, TextAnchor::MiddleLeft);
    // Fills the same area as the typed text, in white at 45% opacity so that a hint doesn't look
    // like an entered value.
    placeholder = UiBuilder::Label(UiBuilder::Fill("Placeholder", f->gameObject()), "", 26, TextAnchor::MiddleLeft,
                                   {1, 1, 1, 0.45f});
    return f->gameObject()->AddComponentWith<InputField>([&](InputField& in) {
        in.textComponent = t;
        in.placeholder = placeholder;
    });
}

// Builds the popup's animation graph: an idle state plus one short state for each trigger. Each
// trigger shares its name with its state, so firing "room" enters the state "room". No transition
// leads back to Idle.
std::shared_ptr<AnimatorController> ControladorPopup() {
    auto c = std::make_shared<AnimatorController>();
    c->name = "PopupOnline";
    c->AddState("Idle", 1, true);
    for (const char* t : {"menu", "room"}) {
        c->AddParameter(t, AnimatorParameterType::Trigger);
        c->AddState(t, 0.25f);
        // Allowing a transition to itself makes a repeated trigger restart its state, for example
        // when "menu" fires while "menu" is still current.
        c->AddTransition("", t).If(t).canTransitionToSelf = true;
    }
    return c;
}

}  // namespace

// Builds the popup under the given layer, hidden, and returns its component. The account gate,
// name chooser and online panel are all created active at the same offset, so they overlap until
// they are switched; the room panel alone starts off.
PopupOnline* ConstruirPopupOnline(GameObject* layer) {
    RectTransform* rt = UiBuilder::Place("PopupOnline", layer, kCentre, {0, 0}, {820, 560});
    UiBuilder::Box(rt, kPanel);
    GameObject* panel = rt->gameObject();
    // Switched off before anything is added to it, and it stays off through this function, so the
    // popup's fields are all set by the time it is first shown.
    panel->SetActive(false);
    auto* popup = panel->AddComponent<PopupOnline>();
    Ref<PopupOnline> ref = popup;
    // Turns a PopupOnline method into a button callback with the null check built in. It fits only
    // methods that take no arguments and return void, which is why the buttons that pass a number
    // write their own lambda.
    auto accion = [ref](void (PopupOnline::*f)()) {
        return [ref, f] {
            if (PopupOnline* p = ref.Get()) (p->*f)();
        };
    };
    Clave(panel, "Titulo", "menu_online", {0, 235}, {600, 60}, 40);
    // Closes through PopupsManager instead of just hiding the panel. Both the manager and the
    // popup must still exist, otherwise the press does nothing.
    UiBuilder::Button("Cerrar", panel, {1, 1}, {-40, -40}, {60, 60}, "X", kRed, [ref] {
        if (PopupsManager* p = PopupsManager::Instance())
            if (PopupOnline* o = ref.Get()) p->ClosePopUp(o);
    });

    // The account gate.
    GameObject* gate = Panel("Cuenta", panel, {0, -20}, {760, 420}, Color::Clear())->gameObject();
    Clave(gate, "Texto", "online_need_account", {0, 100}, {700, 120}, 28);
    UiBuilder::KeyButton("Registrar", gate, kCentre, {-150, -80}, {260, 80}, "online_register", kGreen,
                         accion(&PopupOnline::Register));
    UiBuilder::KeyButton("Ingresar", gate, kCentre, {150, -80}, {260, 80}, "online_login", kButton,
                         accion(&PopupOnline::Login));

    // The display-name chooser.
    GameObject* chooser = Panel("NombreVisible", panel, {0, -20}, {760, 420}, Color::Clear())->gameObject();
    Clave(chooser, "Texto", "online_choose_name", {0, 120}, {700, 90}, 28);
    Text* placeDisplay = nullptr;
    // Campo fills placeDisplay here; it is passed on to the popup at the end.
    InputField* inputDisplay = Campo(chooser, "Nombre", {0, 20}, placeDisplay);
    inputDisplay->characterLimit = 24;
    UiBuilder::KeyButton("Elegir", chooser, kCentre, {0, -100}, {260, 80}, "popup_ok", kGreen,
                         accion(&PopupOnline::SelectDisplayName));

    // The online panel.
    GameObject* online = Panel("Online", panel, {0, -20}, {760, 440}, Color::Clear())->gameObject();
    RankUpdater* rank = Rango(online, {-180, 150});
    GameObject* trofeos = UiBuilder::Place("Trofeos", online, kCentre, {220, 150}, {200, 60})->gameObject();
    UiBuilder::Icon(UiBuilder::Place("Icono", trofeos, {0, 0.5f}, {30, 0}, {50, 50}), sprites::kTrofeo);
    Text* trophyCount = UiBuilder::Label(UiBuilder::Place("Cantidad", trofeos, {0, 0.5f}, {120, 0}, {120, 50}), "x0", 28,
                                         TextAnchor::MiddleLeft);
    UiBuilder::KeyButton("Aleatoria", online, kCentre, {0, 40}, {420, 80}, "online_random", kGreen,
                         accion(&PopupOnline::RandomRoom));
    // Creating and joining open the same room panel; the argument, 0 here and 1 for joining, tells
    // them apart.
    UiBuilder::KeyButton("Crear", online, kCentre, {-150, -70}, {280, 80}, "online_create", kButton, [ref] {
        if (PopupOnline* p = ref.Get()) p->ShowRoomOptions(0);
    });
    UiBuilder::KeyButton("Unirse", online, kCentre, {150, -70}, {280, 80}, "online_join", kButton, [ref] {
        if (PopupOnline* p = ref.Get()) p->ShowRoomOptions(1);
    });
    // Each info button names what it explains.
    for (int i = 0; i < 3; ++i) {
        // Names and keys run in parallel and their index is also the number given to ShowInfo, so
        // reordering one list means reordering the other and checking that method.
        static const char* const nombres[] = {"InfoOnline", "InfoTrofeo", "InfoRango"};
        static const char* const claves[] = {"online_info_button", "trophy_info_button", "rank_info_button"};
        // The offsets come out as -245, 0 and 245 for i = 0, 1 and 2. At 230 wide, the buttons
        // leave a gap of 15 between them.
        UiBuilder::KeyButton(nombres[i], online, kCentre, {-245.f + 245.f * static_cast<float>(i), -170}, {230, 60},
                             claves[i], kAzul, [ref, i] {
                                 // i is captured by value, so each button keeps its own number
                                 // after the loop moves on.
                                 if (PopupOnline* p = ref.Get()) p->ShowInfo(i);
                             });
    }

    // The room panel.
    GameObject* sala = Panel("Sala", panel, {0, -20}, {760, 440}, Color::Clear(), false)->gameObject();
    // Left empty, like the action button's label below, because this one panel serves both
    // creating and joining.
    Text* salaText = Etiqueta(sala, "Descripcion", {0, 130}, {700, 90}, 26);
    Text* placeRoom = nullptr;
    InputField* inputRoom = Campo(sala, "NombreSala", {0, 30}, placeRoom);
    inputRoom->characterLimit = kMaxRoomNameChars;
    // The validator is attached to the room name alone; the display name has just a length limit.
    inputRoom->onValidateInput = &PopupOnline::ValidarNombreDeSala;
    Button* accionSala = UiBuilder::Button("Accion", sala, kCentre, {-150, -90}, {260, 80}, "", kGreen,
                                           accion(&PopupOnline::OnRoomButton));
    UiBuilder::KeyButton("Volver", sala, kCentre, {150, -90}, {260, 80}, "online_back", kButton,
                         accion(&PopupOnline::ShowPopupThings));
    // Both fields report gaining and losing focus to the same two popup methods, which are not
    // told which field it was.
    for (InputField* in : {inputRoom, inputDisplay}) {
        in->onSelect.AddListener([ref](const std::string&) {
            if (PopupOnline* p = ref.Get()) p->OnSelectTextBox();
        });
        in->onDeselect.AddListener([ref](const std::string&) {
            if (PopupOnline* p = ref.Get()) p->OnDeselectTextBox();
        });
    }

    auto* anim = panel->AddComponent<Animator>();
    anim->SetController(ControladorPopup());
    // From here the popup receives everything it drives. A widget added above that the popup must
    // change needs its pointer assigned here too.
    popup->animator = anim;
    popup->offlineThings = gate;
    popup->DisplayNameThings = chooser;
    popup->onlineThings = online;
    popup->salaThings = sala;
    popup->trophyThings = trofeos;
    popup->salaText = salaText;
    // The popup keeps the label, not the button, so it can rename the action to suit the chosen
    // room option.
    popup->buttonText = UiBuilder::ButtonLabel(accionSala);
    popup->trophyCount = trophyCount;
    popup->placeHolderRoom = placeRoom;
    popup->placeHolderDisplay = placeDisplay;
    popup->rank = rank;
    popup->inputRoom = inputRoom;
    popup->inputDisplay = inputDisplay;
    return popup;
}

// Builds the lobby canvas with its difficulty, match-found and voting parts, all hidden at first,
// and returns the manager. The objects in menu are handed to it as the ones to turn off.
MatchmakingManager* ConstruirLobby(const std::vector<GameObject*>& menu) {
    GameObject* canvas = UiBuilder::Canvas("CanvasLobby", 45);
    canvas->AddComponent<NetworkPlayerCreator>();

    // The difficulty panel and its back button; the panel stays between the
    // screen's title and the home screen's row of buttons.
    GameObject* dificultad = Panel("Dificultad", canvas, {0, 15}, {700, 370}, kPanel, false)->gameObject();
    Clave(dificultad, "Titulo", "online_difficulty", {0, 135}, {640, 60}, 34);
    // The three difficulty buttons get empty callbacks here; the manager receives pointers to them
    // instead.
    Button* facil = UiBuilder::KeyButton("Facil", dificultad, kCentre, {0, 50}, {360, 70}, "online_easy", kGreen, {});
    Button* normal = UiBuilder::KeyButton("Normal", dificultad, kCentre, {0, -35}, {360, 70}, "online_medium", kButton, {});
    Button* dificil = UiBuilder::KeyButton("Dificil", dificultad, kCentre, {0, -120}, {360, 70}, "online_hard", kRed, {});
    // Empty until the manager is created near the end of the function.
    Ref<MatchmakingManager> lobby;
    // Its callback is added later, once the manager exists. It hangs from the canvas and not from
    // the difficulty panel, so hiding that panel doesn't hide it.
    Button* atras = UiBuilder::KeyButton("Atras", canvas, {0, 1}, {110, -120}, {180, 60}, "online_back", kButton, {});
    atras->gameObject()->SetActive(false);

    // The match-found card.
    GameObject* encuentro = Panel("Encuentro", canvas, {0, 0}, {1280, 260}, {0.05f, 0.04f, 0.1f, 0.92f}, false)->gameObject();
    Clave(encuentro, "Texto", "online_match_found", {0, 0}, {1200, 120}, 64);

    // The vote.
    // See-through, so the two avatars in their vote poses show behind it.
    GameObject* voto = UiBuilder::Fill("Votacion", canvas)->gameObject();
    UiBuilder::Box(voto->GetComponent<RectTransform>(), {0.07f, 0.06f, 0.13f, 0.45f});
    voto->SetActive(false);
    // Below the wallet bar, which stays over the top right.
    RectTransform* titulo = UiBuilder::Place("Titulo", voto, {0.5f, 1}, {0, -115}, {700, 70});
    Text* textoTitulo = UiBuilder::KeyLabel(titulo, "online_vote", 40);
    auto* animTitulo = titulo->gameObject()->AddComponent<Animator>();
    animTitulo->SetController(GrafoDeDisparos("TituloVoto", "Idle", {{"empezar", "Entrada", 0.5f}}));
    (void)textoTitulo;
    // The names stand under the two avatars, on either side of the songs, on
    // one line each: the longest nickname is drawn smaller to stay inside.
    Text* jugador = UiBuilder::Label(UiBuilder::Place("Jugador", voto, {0, 0.5f}, {190, -190}, {360, 50}), "", 28);
    jugador->color = {0.4f, 0.95f, 0.5f, 1};
    Etiqueta(voto, "VS", {0, -190}, {120, 50}, 34, "VS");
    Text* rival = UiBuilder::Label(UiBuilder::Place("Rival", voto, {1, 0.5f}, {-190, -190}, {360, 50}), "", 28);
    rival->color = {1, 0.45f, 0.45f, 1};
    jugador->wrap = rival->wrap = false;
    Text* cuenta = UiBuilder::Label(UiBuilder::Place("Cuenta", voto, {0.5f, 0}, {0, 70}, {200, 80}), "10", 56);
    // Takes the same spot at the bottom as the countdown, so the two should not be visible
    // together; this one starts hidden.
    GameObject* eligiendo = UiBuilder::Place("Eligiendo", voto, {0.5f, 0}, {0, 70}, {500, 80})->gameObject();
    UiBuilder::KeyLabel(eligiendo->GetComponent<RectTransform>(), "choosing", 40);
    eligiendo->SetActive(false);
    // The width is exactly three columns: 3 x 250 plus 2 gaps of 16 makes 782. Three rows need 3 x
    // 90 + 2 x 16 = 302 and fit in the height of 360; a fourth would need 408.
    RectTransform* grilla = UiBuilder::Place("Canciones", voto, kCentre, {0, -10}, {782, 360});
    grilla->gameObject()->AddComponentWith<GridLayoutGroup>([](GridLayoutGroup& g) {
        g.cellSize = {250, 90};
        g.spacing = {16, 16};
        g.constraint = GridConstraint::FixedColumnCount;
        g.constraintCount = 3;
    });
    // Works as the song card's prefab: each call builds a new card inside the given grid and
    // returns its component. The name uses the current child count, so an empty grid yields
    // Cancion0 and the next call Cancion1.
    auto boton = [](GameObject* grid) -> SongVotingTemplate* {
        std::string nombre = "Cancion" + std::to_string(grid->children().size());
        RectTransform* rt = UiBuilder::Place(nombre, grid, {0, 1}, {0, 0}, {250, 90});
        UiBuilder::Box(rt, kCard);
        rt->gameObject()->AddComponent<Button>();
        // The vote frame starts fully transparent and is created before the thumbnail and title,
        // so they are drawn over it when it is coloured.
        Image* marco = UiBuilder::Box(UiBuilder::Fill("Voto", rt->gameObject()), {1, 1, 1, 0}, false);
        Image* miniatura = UiBuilder::Box(UiBuilder::Place("Miniatura", rt->gameObject(), {0, 0.5f}, {45, 0}, {66, 66}),
                                          Color::White(), false);
        Text* titulo = UiBuilder::Label(UiBuilder::Place("Titulo", rt->gameObject(), {0, 0.5f}, {165, 0}, {150, 80}), "",
                                        24, TextAnchor::MiddleLeft);
        return rt->gameObject()->AddComponentWith<SongVotingTemplate>([&](SongVotingTemplate& s) {
            s._songThumb = miniatura;
            s._songTitle = titulo;
            s._voteButtonImage = marco;
        });
    };

    // The song cards come in when the vote opens.
    auto* animVoto = voto->AddComponent<Animator>();
    animVoto->SetController(GrafoDeDisparos("VotoCanciones", "Espera", {{"levelVote", "levelVote", 0.6f}}));
    // The group sits on the grid and not on the whole vote screen, so a fade affects the cards
    // while the names, title and countdown stay visible.
    auto* grupoCanciones = grilla->gameObject()->AddComponent<CanvasGroup>();
    voto->AddComponentWith<FundidoPorEstado>([&](FundidoPorEstado& f) {
        f.animator = animVoto;
        f.grupo = grupoCanciones;
        // The name must match the state in the graph given to animVoto above; renaming one means
        // renaming the other.
        f.tramos = {{"levelVote", {0, 0.9f}, {1, 1}}};
    });

    auto* mm = canvas->AddComponentWith<MatchmakingManager>([&](MatchmakingManager& m) {
        m._animator = animVoto;
        for (GameObject* o : menu) m._objectsToTurnOff.emplace_back(o);
        m._back = atras->gameObject();
        m._difficultiesContainer = dificultad;
        m._easyButton = facil;
        m._mediumButton = normal;
        m._hardButton = dificil;
        m.playerName = jugador;
        m.rivalName = rival;
        m._matchFoundAnimation = encuentro;
        m._votingContainer = voto;
        // The factory captures nothing, so the manager can go on calling it after this function
        // has returned.
        m._songPrefab = boton;
        m._songsContainerGrid = grilla->gameObject();
        m._textChoosing = eligiendo;
        m._remainingTimeText = cuenta;
        m._titleAnimator = animTitulo;
        // The rival stands opposite the player's vote place.
        if (GameObject* escenario = Engine::Current().FindObject("Escenario3D")) {
            // Parented to the stage, so the place moves with it. Without a stage the manager's
            // rivalPlayerPosition is left untouched.
            GameObject* lugar = GameObject::Create("PosicionRival", escenario);
            lugar->transform().localPosition = {4.6f, 0, 0};
            m.rivalPlayerPosition = lugar;
        }
    });
    // Must come before the listener below: the lambda copies lobby when it is created, and an
    // earlier copy would stay empty and make the back button do nothing.
    lobby = mm;
    atras->onClick.AddListener([lobby] {
        if (MatchmakingManager* m = lobby.Get()) m->CloseMenus();
    });
    return mm;
}

}  // namespace game
