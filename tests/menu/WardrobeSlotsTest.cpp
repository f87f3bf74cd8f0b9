// The wardrobe's parts on their own: a garment slot's price kinds, labels and
// taps (equip, buy, video), the carousel's ring over short and empty
// categories and its withdrawn items, a tab without its touch effect, and the
// brand popup's sets wrapping.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/AnalyticsManager.h"
#include "content/scenes/PopupLayerBuilder.h"
#include "menu/BotonDeRopa.h"
#include "menu/ControlSelectorRopa.h"
#include "menu/ControlSliderRopa.h"
#include "menu/WendmoorPopupController.h"
#include "platform/hosted/Ads.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "services/AudioManager.h"
#include "services/LanguageManager.h"
#include "services/PopupsManager.h"
#include "tests/core/state/StateFixture.h"

namespace game::statetest {
namespace {

using Cat = RopaData::Categoria;
using platform::GameObject;

// Builds a garment in memory, outside any catalogue. Only the id, name, category, prices and mesh
// are set, so a case must set flags such as `esPremio` or `conVideo` itself. A price of 0 means
// that currency is not asked for: (300, 0) is expected as Oro, (100, 5) as OroGemas and (0, 0) as
// Gratis.
std::shared_ptr<RopaData> Prenda(const std::string& id, Cat c, int oro, int gemas) {
    auto r = std::make_shared<RopaData>();
    r->identificadorUnico = id;
    r->nombreVisible = id + " name";
    r->categoria = c;
    r->precioMonedas = oro;
    r->precioGemas = gemas;
    r->mesh = "mesh_" + id;
    return r;
}

platform::Text* Texto(GameObject* parent, const std::string& name) {
    return GameObject::Create(name, parent)->AddComponent<platform::Text>();
}
platform::Image* Imagen(GameObject* parent, const std::string& name) {
    return GameObject::Create(name, parent)->AddComponent<platform::Image>();
}

// A slot with every text and icon wired, under `parent`.
BotonDeRopa* Slot(GameObject* parent) {
    GameObject* o = GameObject::Create("BotonDeRopa", parent);
    platform::RectTransform::Of(o)->sizeDelta = {200, 150};
    o->AddComponent<platform::Image>()->raycastTarget = true;
    o->AddComponent<platform::Button>();
    // The callback captures `o` by reference, so it is valid only while this function runs and
    // must not be kept for later.
    return o->AddComponentWith<BotonDeRopa>([&](BotonDeRopa& b) {
        b.nombreRenderer = Texto(o, "Nombre");
        b.precioRenderer = Texto(o, "Precio");
        b.precioCRenderer = Texto(o, "Oro");
        b.precioGRenderer = Texto(o, "Gemas");
        b.masObject = GameObject::Create("Mas", o);
        b.marcaContainer = GameObject::Create("Marca", o);
        b.info = GameObject::Create("Info", o);
        b.iconoRopa = Imagen(o, "Icono");
        b.backBoton = Imagen(o, "Fondo");
        b.iconoCurrency = Imagen(o, "Moneda");
        b.iconoVideo = Imagen(o, "Video");
        b.logoMarca = Imagen(o, "Logo");
        // Indexed by the numeric value of `CurrencyType`, so the order of these five names must
        // follow the enum. The price test looks up the expected icon the same way.
        b.currencySprite = {"oro", "gemas", "ambas", "gratis", "no"};
        b.marcasLogo = {"marca"};
    });
}

// SetUp only registers the scene and Open builds it. A test that needs more objects must therefore
// set `construir` before it calls Open.
class WardrobeSlotsTest : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        // The lambda reads `construir` when the scene loads, not when it is registered, which is
        // why a test can still set it after SetUp.
        h->Scene("Piezas", [this] {
            BuildPopupLayer();
            GameObject* canvas = GameObject::Create("Canvas");
            canvas->AddComponent<platform::Canvas>();
            slot = Slot(canvas);
            if (construir) construir(canvas);
        });
    }
    void Open() {
        Boot();
        ASSERT_TRUE(h->LoadNow("Piezas"));
        h->Frames(1);
    }
    // A catalogue of the test's own, in force for the run of the test.
    void Catalogo(RopaList lista) {
        // The list goes in before MngSkin is initialised again, so that the equipped garments are
        // worked out from the new catalogue. The garments are shared pointers: a test that keeps
        // one can change it later and the carousel sees the change.
        GlobalData::SetRopaList(std::make_shared<RopaList>(std::move(lista)));
        MngSkin::Inicializar();
    }
    std::string Label() const { return slot->precioRenderer->text; }
    bool Shown(const platform::Ref<GameObject>& o) const { return o->activeSelf(); }
    bool Shown(const platform::Ref<platform::Image>& i) const { return i->gameObject()->activeSelf(); }
    // Gives the newest notice, or nullopt when there has been none, so a test can tell a missing
    // notice from one with empty text.
    std::optional<testsupport::Notice> UltimoAviso() const {
        const std::vector<testsupport::Notice> a = h->Notices();
        if (a.empty()) return std::nullopt;
        return a.back();
    }

