#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <set>

#include "gameplay/MngGameplay.h"
#include "menu/AnimZunMenu.h"
#include "platform/anim/AnimatorController.h"
#include "platform/engine/Log.h"
#include "tests/menu/MenuFixture.h"

namespace menutest {
namespace {

using game::BotonDeNivel;
using game::GlobalData;

class CarouselTest : public MenuFixture {
protected:
    // Unlocks the first `won` display positions' levels as won.
    void Ganados(int won) {
        for (int d = 0; d < won; ++d) {
            auto* nivel = GlobalData::GetNivelDeCampania(GlobalData::GetIndiceReordenado(d));
            nivel->resultados.completado = true;
        }
        hub->CheckLevelsProgress();
        carrusel->ActualizarPosiciones(0);
    }
    // A tap on the slot at a visual position, through the UI.
    void Tocar(int p) {
        ASSERT_TRUE(platform::EventSystem::current()->ClickObject(carrusel->SlotEnPosicion(p)->gameObject()));
        h->Frames(1);
    }
};

TEST_F(CarouselTest, RingOfRecycledSlotsFollowsTheFocus) {
    Open();
    ASSERT_TRUE(carrusel->Inicializado());
    ASSERT_EQ(carrusel->SlotsBotones().size(), 5u);
    std::set<BotonDeNivel*> distintos;
    for (const auto& s : carrusel->SlotsBotones()) distintos.insert(s.Get());
    EXPECT_EQ(distintos.size(), 5u);

    // Focus on the first level: two hidden on the left, the buffer on the right
    // holds number 3 but is hidden.
    EXPECT_EQ(Numeros(), (std::vector<int>{0, 0, 1, 2, 0}));
    EXPECT_EQ(carrusel->SlotEnPosicion(4)->IndiceDeMentirita(), 2);
    EXPECT_EQ(carrusel->SlotEnPosicion(2)->EstadoActual(), BotonDeNivel::Estado::Enfocado);
    EXPECT_EQ(carrusel->SlotEnPosicion(3)->EstadoActual(), BotonDeNivel::Estado::Desenfocado);

    // Each slide shifts posicionCero by one (wrapping), the same slot object
    // keeps the level it showed, now one place to the left.
    struct Row {
        int dir, focus, cero;
        std::vector<int> numeros;
    };
    const Row rows[] = {
        {+1, 1, 1, {0, 1, 2, 3, 0}}, {+1, 2, 2, {0, 2, 3, 4, 0}}, {+1, 3, 3, {0, 3, 4, 5, 0}},
        {+1, 4, 4, {0, 4, 5, 6, 0}}, {+1, 5, 0, {0, 5, 6, 7, 0}}, {-1, 4, 4, {0, 4, 5, 6, 0}},
    };
    for (const Row& r : rows) {
        BotonDeNivel* entrante = carrusel->SlotEnPosicion(r.dir > 0 ? 4 : 0);
        carrusel->Navegar(r.dir);
        EXPECT_TRUE(carrusel->Navegando());
        // The first layout leaves every card where it was.
        EXPECT_EQ(carrusel->SlotEnPosicion(r.dir > 0 ? 3 : 1), entrante);
        EXPECT_EQ(entrante->Posicion().x, carrusel->PosEnSlider(r.dir > 0 ? 4.0f : 0.0f).x);
        EndSlide();
        EXPECT_EQ(GlobalData::NivelDeCampaniaActualIndex(), r.focus);
        EXPECT_EQ(carrusel->PosicionCero(), r.cero);
        EXPECT_EQ(Numeros(), r.numeros) << "focus " << r.focus;
        EXPECT_EQ(carrusel->SlotEnPosicion(2)->Posicion().x, carrusel->PosEnSlider(2).x);
    }
    // Display order, not list order: position 5 shows list index 6.
    carrusel->Navegar(+1);
    EndSlide();
    EXPECT_EQ(carrusel->SlotEnPosicion(2)->Nivel(), campania->Item(6));
}

TEST_F(CarouselTest, NoWrapAtEitherEndAndAnIgnoredMoveDuringASlide) {
    Open();
    carrusel->Navegar(-1);
    EXPECT_FALSE(carrusel->Navegando());
    EXPECT_EQ(GlobalData::NivelDeCampaniaActualIndex(), 0);

    carrusel->Navegar(+1);
    carrusel->Navegar(+1);  // during the slide: ignored
    EndSlide();
    EXPECT_EQ(GlobalData::NivelDeCampaniaActualIndex(), 1);

    GlobalData::NivelDeCampaniaActualIndex(campania->Count() - 1);
    carrusel->ActualizarPosiciones(0);
    EXPECT_EQ(Numeros(), (std::vector<int>{0, 11, 12, 0, 0}));
    // A right-hand slot (hidden, so only code can tap it) and a move: nowhere to go.
    carrusel->NavegarSegunOffet((3 + carrusel->PosicionCero()) % 5);
    carrusel->Navegar(+1);
    EXPECT_FALSE(carrusel->Navegando());
    EXPECT_EQ(GlobalData::NivelDeCampaniaActualIndex(), campania->Count() - 1);
}

// The focused position comes from the save as stored; one at the int limits
// (a damaged file) shows and moves as the nearest end of the campaign.
TEST_F(CarouselTest, AStoredPositionAtTheIntLimitsActsAsTheNearestEnd) {
    struct {
        int stored;
        std::vector<int> numeros;
        int dir, focus;
    } cases[] = {{std::numeric_limits<int>::max(), {0, 11, 12, 0, 0}, -1, 10},
                 {std::numeric_limits<int>::min(), {0, 0, 1, 2, 0}, +1, 1}};
    for (const auto& c : cases) {
        GlobalData::nivelDeCampaniaActualIndex = c.stored;
        Open();
        EXPECT_EQ(Numeros(), c.numeros) << c.stored;
        EXPECT_EQ(carrusel->SlotEnPosicion(2)->Nivel(),
                  GlobalData::GetNivelDeCampania(GlobalData::GetIndiceReordenado(c.stored)));
        carrusel->Navegar(c.dir);
        EndSlide();
        EXPECT_EQ(GlobalData::NivelDeCampaniaActualIndex(), c.focus) << c.stored;
    }
}

TEST_F(CarouselTest, TapsMoveTheFocusOrStartThePlayableFocusedLevel) {
    Open();
    // Only the first level is playable on a fresh save; the side card is locked.
    EXPECT_TRUE(carrusel->SlotEnPosicion(2)->Jugable());
    EXPECT_FALSE(carrusel->SlotEnPosicion(3)->Jugable());
    Tocar(3);
    EndSlide();
    EXPECT_EQ(GlobalData::NivelDeCampaniaActualIndex(), 1);

    Tocar(2);  // focused and locked: nothing
    EXPECT_TRUE(carrusel->enabled());
    EXPECT_TRUE(escenas.Lista().empty());

    Tocar(1);
    EndSlide();
    ASSERT_EQ(GlobalData::NivelDeCampaniaActualIndex(), 0);
    GlobalData::ModoDeNivel(game::LevelMode::Online);
    game::MngGameplay::elegirModoDeJuego = game::MngGameplay::ModoDeJuego::Editando;
    platform::LogCapture log;
    Tocar(2);
    EXPECT_FALSE(carrusel->enabled());
    for (int p = 0; p < 5; ++p) EXPECT_EQ(carrusel->SlotEnPosicion(p)->EstadoActual(), BotonDeNivel::Estado::Oculto);
    EXPECT_EQ(GlobalData::ModoDeNivel(), game::LevelMode::Campaign);
    EXPECT_EQ(GlobalData::NivelDeUsuario(), nullptr);
    EXPECT_EQ(game::MngGameplay::elegirModoDeJuego, game::MngGameplay::ModoDeJuego::Jugando);
    const std::string scene = campania->Item(0)->Song()->strSceneForSong;
    EXPECT_TRUE(log.Contains("Nivel que voy a abrir: " + scene));
    ASSERT_EQ(escenas.Lista(), (std::vector<std::string>{scene}));
}

TEST_F(CarouselTest, FirstWinAdvancesOnceOnTheNextMenuEntry) {
    GlobalData::animarPasoAlSigNivel = true;
    platform::LogCapture log;
    platform::Animator* avatar = nullptr;
    Open([&] {
        // The avatar with a graph that holds its celebration.
        auto* zun = platform::GameObject::Create("Zun");
        auto c = std::make_shared<platform::AnimatorController>();
        c->AddState("Idle", 1, true);
        c->AddState("festejo", 100);
        c->AddParameter("festejo", platform::AnimatorParameterType::Trigger);
        c->AddTransition("", "festejo").If("festejo");
        avatar = zun->AddComponent<platform::Animator>();
        avatar->SetController(c);
        zun->AddComponent<game::AnimZunMenu>();
    });
    EXPECT_TRUE(log.Contains("Animacion al volver al menu"));
    EXPECT_TRUE(log.Contains(game::AnimZunMenu::kLogFestejo));
    h->Frames(1);
    EXPECT_TRUE(avatar->GetCurrentAnimatorStateInfo().IsName("festejo"));
    EXPECT_FALSE(GlobalData::animarPasoAlSigNivel);
    EndSlide();
    EXPECT_EQ(GlobalData::NivelDeCampaniaActualIndex(), 1);

    // A later entry without a first win stays where it is.
    Open();
    EXPECT_EQ(GlobalData::NivelDeCampaniaActualIndex(), 1);
    EXPECT_FALSE(carrusel->Navegando());
    EXPECT_EQ(Numeros(), (std::vector<int>{0, 1, 2, 3, 0}));

    // On the last level there is nothing to advance to, but the cards are laid out.
    GlobalData::NivelDeCampaniaActualIndex(campania->Count() - 1);
    GlobalData::animarPasoAlSigNivel = true;
    Open();
    EXPECT_TRUE(carrusel->Inicializado());
    EXPECT_EQ(Numeros(), (std::vector<int>{0, 11, 12, 0, 0}));
}

// A press on a card is the card's, yet it holds the carousel all the same,
// so a drag started on a card keeps browsing while held.
TEST_F(CarouselTest, APressOnACardHoldsTheCarouselToo) {
    Open();
    Ganados(12);
    std::optional<platform::Vector2> en =
        testsupport::Harness::ScreenCentre(carrusel->SlotEnPosicion(carrusel->NivelesMostradosTotal() / 2)->gameObject());
    ASSERT_TRUE(en.has_value());
    h->MouseMove(*en);
    h->MouseDown(0);
    h->Frames(1);
    EXPECT_TRUE(carrusel->Touched());
    h->MouseMove({en->x - 10, en->y});
    h->Frames(1);
    h->MouseMove({en->x - 40, en->y});
    h->Frames(1);
    EXPECT_EQ(GlobalData::NivelDeCampaniaActualIndex(), 1);
    h->Seconds(1.0);
    EXPECT_GE(GlobalData::NivelDeCampaniaActualIndex(), 3) << "held: level after level";
    h->MouseUp(0);
    h->Frames(1);
    EXPECT_FALSE(carrusel->Touched());
}

TEST_F(CarouselTest, MouseDragScrollsWhileHeldAndStopsOnRelease) {
    Open();
    Ganados(12);
    // Between the cards, on the carousel itself.
    const platform::Vector2 en{480, 367};
    h->MouseMove(en);
    h->MouseDown(0);
    h->Frames(1);
    EXPECT_TRUE(carrusel->Touched());
    h->MouseMove({470, 367});  // past the router's threshold: the drag begins
    h->Frames(1);
    h->MouseMove({440, 367});  // 30 px left, over 1 % of the width: next level
    h->Frames(1);
    EXPECT_EQ(carrusel->Direction(), +1);
    EXPECT_EQ(GlobalData::NivelDeCampaniaActualIndex(), 1);
    h->Seconds(1.0);  // held still: level after level
    int held = GlobalData::NivelDeCampaniaActualIndex();
    EXPECT_GE(held, 3);
    EXPECT_GT(carrusel->Speed(), 1.0f);
    h->MouseUp(0);
    h->Frames(1);
    EXPECT_FALSE(carrusel->Touched());
    EndSlide();
    int released = GlobalData::NivelDeCampaniaActualIndex();
    h->Seconds(1.0);
    EXPECT_EQ(GlobalData::NivelDeCampaniaActualIndex(), released);
    EXPECT_LE(released, held + 1);
    EXPECT_EQ(carrusel->Speed(), 1.0f);
    // The drag never clicked a card.
    EXPECT_TRUE(escenas.Lista().empty());
}

TEST_F(CarouselTest, TheCodesThresholdIsAWholeScreenPerDragEventAndTheMenuSetsItsOwn) {
    Open();
    Ganados(12);
    const platform::Vector2 en{480, 367};
    auto arrastrar = [&](float dx) {
        h->MouseMove(en);
        h->MouseDown(0);
        h->Frames(1);
        h->MouseMove({en.x - 10, en.y});
        h->Frames(1);
        h->MouseMove({en.x - 10 - dx, en.y});
        h->Frames(1);
        h->MouseUp(0);
        h->Frames(1);
        EndSlide();
    };
    // Without the menu's value, a carousel keeps the code's: no drag event
    // crosses a whole screen width.
    const float delMenu = carrusel->umbralDeltaScroll;
    EXPECT_FLOAT_EQ(delMenu, 0.01f);
    carrusel->umbralDeltaScroll = game::ControlSliderNiveles().umbralDeltaScroll;
    arrastrar(400);
    EXPECT_EQ(GlobalData::NivelDeCampaniaActualIndex(), 0);
    EXPECT_EQ(carrusel->Direction(), 0);
    // The menu's own value: the same drag moves on.
    carrusel->umbralDeltaScroll = delMenu;
    arrastrar(400);
    EXPECT_GE(GlobalData::NivelDeCampaniaActualIndex(), 1);
}

TEST_F(CarouselTest, CardShowsLockStarsAndChest) {
    Open();
    auto* primero = campania->Item(0);
    ASSERT_TRUE(primero->HasPremios());
    BotonDeNivel* slot = carrusel->SlotEnPosicion(2);
    EXPECT_TRUE(slot->contCofre->activeSelf());
    EXPECT_TRUE(slot->numeroRenderer->gameObject()->activeSelf());
    EXPECT_FALSE(slot->bloqueadoRenderer->gameObject()->activeSelf());
    EXPECT_EQ(slot->dificultadRenderer->text, "Difficulty: Easy");
    EXPECT_EQ(slot->textoCofre->text, "Extra");

    // The same slot later shows a level without prizes: no chest.
    auto* sinPremio = campania->Item(1);
    sinPremio->hasPremios = false;
    slot->SetLevel(sinPremio);
    EXPECT_FALSE(slot->contCofre->activeSelf());
    EXPECT_FALSE(slot->numeroRenderer->gameObject()->activeSelf());
    EXPECT_TRUE(slot->bloqueadoRenderer->gameObject()->activeSelf());

    game::LanguageManager::currentLang = "es";
    game::LanguageManager::onChangeLanguage.Invoke();
    EXPECT_EQ(slot->textoCofre->text, "Extra");
    EXPECT_EQ(slot->dificultadRenderer->text, "Dificultad: Fácil");
    game::LanguageManager::currentLang = "en";
}

}  // namespace
}  // namespace menutest
