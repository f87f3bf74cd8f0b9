/*
 * Checks the small UI components on objects built in code: child spreading, proportional anchors,
 * list sizing, state widgets, group switches, the animator adapter and the object pool. Layout
 * tests build boxes on a shared canvas, set the component's fields as it is added, run a frame for
 * the layout pass and then compare rectangles. The widget, adapter and group tests mostly need no
 * frame, because their setters act at once. Pool tests treat a copy's own active flag as the mark
 * of being in use.
 */
#include <gtest/gtest.h>

#include "platform/anim/Animator.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/LayoutGroup.h"
#include "services/AgrupadorDeEstadoUI.h"
#include "services/AnimatorEntradaDeDatos.h"
#include "services/LayoutDistribuyeAlineados.h"
#include "services/LayoutSizeHandler.h"
#include "services/LayoutTamPorcentualRapida.h"
#include "services/Pool.h"
#include "services/UIEstadoGenerico.h"
#include "support/Harness.h"

namespace {

using game::LayoutDistribuyeAlineados;
using game::LayoutTamPorcentualRapida;
using platform::GameObject;
using platform::RectAxis;
using platform::RectTransform;
using platform::Vector2;
using Relacion = LayoutDistribuyeAlineados::Relacion;

class UiComponentsTest : public ::testing::Test {
protected:
    // Boxes without a parent go on a screen canvas at scale 1.
    GameObject* Box(const std::string& name, GameObject* parent, Vector2 size) {
        if (!parent) {
            // Made on first need and then shared by all boxes without a parent in the same test.
            if (!canvas) {
                canvas = GameObject::Create("Canvas");
                canvas->AddComponent<platform::Canvas>();
            }
            parent = canvas;
        }
        GameObject* o = GameObject::Create(name, parent);
        RectTransform::Of(o)->sizeDelta = size;
        return o;
    }
    // The child's lower-left corner from the container's lower-left, in its units.
    static Vector2 Inset(GameObject* child) {
        RectTransform* c = child->GetComponent<RectTransform>();
        RectTransform* p = c->parentRect();
        // A difference of screen positions equals a distance in the container's units only because
        // the canvas has scale 1.
        return c->ScreenRect().min() - p->ScreenRect().min();
    }
    testsupport::Harness h;
    GameObject* canvas = nullptr;
};

// One row of the spreading table. The container is 300 long on the chosen axis and 200 across;
// insets holds the expected near edge of each child, measured from the left or from the bottom.
struct SpreadCase {
    const char* name;
    RectAxis axis;
    Relacion tipo;
    // With a fixed or proportional gap, 0 packs the children at the start, 0.5 in the centre and 1
    // at the end. With the automatic gap, 1 keeps the outer children inside the container and 0
    // puts their centres on its edges.
    float alineacion;
    float gap;  // absolute or proportional, by tipo
    std::vector<float> sizes;
    std::vector<float> insets;
};

class SpreadTest : public UiComponentsTest, public ::testing::WithParamInterface<SpreadCase> {};

TEST_P(SpreadTest, PlacesTheChildrenAlongTheAxis) {
    const SpreadCase& c = GetParam();
    const bool vertical = c.axis == RectAxis::Vertical;
    GameObject* container = Box("Container", nullptr, vertical ? Vector2{200, 300} : Vector2{300, 200});
    std::vector<GameObject*> kids;
    for (float s : c.sizes) kids.push_back(Box("Kid", container, vertical ? Vector2{40, s} : Vector2{s, 40}));
    auto* d = container->AddComponentWith<LayoutDistribuyeAlineados>([&](LayoutDistribuyeAlineados& l) {
        l.ejeDeDistribucion = c.axis;
        l.tipoDeSeparacion = c.tipo;
        (vertical ? l.alineacionVertical : l.alineacionHorizontal) = c.alineacion;
        // Both gap fields get the same number, and tipoDeSeparacion decides which one counts. The
        // automatic mode works out its own gap.
        l.separacionValorAbsoluto = c.gap;
        l.separacionProporcional = c.gap;
    });
    h.Frames(1);  // the layout pass
    for (size_t i = 0; i < kids.size(); ++i) {
        Vector2 inset = Inset(kids[i]);
        EXPECT_NEAR(vertical ? inset.y : inset.x, c.insets[i], 1e-3) << c.name << " child " << i;
        // Spreading may only move the children. The bool serves as the axis index: 0 is horizontal
        // and 1 is vertical.
        EXPECT_NEAR(platform::AxisOf(kids[i]->GetComponent<RectTransform>()->rect().size(), vertical), c.sizes[i], 1e-3);
    }
    // Running it again changes nothing.
    d->Repartir();
    for (size_t i = 0; i < kids.size(); ++i)
        EXPECT_NEAR(vertical ? Inset(kids[i]).y : Inset(kids[i]).x, c.insets[i], 1e-3) << c.name;
}

// For absolute_centred the children and gap take 100 + 10 + 100 = 210, so 90 is left and half goes
// in front: 45, then 45 + 100 + 10 = 155. At the end, 300 - 130 = 170 comes first. For
// auto_centres_on_edges the centres lie at 0, 150 and 300, and taking off half of each size gives
// -20, 120 and 280.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpreadTest,
    ::testing::Values(
        SpreadCase{"absolute_centred", RectAxis::Horizontal, Relacion::ValorAbsoluto, 0.5f, 10, {100, 100}, {45, 155}},
        SpreadCase{"absolute_start", RectAxis::Horizontal, Relacion::ValorAbsoluto, 0, 10, {50, 70}, {0, 60}},
        SpreadCase{"absolute_end", RectAxis::Horizontal, Relacion::ValorAbsoluto, 1, 10, {50, 70}, {170, 230}},
        // 200 across x 0.1 = a gap of 20.
        SpreadCase{"proportional", RectAxis::Horizontal, Relacion::Proporcional, 0, 0.1f, {50, 50}, {0, 70}},
        SpreadCase{"auto_flush", RectAxis::Horizontal, Relacion::DistribucionAutomatica, 1, 0, {100, 100}, {0, 200}},
        SpreadCase{"auto_centres_on_edges", RectAxis::Horizontal, Relacion::DistribucionAutomatica, 0, 0,
                   {40, 60, 40}, {-20, 120, 280}},
        SpreadCase{"auto_single_is_centred", RectAxis::Horizontal, Relacion::DistribucionAutomatica, 1, 0, {100}, {100}},
        SpreadCase{"vertical_from_bottom", RectAxis::Vertical, Relacion::ValorAbsoluto, 0, 5, {30, 40}, {0, 35}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiComponentsTest, HiddenAndIgnoredChildrenKeepTheirPlaceAndAreSkipped) {
    GameObject* container = Box("Container", nullptr, {300, 100});
    GameObject* a = Box("A", container, {100, 20});
    GameObject* hidden = Box("Hidden", container, {100, 20});
    GameObject* ignored = Box("Ignored", container, {100, 20});
    GameObject* b = Box("B", container, {100, 20});
    hidden->SetActive(false);
    // This child stays active, so it is the ignoreLayout flag alone that keeps it out of the
    // spread.
    ignored->AddComponent<platform::LayoutElement>()->ignoreLayout = true;
    RectTransform::Of(ignored)->anchoredPosition = {7, 9};
    auto* d = container->AddComponentWith<LayoutDistribuyeAlineados>([](LayoutDistribuyeAlineados& l) {
        l.tipoDeSeparacion = Relacion::ValorAbsoluto;
        l.separacionValorAbsoluto = 10;
    });
    h.Frames(1);
    ASSERT_EQ(d->JuntarHijosValidos().size(), 2u);
    // The two valid children land as if the ones between them did not exist: (300 - 210) / 2 = 45,
    // then 45 + 100 + 10 = 155. No alignment is set, so this also relies on the default being
    // centred.
    EXPECT_NEAR(Inset(a).x, 45, 1e-3);
    EXPECT_NEAR(Inset(b).x, 155, 1e-3);
    EXPECT_EQ(RectTransform::Of(ignored)->anchoredPosition, (Vector2{7, 9}));
}

TEST_F(UiComponentsTest, AResizedContainerSpreadsAgainAtOnce) {
    GameObject* container = Box("Container", nullptr, {300, 100});
    GameObject* a = Box("A", container, {100, 20});
    auto* d = container->AddComponentWith<LayoutDistribuyeAlineados>([](LayoutDistribuyeAlineados& l) {
        l.tipoDeSeparacion = Relacion::DistribucionAutomatica;
    });
    h.Frames(1);
    EXPECT_NEAR(Inset(a).x, 100, 1e-3);
    RectTransform::Of(container)->sizeDelta = {500, 100};
    // Called directly and with no frame afterwards, so the new position cannot come from a later
    // layout pass. A single child is centred: (300 - 100) / 2 = 100 before and (500 - 100) / 2 =
    // 200 after.
    d->OnRectTransformDimensionsChange();
    EXPECT_NEAR(Inset(a).x, 200, 1e-3);
}

TEST_F(UiComponentsTest, FractionalAnchorsByAlignment) {
    // eje is 0 for horizontal and 1 for vertical; align is 0 for the low edge, 1 for the centre
    // and 2 for the high edge. Centred at 0.5, the anchors leave (1 - 0.5) / 2 = 0.25 on each
    // side, giving 0.25 to 0.75. At the high edge with 0.2 they run from 1 - 0.2 = 0.8 to 1.
    struct Case {
        int eje, align;
        float p;
        float min, max;
    } cases[] = {{1, 2, 0.5f, 0.5f, 1}, {1, 0, 0.25f, 0, 0.25f}, {0, 1, 0.5f, 0.25f, 0.75f}, {0, 2, 0.2f, 0.8f, 1}};
    GameObject* parent = Box("Parent", nullptr, {400, 200});
    for (const Case& c : cases) {
        GameObject* o = Box("O", parent, {30, 30});
        RectTransform* rt = RectTransform::Of(o);
        // Starts off its anchor, so the zero offsets checked below show that the call clears them.
        // With zero offsets the box fills exactly the span between its anchors.
        rt->anchoredPosition = {5, 5};
        LayoutTamPorcentualRapida::ProporcionAnchor(rt, c.eje, c.p, c.align);
        EXPECT_FLOAT_EQ(platform::AxisOf(rt->anchorMin, c.eje), c.min);
        EXPECT_FLOAT_EQ(platform::AxisOf(rt->anchorMax, c.eje), c.max);
        EXPECT_FLOAT_EQ(platform::AxisOf(rt->offsetMin(), c.eje), 0);
        EXPECT_FLOAT_EQ(platform::AxisOf(rt->offsetMax(), c.eje), 0);
        // The other axis is untouched.
        EXPECT_FLOAT_EQ(platform::AxisOf(rt->anchorMin, 1 - c.eje), 0.5f);
        EXPECT_FLOAT_EQ(platform::AxisOf(rt->rect().size(), 1 - c.eje), 30);
    }
}

TEST_F(UiComponentsTest, TheLayoutPassAppliesOnlyTheControlledAxis) {
    GameObject* parent = Box("Parent", nullptr, {400, 200});
    GameObject* o = Box("O", parent, {30, 30});
    o->AddComponentWith<LayoutTamPorcentualRapida>([](LayoutTamPorcentualRapida& l) {
        l.controlaVertical = true;
        l.proporcionVertical = 0.5f;
        l.alineacionVertical = LayoutTamPorcentualRapida::VerticalAlignment::Top;
        // A horizontal proportion is given but control of that axis is not switched on, so the
        // width must stay 30.
        l.proporcionHorizontal = 0.5f;
    });
    h.Frames(1);
    RectTransform* rt = RectTransform::Of(o);
    EXPECT_EQ(rt->rect().size(), (Vector2{30, 100}));
    // Half of the parent's 200 is 100, and a box aligned to the top has its lower edge at 200 -
    // 100 = 100.
    EXPECT_NEAR(Inset(o).y, 100, 1e-3);
}

TEST_F(UiComponentsTest, ListSizerSetsTheLengthOnceFromTheChildCount) {
    for (bool horizontal : {true, false}) {
        GameObject* list = Box("List", nullptr, {10, 10});
        // The items are 20 units long, but that size plays no part in the expected length; only
        // their number does.
        for (int i = 0; i < 4; ++i) Box("Item", list, {20, 20})->SetActive(i != 2);  // a hidden one counts
        platform::HorizontalOrVerticalLayoutGroup* g =
            horizontal ? static_cast<platform::HorizontalOrVerticalLayoutGroup*>(
                             list->AddComponent<platform::HorizontalLayoutGroup>())
                       : list->AddComponent<platform::VerticalLayoutGroup>();
        g->spacing = 12;
        RectTransform::Of(list)->anchoredPosition = {3, 4};
        auto* s = list->AddComponentWith<game::LayoutSizeHandler>([](game::LayoutSizeHandler& l) { l._extraOffset = 6; });
        // Already settled when the component is added, before any frame. The group must therefore
        // be on the object first.
        EXPECT_EQ(s->_isHorizontal, horizontal);
        // The second frame would show up a length that is added again on every pass.
        h.Frames(2);
        RectTransform* rt = RectTransform::Of(list);
        // (88 + 12) * 4 + 6 = 406: the group's spacing is added for every child, the last one
        // included, and the extra offset once.
        const float length = (88 + 12) * 4 + 6;
        EXPECT_FLOAT_EQ(platform::AxisOf(rt->rect().size(), horizontal ? 0 : 1), length);
        // The list moves back by half its length, -203, on its own axis and keeps its earlier
        // position on the other.
        EXPECT_EQ(rt->anchoredPosition, horizontal ? (Vector2{-length / 2, 4}) : (Vector2{3, -length / 2}));
        EXPECT_FLOAT_EQ(s->_axisLength, 100);
        platform::Destroy(list);
        // Destruction takes effect with the frame, so the next round starts without the old list.
        h.Frames(1);
    }
}

TEST_F(UiComponentsTest, ListSizerWithoutAGroupLeavesTheRectangle) {
    GameObject* list = Box("List", nullptr, {10, 10});
    Box("Item", list, {20, 20});
    list->AddComponent<game::LayoutSizeHandler>();
    h.Frames(1);
    EXPECT_EQ(RectTransform::Of(list)->sizeDelta, (Vector2{10, 10}));
}

// Offers one parameter of each type, so every setter has a match. Each call makes a new
// controller, so animators in a test share nothing.
std::shared_ptr<platform::AnimatorController> Controller() {
    auto c = std::make_shared<platform::AnimatorController>();
    c->AddParameter("estado", platform::AnimatorParameterType::Int);
    c->AddParameter("activo", platform::AnimatorParameterType::Bool);
    c->AddParameter("velocidad", platform::AnimatorParameterType::Float);
    c->AddParameter("pulso", platform::AnimatorParameterType::Trigger);
    c->AddState("Idle");
    return c;
}

TEST_F(UiComponentsTest, StateWidgetClampsTheIndexIntoSpritesAndColours) {
    GameObject* o = GameObject::Create("Tab");
    o->AddComponent<platform::Animator>()->SetController(Controller());
    GameObject* iconObj = GameObject::Create("Icon", o);
    auto* icon = iconObj->AddComponent<platform::Image>();
    auto* button = iconObj->AddComponent<platform::Button>();
    auto* w = o->AddComponentWith<game::UIEstadoGenerico>([&](game::UIEstadoGenerico& e) {
        e.icono = icon;
        e.cambioDeSprite = true;
        e.spritesEstados = {"off", "on"};
        e.cambioDeColor = true;
        e.colorEstados = {platform::Color::White(), platform::Color{1, 0, 0, 1}, platform::Color::Black()};
    });
    // The button was never wired; the widget picks it up from the icon's object.
    EXPECT_EQ(w->iconoButton.Get(), button);
    // The index is clamped to each list separately. State 5 takes the last of two sprites (index
    // 1) and the last of three colours (index 2), while -1 takes the first of both.
    struct Case {
        int estado;
        const char* sprite;
        platform::Color color;
    } cases[] = {{5, "on", platform::Color::Black()}, {-1, "off", platform::Color::White()},
                 {1, "on", platform::Color{1, 0, 0, 1}}};
    for (const Case& c : cases) {
        w->EstadoInt(c.estado);
        // Clamping affects only the lookups: the stored state and the animator parameter keep the
        // number as given.
        EXPECT_EQ(w->EstadoInt(), c.estado);
        EXPECT_EQ(icon->sprite, c.sprite) << c.estado;
        EXPECT_EQ(icon->color, c.color) << c.estado;
        EXPECT_EQ(o->GetComponent<platform::Animator>()->GetInteger("estado"), c.estado);
    }
}

TEST_F(UiComponentsTest, StateWidgetInBooleanModeDrivesABoolParameter) {
    GameObject* o = GameObject::Create("Tab");
    auto* anim = o->AddComponent<platform::Animator>();
    anim->SetController(Controller());
    auto* w = o->AddComponentWith<game::UIEstadoGenerico>([](game::UIEstadoGenerico& e) {
        e.modoBoolean = true;
        e.parametroAnimator = "activo";
    });
    w->EstadoBool(true);
    EXPECT_TRUE(anim->GetBool("activo"));
    EXPECT_EQ(w->EstadoInt(), 1);
    // Any number may be stored in boolean mode; 3 reads back as true because it is not 0.
    w->EstadoInt(3);
    EXPECT_TRUE(w->EstadoBool());
    w->EstadoBool(false);
    EXPECT_FALSE(anim->GetBool("activo"));
    EXPECT_EQ(w->EstadoInt(), 0);
}

TEST_F(UiComponentsTest, StateWidgetWithNothingWiredOnlyStoresTheState) {
    auto* w = GameObject::Create("Bare")->AddComponent<game::UIEstadoGenerico>();
    w->EstadoInt(2);
    EXPECT_EQ(w->EstadoInt(), 2);
    // The boolean reading works outside boolean mode too, here with 2 as true.
    EXPECT_TRUE(w->EstadoBool());
}

TEST_F(UiComponentsTest, GroupSwitchFreezesEveryControlAndTheRaycaster) {
    GameObject* root = GameObject::Create("Group");
    auto* ray = root->AddComponent<platform::GraphicRaycaster>();
    auto* b1 = GameObject::Create("B1", root)->AddComponent<platform::Button>();
    GameObject* nested = GameObject::Create("Nested", root);
    auto* b2 = GameObject::Create("B2", nested)->AddComponent<platform::Toggle>();
    // Hidden before the switch is added, so the count of two shows that the search also reaches
    // inactive children.
    nested->SetActive(false);
    auto* g = root->AddComponent<game::AgrupadorDeEstadoUI>();
    EXPECT_EQ(g->elementosUIInteractivos.size(), 2u);
    // Enabling or disabling the component is the switch itself; there is no separate call for it.
    g->SetEnabled(false);
    EXPECT_FALSE(b1->interactable);
    EXPECT_FALSE(b2->interactable);
    EXPECT_FALSE(ray->enabled());
    g->SetEnabled(true);
    EXPECT_TRUE(b1->interactable);
    EXPECT_TRUE(b2->interactable);
    EXPECT_TRUE(ray->enabled());
}

TEST_F(UiComponentsTest, GroupSwitchCreatedDisabledStartsFrozen) {
    GameObject* root = GameObject::Create("Group");
    auto* b = GameObject::Create("B", root)->AddComponent<platform::Button>();
    auto* extra = GameObject::Create("Elsewhere")->AddComponent<platform::Button>();
    root->AddComponentWith<game::AgrupadorDeEstadoUI>([&](game::AgrupadorDeEstadoUI& g) {
        g.buscarEnHijosAutomaticamente = false;
        g.elementosUIInteractivos = {extra};
        // Disabled during its setup, so the controls must be frozen without the switch ever having
        // been turned off later.
        g.SetEnabled(false);
    });
    EXPECT_FALSE(extra->interactable);
    EXPECT_TRUE(b->interactable);  // not searched for
}

TEST_F(UiComponentsTest, AnimatorAdapterSetsTheNamedParameterOfItsTarget) {
    GameObject* own = GameObject::Create("Own");
    auto* ownAnim = own->AddComponent<platform::Animator>();
    ownAnim->SetController(Controller());
    auto* adapter = own->AddComponent<game::AnimatorEntradaDeDatos>();

    adapter->parametro = "velocidad";
    // The argument's type selects the overload: a float here, then an int and a bool. Each must
    // fit the type the named parameter has in the controller.
    adapter->Set(2.5f);
    EXPECT_FLOAT_EQ(ownAnim->GetFloat("velocidad"), 2.5f);
    adapter->parametro = "estado";
    adapter->Set(4);
    EXPECT_EQ(ownAnim->GetInteger("estado"), 4);
    adapter->parametro = "activo";
    adapter->Set(true);
    EXPECT_TRUE(ownAnim->GetBool("activo"));
    adapter->SetTrigger("pulso");
    // A trigger is read back like a bool. No frame has run, so nothing has used it up yet.
    EXPECT_TRUE(ownAnim->GetBool("pulso"));

    // A wired animator wins over its own; an empty name does nothing.
    auto* other = GameObject::Create("Other")->AddComponent<platform::Animator>();
    other->SetController(Controller());
    adapter->animator = other;
    adapter->parametro = "estado";
    adapter->Set(7);
    EXPECT_EQ(other->GetInteger("estado"), 7);
    EXPECT_EQ(ownAnim->GetInteger("estado"), 4);
    adapter->parametro = "";
    adapter->Set(9);
    EXPECT_EQ(other->GetInteger("estado"), 7);
}

TEST_F(UiComponentsTest, AnimatorAdapterWithoutAnAnimatorDoesNothing) {
    // Opened before the adapter exists, so a complaint made while it is being added would be
    // caught as well.
    platform::LogCapture log;
    auto* adapter = GameObject::Create("NoAnim")->AddComponent<game::AnimatorEntradaDeDatos>();
    adapter->parametro = "estado";
    adapter->Set(1);
    adapter->SetTrigger("pulso");
    EXPECT_TRUE(log.Entries().empty());
}

class PoolTest : public UiComponentsTest {
protected:
    // The prefab is a name plus a function that fills each new object. With no parent given, the
    // pool makes one itself and names it after the prefab.
    game::Pool* Make(int startSize, bool canGrow, GameObject* parent = nullptr) {
        return GameObject::Create("Pool")->AddComponentWith<game::Pool>([&](game::Pool& p) {
            p.prefab = {"Bala", [](GameObject& g) { g.AddComponent<platform::Image>(); }};
            p.startSize = startSize;
            p.canGrow = canGrow;
            p.parent = parent;
        });
    }
};

TEST_F(PoolTest, CopiesAreMadeHiddenUnderANamedParent) {
    game::Pool* p = Make(3, true);
    ASSERT_TRUE(p->parent);
    EXPECT_EQ(p->parent->name(), "Padre de Bala");
    ASSERT_EQ(p->_myObjects.size(), 3u);
    for (auto& o : p->_myObjects) {
        EXPECT_FALSE(o->activeSelf());
        EXPECT_EQ(o->parent(), p->parent.Get());
        EXPECT_NE(o->GetComponent<platform::Image>(), nullptr);
    }
}

TEST_F(PoolTest, HandsOutFreeCopiesFirstThenGrows) {
    game::Pool* p = Make(2, true);
    GameObject* a = p->GetObj();
    GameObject* b = p->GetObj();
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->activeSelf() && b->activeSelf());
    // Both copies are active, so none is free and the pool must add a third.
    GameObject* c = p->GetObj();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(p->_myObjects.size(), 3u);
    // Hiding a copy is all it takes to give it back. It is now the only inactive one, so the next
    // request must return it instead of growing.
    b->SetActive(false);
    EXPECT_EQ(p->GetObj(), b);
}

TEST_F(PoolTest, AFullPoolThatMayNotGrowGivesNone) {
    game::Pool* p = Make(1, false);
    ASSERT_NE(p->GetObj(), nullptr);
    // A caller has to be ready for null when growth is off; the failed request leaves the pool's
    // size as it was.
    EXPECT_EQ(p->GetObj(), nullptr);
    EXPECT_EQ(p->_myObjects.size(), 1u);
}

TEST_F(PoolTest, UnderAHiddenParentACopyIsNotHandedOutTwice) {
    GameObject* holder = GameObject::Create("Holder");
    // Under a hidden parent a copy stays inactive in the hierarchy even after it is handed out.
    // The pool has to go by the copy's own flag, or it would give the same one twice.
    holder->SetActive(false);
    game::Pool* p = Make(2, false, holder);
    GameObject* a = p->GetObj();
    GameObject* b = p->GetObj();
    EXPECT_NE(a, b);
    EXPECT_EQ(p->GetObj(), nullptr);
}

TEST_F(PoolTest, ADestroyedCopyIsDroppedFromThePool) {
    game::Pool* p = Make(1, true);
    GameObject* a = p->GetObj();
    platform::Destroy(a);
    // The copy is really gone only after this frame; until then the pool could still find it.
    h.Frames(1);
    GameObject* b = p->GetObj();
    ASSERT_NE(b, nullptr);
    // The dead entry is removed before the new copy is added, so the size is 1 and not 2.
    EXPECT_EQ(p->_myObjects.size(), 1u);
}

}  // namespace
