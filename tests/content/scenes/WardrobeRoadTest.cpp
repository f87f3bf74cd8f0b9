// The wardrobe as a player goes, headless from the first scene: the wardrobe
// tab, the category tabs, the garment carousel tried on the avatar, buying
// with gold and with gems (and the not-enough dialog first), equipping at once
// on the rig, the brand popup's outfit, and "save.dat" holding the equipped
// set after the game is started again.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "content/scenes/ChispasUI.h"
#include "core/content/RopaData.h"
#include "core/state/MngSkin.h"
#include "core/state/SaveData.h"
#include "core/state/SaveManager.h"
#include "menu/AnimZunMenu.h"
#include "menu/BotonDeRopa.h"
#include "menu/ControlSelectorRopa.h"
#include "menu/ControlSliderRopa.h"
#include "menu/PetController.h"
#include "menu/SkinUpdater.h"
#include "menu/WendmoorPopupController.h"
#include "menu/ZunMeshReferences.h"
#include "platform/render/Camera.h"
#include "platform/store/Files.h"
#include "platform/ui/UiDrawList.h"
#include "services/PopupConfirm.h"
#include "services/PopupShop.h"
#include "services/Sprites.h"
#include "tests/content/scenes/Dibujado.h"
#include "tests/content/scenes/RoadFixture.h"
#include "tests/support/EstadosEntrados.h"
#include "tests/support/SaveOnDisk.h"
#include "tests/support/UiRects.h"

namespace boottest {
namespace {

using Cat = RopaData::Categoria;

class WardrobeRoadTest : public RoadFixture {
protected:
    platform::GameObject* Find(const std::string& name) { return h->engine().FindObject(name, true); }

    ControlSelectorRopa* OpenWardrobe() {
        Tap(Find("Pestania_menu_tab_wardrobe"));
        h->Seconds(0.5);
        auto* tabs = h->engine().FindObjectOfType<ControlSelectorRopa>();
        EXPECT_TRUE(tabs && tabs->isActiveAndEnabled()) << "the wardrobe is not open";
        carrusel = h->engine().FindObjectOfType<ControlSliderRopa>();
        EXPECT_TRUE(carrusel && Settled());
        return tabs;
    }
    bool Settled() {
        return h->RunUntil([&] { return !carrusel->Navegando() && !carrusel->CambiandoCategoria(); }, 600);
    }
    void Tab(const char* key) {
        Tap(Find(std::string("Tab_") + key));
        EXPECT_TRUE(Settled());
    }
    BotonDeRopa* Focused() { return carrusel->SlotEnPosicion(carrusel->RopaMostradaTotal() / 2); }
    // Taps the slot right of the focused one until the garment is in the middle.
    void GoTo(const std::string& id) {
        for (int i = 0; i < 12 && Focused()->Ropa()->ID() != id; ++i) {
            Tap(carrusel->SlotEnPosicion(carrusel->RopaMostradaTotal() / 2 + 1)->gameObject());
            ASSERT_TRUE(Settled());
        }
        ASSERT_EQ(Focused()->Ropa()->ID(), id);
        EXPECT_EQ(Focused()->EstadoActual(), BotonDeRopa::Estado::Enfocado);
    }
    std::string Label(BotonDeRopa* b) { return b->precioRenderer->text; }
    // The rig's mesh for a category, as the window draws it.
    std::string OnRig(Cat c) {
        for (SkinUpdater* u : h->engine().FindObjectsOfType<SkinUpdater>()) {
            if (u->categoria != c || u->player != SkinUpdater::Player::MyPlayer) continue;
            for (const auto& r : u->meshRenderersChilds)
                if (r && r->enabled() && r->sharedMesh) return r->sharedMesh->name;
        }
        return "";
    }
    std::string Equipped(Cat c) { return MngSkin::PrendaActual(c) ? MngSkin::PrendaActual(c)->ID() : ""; }
    PopupBase* Shown(PopupName name) {
        PopupBase* p = PopupsManager::Instance()->GetPopup(name);
        return p && p->isOpened ? p : nullptr;
    }
    // The focused garment's tap with too little of a currency: the shop's notice.
    void ExpectNotEnough(BotonDeRopa* slot, const char* key) {
        Tap(slot->gameObject());
        auto* shop = dynamic_cast<PopupShop*>(Shown(PopupName::SHOP));
        ASSERT_NE(shop, nullptr) << "no not-enough dialog";
        EXPECT_EQ(shop->text->text, LanguageManager::Trad(key));
        EXPECT_EQ(Shown(PopupName::CONFIRMATION), nullptr);
        PopupsManager::Instance()->ForceCloseLastPopUp();
        h->Seconds(0.3);
    }
    // The question says what a yes spends: `price` on its second line.
    void Buy(BotonDeRopa* slot, const std::string& price) {
        Tap(slot->gameObject());
        auto* ask = dynamic_cast<PopupConfirm*>(Shown(PopupName::CONFIRMATION));
        ASSERT_NE(ask, nullptr) << "no question before the buy";
        EXPECT_EQ(ask->menuText->text, LanguageManager::Trad("collection_wish") + "\n" + price);
        Tap(ask->gameObject()->FindChild("Si"));
        h->Seconds(0.3);
    }
    SaveData OnDisk() { return testsupport::SaveOnDisk(h->dataDir()); }
    // The game closed and started again on the same files.
    void Restart() {
        RestartOnSameFiles([] { MngCurrency::monedas = MngCurrency::gemas = 0; });
        ASSERT_NE(Boot(), nullptr);
    }

