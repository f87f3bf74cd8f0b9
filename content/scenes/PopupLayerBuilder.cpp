/*
 * Builds the layer that holds the game's dialogs: a canvas, a dimming image and one hidden panel
 * per dialog, each with its component and its buttons wired. Along the way two lists are filled:
 * the dialogs with the names they are opened by, and the fixed labels with their keys. Some
 * dialogs come from other builders but join the same list. At the end the labels go to one
 * language handler and the dialogs to the PopupsManager, so a new dialog has to be added before
 * those last steps.
 */
#include "content/scenes/PopupLayerBuilder.h"

#include <memory>

#include "content/scenes/AjustesBuilder.h"
#include "content/scenes/EstiloDeAviso.h"
#include "content/scenes/OnlineBuilder.h"
#include "online/PopupOnline.h"
#include "content/scenes/PantallaDesafios.h"
#include "menu/PopupPlayerData.h"
#include "content/scenes/UiBuilder.h"
#include "platform/anim/Animator.h"
#include "services/LanguageManager.h"
#include "services/PopupAgreement.h"
#include "services/PopupComfirmAd.h"
#include "services/PopupConfirm.h"
#include "services/PopupMessage.h"
#include "services/PopupPaymethod.h"
#include "services/PopupShop.h"
#include "services/PopupsManager.h"
#include "services/SubMenuTextHandler.h"

