/*
 * Builds the settings panel and the account form as trees of UI objects, and adds both to the
 * caller's popup table. Small helpers make fields, buttons, captions and links; the two builder
 * functions place them by offsets from the centre of their parent and store the pieces in the
 * popup component's fields. Clicks and focus changes then run from the widgets into methods of
 * that component, which holds the behaviour. Each panel is switched off once it is complete, so
 * nothing shows until something else activates it.
 */
#include "content/scenes/AjustesBuilder.h"

#include "content/scenes/UiBuilder.h"
#include "core/content/GameInfo.h"
#include "menu/CanjeadorDeCodigos.h"
#include "menu/MenuButtons.h"
#include "menu/PopupLogin.h"
#include "menu/PopupOptions.h"
#include "platform/ui/InputField.h"
#include "services/PopupsManager.h"

namespace game {

using namespace platform;
using namespace estilo;

namespace {

constexpr Color kCampo{0.22f, 0.2f, 0.32f, 1};
constexpr Color kTenue{0.75f, 0.75f, 0.8f, 1};

// Turns a member function into a click callback. It holds a Ref rather than the bare pointer and
// looks the target up at each click, so a click after the target is gone does nothing.
template <class T, class F>
std::function<void()> Llama(T* target, F f) {
    return [ref = Ref<T>(target), f] {
        if (T* t = ref.Get()) (t->*f)();
    };
}

// The parts of a field that callers wire up afterwards. These are plain pointers to objects in the
// scene tree, and the struct owns none of them.
struct Campo {
    RectTransform* caja;
    Image* imagen;
    InputField* input;
    Text* placeholder;
};

// A one-line field: a box, its text and a placeholder shown while it is empty.
Campo NuevoCampo(const std::string& name, GameObject* parent, Vector2 offset, Vector2 size, int limit,
                 InputContentType type) {
    RectTransform* f = UiBuilder::Place(name, parent, kCentre, offset, size);
    Image* img = UiBuilder::Box(f, kCampo);
    // The texts sit a little inside the box.
    Vector2 inner{size.x - 28, size.y};
    // Placeholder and text share one centred rectangle, 28 narrower than the box: a 320-wide field
    // leaves 292 for text, 14 free on each side. Both are made before the InputField because it
    // needs pointers to them.
    Text* ph = UiBuilder::Label(UiBuilder::Place("Placeholder", f->gameObject(), kCentre, {0, 0}, inner), "", 22,
                                TextAnchor::MiddleLeft, kTenue);
    Text* t = UiBuilder::Label(UiBuilder::Place("Text", f->gameObject(), kCentre, {0, 0}, inner), "", 24,
                               TextAnchor::MiddleLeft);
    InputField* in = f->gameObject()->AddComponentWith<InputField>([&](InputField& i) {
        i.textComponent = t;
        i.placeholder = ph;
        i.characterLimit = limit;
        i.contentType = type;
    });
    return {f, img, in, ph};
}

// The caption starts empty. Pass `label` to receive its Text, so that a popup can keep it and fill
// it in; null skips that.
Button* Boton(const std::string& name, GameObject* parent, Vector2 offset, Vector2 size, Color color,
              std::function<void()> onClick, Text** label) {
    Button* b = UiBuilder::Button(name, parent, kCentre, offset, size, "", color, std::move(onClick));
    if (label) *label = UiBuilder::ButtonLabel(b);
    return b;
}

Text* Etiqueta(const std::string& name, GameObject* parent, Vector2 offset, Vector2 size, int font,
               TextAnchor align = TextAnchor::MiddleCenter, Color color = Color::White()) {
    return UiBuilder::Label(UiBuilder::Place(name, parent, kCentre, offset, size), "", font, align, color);
}

// A footer label that opens its page: the dialog translates the label, the
// link button beneath it opens the address.
Text* EnlacePie(const std::string& name, GameObject* parent, Vector2 offset, Vector2 size, BtnExteralLink::Link link) {
    Button* b = UiBuilder::Button(name, parent, kCentre, offset, size, "", Color::Clear(), {});
    auto* enlace = b->gameObject()->AddComponentWith<BtnExteralLink>([&](BtnExteralLink& l) { l.linkUrl = link; });
    // The listener is added after creation because the link component lives on the button's own
    // object, which does not exist until the button is made.
    b->onClick.AddListener([ref = Ref<BtnExteralLink>(enlace)] {
        if (ref) ref->OpenLink();
    });
    Text* t = UiBuilder::ButtonLabel(b);
    t->fontSize = 20;
    t->color = kTenue;
    return t;
}

PopupOptions* ConstruirOpciones(GameObject* layer) {
    RectTransform* rt = UiBuilder::Place("PopupOptions", layer, kCentre, {0, 0}, {1120, 680});
    UiBuilder::Box(rt, kPanel);
    GameObject* panel = rt->gameObject();
    auto* o = panel->AddComponentWith<PopupOptions>([](PopupOptions& p) { p.version = GameVersion(); });
    // The redeemer sits on the same panel as the options popup, and the two are joined twice: here
    // by pointer, and further down by sharing one code field.
    auto* canje = panel->AddComponent<CanjeadorDeCodigos>();
    o->canjeador = canje;

    o->titleText = Etiqueta("Titulo", panel, {0, 300}, {700, 56}, 38);
    // Closing goes through the popup manager instead of hiding the panel directly; with no manager
    // instance the click does nothing.
    UiBuilder::Button("CerrarAjustes", panel, kCentre, {510, 300}, {70, 60}, "X", kRed, [o] {
        if (auto* l = PopupsManager::Instance()) l->ClosePopUp(o);
    });

    // The options, one button each.
    Text* label = nullptr;
    // `label` is reused by every button below, so each caption must be stored in the popup before
    // the next Boton call overwrites it. The rows are 80 apart and 64 high, which leaves a gap of
    // 16.
    Boton("BtnIdioma", panel, {-290, 205}, {440, 64}, kButton, Llama(o, &PopupOptions::ToggleLanguage), &label);
    o->languageButtonText = label;
    Boton("BtnSonido", panel, {-290, 125}, {440, 64}, kButton, Llama(o, &PopupOptions::ToggleSounds), &label);
    o->soundButtonText = label;
    Boton("BtnVibracion", panel, {-290, 45}, {440, 64}, kButton, Llama(o, &PopupOptions::ToggleVibration), &label);
    o->vibrationButtonText = label;
    Boton("BtnCalidad", panel, {-290, -35}, {440, 64}, kButton, Llama(o, &PopupOptions::ToggleQuality), &label);
    o->qualityButtonText = label;
    Boton("BtnAncho", panel, {-290, -115}, {440, 64}, kButton, Llama(o, &PopupOptions::ToggleAncho), &label);
    o->anchoText = label;

    // The redeem code.
    o->codeTopText = Etiqueta("CodigoTitulo", panel, {-290, -185}, {440, 36}, 24);
    // Field and button together fill the 440-wide column above: the field spans x -510 to -190,
    // the button -180 to -70.
    Campo codigo = NuevoCampo("CampoCodigo", panel, {-350, -240}, {320, 56}, 32, InputContentType::Standard);
    o->CodeText = codigo.input;
    o->placeHolderCodeText = codigo.placeholder;
    codigo.input->onSelect.AddListener([o](const std::string&) { o->OnSelectTextBox(); });
    codigo.input->onDeselect.AddListener([o](const std::string&) { o->OnDeselectTextBox(); });
    canje->codeField = codigo.input;
    UiBuilder::KeyButton("BtnCanjear", panel, kCentre, {-125, -240}, {110, 56}, "popup_ok", kGreen,
                         Llama(o, &PopupOptions::CheckCode));

    // The account.
    o->accountText = Etiqueta("Cuenta", panel, {260, 215}, {500, 44}, 30);
    o->accountExplanationText = Etiqueta("CuentaExplicacion", panel, {260, 160}, {500, 60}, 20, TextAnchor::MiddleCenter,
                                         kTenue);
    // This group and the logout group below occupy the same rectangle, so just one of them should
    // be active at a time. Each has its own parent object so that it can be switched as a whole.
    RectTransform* logueo = UiBuilder::Place("LogueoThings", panel, kCentre, {260, 55}, {520, 150});
    Boton("BtnRegistrar", logueo->gameObject(), {-128, 35}, {240, 62}, kGreen, Llama(o, &PopupOptions::Register),
          &label);
    o->registerButtonText = label;
    Boton("BtnIniciarSesion", logueo->gameObject(), {128, 35}, {240, 62}, kButton, Llama(o, &PopupOptions::Login),
          &label);
    o->logInButtonText = label;
    Boton("BtnRecuperar", logueo->gameObject(), {0, -40}, {320, 48}, kCard, Llama(o, &PopupOptions::ResetPassword),
          &label);
    o->resetPassword = label;
    o->logueoThings = logueo->gameObject();

    RectTransform* deslogueo = UiBuilder::Place("DeslogueoThings", panel, kCentre, {260, 55}, {520, 150});
    o->textLogeado = Etiqueta("Logeado", deslogueo->gameObject(), {0, 35}, {500, 50}, 22);
    Boton("BtnCerrarSesion", deslogueo->gameObject(), {0, -40}, {280, 60}, kRed, Llama(o, &PopupOptions::Logout),
          &label);
    o->logOutButtonText = label;
    o->deslogueoThings = deslogueo->gameObject();
    // The starting state is the logged-out one: the register and login buttons show, and the
    // logout group stays hidden until it is activated.
    deslogueo->gameObject()->SetActive(false);

    o->authorText = Etiqueta("NombreTitulo", panel, {260, -75}, {500, 36}, 24);
    Campo nombre = NuevoCampo("CampoNombre", panel, {200, -130}, {380, 56}, 25, InputContentType::Standard);
    o->authorInput = nombre.input;
    o->InputAuthorImage = nombre.imagen;
    Button* confirmar = UiBuilder::KeyButton("BtnNombre", panel, kCentre, {455, -130}, {110, 56}, "popup_ok", kGreen,
                                             Llama(o, &PopupOptions::ButtonAuthor));
    o->authorButton = confirmar;
    // KeyButton returns just the Button, so its Image is fetched from the same object.
    o->ButtonAuthorImage = confirmar->gameObject()->GetComponent<Image>();

    // The footer.
    o->versionText = Etiqueta("Version", panel, {-440, -305}, {200, 32}, 20, TextAnchor::MiddleLeft, kTenue);
    o->privacyPolicy = EnlacePie("Privacidad", panel, {140, -305}, {260, 32}, BtnExteralLink::Link::LINK_PRIVACYPOLICY);
    o->terms = EnlacePie("Terminos", panel, {400, -305}, {240, 32}, BtnExteralLink::Link::LINK_TERMSOFUSE);
    panel->SetActive(false);
    return o;
}

PopupLogin* ConstruirLogin(GameObject* layer) {
    RectTransform* rt = UiBuilder::Place("PopupLogin", layer, kCentre, {0, 0}, {760, 580});
    UiBuilder::Box(rt, kPanel);
    GameObject* panel = rt->gameObject();
    auto* f = panel->AddComponent<PopupLogin>();
    f->titleText = Etiqueta("Titulo", panel, {0, 240}, {600, 56}, 36);
    UiBuilder::Button("CerrarLogin", panel, kCentre, {330, 240}, {70, 60}, "X", kRed, [f] {
        if (auto* l = PopupsManager::Instance()) l->ClosePopUp(f);
    });

    // Wraps a field in its own container and returns that container, so hiding it takes the box,
    // text and placeholder along. The field itself comes back through `campo`.
    auto grupo = [&](const std::string& name, float y, int limit, InputContentType type, Campo& campo) {
        RectTransform* g = UiBuilder::Place(name, panel, kCentre, {0, y}, {620, 70});
        campo = NuevoCampo("Campo", g->gameObject(), {0, 0}, {600, 60}, limit, type);
        return g;
    };
    Campo email{}, pass{}, confirm{};
    // These calls fill the three Campo values, which are all null until then, so they must come
    // before the assignments below. Both password fields share the 128 limit; a shorter one on the
    // confirmation would make a long password impossible to repeat.
    f->emailContainer = grupo("EmailContainer", 140, 254, InputContentType::EmailAddress, email);
    f->passContainer = grupo("PassContainer", 50, 128, InputContentType::Password, pass);
    f->passConfirmContainer = grupo("PassConfirmContainer", -40, 128, InputContentType::Password, confirm);
    f->inputEmail = email.input;
    f->placeHolderEmail = email.placeholder;
    f->inputPass = pass.input;
    f->placeHolderPass = pass.placeholder;
    f->inputPassConfirm = confirm.input;
    f->placeHolderPassConfirm = confirm.placeholder;
    email.input->onSelect.AddListener([f](const std::string&) { f->OnSelectEmailBox(); });
    email.input->onDeselect.AddListener([f](const std::string&) { f->OnDeselectEmailBox(); });
    pass.input->onSelect.AddListener([f](const std::string&) { f->OnSelectPassBox(); });
    pass.input->onDeselect.AddListener([f](const std::string&) { f->OnDeselectPassBox(); });
    confirm.input->onSelect.AddListener([f](const std::string&) { f->OnSelectPassConfirmBox(); });
    confirm.input->onDeselect.AddListener([f](const std::string&) { f->OnDeselectPassConfirmBox(); });

    // Covers y -35 to 75 and so overlaps both password rows (15 to 85 and -75 to -5). It starts
    // hidden, and those rows have to be hidden when it is shown.
    f->recoveryText = Etiqueta("Recuperacion", panel, {0, 20}, {640, 110}, 22, TextAnchor::MiddleCenter, kTenue);
    f->recoveryText->gameObject()->SetActive(false);
    Text* label = nullptr;
    Boton("Continuar", panel, {0, -150}, {300, 66}, kGreen, Llama(f, &PopupLogin::OnButton), &label);
    f->continueText = label;
    // The popup keeps the link's whole object rather than the Button, so that it can be switched
    // on and off.
    f->registerLink = UiBuilder::KeyButton("IrARegistro", panel, kCentre, {0, -230}, {320, 48}, "settings_register",
                                           kCard, Llama(f, &PopupLogin::OpenRegisterPopup))
                          ->gameObject();
    panel->SetActive(false);
    return f;
}

}  // namespace

// Appends to `rows` and leaves existing entries alone. There is no check for an earlier call: a
// second one would build both panels again and add duplicate names.
void ConstruirAjustes(GameObject* layer, std::vector<PopupData>& rows) {
    rows.push_back({PopupName::OPTIONS, ConstruirOpciones(layer)});
    rows.push_back({PopupName::LOGIN, ConstruirLogin(layer)});
}

}  // namespace game