    ControlSliderRopa* carrusel = nullptr;
};

// Every garment of the catalogue, withdrawn ones (shown to their owners)
// and prizes included, has a preview the art tool draws.
TEST_F(WardrobeRoadTest, EveryGarmentsPreviewIsAmongTheDrawnSprites) {
    ASSERT_NE(Boot(), nullptr);
    const std::set<std::string> dibujados(std::begin(sprites::kTodos), std::end(sprites::kTodos));
    int prendas = 0;
    for (int c = 0; c < RopaData::kCategorias; ++c)
        for (const auto& item : GlobalData::RopaList()->Item(static_cast<Cat>(c))) {
            ++prendas;
            EXPECT_FALSE(item->vistaPrevia.empty()) << item->ID();
            EXPECT_EQ(dibujados.count(item->vistaPrevia), 1u) << item->ID() << ": " << item->vistaPrevia;
        }
    EXPECT_GT(prendas, 0);
}

TEST_F(WardrobeRoadTest, GarmentsAreTriedOnBoughtWithEachCurrencyEquippedAtOnceAndKeptAfterARestart) {
    ASSERT_NE(Boot(), nullptr);
    ZunMeshReferences* rig = ZunMeshReferences::Singleton();
    ASSERT_NE(rig, nullptr);
    ASSERT_TRUE(rig->pet->gameObject()->activeSelf()) << "the pet stands by the avatar on the home screen";
    EXPECT_EQ(OnRig(Cat::Top), "mesh_top_basic");

    // A fresh install opens on the face tab; the pet keeps out of the wardrobe.
    ControlSelectorRopa* tabs = OpenWardrobe();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->IndiceCategoriaActual(), static_cast<int>(Cat::Face));
    EXPECT_EQ(carrusel->CategoriaActual(), Cat::Face);
    EXPECT_EQ(tabs->animatorCamara->GetInteger("posicion"), 3);
    EXPECT_FALSE(rig->pet->gameObject()->activeSelf());
    EXPECT_EQ(Focused()->Ropa()->ID(), "face_empty");
    EXPECT_EQ(Label(Focused()), LanguageManager::Trad("collection_equipped"));
    // Its preview picture, drawn by the art tool, in its own colours.
    EXPECT_TRUE(Focused()->iconoRopa->gameObject()->activeSelf());
    EXPECT_EQ(Focused()->iconoRopa->sprite, "preview_face_empty");
    EXPECT_EQ(Focused()->iconoRopa->color, platform::Color::White());

    // A drag across the avatar turns it, and leaves the screen where it is.
    h->MouseMove({640, 400});
    h->MouseDown(0);
    h->Frames(1);
    h->MouseMove({630, 400});
    h->Frames(1);
    h->MouseMove({600, 400});
    h->Frames(1);
    h->MouseUp(0);
    h->Frames(1);
    EXPECT_NEAR(rig->transform().localRotation.EulerAngles().y, 0.4f * 40, 0.01f);
    EXPECT_EQ(MainMenuManager::Instance()->ActualScreenIndex(), 1);
    rig->transform().localRotation = platform::Quaternion::Identity();