    // Optional extra scene content, given the canvas as parent. When left empty it is skipped.
    std::function<void(GameObject*)> construir;
    // Belongs to the scene and stays null until Open has loaded it.
    BotonDeRopa* slot = nullptr;
};

TEST_F(WardrobeSlotsTest, ASlotShowsThePriceKindAndLabelOfItsItem) {
    Open();
    struct Case {
        std::shared_ptr<RopaData> item;
        CurrencyType tipo;
        std::string label, oro, gemas;
        bool mas, moneda, video;
    };
    // The prize has a price of 20 gems, yet its row expects NoDisponible and the prize text: being
    // an unavailable prize wins over the price.
    auto premio = Prenda("premio", Cat::Top, 0, 20);
    premio->esPremio = true;
    premio->disponible = false;
    // The price kind stays Oro because of the 250 coins, but the label invites the player to watch
    // and the video icon takes the place of the currency icon.
    auto video = Prenda("video", Cat::Top, 250, 0);
    video->conVideo = true;
    // Nothing here says that this face needs a code. The flags checked after the loop must have
    // been set from its id while the slot handled it.
    auto codigo = Prenda("face_dravent", Cat::Face, 0, 5);
    // Unavailable, but neither a prize nor a code item, so it falls to the "soon" text and its
    // price of 2000 is not shown.
    auto pronto = Prenda("pronto", Cat::Bot, 2000, 0);
    pronto->disponible = false;
    const std::vector<Case> cases = {
        {Prenda("oro", Cat::Top, 300, 0), CurrencyType::Oro, "300", "", "", false, true, false},
        {Prenda("gemas", Cat::Hair, 0, 12), CurrencyType::Gemas, "12", "", "", false, true, false},
        {Prenda("ambas", Cat::Feet, 100, 5), CurrencyType::OroGemas, "", "100", "5", true, true, false},
        {Prenda("gratis", Cat::Top, 0, 0), CurrencyType::Gratis, LanguageManager::Trad("collection_equip"), "", "", false,
         false, false},
        {premio, CurrencyType::NoDisponible, LanguageManager::Trad("collection_prize"), "", "", false, true, false},
        {video, CurrencyType::Oro, LanguageManager::Trad("cloth_watch_video"), "", "", false, false, true},
        {codigo, CurrencyType::NoDisponible, LanguageManager::Trad("collection_code"), "", "", false, true, false},
        {pronto, CurrencyType::NoDisponible, LanguageManager::Trad("rankings_soon"), "", "", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item->ID());
        // One slot serves all the rows, so each row also checks that the one before left nothing
        // behind: after "ambas" shows 100 and 5, "gratis" must find both texts empty again. The
        // slot gets a raw pointer, and `cases` keeps the garment alive.
        slot->Ropa(c.item.get());
        EXPECT_EQ(slot->TipoDePrecioActual(), c.tipo);
        EXPECT_EQ(Label(), c.label);
        EXPECT_EQ(slot->precioCRenderer->text, c.oro);
        EXPECT_EQ(slot->precioGRenderer->text, c.gemas);
        EXPECT_EQ(Shown(slot->masObject), c.mas);
        EXPECT_EQ(Shown(slot->iconoCurrency), c.moneda);
        EXPECT_EQ(Shown(slot->iconoVideo), c.video);
        EXPECT_EQ(slot->nombreRenderer->text, LanguageManager::Trad(c.item->ID()));
        if (c.moneda) {
            EXPECT_EQ(slot->iconoCurrency->sprite, slot->currencySprite[static_cast<size_t>(c.tipo)]);
        }
    }
    // The code-only face is marked so on the item itself.
    EXPECT_TRUE(codigo->conCodigo);
    EXPECT_FALSE(codigo->disponible);
    // A free item once it is the equipped one.
    auto gratis = Prenda("gratis2", Cat::Top, 0, 0);
    slot->Ropa(gratis.get());
    // Ropa is not called again after either change of clothes. The label has to follow the
    // equipped garment by itself, first to "equipped" and then back to "equip" when another top
    // replaces it.
    MngSkin::CambiarRopa(gratis.get(), false, true);
    EXPECT_EQ(Label(), LanguageManager::Trad("collection_equipped"));
    MngSkin::CambiarRopa(GlobalData::RopaList()->Item(Cat::Top).front().get(), false, true);
    EXPECT_EQ(Label(), LanguageManager::Trad("collection_equip"));
}

