/*
 * Checks small scene components and helper classes one at a time against results worked out by
 * hand. Component tests create objects, fill in public fields, then either let the harness run
 * frames or call the component's method directly, which separates what the frame loop triggers
 * from what the method computes. The later tests need no scene objects: they call the validator,
 * the curve helper and the attribute classes directly, and some read the captured log as well. The
 * time scale and the pet events outlive a single test, so the tests that touch them put them back.
 */
#include <gtest/gtest.h>

#include "core/state/PetsManager.h"
#include "platform/engine/Log.h"
#include "platform/render/Camera.h"
#include "services/AnimationCurveExtender.h"
#include "services/AutomaticRotation.h"
#include "services/BgSpinning.h"
#include "services/CopiarTransform.h"
#include "services/CustomValidator.h"
#include "services/DeactivateObject.h"
#include "services/EventosAlEnable.h"
#include "services/ExtrapoladorDePosicion.h"
#include "services/HideWhenNoAnalytics.h"
#include "services/InspectorAttributes.h"
#include "support/Harness.h"

namespace {

using platform::GameObject;
using platform::Quaternion;
using platform::Vector3;

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
// The same rotation, whichever sign the quaternion has.
void ExpectSameRotation(Quaternion a, Quaternion b) {
    // For unit quaternions the dot product is the cosine of half the angle between the rotations,
    // and q and -q turn an object the same way, so both 1 and -1 count as equal. The tolerance of
    // 1e-4 lets through a difference of about 1.6 degrees.
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    EXPECT_NEAR(std::abs(dot), 1, 1e-4);
}

class BehavioursTest : public ::testing::Test {
protected:
    // The framework builds a new fixture for each test, so objects created in one test do not
    // share a harness with the next.
    testsupport::Harness h;
};

TEST_F(BehavioursTest, RotationIsPerFrameWhateverTheTimeScale) {
    auto* spin = GameObject::Create("Spin")->AddComponent<game::AutomaticRotation>();
    spin->_rotationVelocity = {0, 10, 0};
    auto* bg = GameObject::Create("Bg")->AddComponentWith<game::BgSpinning>([](game::BgSpinning& b) {
        b.rotationSpeed = 5;
    });
    // Half speed would halve any rotation that used scaled time. Three frames must still give the
    // full 3 x 10 = 30 degrees about Y and 3 x 5 = 15 about Z. The scale is global, hence the
    // reset to 1 right after the frames.
    platform::Time::SetTimeScale(0.5f);
    h.Frames(3);
    platform::Time::SetTimeScale(1);
    ExpectSameRotation(spin->transform().localRotation, Quaternion::Euler({0, 30, 0}));
    ExpectSameRotation(bg->transform().localRotation, Quaternion::Euler({0, 0, 15}));
    EXPECT_EQ(bg->rotationSpeedVector, (Vector3{0, 0, 5}));
}

TEST_F(BehavioursTest, DeactivateObjectHidesAndShowsItsObject) {
    GameObject* o = GameObject::Create("Panel");
    auto* d = o->AddComponent<game::DeactivateObject>();
    d->Deactivate();
    EXPECT_FALSE(o->activeSelf());
    d->Activate();
    EXPECT_TRUE(o->activeSelf());
    // The return value tells whether the event name was recognised: "Deactivate" hides the object,
    // while an unknown name yields false.
    EXPECT_TRUE(d->OnAnimationEvent("Deactivate", 0));
    EXPECT_FALSE(o->activeSelf());
    EXPECT_FALSE(d->OnAnimationEvent("Other", 0));
}

TEST_F(BehavioursTest, EnableEventsFollowTheObjectAndTheWardrobeHidesThePet) {
    GameObject* o = GameObject::Create("Wardrobe");
    auto* e = o->AddComponent<game::EventosAlEnable>();
    int on = 0, off = 0, hide = 0, show = 0;
    e->AlEnable.AddListener([&] { ++on; });
    e->AlDisable.AddListener([&] { ++off; });
    o->SetActive(false);
    o->SetActive(true);
    e->SetEnabled(false);
    // The enable at creation came before the listeners were attached, so only SetActive(true)
    // counts. Disabling counts twice: once through the object and once through the component's own
    // SetEnabled(false).
    EXPECT_EQ(on, 1);
    EXPECT_EQ(off, 2);

    // These events are static and the lambdas hold references to locals, so both listeners must be
    // removed by id before the test returns; a later invoke would otherwise write to dead
    // variables.
    int hideId = game::PetsManager::OnHidePet.AddListener([&] { ++hide; });
    int showId = game::PetsManager::OnShowPet.AddListener([&] { ++show; });
    e->OnEnableRopaCanvas();
    e->OnDisableRopaCanvas();
    game::PetsManager::OnHidePet.RemoveListener(hideId);
    game::PetsManager::OnShowPet.RemoveListener(showId);
    EXPECT_EQ(hide, 1);
    EXPECT_EQ(show, 1);
    e->OnEnableRopaCanvas();  // nobody listens: nothing to do
}

TEST_F(BehavioursTest, HideWhenNoAnalyticsHidesAtCreation) {
    GameObject* o = GameObject::Create("Consent");
    // No frame is run: adding the component is enough to switch its object off.
    o->AddComponent<game::HideWhenNoAnalytics>();
    EXPECT_FALSE(o->activeSelf());
}

TEST_F(BehavioursTest, CopiarTransformFollowsLateInTheFrameWithNoFlags) {
    GameObject* target = GameObject::Create("Target");
    GameObject* follower = GameObject::Create("Follower");
    auto* c = follower->AddComponentWith<game::CopiarTransform>([&](game::CopiarTransform& t) {
        t.queTransform = target;
        t.modo = game::CopiarTransform::ModoUpdate::LateUpdate;
        // Zero means no axis is frozen, so position and rotation are both copied in full. The
        // target moves only after the follower exists, and a single frame has to carry that over.
        t.limites = 0;
    });
    (void)c;
    target->transform().localPosition = {1, 2, 3};
    target->transform().localRotation = Quaternion::Euler({10, 20, 30});
    h.Frames(1);
    ExpectNear(follower->transform().position(), {1, 2, 3});
    ExpectSameRotation(follower->transform().rotation(), Quaternion::Euler({10, 20, 30}));
}

TEST_F(BehavioursTest, CopiarTransformKeepsItsOwnValueOnFlaggedAxes) {
    using C = game::CopiarTransform;
    // A set flag keeps the follower's own 9 on that axis, and a clear one takes the target's
    // value: freezing only Y turns (9, 9, 9) into (1, 9, 3). Each case also freezes rotation, so
    // the target's 45 degree turn must not arrive.
    struct Case {
        int limites;
        Vector3 position;
    } cases[] = {{C::FreezeAll, {9, 9, 9}},
                 {C::FreezePositionY | C::FreezeRotation, {1, 9, 3}},
                 {C::FreezePositionX | C::FreezePositionZ | C::FreezeRotation, {9, 2, 9}}};
    GameObject* target = GameObject::Create("Target");
    target->transform().localPosition = {1, 2, 3};
    target->transform().localRotation = Quaternion::Euler({0, 45, 0});
    for (const Case& k : cases) {
        GameObject* follower = GameObject::Create("Follower");
        follower->transform().localPosition = {9, 9, 9};
        auto* c = follower->AddComponent<C>();
        c->queTransform = target;
        c->limites = k.limites;
        c->Actualizar();
        ExpectNear(follower->transform().position(), k.position);
        ExpectSameRotation(follower->transform().rotation(), Quaternion::Identity());
    }
    auto* lone = GameObject::Create("Lone")->AddComponent<C>();
    // With nothing frozen, only the null target can be what keeps this object in place.
    lone->limites = 0;
    lone->Actualizar();  // nothing to follow
    ExpectNear(lone->transform().position(), {0, 0, 0});
}

TEST_F(BehavioursTest, ExtrapoladorPlacesItsObjectBeyondTheOrigin) {
    GameObject* cam = GameObject::Create("Camera");
    cam->AddComponent<platform::Camera>();
    GameObject* origen = GameObject::Create("Origen");
    origen->transform().localPosition = {0, 0, 10};
    GameObject* proyeccion = GameObject::Create("Proyeccion");
    proyeccion->transform().localPosition = {0, 0, 3};
    GameObject* self = GameObject::Create("Self");
    auto* e = self->AddComponent<game::ExtrapoladorDePosicion>();
    e->origen = origen;
    e->proyeccion = proyeccion;
    h.Frames(1);
    // The camera sits at the origin and proyeccion at z 3, so the direction is +Z. The object
    // lands at z 25, which is 15 past origen's z 10.
    ExpectNear(self->transform().position(), {0, 0, 25});

    proyeccion->transform().localPosition = {0, 0, 0};  // on the camera: no direction
    e->ActualizarManual();
    // Without a direction the result falls back to the camera's position, not to origen's.
    ExpectNear(self->transform().position(), {0, 0, 0});

    // A missing origen makes the manual update leave the object where it was.
    e->origen = nullptr;
    self->transform().localPosition = {4, 4, 4};
    e->ActualizarManual();
    ExpectNear(self->transform().position(), {4, 4, 4});
}

TEST_F(BehavioursTest, ValidatorLogsAndLetsEveryCharacterThrough) {
    platform::LogCapture log;
    game::CustomValidator v;
    EXPECT_EQ(v.Validate("ab", 2, U'c'), U'c');
    // A character outside ASCII must come back unchanged and also appear correctly encoded in the
    // log line.
    EXPECT_EQ(v.Validate("a", 1, U'ñ'), U'ñ');
    EXPECT_TRUE(log.Contains("Text = ab; pos = 2; chr = c"));
    EXPECT_TRUE(log.Contains("Text = a; pos = 1; chr = ñ"));
}

TEST_F(BehavioursTest, CurveIsExtendedLinearlyPastItsEnds) {
    platform::AnimationCurve curve({{0, 0, 1, 1}, {1, 1, 1, 1}});
    struct Case {
        float t, value;
    } cases[] = {{2, 2}, {-1, -1}, {0.5f, curve.Evaluate(0.5f)}, {0, 0}, {1, 1}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(game::AnimationCurveExtender::EvaluateExtrapolando(curve, c.t), c.value) << c.t;
    // Tangents differ from the slope between keys: each end uses its own.
    platform::AnimationCurve bent({{0, 0, 0, 3}, {1, 2, -2, 0}});
    // Before the first key the line uses that key's last tangent: 0 + 3 x (-2) = -6. Past the last
    // key it uses the third field: 2 + (-2) x (3 - 1) = -2. The slope between the keys is 2 and
    // would give -4 and 6 instead.
    EXPECT_FLOAT_EQ(game::AnimationCurveExtender::EvaluateExtrapolando(bent, -2), -6);
    EXPECT_FLOAT_EQ(game::AnimationCurveExtender::EvaluateExtrapolando(bent, 3), -2);
}

TEST_F(BehavioursTest, ConstraintWithTheMaximumBelowTheMinimumPinsIt) {
    platform::LogCapture log;
    // The maximum is raised to the minimum, so 5 and 2 become the single value 5. The constructor
    // itself logs the error, so the capture has to exist first; the int and float versions log one
    // each.
    game::ConstraintPropertyAttribute i(5, 2);
    EXPECT_TRUE(i.min && i.max);
    EXPECT_EQ(i.maxInt, 5);
    game::ConstraintPropertyAttribute f(1.5f, 0.5f);
    EXPECT_FLOAT_EQ(f.maxFloat, 1.5f);
    EXPECT_EQ(log.Count(platform::LogLevel::Error), 2);
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error,
                             "(maximo < minimo) esto asi no va, lo cambio por maximo==minimo\nlo cual da un valor inmovil jaja"));
    log.Clear();
    game::ConstraintPropertyAttribute ok(1, 3);
    EXPECT_EQ(ok.maxInt, 3);
    // A one-sided limit sets only its own flag and must not trigger the error about crossed
    // bounds.
    auto lower = game::ConstraintPropertyAttribute::Minimo(2.f);
    EXPECT_TRUE(lower.min);
    EXPECT_FALSE(lower.max);
    auto upper = game::ConstraintPropertyAttribute::Maximo(7);
    EXPECT_TRUE(upper.max);
    EXPECT_FALSE(upper.min);
    EXPECT_EQ(upper.maxInt, 7);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(BehavioursTest, OcultadorStoresItsValueAsARange) {
    game::OcultadorAttribute byInt("modo", 3, true);
    // A single value becomes a range with equal ends, here 3 to 3, stored in the int or the float
    // pair according to the argument's type.
    EXPECT_EQ(byInt.intMin, 3);
    EXPECT_EQ(byInt.intMax, 3);
    EXPECT_TRUE(byInt.xorInverter);
    game::OcultadorAttribute byFloat("peso", 0.5f, false);
    EXPECT_FLOAT_EQ(byFloat.floatMin, 0.5f);
    EXPECT_FLOAT_EQ(byFloat.floatMax, 0.5f);
    EXPECT_FALSE(byFloat.xorInverter);
}

}  // namespace
