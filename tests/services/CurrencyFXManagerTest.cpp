/*
 * Steps the currency burst effect through time and checks where its pooled icons are, which sprite
 * they show and when they hide. The fixture builds a canvas with two counters, and Make adds a
 * manager with known timings and a seeded random source. A typical test then runs one frame, picks
 * a currency, calls DoEffect and reads the icons at chosen moments. The chosen waits only make
 * sense against the timings in Make, so a change to those shifts the expected positions.
 */
#include "services/CurrencyFXManager.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "services/AudioManager.h"
#include "services/UISuperiorManager.h"
#include "support/Harness.h"

namespace {

using game::CurrencyFXManager;
using game::CurrencyFXObject;
using game::CurrencyType;
using platform::GameObject;
using platform::RectTransform;
using platform::Vector2;

constexpr Vector2 kOro{1000, 680};
constexpr Vector2 kGemas{1200, 680};

class CurrencyFXTest : public ::testing::Test {
protected:
    void SetUp() override {
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<platform::Canvas>();
        oro = Counter("Oro", kOro);
        gemas = Counter("Gemas", kGemas);
    }

    GameObject* Counter(const std::string& name, Vector2 screen) {
        GameObject* o = GameObject::Create(name, canvas);
        RectTransform::Of(o)->SetScreenPosition(screen);
        return o;
    }

    // Icons burst for 0.2 s, wait 0.1 s and reach the counter halfway through a
    // 1 s flight, where they rest until hidden.
    CurrencyFXManager* Make(int icons, bool withTargets = true) {
        GameObject* o = GameObject::Create("CurrencyFX", canvas);
        RectTransform::Of(o)->SetScreenPosition({640, 360});
        // The fields are set in this callback because the pool already exists when Make returns; a
        // size assigned afterwards would come too late.
        fx = o->AddComponentWith<CurrencyFXManager>([&](CurrencyFXManager& m) {
            m._currency = {"Icon", [](GameObject& g) { g.AddComponent<platform::Image>(); }};
            m._amountToInstance = icons;
            m.currencySprites = {"coin", "gem"};
            // Without targets both pointers stay unset, which is how the top bar fallback gets
            // tested.
            if (withTargets) {
                m.targetOro = oro;
                m.targetGemas = gemas;
            }
            // From DoEffect, the burst ends at 0.2 s, the flight starts at 0.3 s, icons arrive at
            // 0.8 s and hide at 1.3 s.
            m.timeToAppear = 0.2f;
            m.delay = 0.1f;
            m.timeToMove = 1.0f;
            // The curve already has the value 1 at 0.5 and keeps it to the end, which gives the
            // tests a half-second window in which icons stand still on the counter.
            m.MoveTo = platform::AnimationCurve({{0, 0, 2, 2}, {0.5f, 1, 0, 0}, {1, 1, 0, 0}});
        });
        // A fixed seed makes the start offsets and the coin and gem split repeatable from run to
        // run.
        fx->random->seed(11);
        return fx;
    }

    std::vector<CurrencyFXObject*> Icons() const {
        std::vector<CurrencyFXObject*> out;
        for (auto& r : fx->_allCurrency) out.push_back(r.Get());
        return out;
    }
    static RectTransform* Rect(CurrencyFXObject* i) { return i->GetComponent<RectTransform>(); }
    static float Dist(Vector2 a, Vector2 b) { return (a - b).Magnitude(); }