TEST_F(WardrobeSlotsTest, TapsEquipAgainDoNothingForAPrizeAndABuyRechecksTheWallet) {
    Open();
    AudioManager* audio = AudioManager::Instance();
    ASSERT_NE(audio, nullptr);
    // The test relies on the first top of the catalogue being the one worn at the start, so the
    // tap below lands on a garment that is already equipped.
    RopaData* basica = GlobalData::RopaList()->Item(Cat::Top).front().get();
    slot->Ropa(basica);
    // Taken as a base count, since the check is that exactly one more sound plays.
    const int antes = audio->TimesPlayed(AudioId::EquiparRopaYaEquipada);
    slot->ComprarEquiparPrenda();
    EXPECT_EQ(audio->TimesPlayed(AudioId::EquiparRopaYaEquipada), antes + 1);
    EXPECT_EQ(MngSkin::PrendaActual(Cat::Top), basica);
    EXPECT_TRUE(slot->Equipada());

    // An unavailable prize: no dialog, nothing owned.
    auto premio = Prenda("premio", Cat::Top, 0, 20);
    premio->esPremio = true;
    premio->disponible = false;
    // 100 gems cover the price of 20, so a refusal can only come from the item being an
    // unavailable prize, not from a short wallet.
    MngCurrency::gemas = 100;
    slot->Ropa(premio.get());
    slot->ComprarEquiparPrenda();
    EXPECT_FALSE(PopupsManager::Instance()->AnyOpen());
    EXPECT_FALSE(premio->Adquirida());

    // Two currencies: the question, then the wallet spent elsewhere: no buy.
    RopaData* ambas = GlobalData::RopaList()->Buscar("feet_platform");
    ASSERT_NE(ambas, nullptr);
    // The wallet holds exactly both prices, so a complete purchase must end at 0 and 0.
    MngCurrency::monedas = ambas->precioMonedas;
    MngCurrency::gemas = ambas->precioGemas;
    slot->Ropa(ambas);
    // For two currencies the tap only opens the question. Nothing is spent until ComprarRopa runs,
    // which the test calls directly in place of an answer in the dialog.
    slot->ComprarEquiparPrenda();
    ASSERT_TRUE(PopupsManager::Instance()->AnyOpen());
    // Emptied while the question is open, to show that the check made when it opened is not relied
    // on.
    MngCurrency::gemas = 0;
    slot->ComprarRopa();
    EXPECT_FALSE(ambas->Adquirida());
    // The coins alone would have been enough for their half, so an unchanged balance proves that
    // both currencies are checked before either is spent.
    EXPECT_EQ(MngCurrency::Monedas(), ambas->precioMonedas);
    // With the wallet whole the buy spends both, and says so for both.
    MngCurrency::gemas = ambas->precioGemas;
    // Drops earlier events, so the count below holds only the spending of this purchase.
    AnalyticsManager::ClearLog();
    slot->ComprarRopa();
    EXPECT_TRUE(ambas->Adquirida());
    EXPECT_EQ(MngCurrency::Monedas(), 0);
    EXPECT_EQ(MngCurrency::Gemas(), 0);
    EXPECT_EQ(MngSkin::PrendaActual(Cat::Feet), ambas);
    int gastos = 0;
    for (const AnalyticsEvent& e : AnalyticsManager::Log())
        if (e.name == "SpendVirtualCurrency") {
            ++gastos;
            EXPECT_EQ(e.Param("item"), "feet_platform");
            // One event is expected per currency, each with its own price: the "Monedas" event
            // carries the coin price and the other one the gem price.
            EXPECT_EQ(e.Param("value"), e.Param("currency") == "Monedas" ? std::to_string(ambas->precioMonedas)
                                                                         : std::to_string(ambas->precioGemas));
        }
    EXPECT_EQ(gastos, 2);
}