    // The tops: the withdrawn one the player lacks is left out; focusing tries a garment on.
    Tab("wardrobe_top");
    EXPECT_EQ(tabs->animatorCamara->GetInteger("posicion"), 0);
    ASSERT_EQ(carrusel->ListaDeCategoria().size(), 6u);
    for (RopaData* r : carrusel->ListaDeCategoria()) EXPECT_NE(r->ID(), "top_old");
    GoTo("top_stripes");
    EXPECT_EQ(Label(Focused()), "400");
    EXPECT_EQ(Focused()->TipoDePrecioActual(), CurrencyType::Oro);
    EXPECT_EQ(OnRig(Cat::Top), "mesh_top_stripes") << "the focused garment is tried on";
    EXPECT_EQ(Equipped(Cat::Top), "top_basic");

    // Gold short, then enough: the question, yes, paid, owned and on the avatar.
    ExpectNotEnough(Focused(), "shop_not_gold");
    MngCurrency::monedas = 500;
    Buy(Focused(), "400 coins");
    EXPECT_EQ(MngCurrency::Monedas(), 100);
    EXPECT_EQ(Equipped(Cat::Top), "top_stripes");
    EXPECT_TRUE(GlobalData::RopaList()->Buscar("top_stripes")->Adquirida());
    EXPECT_EQ(Label(Focused()), LanguageManager::Trad("collection_equipped"));
    EXPECT_EQ(OnRig(Cat::Top), "mesh_top_stripes");
    EXPECT_TRUE(rig->meshHandsArlequin->enabled()) << "this top's own hands";

    // Gems for the hair.
    Tab("wardrobe_hair");
    EXPECT_EQ(tabs->animatorCamara->GetInteger("posicion"), 4);
    GoTo("hair_pink");
    EXPECT_EQ(Label(Focused()), "10");
    MngCurrency::gemas = 3;
    ExpectNotEnough(Focused(), "shop_not_gems");
    MngCurrency::gemas = 10;
    Buy(Focused(), "10 gems");
    EXPECT_EQ(MngCurrency::Gemas(), 0);
    EXPECT_EQ(Equipped(Cat::Hair), "hair_pink");
    EXPECT_EQ(OnRig(Cat::Hair), "mesh_hair_pink");

    // A garment tried on and left: the equipped one goes back on with the tab change and on leaving.
    GoTo("hair_blue");
    EXPECT_EQ(OnRig(Cat::Hair), "mesh_hair_blue");
    Tab("wardrobe_top");
    EXPECT_EQ(OnRig(Cat::Hair), "mesh_hair_pink");
    GoTo("top_star");
    EXPECT_EQ(OnRig(Cat::Top), "mesh_top_star");
    Tap(Find("Pestania_menu_tab_home"));
    h->Seconds(0.5);
    EXPECT_EQ(OnRig(Cat::Top), "mesh_top_stripes");
    EXPECT_EQ(tabs->animatorCamara->GetInteger("posicion"), -1);
    EXPECT_TRUE(rig->pet->gameObject()->activeSelf());