    testsupport::Harness h;
    GameObject* canvas = nullptr;
    GameObject* oro = nullptr;
    GameObject* gemas = nullptr;
    CurrencyFXManager* fx = nullptr;
};

// No frame is stepped here: the pool and the shared instance must be ready as soon as the
// component has been added.
TEST_F(CurrencyFXTest, ThePoolIsMadeOnceAsHiddenChildren) {
    Make(6);
    ASSERT_EQ(fx->_allCurrency.size(), 6u);
    for (CurrencyFXObject* i : Icons()) {
        EXPECT_FALSE(i->gameObject()->activeSelf());
        EXPECT_EQ(i->gameObject()->parent(), fx->gameObject());
    }
    EXPECT_EQ(CurrencyFXManager::Instance(), fx);
}

TEST_F(CurrencyFXTest, GoldBurstsAroundTheManagerThenRestsOnTheGoldCounterAndHides) {
    Make(8);
    h.Frames(1);
    fx->currentCurrency = CurrencyType::Oro;
    fx->DoEffect();
    for (CurrencyFXObject* i : Icons()) {
        EXPECT_TRUE(i->gameObject()->activeSelf());
        EXPECT_EQ(i->myImage->sprite, "coin");
        // Icons are children of the manager, so anchoredPosition is measured from it; each starts
        // within 25 on either axis.
        Vector2 p = Rect(i)->anchoredPosition;
        EXPECT_LE(std::abs(p.x), 25.f);
        EXPECT_LE(std::abs(p.y), 25.f);
    }
    // The start offsets are kept because the later direction check needs them once the icons have
    // moved.
    std::map<CurrencyFXObject*, Vector2> offsets;
    for (CurrencyFXObject* i : Icons()) offsets[i] = Rect(i)->anchoredPosition;

    h.Seconds(0.25);  // burst over, waiting
    for (CurrencyFXObject* i : Icons()) {
        Vector2 p = Rect(i)->anchoredPosition;
        EXPECT_GE(p.Magnitude(), 50.f - 0.01f);
        EXPECT_LE(p.Magnitude(), 150.f + 0.01f);
        // Outwards along its own offset from the manager.
        Vector2 o = offsets[i];
        // The dot product equals both lengths times the cosine, so this allows about 8 degrees of
        // deviation. A zero offset would fail too, as the comparison is strict.
        EXPECT_GT(p.x * o.x + p.y * o.y, 0.99f * p.Magnitude() * o.Magnitude());
    }

    // The total is now 1.05 s, which is 0.75 s into the flight: arrived, but not yet hidden.
    h.Seconds(0.8);  // past the flight's halfway point
    for (CurrencyFXObject* i : Icons()) {
        EXPECT_TRUE(i->gameObject()->activeSelf());
        EXPECT_LT(Dist(Rect(i)->ScreenPosition(), kOro), 0.5f);
    }
    // At 1.55 s the whole 1.3 s sequence is over.
    h.Seconds(0.5);
    for (CurrencyFXObject* i : Icons()) EXPECT_FALSE(i->gameObject()->activeSelf());
}

TEST_F(CurrencyFXTest, MixedRewardsSplitIconsBetweenTheTwoCounters) {
    Make(40);
    h.Frames(1);
    fx->currentCurrency = CurrencyType::OroGemas;
    fx->DoEffect();
    std::map<std::string, int> bySprite;
    for (CurrencyFXObject* i : Icons()) ++bySprite[i->myImage->sprite];
    // The bound is loose on purpose of the check: both sprites must be well represented, without
    // fixing an exact ratio. A sprite that never appeared would read as 0 from the map.
    EXPECT_GE(bySprite["coin"], 10);
    EXPECT_GE(bySprite["gem"], 10);
    // A sum of 40 rules out icons with some other sprite.
    EXPECT_EQ(bySprite["coin"] + bySprite["gem"], 40);

    h.Seconds(1.0);
    for (CurrencyFXObject* i : Icons()) {
        Vector2 where = i->myImage->sprite == "coin" ? kOro : kGemas;
        EXPECT_LT(Dist(Rect(i)->ScreenPosition(), where), 0.5f) << i->myImage->sprite;
    }
}

TEST_F(CurrencyFXTest, GemsFlyToTheGemCounter) {
    Make(3);
    h.Frames(1);
    fx->currentCurrency = CurrencyType::Gemas;
    fx->DoEffect();
    h.Seconds(1.0);
    for (CurrencyFXObject* i : Icons()) {
        EXPECT_EQ(i->myImage->sprite, "gem");
        EXPECT_LT(Dist(Rect(i)->ScreenPosition(), kGemas), 0.5f);
    }
}

// At 0.7 s the first flight is 0.4 s old and close to gold. The second DoEffect must put the icons
// back at their start offsets at once, before another frame runs.
TEST_F(CurrencyFXTest, ASecondEffectCutsTheFirstOffAndStartsEveryIconAgain) {
    Make(5);
    h.Frames(1);
    fx->currentCurrency = CurrencyType::Oro;
    fx->DoEffect();
    h.Seconds(0.7);  // mid-flight
    fx->currentCurrency = CurrencyType::Gemas;
    fx->DoEffect();
    for (CurrencyFXObject* i : Icons()) {
        Vector2 p = Rect(i)->anchoredPosition;
        EXPECT_LE(std::abs(p.x), 25.f);
        EXPECT_LE(std::abs(p.y), 25.f);
    }
    h.Frames(2);
    // Only the new burst moves them: still near the manager, not toward gold.
    for (CurrencyFXObject* i : Icons()) EXPECT_LE(Rect(i)->anchoredPosition.Magnitude(), 150.f);
    h.Seconds(1.0);
    for (CurrencyFXObject* i : Icons()) EXPECT_LT(Dist(Rect(i)->ScreenPosition(), kGemas), 0.5f);
    h.Seconds(0.5);
    for (CurrencyFXObject* i : Icons()) EXPECT_FALSE(i->gameObject()->activeSelf());
}

TEST_F(CurrencyFXTest, ACurrencyWithoutIconsLeavesThePoolHidden) {
    Make(4);
    h.Frames(1);
    fx->currentCurrency = CurrencyType::Gratis;
    fx->DoEffect();
    for (CurrencyFXObject* i : Icons()) EXPECT_FALSE(i->gameObject()->activeSelf());
}

// The pool size is 0, so DoEffect has no icon to move, yet it must still play the sound exactly
// once.
TEST_F(CurrencyFXTest, WithAnEmptyPoolOnlyTheSoundPlays) {
    auto* audio = GameObject::Create("AudioManager")->AddComponent<game::AudioManager>();
    Make(0);
    h.Frames(1);
    fx->DoEffect();
    EXPECT_EQ(audio->TimesPlayed(game::AudioId::JuntarMonedas), 1);
    EXPECT_EQ(fx->gameObject()->children().size(), 0u);
}

TEST_F(CurrencyFXTest, UnsetTargetsFallBackToTheTopBarCounters) {
    GameObject* bar = GameObject::Create("TopBar");
    bar->AddComponent<platform::Canvas>();
    auto* top = bar->AddComponent<game::UISuperiorManager>();
    GameObject* oroLabel = GameObject::Create("OroText", bar);
    top->oroText = oroLabel->AddComponent<platform::Text>();
    // This spot differs from kOro, so icons that land here can only have taken the top bar's label
    // as their target.
    RectTransform::Of(oroLabel)->SetScreenPosition({100, 700});
    Make(3, false);
    h.Frames(1);
    fx->currentCurrency = CurrencyType::Oro;
    fx->DoEffect();
    h.Seconds(1.0);
    for (CurrencyFXObject* i : Icons()) EXPECT_LT(Dist(Rect(i)->ScreenPosition(), {100, 700}), 0.5f);
}

TEST_F(CurrencyFXTest, ASecondManagerRemovesItselfAndKeepsItsObject) {
    CurrencyFXManager* first = Make(1);
    GameObject* other = GameObject::Create("Other", canvas);
    // The pointer must not be dereferenced after the next frame, since the duplicate component is
    // gone by then while its object lives on.
    auto* second = other->AddComponent<CurrencyFXManager>();
    h.Frames(1);
    EXPECT_EQ(CurrencyFXManager::Instance(), first);
    EXPECT_EQ(other->GetComponent<CurrencyFXManager>(), nullptr);
    EXPECT_TRUE(other->IsAlive());
    (void)second;
}

}  // namespace