TEST_F(WardrobeSlotsTest, AVideoItemIsGrantedAfterTheWholeVideoEvenWhenTheSlotMovedOn) {
    Open();
    RopaData* video = GlobalData::RopaList()->Buscar("top_video");
    ASSERT_TRUE(video && video->conVideo);
    struct Case {
        platform::VideoOutcome outcome;
        const char* aviso;
        bool owned;
    };
    // The order matters: Finished comes last because it grants the garment, and the label check at
    // the top of the loop needs a garment that is not yet owned.
    for (const Case c : {Case{platform::VideoOutcome::Cancelled, "shop_video_before", false},
                         Case{platform::VideoOutcome::Error, "shop_no_video", false},
                         Case{platform::VideoOutcome::Finished, "you_obtained", true}}) {
        SCOPED_TRACE(c.aviso);
        // Must be set before the tap, because the tap is what starts the video.
        platform::Ads::Embedded().nextOutcome = c.outcome;
        slot->Ropa(video);
        EXPECT_EQ(Label(), LanguageManager::Trad("cloth_watch_video"));
        slot->ComprarEquiparPrenda();
        // The carousel moves on before the video ends.
        slot->Ropa(GlobalData::RopaList()->Buscar("top_stripes"));
        // Gives the video time to end and its notice time to appear.
        h->Seconds(0.5);
        ASSERT_TRUE(UltimoAviso().has_value());
        // Only the granted case adds the garment's name to the text. It must be the name of the
        // video item, although the slot shows "top_stripes" by now.
        const std::string esperado =
            c.owned ? LanguageManager::Trad("you_obtained") + video->nombreVisible : LanguageManager::Trad(c.aviso);
        EXPECT_EQ(UltimoAviso()->text, esperado);
        EXPECT_EQ(video->Adquirida(), c.owned);
        // The grant must go to the garment that was tapped. Reading the slot's current item when
        // the video ends would give away this one.
        EXPECT_FALSE(GlobalData::RopaList()->Buscar("top_stripes")->Adquirida());
        // Closes the notice so that the next outcome starts with no popup left from this one.
        PopupsManager::Instance()->ForceCloseLastPopUp();
    }
    // The finished video also equips the garment, not just adds it to the owned ones.
    EXPECT_EQ(MngSkin::PrendaActual(Cat::Top), video);
    EXPECT_EQ(UltimoAviso()->anim, "activar_message_coin");
}