    // What the file holds, and what a new start shows.
    const SaveData disk = OnDisk();
    ASSERT_GE(disk.ropaData.ropaEquipadaPorCategoria.size(), 5u);
    EXPECT_EQ(disk.ropaData.ropaEquipadaPorCategoria[0], "top_stripes");
    EXPECT_EQ(disk.ropaData.ropaEquipadaPorCategoria[4], "hair_pink");
    Restart();
    EXPECT_EQ(Equipped(Cat::Top), "top_stripes");
    EXPECT_EQ(Equipped(Cat::Hair), "hair_pink");
    EXPECT_EQ(OnRig(Cat::Top), "mesh_top_stripes");
    EXPECT_EQ(OnRig(Cat::Hair), "mesh_hair_pink");
    EXPECT_EQ(MngCurrency::Monedas(), 100);
    EXPECT_TRUE(GlobalData::RopaList()->Buscar("hair_pink")->Adquirida());
    // The wardrobe opens on the tab it was left on.
    tabs = OpenWardrobe();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(carrusel->CategoriaActual(), Cat::Top);
    EXPECT_EQ(Focused()->Ropa()->ID(), "top_stripes");
}

TEST_F(WardrobeRoadTest, TheBrandPopupOffersItsOutfitForBothCurrencies) {
    ASSERT_NE(Boot(), nullptr);
    ASSERT_NE(OpenWardrobe(), nullptr);
    TapOpen(Find("BtnMarca"));
    auto* popup = h->engine().FindObjectOfType<WendmoorPopupController>();
    ASSERT_TRUE(popup && popup->isActiveAndEnabled());
    BotonDeRopa* top = popup->topButton.Get();
    BotonDeRopa* bot = popup->botButton.Get();
    EXPECT_EQ(top->Ropa()->ID(), "top_brand");
    EXPECT_EQ(bot->Ropa()->ID(), "bot_brand");
    EXPECT_TRUE(top->marcaContainer->activeSelf()) << "the brand's badge";
    EXPECT_EQ(top->backBoton->color, top->colorWendmoor);
    EXPECT_EQ(Label(top), LanguageManager::Trad("collection_code"));
    EXPECT_EQ(bot->precioCRenderer->text, "500");
    EXPECT_EQ(bot->precioGRenderer->text, "5");
    EXPECT_TRUE(bot->masObject->activeSelf());
    h->Seconds(0.5);
    // As drawn: the avatar wearing the set is its picture; the brand's badge
    // is its logo; both prices read coin, gold, "+", gem, gems on the price
    // row, with no lone coin beside them.
    EXPECT_EQ(popup->zunImage->sprite, "zun_top_brand");
    EXPECT_TRUE(DibujadoBajo(popup->zunImage->gameObject()).Muestra("zun_top_brand"));
    EXPECT_TRUE(DibujadoBajo(top->marcaContainer.Get()).Muestra(sprites::kLogoMarca));
    const Dibujado precio = DibujadoBajo(bot->gameObject());
    EXPECT_TRUE(precio.Muestra(sprites::kMoneda) && precio.Dice("500")) << "the gold price with its coin";
    EXPECT_TRUE(precio.Muestra(sprites::kGema) && precio.Dice("5")) << "the gem price with its gem";
    EXPECT_TRUE(precio.Dice("+"));
    EXPECT_TRUE(DibujadoBajo(bot->iconoCurrency->gameObject()).sprites.empty()) << "no lone coin";
    // The jacket's label ("With a code") keeps its row; its amounts sit above it.
    const Dibujado chaqueta = DibujadoBajo(top->gameObject());
    EXPECT_TRUE(chaqueta.Dice("800") && chaqueta.Dice("8") && chaqueta.Dice(LanguageManager::Trad("collection_code")));
    const platform::Rect monto = platform::RectTransform::Of(top->precioCRenderer->gameObject())->ScreenRect();
    const platform::Rect etiqueta = platform::RectTransform::Of(top->precioRenderer->gameObject())->ScreenRect();
    EXPECT_GE(monto.y, etiqueta.yMax()) << "the amounts over the label, not on it";
    EXPECT_EQ(top->EstadoActual(), BotonDeRopa::Estado::Enfocado);
    EXPECT_FALSE(Find("Categorias")->activeSelf()) << "the wardrobe's controls hide under the popup";
    // Sparks round the figure, again and again while it is open.
    platform::GameObject* fx = popup->particles.Get();
    ASSERT_NE(fx, nullptr);
    EXPECT_TRUE(fx->activeInHierarchy());
    auto* sparks = fx->GetComponent<game::ChispasUI>();
    ASSERT_NE(sparks, nullptr);
    EXPECT_GT(sparks->Vivas(), 0);
    h->Seconds(sparks->repetir * 2);
    EXPECT_GE(sparks->rafagas, 2);

    // Gold enough, gems short: the shop for gems; then both, and it is worn.
    MngCurrency::monedas = 1300;
    MngCurrency::gemas = 5;
    ExpectNotEnough(top, "shop_not_gems");
    MngCurrency::gemas = 13;
    Buy(top, "800 coins + 8 gems");
    EXPECT_EQ(Equipped(Cat::Top), "top_brand");
    EXPECT_EQ(OnRig(Cat::Top), "mesh_top_brand");
    EXPECT_TRUE(ZunMeshReferences::Singleton()->meshHandsMansion->enabled());
    Buy(bot, "500 coins + 5 gems");
    EXPECT_EQ(Equipped(Cat::Bot), "bot_brand");
    EXPECT_EQ(OnRig(Cat::Bot), "mesh_bot_brand");
    EXPECT_EQ(MngCurrency::Monedas(), 0);
    EXPECT_EQ(MngCurrency::Gemas(), 0);
    EXPECT_EQ(Label(bot), LanguageManager::Trad("collection_equipped"));

    // One set: browsing either way comes back to it.
    Tap(Find("PopupMarca")->FindChild("Panel/Derecha"));
    h->Seconds(0.6);
    EXPECT_FALSE(popup->isMoving);
    EXPECT_EQ(popup->topButton->Ropa()->ID(), "top_brand");
    Tap(Find("PopupMarca")->FindChild("Panel/Cerrar"));
    EXPECT_FALSE(popup->gameObject()->activeSelf());
    EXPECT_FALSE(fx->activeSelf());
    EXPECT_TRUE(Find("Categorias")->activeSelf());
    const SaveData disk = OnDisk();
    EXPECT_EQ(disk.ropaData.ropaEquipadaPorCategoria[1], "bot_brand");
}

// Putting on an owned garment sparks over its slot, on top of the wardrobe,
// and again at the next one; the sparks fade away.
TEST_F(WardrobeRoadTest, EquippingAnOwnedGarmentSparksOverItsSlot) {
    ASSERT_NE(Boot(), nullptr);
    ASSERT_NE(OpenWardrobe(), nullptr);
    Tab("wardrobe_top");
    GoTo("top_basic");
    BotonDeRopa* slot = Focused();
    platform::GameObject* fx = slot->equipParticles.Get();
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->parent(), slot->gameObject());
    EXPECT_FALSE(fx->activeSelf());
    auto* sparks = fx->GetComponent<game::ChispasUI>();
    ASSERT_NE(sparks, nullptr);