namespace game {

using namespace platform;
using namespace estilo;

namespace {

constexpr Color kGold{0.85f, 0.65f, 0.15f, 1};

// The show triggers the callers use, each leading to a state of its name.
std::shared_ptr<AnimatorController> LayerController() {
    auto c = std::make_shared<AnimatorController>();
    c->name = "Popups";
    c->AddState("Idle", 1, true);
    for (const char* trigger : {"activar_bg", "activar_message_gral", "activar_message_coin",
                                "activar_message_sin_boton", "activar_message_cancel", "activar_confirmacion",
                                "activar_comfirmacion_ad", "activar_shop", "activar_login", "activar_register"}) {
        // Drops the 8 characters of "activar_", so "activar_shop" leads to a state called "shop".
        // Every trigger in the list needs that prefix for the cut to be right.
        std::string state = std::string(trigger).substr(8);
        c->AddParameter(trigger, AnimatorParameterType::Trigger);
        c->AddState(state, 0.25f);
        // The empty source lets a trigger act from whichever state is current, and
        // canTransitionToSelf lets the same dialog be announced twice in a row. No transition
        // leads back to Idle, so the last state stays current until the next trigger.
        c->AddTransition("", state).If(trigger).canTransitionToSelf = true;
    }
    return c;
}

// A dialog panel, hidden until opened.
GameObject* Panel(const char* name, GameObject* parent, Vector2 size) {
    RectTransform* rt = UiBuilder::Place(name, parent, kCentre, {0, 0}, size);
    UiBuilder::Box(rt, kPanel);
    // The panel is already inactive when its dialog component is added, and it stays so until
    // something opens it.
    rt->gameObject()->SetActive(false);
    return rt->gameObject();
}

// Most callers leave the text empty and store the label in their dialog, which writes the message
// later.
Text* Body(GameObject* panel, float y, Vector2 size, const std::string& text = "") {
    Text* t = UiBuilder::Label(UiBuilder::Place("Text", panel, kCentre, {0, y}, size), text, 28);
    return t;
}

// A question's yes and no buttons, their labels listed to follow the language.
void YesNo(GameObject* panel, float y, std::function<void()> yes, std::function<void()> no,
           std::vector<SubMenuTextHandler::TextIdData>& texts) {
    Button* si = UiBuilder::Button("Si", panel, kCentre, {-130, y}, {220, 70}, LanguageManager::Trad("popup_yes"), kGreen,
                                   std::move(yes));
    Button* non = UiBuilder::Button("No", panel, kCentre, {130, y}, {220, 70}, LanguageManager::Trad("popup_no"), kRed,
                                    std::move(no));
    // The labels are only collected here. They follow the language because BuildPopupLayer hands
    // the whole list to a handler, so this must be called before that happens.
    texts.push_back({UiBuilder::ButtonLabel(si), "popup_yes"});
    texts.push_back({UiBuilder::ButtonLabel(non), "popup_no"});
}

template <class T>
T* Dialog(GameObject* panel) {
    return panel->AddComponent<T>();
}

}  // namespace

// Builds everything under `parent` and returns the manager, which is created last, when its list
// of dialogs is complete.
PopupsManager* BuildPopupLayer(GameObject* parent) {
    GameObject* canvas = UiBuilder::Canvas("CanvasPopups", 50, parent);
    GameObject* layer = UiBuilder::Fill("Popups", canvas)->gameObject();
    // Created before the panels, so it is drawn behind them and covers the rest. Only the image is
    // disabled, not its object, and the manager gets it to switch on.
    Image* dim = UiBuilder::Box(UiBuilder::Fill("ClosePopUpImage", layer), {0, 0, 0, 0.6f});
    dim->SetEnabled(false);

    auto T = [](const char* key) { return LanguageManager::Trad(key); };
    std::vector<PopupData> rows;
    // The fixed labels, kept in the current language.
    std::vector<SubMenuTextHandler::TextIdData> texts;

    GameObject* msgPanel = Panel("PopupMessage", layer, {640, 320});
    auto* msg = Dialog<PopupMessage>(msgPanel);
    msg->menuText = Body(msgPanel, 40, {580, 180});
    // The coin picture is centred on the panel's top edge and starts hidden. The notice style
    // component receives it below, along with the OK button.
    RectTransform* coins = UiBuilder::Place("Monedas", msgPanel, {0.5f, 1}, {0, 0}, {90, 90});
    UiBuilder::Icon(coins, sprites::kMoneda);
    coins->gameObject()->SetActive(false);
    // The raw pointer is enough here: the button is a child of the panel that carries `msg`, so
    // the two go away together.
    Button* ok = UiBuilder::Button("Boton", msgPanel, kCentre, {0, -100}, {220, 70}, T("popup_ok"), kGreen,
                                   [msg] { msg->CloseButton(); });
    msg->buttonObject = ok;
    rows.push_back({PopupName::MESSAGE, msg});

    GameObject* confPanel = Panel("PopupConfirm", layer, {640, 320});
    auto* conf = Dialog<PopupConfirm>(confPanel);
    conf->menuText = Body(confPanel, 40, {580, 180});
    YesNo(confPanel, -100, [conf] { conf->OnConfirmation(); }, [conf] { conf->OnDenegate(); }, texts);
    rows.push_back({PopupName::CONFIRMATION, conf});

    GameObject* adPanel = Panel("PopupComfirmAd", layer, {640, 420});
    auto* ad = Dialog<PopupComfirmAd>(adPanel);
    ad->menuText = Body(adPanel, 130, {580, 120});
    // The question's picture: the way out.
    UiBuilder::Icon(UiBuilder::Place("Banner", adPanel, kCentre, {0, 10}, {130, 130}), sprites::kSalir);
    YesNo(adPanel, -150, [ad] { ad->OnConfirmation(); }, [ad] { ad->OnDenegate(); }, texts);
    rows.push_back({PopupName::CONFIRMATION_AD, ad});

    GameObject* shopPanel = Panel("PopupShop", layer, {640, 320});
    auto* shop = Dialog<PopupShop>(shopPanel);
    shop->text = Body(shopPanel, 40, {580, 180});
    // The label is empty because the dialog sets it through buttonText; for that reason it is not
    // added to the list of fixed labels.
    Button* more = UiBuilder::Button("Tienda", shopPanel, kCentre, {0, -100}, {260, 70}, "", kGold,
                                     [shop] { shop->GoToShop(); });
    shop->buttonText = UiBuilder::ButtonLabel(more);
    rows.push_back({PopupName::SHOP, shop});

    GameObject* payPanel = Panel("PopupPaymethod", layer, {700, 380});
    auto* pay = Dialog<PopupPaymethod>(payPanel);
    pay->menuText = Body(payPanel, 100, {640, 120});
    // Both buttons carry the same label; the coin button says what it costs
    // (the currency and the price under the label), the other that it plays a video.
    const Vector2 botonPago{280, 110};
    Button* payButton = UiBuilder::Button("Pagar", payPanel, kCentre, {-155, -80}, botonPago, "", kGreen,
                                          [pay] { pay->OnPurchase(); });
    Button* videoButton = UiBuilder::Button("Video", payPanel, kCentre, {155, -80}, botonPago, "",
                                            {0.25f, 0.4f, 0.7f, 1}, [pay] { pay->OnVideoReward(); });
    for (Button* b : {payButton, videoButton}) {
        RectTransform* label = RectTransform::Of(UiBuilder::ButtonLabel(b)->gameObject());
        // Anchors from half height to the top keep the label in the upper half of the button, 55
        // of its 110, and the zero sizeDelta makes it fit them exactly. The lower half is left for
        // the price or the video icon, anchored at a quarter of the height.
        label->SetAnchors({0, 0.5f}, {1, 1});
        label->sizeDelta = {0, 0};
    }
    GameObject* pagar = payButton->gameObject();
    pay->currencyImage =
        UiBuilder::Icon(UiBuilder::Place("Moneda", pagar, {0.5f, 0.25f}, {-36, 2}, {40, 40}), sprites::kOro);
    pay->priceText = UiBuilder::Label(UiBuilder::Place("Precio", pagar, {0.5f, 0.25f}, {36, 2}, {90, 40}), "", 30,
                                      TextAnchor::MiddleLeft);
    UiBuilder::Icon(UiBuilder::Place("IconoVideo", videoButton->gameObject(), {0.5f, 0.25f}, {0, 2}, {44, 44}),
                    sprites::kVideo);
    // The order is fixed: first the coin button's label, then the video button's.
    pay->buttonText = {UiBuilder::ButtonLabel(payButton), UiBuilder::ButtonLabel(videoButton)};
    rows.push_back({PopupName::PAYMETHOD, pay});

    GameObject* agreePanel = Panel("PopupAgreement", layer, {760, 460});
    auto* agree = Dialog<PopupAgreement>(agreePanel);
    agree->menuText = Body(agreePanel, 60, {700, 300}, T("agreement_text"));
    // Unlike the other dialogs, this one has a fixed text, so its body is listed with the labels
    // that follow the language.
    texts.push_back({agree->menuText, "agreement_text"});
    YesNo(agreePanel, -170, [agree] { agree->OnConfirmation(); }, [agree] { agree->OnDenegate(); }, texts);
    rows.push_back({PopupName::AGREEMENT, agree});

    rows.push_back({PopupName::PLAYERDATA, ConstruirFormularioContacto(layer)});
    // This builder takes the list of dialogs as well as the layer, so it must run before the
    // manager copies the list.
    ConstruirAjustes(layer, rows);
    // The conversion to PopupBase needs the full definition of PopupOnline, since a forward
    // declaration does not show its base; this is why its header is included.
    rows.push_back({PopupName::ONLINE, static_cast<PopupBase*>(ConstruirPopupOnline(layer))});

    auto* estilo = layer->AddComponent<EstiloDeAviso>();
    estilo->boton = ok->gameObject();
    estilo->textoBoton = UiBuilder::ButtonLabel(ok);
    estilo->arteMonedas = coins->gameObject();
    layer->AddComponent<Animator>()->SetController(LayerController());
    // The list is moved away, not copied, so labels added to `texts` after this point would never
    // reach the handler.
    layer->AddComponentWith<SubMenuTextHandler>([&](SubMenuTextHandler& h) { h._textsToSet = std::move(texts); });

    return layer->AddComponentWith<PopupsManager>([&](PopupsManager& m) {
        m._closePopUpImage = dim;
        m._popups = rows;
    });
}

}  // namespace game