TEST_F(WardrobeSlotsTest, TheCarouselRepeatsAShortListHidesAnEmptyOneAndKeepsWithdrawnItemsOnceOwned) {
    ControlSliderRopa* carrusel = nullptr;
    ControlSelectorRopa* tabs = nullptr;
    // Captures the two local pointers by reference. They are filled while the scene is built, so
    // they are null until Open returns.
    construir = [&](GameObject* canvas) {
        GameObject* o = GameObject::Create("Carrusel", canvas);
        platform::RectTransform::Of(o)->sizeDelta = {1000, 200};
        BotonDeRopa* plantilla = Slot(o);
        // The carousel gets one slot as its template and a function that makes further ones, so
        // every slot it adds has the same texts and icons wired.
        carrusel = o->AddComponentWith<ControlSliderRopa>([&](ControlSliderRopa& c) {
            c._template = plantilla;
            c.clonar = [](GameObject* parent) { return Slot(parent); };
        });
        // Tabs without their touch effect.
        tabs = canvas->AddComponentWith<ControlSelectorRopa>([&](ControlSelectorRopa& s) { s.sliderRopa = carrusel; });
    };
    Open();
    RopaList lista;
    lista.ropaHair = {Prenda("h1", Cat::Hair, 0, 0), Prenda("h2", Cat::Hair, 10, 0)};
    // Kept in a variable because the test changes its ownership later, after the carousel has
    // listed the category without it.
    auto retirada = Prenda("vieja", Cat::Top, 300, 0);
    retirada->remover = RopaData::RopasParaQuitar::TandaParaRemover1;
    lista.ropaTop = {Prenda("t1", Cat::Top, 0, 0), retirada};
    lista.ropaBot = {Prenda("b1", Cat::Bot, 0, 0)};
    lista.ropaFeet = {Prenda("f1", Cat::Feet, 0, 0)};
    Catalogo(lista);  // no face at all

    // Two items in five slots: they alternate, the equipped one in the middle.
    tabs->ActivarCategoria(static_cast<int>(Cat::Hair));
    ASSERT_TRUE(h->RunUntil([&] { return !carrusel->CambiandoCategoria(); }, 60));
    EXPECT_EQ(carrusel->CategoriaActual(), Cat::Hair) << "a tab without its effect still changes the garments";
    ASSERT_EQ(carrusel->RopaMostradaTotal(), 5);
    std::vector<std::string> ids;
    // With the equipped h1 at position 2, the offsets -2, -1, 0, 1, 2 wrap over two items to
    // indices 0, 1, 0, 1, 0, which reads h1, h2, h1, h2, h1.
    for (int p = 0; p < 5; ++p) ids.push_back(carrusel->SlotEnPosicion(p)->Ropa()->ID());
    EXPECT_EQ(ids, (std::vector<std::string>{"h1", "h2", "h1", "h2", "h1"}));
    EXPECT_EQ(carrusel->SlotEnPosicion(2)->Ropa()->ID(), "h1");
    // The state depends on the distance from the middle: position 2 is in focus, its neighbour is
    // out of focus and the outer slot is hidden, though it still holds a garment.
    EXPECT_EQ(carrusel->SlotEnPosicion(0)->EstadoActual(), BotonDeRopa::Estado::Oculto);
    EXPECT_EQ(carrusel->SlotEnPosicion(1)->EstadoActual(), BotonDeRopa::Estado::Desenfocado);
    EXPECT_EQ(carrusel->SlotEnPosicion(2)->EstadoActual(), BotonDeRopa::Estado::Enfocado);
    // The code's drag threshold is a whole screen width per event (the
    // wardrobe's builder sets its own): a 50 px drag moves nothing.
    carrusel->OnDrag({-1, {}, {-50, 0}, {}});
    EXPECT_FALSE(carrusel->Navegando());
    // The threshold is a share of the screen width. At 0.01 a screen 1280 wide needs about 13 px,
    // so the same 50 px drag now starts a slide.
    carrusel->umbralDeltaScroll = 0.01f;
    carrusel->OnDrag({-1, {}, {-50, 0}, {}});
    EXPECT_TRUE(carrusel->Navegando());
    ASSERT_TRUE(h->RunUntil([&] { return !carrusel->Navegando(); }, 120));

    // An empty category: nothing shown, nothing tried on, taps ignored.
    tabs->ActivarCategoria(static_cast<int>(Cat::Face));
    h->Frames(3);
    EXPECT_FALSE(carrusel->CambiandoCategoria());
    EXPECT_TRUE(carrusel->ListaDeCategoria().empty());
    for (int p = 0; p < 5; ++p) EXPECT_EQ(carrusel->SlotEnPosicion(p)->EstadoActual(), BotonDeRopa::Estado::Oculto);
    // With no garments there is nowhere to go, so neither way of moving may start a slide; one
    // that started would leave `Navegando` true.
    carrusel->NavegarSegunOffet(3);
    carrusel->Navegar(1);
    EXPECT_FALSE(carrusel->Navegando());

    // A withdrawn top the player lacks is left out; once owned it stays.
    tabs->ActivarCategoria(static_cast<int>(Cat::Top));
    ASSERT_TRUE(h->RunUntil([&] { return !carrusel->CambiandoCategoria(); }, 60));
    EXPECT_EQ(carrusel->ListaDeCategoria().size(), 1u);
    retirada->Adquirida(true);
    // Leaving for Hair and coming back selects Top afresh, now with the withdrawn garment owned.
    // No frame runs between the two calls, so the later choice must win.
    tabs->ActivarCategoria(static_cast<int>(Cat::Hair));
    tabs->ActivarCategoria(static_cast<int>(Cat::Top));
    ASSERT_TRUE(h->RunUntil([&] { return !carrusel->CambiandoCategoria(); }, 60));
    EXPECT_EQ(carrusel->ListaDeCategoria().size(), 2u);
    // Takes back the ownership the test gave.
    retirada->Adquirida(false);
}