    Tap(slot->gameObject());
    EXPECT_EQ(Equipped(Cat::Top), "top_basic");
    EXPECT_TRUE(fx->activeInHierarchy());
    EXPECT_EQ(sparks->Vivas(), sparks->cuenta);
    EXPECT_EQ(sparks->rafagas, 1);
    // Drawn over the slot: the sparks come after the slot's own pictures.
    const auto draw = platform::BuildUiDrawList();
    auto first = std::find_if(draw.begin(), draw.end(), [&](const platform::UiDrawItem& d) {
        return d.source && d.source->parent() == fx;
    });
    auto back = std::find_if(draw.begin(), draw.end(), [&](const platform::UiDrawItem& d) {
        return d.source == slot->gameObject();
    });
    ASSERT_NE(first, draw.end());
    ASSERT_NE(back, draw.end());
    EXPECT_GT(first - draw.begin(), back - draw.begin());
    h->Seconds(sparks->vida + 0.1f);
    EXPECT_EQ(sparks->Vivas(), 0);

    // The same garment tapped again: a new burst.
    Tap(slot->gameObject());
    EXPECT_EQ(sparks->Vivas(), sparks->cuenta);
    EXPECT_EQ(sparks->rafagas, 1);
}

using Entradas = testsupport::EstadosEntrados;

// Each tab's camera shows the garment tried on: its heights on the figure lie
// in the window, above the garment slots, and the screen's title lies across
// no part of the figure.
TEST_F(WardrobeRoadTest, EachTabFramesItsGarmentBetweenTheTitleAndTheSlots) {
    ASSERT_NE(Boot(), nullptr);
    ASSERT_NE(OpenWardrobe(), nullptr);
    platform::GameObject* zun = ZunMeshReferences::Singleton()->gameObject();
    platform::GameObject* titulo = Find("PantallaRopa")->FindChild("Titulo");
    ASSERT_NE(titulo, nullptr);
    const platform::Rect rTitulo = testsupport::ScreenRectOf(titulo);
    const float ancho = platform::Canvas::ScreenSize().x, alto = platform::Canvas::ScreenSize().y;
    struct Caso {
        const char* tab;
        std::vector<float> alturas;  // of the garment on the figure; the bottoms' tab shows the head too
    };
    const Caso casos[] = {{"wardrobe_top", {1.0f, 1.4f}},
                          {"wardrobe_bot", {0.1f, 0.5f, 0.9f, 1.8f}},
                          {"wardrobe_feet", {0.0f, 0.12f}},
                          {"wardrobe_face", {1.55f, 1.75f}},
                          {"wardrobe_hair", {1.7f, 1.85f}}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tab);
        Tab(c.tab);
        h->Seconds(2);  // the camera glides to its framing
        platform::Camera* cam = platform::Camera::main();
        const float techoRanuras = testsupport::ScreenRectOf(Focused()->gameObject()).yMax();
        for (float y : c.alturas) {
            const platform::Vector3 p = cam->WorldToScreenPoint(zun->transform().TransformPoint({0, y, 0}));
            EXPECT_GT(p.z, 0);
            EXPECT_TRUE(p.x > 0 && p.x < ancho && p.y < alto) << "height " << y << " off the window at " << p.y;
            EXPECT_GT(p.y, techoRanuras) << "height " << y << " behind the garment slots";
        }
        // The figure's column, from the shoes to the hair.
        for (float y = 0; y <= 1.85f; y += 0.05f)
            for (float x : {-0.3f, 0.0f, 0.3f}) {
                const platform::Vector3 p = cam->WorldToScreenPoint(zun->transform().TransformPoint({x, y, 0}));
                EXPECT_FALSE(rTitulo.Contains({p.x, p.y})) << "the title lies across the figure at height " << y;
            }
    }
}

