/*
 * Turns a garment's data into what a wardrobe slot shows, and a tap into equipping, a rewarded
 * video or a purchase. The Ropa setter binds the slot to a garment and refreshes its badge, flags,
 * price and texts; the slot is reused, so its cached flags must be refreshed with each new
 * garment. CalcularPrecioYTipo picks the currency type and price text, and UpdateTextoPrecio
 * decides whether that text or an ownership label is shown. Outfit changes arrive through the
 * MngSkin event held from Awake to OnDestroy. Video and purchase answers come back later through
 * callbacks, which first check that the slot still exists.
 */
#include "menu/BotonDeRopa.h"

#include <algorithm>
#include <string>

#include "backend/AdManager.h"
#include "backend/AnalyticsManager.h"
#include "core/state/MngCurrency.h"
#include "core/state/MngSkin.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "services/AudioManager.h"
#include "services/LanguageManager.h"
#include "services/PopupsManager.h"

namespace game {

namespace {

// The buy question with what the item costs, so the player knows what a yes spends.
std::string PreguntaDeCompra(const RopaData& item) {
    // Builds the price from the currencies that cost something: 300 coins and 5 gems give "300
    // coins + 5 gems" (with the translated names), 5 gems alone give "5 gems". With no price the
    // question stands without a second line.
    std::string precio;
    if (item.precioMonedas > 0) precio = std::to_string(item.precioMonedas) + " " + LanguageManager::Trad("coins");
    if (item.precioGemas > 0)
        precio += (precio.empty() ? "" : " + ") + std::to_string(item.precioGemas) + " " + LanguageManager::Trad("gems");
    const std::string pregunta = LanguageManager::Trad("collection_wish");
    return precio.empty() ? pregunta : pregunta + "\n" + precio;
}

// Each label is a pair, the text and its shadow, so both must be written together or the shadow
// keeps the old words. Either one may be absent from the scene.
void Escribir(const platform::Ref<platform::Text>& t, const platform::Ref<platform::Text>& sombra, const std::string& s) {
    if (platform::Text* a = t.Get()) a->text = s;
    if (platform::Text* b = sombra.Get()) b->text = s;
}

void Alinear(const platform::Ref<platform::Text>& t, platform::TextAnchor a) {
    if (platform::Text* x = t.Get()) x->alignment = a;
}

void Mostrar(const platform::Ref<platform::GameObject>& o, bool on) {
    if (platform::GameObject* g = o.Get()) g->SetActive(on);
}

// Switches the image's whole object, so anything placed under it in the scene goes with it.
void Mostrar(const platform::Ref<platform::Image>& i, bool on) {
    if (platform::Image* g = i.Get()) g->gameObject()->SetActive(on);
}

void Sonar(AudioId id) {
    if (AudioManager* a = AudioManager::Instance()) a->PlaySound(id);
}

// Compares by address: a garment counts as equipped only if it is the very object MngSkin holds
// for that category. Null is never equipped.
bool EsEquipada(RopaData* r) { return r && MngSkin::PrendaActual(r->categoria) == r; }

}  // namespace

void BotonDeRopa::Awake() {
    // The callback captures this, so the listener must be released before the slot goes away;
    // OnDestroy does that.
    ropaListener_ =
        platform::ScopedListener<RopaData*>(MngSkin::AlCambiarRopa(), [this](RopaData* r) { AlCambiarRopa(r); });
}

void BotonDeRopa::Start() {
    // Fills in a key only when the scene left it blank, since the text is looked up through it for
    // video garments.
    if (analyticsVideoString.empty()) analyticsVideoString = "cloth_buy_free";
    StartTexts();
}

void BotonDeRopa::OnDestroy() {
    ropaListener_.Reset();
    StopTexts();
}

platform::Animator* BotonDeRopa::GetAnimator() {
    // The search runs once, and a failed one is remembered too, so an animator added after the
    // first call is not picked up.
    if (!buscado_) {
        buscado_ = true;
        animator = GetComponent<platform::Animator>();
    }
    return animator.Get();
}

// The value is stored even without a garment, but the animator hears of it only when there is one.
void BotonDeRopa::EstadoActual(Estado value) {
    estado_ = value;
    if (ropa)
        if (platform::Animator* a = GetAnimator()) a->SetInteger(intEstado, static_cast<int>(value));
    // A hidden slot is neither seen nor tapped, and its component is off: the
    // carousel waits for that before it shows a new category.
    auto* group = GetComponent<platform::CanvasGroup>();
    // The group is created on first use, so a slot prefab needs none of its own.
    if (!group) group = gameObject()->AddComponent<platform::CanvasGroup>();
    const bool shown = value != Estado::Oculto;
    group->alpha = shown ? 1.0f : 0.0f;
    group->interactable = group->blocksRaycasts = shown;
    transform().localScale = value == Estado::Enfocado ? platform::Vector3{1, 1, 1} : platform::Vector3{0.82f, 0.82f, 1};
    if (enabled() != shown) SetEnabled(shown);
}

// Without a garment the call changes nothing, and the last type stays readable.
void BotonDeRopa::TipoDePrecioActual(CurrencyType value) {
    if (!ropa) return;
    tipo_ = value;
    if (platform::Animator* a = GetAnimator()) a->SetInteger(intTipoDePrecio, static_cast<int>(value));
}

void BotonDeRopa::Equipada(bool value) {
    equipada_ = value;
    if (platform::Animator* a = GetAnimator()) a->SetBool(boolEquipado, value);
}

void BotonDeRopa::Adquirida(bool value) {
    adquirida_ = value;
    if (platform::Animator* a = GetAnimator()) a->SetBool(boolAdquirido, value);
}

platform::Vector2 BotonDeRopa::Posicion() const {
    const auto* rt = GetComponent<platform::RectTransform>();
    return rt ? rt->anchoredPosition : platform::Vector2{};
}

void BotonDeRopa::Posicion(platform::Vector2 value) {
    if (auto* rt = GetComponent<platform::RectTransform>()) rt->anchoredPosition = value;
}

void BotonDeRopa::Ropa(RopaData* value) {
    // Skips the refresh when nothing would change. The same garment still passes if its ownership
    // differs from the slot's cached flag, for example after it was obtained elsewhere.
    if (value == ropa && (ropa == nullptr || adquirida_ == ropa->Adquirida())) return;
    ropa = value;
    if (!ropa) return;
    CheckButtonState();
    // Marks the garment data itself, not just this slot. It has to happen before
    // CalcularPrecioYTipo, which reads both flags to choose the "collection_code" label.
    if (std::find(soloConCodigo.begin(), soloConCodigo.end(), ropa->ID()) != soloConCodigo.end()) {
        ropa->conCodigo = true;
        ropa->disponible = false;
    }
    Equipada(EsEquipada(ropa));
    Adquirida(ropa->Adquirida());
    // Must follow the two setters above, because the layout depends on the cached adquirida_ flag,
    // which until then still belongs to the previous garment.
    CalcularPrecioYTipo();
    if (platform::Image* icon = iconoRopa.Get()) {
        icon->sprite = ropa->vistaPrevia;
        icon->gameObject()->SetActive(!ropa->vistaPrevia.empty());
    }
    ChangeText();
}

// Sets the brand look first and the removal look after it, so a branded garment due for removal
// ends up with the removal colour but keeps its logo. An owned garment shows no removal notice.
void BotonDeRopa::CheckButtonState() {
    if (!ropa) return;
    platform::Image* back = backBoton.Get();
    if (ropa->marca == RopaData::Marca::Wendmoor) {
        Mostrar(marcaContainer, true);
        if (platform::Image* logo = logoMarca.Get()) logo->sprite = marcasLogo.empty() ? "" : marcasLogo[0];
        if (back) back->color = colorWendmoor;
    } else {
        Mostrar(marcaContainer, false);
        if (platform::Image* logo = logoMarca.Get()) logo->sprite.clear();
        if (back) back->color = colorBotonRopa;
    }
    if (ropa->Adquirida()) {
        Mostrar(info, false);
        CalcularPrecioYTipo();
        ChangeText();
    } else if (ropa->remover == RopaData::RopasParaQuitar::NoRemover) {
        Mostrar(info, false);
    } else {
        if (back) back->color = colorBotonRopaParaRetirar;
        // A text key, not the text: a remover value of 2 gives "TandaParaRemover2", which
        // OnInfoButton translates when tapped.
        textInfo = "TandaParaRemover" + std::to_string(static_cast<int>(ropa->remover));
        Mostrar(info, true);
    }
}

void BotonDeRopa::CalcularPrecioYTipo() {
    if (!ropa) return;
    const RopaData& r = *ropa;
    // The type follows from which prices are non-zero: 200 coins and 0 gems give Oro and the text
    // "200"; 200 coins and 5 gems give OroGemas, whose main text stays empty because each amount
    // has its own label.
    CurrencyType tipo = r.precioMonedas != 0 && r.precioGemas != 0 ? CurrencyType::OroGemas
                        : r.precioMonedas != 0                     ? CurrencyType::Oro
                        : r.precioGemas != 0                       ? CurrencyType::Gemas
                                                                   : CurrencyType::Gratis;
    if (r.conVideo)
        precioStr = LanguageManager::Trad(analyticsVideoString);
    else if (tipo == CurrencyType::Oro)
        precioStr = std::to_string(r.precioMonedas);
    else if (tipo == CurrencyType::Gemas)
        precioStr = std::to_string(r.precioGemas);
    else
        precioStr.clear();
    // Comes last so that it overrides both the price and the video text. Among the reasons, a
    // prize wins over a code, and "rankings_soon" is what remains.
    if (!r.disponible) {
        tipo = CurrencyType::NoDisponible;
        precioStr = LanguageManager::Trad(r.esPremio    ? "collection_prize"
                                          : r.conCodigo ? "collection_code"
                                                        : "rankings_soon");
    }
    TipoDePrecioActual(tipo);
    if (adquirida_) {
        Escribir(precioCRenderer, sombraPrecioCRenderer, "");
        Escribir(precioGRenderer, sombraPrecioGRenderer, "");
        Alinear(precioRenderer, platform::TextAnchor::MiddleCenter);
        Alinear(sombraPrecioRenderer, platform::TextAnchor::MiddleCenter);
        Mostrar(masObject, false);
        Mostrar(iconoCurrency, false);
        Mostrar(iconoVideo, false);
    } else {
        // An unavailable garment has already become NoDisponible here, so its two amounts are
        // blanked even if both prices are set.
        if (tipo == CurrencyType::OroGemas && !r.conVideo) {
            Escribir(precioCRenderer, sombraPrecioCRenderer, std::to_string(r.precioMonedas));
            Escribir(precioGRenderer, sombraPrecioGRenderer, std::to_string(r.precioGemas));
            Mostrar(masObject, r.disponible && !r.esPremio);
        } else {
            Escribir(precioCRenderer, sombraPrecioCRenderer, "");
            Escribir(precioGRenderer, sombraPrecioGRenderer, "");
            Mostrar(masObject, false);
        }
        if (r.conVideo) {
            Alinear(precioRenderer, platform::TextAnchor::MiddleLeft);
            Alinear(sombraPrecioRenderer, platform::TextAnchor::MiddleLeft);
            Mostrar(iconoCurrency, false);
            Mostrar(iconoVideo, true);
        } else {
            Alinear(precioRenderer, platform::TextAnchor::MiddleCenter);
            Alinear(sombraPrecioRenderer, platform::TextAnchor::MiddleCenter);
            Mostrar(iconoCurrency, true);
            Mostrar(iconoVideo, false);
        }
    }
    const size_t i = static_cast<size_t>(tipo);
    // The sprite list is indexed by the enum's value; a list too short for the type leaves the
    // previous sprite in place.
    if (platform::Image* icon = iconoCurrency.Get(); icon && i < currencySprite.size()) icon->sprite = currencySprite[i];
}

// Retranslates only the labels made of words. A numeric price matches none of the cases and keeps
// the precioStr that CalcularPrecioYTipo left, so that method must have run for this garment
// first.
void BotonDeRopa::ChangeText() {
    if (!ropa) return;
    if (ropa->esPremio)
        precioStr = LanguageManager::Trad("collection_prize");
    else if (ropa->conCodigo)
        precioStr = LanguageManager::Trad("collection_code");
    else if (ropa->conVideo)
        precioStr = LanguageManager::Trad(analyticsVideoString);
    else if (!ropa->disponible)
        precioStr = LanguageManager::Trad("rankings_soon");
    Escribir(nombreRenderer, sombraNombreRenderer, LanguageManager::Trad(ropa->ID()));
    UpdateTextoPrecio();
}

void BotonDeRopa::UpdateTextoPrecio() {
    // Equipped wins over owned, and owned over the price, so precioStr may hold a price that is
    // not on show.
    const std::string label = equipada_    ? LanguageManager::Trad("collection_equipped")
                              : adquirida_ ? LanguageManager::Trad("collection_equip")
                                           : precioStr;
    Escribir(precioRenderer, sombraPrecioRenderer, label);
}

// The garment passed in is ignored: whichever one changed, this slot may have gained or lost its
// equipped state, so it reads its own again.
void BotonDeRopa::AlCambiarRopa(RopaData*) {
    if (!ropa) return;
    Equipada(EsEquipada(ropa));
    // An equipped garment is shown as owned even if its data does not say so yet. ComprarRopa
    // changes the outfit before it sets that flag.
    Adquirida(ropa->Adquirida() ? true : equipada_);
    CalcularPrecioYTipo();
    UpdateTextoPrecio();
}

// An unowned video garment takes the first branch and never reaches the purchase, even with no
// AdManager. Otherwise an owned garment is equipped, even one no longer available, and an unowned
// one leads to the question or to the shop.
void BotonDeRopa::ComprarEquiparPrenda() {
    if (ropa && ropa->conVideo && !ropa->Adquirida()) {
        if (AdManager* ads = AdManager::Instance()) {
            // The slot is recycled while the video plays: the reward is the
            // item asked for, not whatever the slot shows by then.
            platform::Ref<BotonDeRopa> self(this);
            RopaData* pedido = ropa;
            ads->ShowVideoReward([self, pedido] { if (self) self->OnVideoReward(pedido); },
                                 [self] { if (self) self->OnFail(); },
                                 [self] { if (self) self->OnCancel(); }, true);
        }
        return;
    }
    if (!ropa || (!ropa->disponible && !ropa->Adquirida())) return;
    if (ropa->Adquirida()) {
        // Read before CambiarRopa, since afterwards the garment would count as equipped and the
        // first-time sound would never be chosen.
        const bool yaEquipada = EsEquipada(ropa);
        Sonar(yaEquipada ? AudioId::EquiparRopaYaEquipada : AudioId::EquiparRopa);
        AnalyticsManager::AddEventWithParameters("RopaEquipada", "RopaValue", ropa->ID());
        if (platform::Animator* a = GetAnimator()) a->SetTrigger("equip");
        if (platform::GameObject* p = equipParticles.Get()) {
            // Off and then on, so the effect starts again when it is still active from an earlier
            // equip.
            p->SetActive(false);
            p->SetActive(true);
        }
        MngSkin::CambiarRopa(ropa, true, true);
        Equipada(true);
    } else {
        Sonar(AudioId::SettingsButton);
        if (MngCurrency::CanBuy(ropa->precioMonedas, ropa->precioGemas)) {
            if (PopupsManager* p = PopupsManager::Instance()) {
                platform::Ref<BotonDeRopa> self(this);
                RopaData* pedido = ropa;
                p->OpenPopUpConfirm(PreguntaDeCompra(*ropa), [self, pedido] {
                    // The yes counts only if the slot still shows the garment the question named;
                    // otherwise nothing is spent. ComprarRopa works on the slot's current garment,
                    // so without this test it could buy another one.
                    if (self && self->ropa == pedido) self->ComprarRopa();
                });
            }
        } else {
            DineroInsuficiente();
        }
    }
    // Runs as soon as the question is opened, without waiting for the answer; ComprarRopa
    // refreshes the slot itself after a yes.
    CheckButtonState();
}

// Opens the shop on what is missing: for a price of 300 coins and 5 gems, a player with 100 coins
// and 9 gems gets the Oro section, and one with 100 and 2 gets OroGemas.
void BotonDeRopa::DineroInsuficiente() {
    if (!ropa) return;
    const bool faltaOro = MngCurrency::Monedas() < ropa->precioMonedas;
    const bool faltanGemas = MngCurrency::Gemas() < ropa->precioGemas;
    PopupsManager* p = PopupsManager::Instance();
    if (!p || (!faltaOro && !faltanGemas)) return;
    p->OpenPopUpShop(faltaOro && faltanGemas ? CurrencyType::OroGemas
                     : faltaOro             ? CurrencyType::Oro
                                            : CurrencyType::Gemas);
}

void BotonDeRopa::ComprarRopa() {
    // Checks the funds again because the balance may have changed while the question was open.
    if (!ropa || !MngCurrency::CanBuy(ropa->precioMonedas, ropa->precioGemas)) return;
    Sonar(AudioId::EquiparRopa);
    MngCurrency::RestMonedas(ropa->precioMonedas, false);
    MngCurrency::RestGemas(ropa->precioGemas, false);
    MngSkin::CambiarRopa(ropa, true, true);
    // Both currencies of a two-currency price are spent, so both are reported.
    if (ropa->precioMonedas != 0)
        AnalyticsManager::AddEventSpendVirtualCurrency("Monedas", ropa->ID(), ropa->precioMonedas);
    if (ropa->precioGemas != 0) AnalyticsManager::AddEventSpendVirtualCurrency("Gemas", ropa->ID(), ropa->precioGemas);
    if (ropa->remover != RopaData::RopasParaQuitar::NoRemover)
        AnalyticsManager::AddEventWithParameters("RopaParaRemoverComprada", "RopaValue", ropa->ID());
    AnalyticsManager::AddEventWithParameters("RopaComprada", "RopaValue", ropa->ID());
    AnalyticsManager::AddEventWithParameters("RopaEquipada", "RopaValue", ropa->ID());
    ropa->Adquirida(true);
    Adquirida(true);
    Equipada(true);
    CheckButtonState();
}

// The garment is granted whatever the slot shows now; the slot's own flags and look change only if
// it still shows that garment, or another one would appear owned.
void BotonDeRopa::OnVideoReward(RopaData* item) {
    if (!item) return;
    item->Adquirida(true);
    if (item == ropa) Adquirida(true);
    MngSkin::CambiarRopa(item, true, true);
    if (item == ropa) {
        Equipada(true);
        CheckButtonState();
    }
    AnalyticsManager::AddEventWithParameters("RopaConVideo", "Value", item->ID());
    if (PopupsManager* p = PopupsManager::Instance())
        p->OpenPopUpMessage(LanguageManager::Trad("you_obtained") + item->nombreVisible, {}, true,
                            "activar_message_coin");
}

void BotonDeRopa::OnFail() {
    if (PopupsManager* p = PopupsManager::Instance())
        p->OpenPopUpMessage(LanguageManager::Trad("shop_no_video"), {}, true, "activar_message_gral");
}

void BotonDeRopa::OnCancel() {
    AnalyticsManager::AddEventBasic("RopaVideoCancelado");
    if (PopupsManager* p = PopupsManager::Instance())
        p->OpenPopUpMessage(LanguageManager::Trad("shop_video_before"), {}, true, "activar_message_gral");
}

void BotonDeRopa::OnInfoButton() {
    // textInfo is rewritten only for garments marked for removal, the same case in which
    // CheckButtonState shows the info object.
    if (PopupsManager* p = PopupsManager::Instance())
        p->OpenPopUpMessage(LanguageManager::Trad(textInfo), {}, true, "activar_message_gral");
}

}  // namespace game