TEST_F(WardrobeSlotsTest, TheBrandPopupsSetsWrapBothWays) {
    WendmoorPopupController* popup = nullptr;
    construir = [&](GameObject* canvas) {
        // Created inactive, so the popup is first switched on by SetActive below, when its sets
        // and buttons are already wired.
        GameObject* o = GameObject::Create("Marca", canvas, false);
        const RopaList& ropa = *GlobalData::RopaList();
        popup = o->AddComponentWith<WendmoorPopupController>([&](WendmoorPopupController& w) {
            w.topButton = Slot(o);
            w.botButton = Slot(o);
            w.zunImage = Imagen(o, "Zun");
            // Needs at least three tops and three bottoms in the catalogue. The sets hold raw
            // pointers, so the catalogue must outlive the popup.
            w.sets = {{"a", ropa.Item(Cat::Top)[0].get(), ropa.Item(Cat::Bot)[0].get()},
                      {"b", ropa.Item(Cat::Top)[1].get(), ropa.Item(Cat::Bot)[1].get()},
                      {"c", ropa.Item(Cat::Top)[2].get(), ropa.Item(Cat::Bot)[2].get()}};
        });
    };
    Open();
    const RopaList& ropa = *GlobalData::RopaList();
    popup->gameObject()->SetActive(true);
    EXPECT_EQ(popup->currentSet.zunSprite, "a") << "the first set from creation on";
    EXPECT_EQ(popup->zunImage->sprite, "a");
    // Showing the popup does not focus its buttons; they change to Enfocado only after OnFocus.
    EXPECT_EQ(popup->topButton->EstadoActual(), BotonDeRopa::Estado::Desenfocado);
    // A drag to the right from the first set shows the last.
    popup->OnDrag({-1, {}, {50, 0}, {}});
    EXPECT_TRUE(popup->isMoving);
    popup->GoToRight();  // ignored while moving
    // The animation's callbacks are called by hand, in the order of a real slide: the set changes
    // halfway, the movement ends, then the buttons take focus. From index 0 the step to the left
    // wraps to 2; had GoToRight counted, the index would differ.
    popup->OnAnimationLeft();
    popup->OnAnimationEnd();
    popup->OnFocus();
    EXPECT_EQ(popup->zunImage->sprite, "c");
    EXPECT_EQ(popup->currentSet.zunSprite, "c");
    EXPECT_EQ(popup->currentSetIndex, 2);
    EXPECT_EQ(popup->topButton->Ropa(), ropa.Item(Cat::Top)[2].get());
    EXPECT_EQ(popup->botButton->Ropa(), ropa.Item(Cat::Bot)[2].get());
    EXPECT_EQ(popup->topButton->EstadoActual(), BotonDeRopa::Estado::Enfocado);
    // The other end of the ring: one step to the right from index 2 goes to 0.
    popup->OnAnimationRight();
    EXPECT_EQ(popup->zunImage->sprite, "a");
    EXPECT_EQ(popup->currentSet.topData, ropa.Item(Cat::Top)[0].get());
    EXPECT_EQ(popup->currentSetIndex, 0);
    popup->gameObject()->SetActive(false);
    // A popup that kept `isMoving` set would ignore moves when shown again.
    EXPECT_FALSE(popup->isMoving);
}

}  // namespace
}  // namespace game::statetest