TEST_F(WardrobeRoadTest, TheAvatarGreetsReactsToATapAndDressesUpWhileTheWardrobeIsOpen) {
    AnimZunMenu::ReiniciarCorrida();
    LoadFirstScene();
    ASSERT_TRUE(h->RunUntil([] { return AnimZunMenu::Instance() != nullptr; }, 60 * 20));
    AnimZunMenu* zun = AnimZunMenu::Instance();
    Entradas* entradas = zun->gameObject()->AddComponent<Entradas>();
    ASSERT_NE(ReachMenu(), nullptr);
    platform::Animator* anim = zun->animator.Get();
    ASSERT_NE(anim, nullptr);
    const std::set<std::string> fun(AnimZunMenu::animationNames.begin(), AnimZunMenu::animationNames.end());
    auto primeraDivertida = [&]() -> std::string {
        for (const std::string& e : entradas->nombres)
            if (fun.count(e)) return e;
        return "";
    };
    // The menu's first fun animation is the greeting; nothing dresses up on the way.
    ASSERT_TRUE(h->RunUntil([&] { return !primeraDivertida().empty(); }, 60 * 10));
    EXPECT_EQ(primeraDivertida(), "ola");
    EXPECT_EQ(std::count(entradas->nombres.begin(), entradas->nombres.end(), "vestuario"), 0);

    // A tap on the figure cuts the pose short for the next fun animation.
    ASSERT_TRUE(h->RunUntil([&] { return anim->GetCurrentAnimatorStateInfo().IsName("idle_basic") ||
                                         anim->GetCurrentAnimatorStateInfo().IsName("idle_cruza") ||
                                         anim->GetCurrentAnimatorStateInfo().IsName("idle_cintura"); },
                            60 * 10));
    platform::GameObject* area = Find("ZunTocable");
    ASSERT_NE(area, nullptr);
    platform::Camera* cam = platform::Camera::main();
    const platform::Vector3 pecho = cam->WorldToScreenPoint(zun->transform().TransformPoint({0, 1.2f, 0}));
    EXPECT_TRUE(platform::RectTransform::Of(area)->ContainsScreenPoint({pecho.x, pecho.y})) << "the area covers the avatar";
    auto tocarYVer = [&](platform::GameObject* o) {
        const std::string siguiente = AnimZunMenu::animationNames[static_cast<size_t>(AnimZunMenu::indiceAnimNames)];
        Tap(o);
        h->Frames(2);
        EXPECT_EQ(anim->GetCurrentAnimatorStateInfo().name, siguiente);
        EXPECT_FALSE(anim->GetBool("interrupt"));
    };
    tocarYVer(area);

    // Opening the wardrobe dresses the avatar up; a tap there makes it react too.
    ASSERT_NE(OpenWardrobe(), nullptr);
    EXPECT_EQ(entradas->nombres.back(), "vestuario");
    tocarYVer(Find("GiroZun"));
    // Leaving it, the avatar goes back to its idles by the next fun animation.
    const std::string siguiente = AnimZunMenu::animationNames[static_cast<size_t>(AnimZunMenu::indiceAnimNames)];
    Tap(Find("Pestania_menu_tab_home"));
    h->Frames(2);
    EXPECT_EQ(anim->GetCurrentAnimatorStateInfo().name, siguiente);
    EXPECT_EQ(std::count(entradas->nombres.begin(), entradas->nombres.end(), "vestuario"), 1);
}

}  // namespace
}  // namespace boottest
