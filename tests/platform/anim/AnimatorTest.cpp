/*
 * Drives an Animator through a small popup state machine and checks its states, parameters, clip
 * events and hooks. Each test builds a scene with its own engine, sets parameters or calls Play,
 * and then steps fixed frames so that the transitions can happen. A listener on the same object as
 * the animator writes state changes and clip events into the scene's log, which shows their order
 * as well as their number. Times are therefore counted in frames of 1/60 s.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/engine/Engine.h"

using namespace platform;

namespace {

// The states of a popup: hidden until "activar", then shown; "estado" 2 closes it.
std::shared_ptr<AnimatorController> PopupController() {
    auto c = std::make_shared<AnimatorController>();
    c->name = "Popup";
    c->AddParameter("activar", AnimatorParameterType::Trigger);
    // Starts at 1 so that the any-state transition to Cerrar, which needs 2, doesn't fire on the
    // first frame.
    c->AddParameter("estado", AnimatorParameterType::Int).defaultInt = 1;
    c->AddParameter("activo", AnimatorParameterType::Bool).defaultBool = true;
    c->AddParameter("porcentaje", AnimatorParameterType::Float).defaultFloat = 0.5f;
    c->AddState("Oculto", 1.0f, true);
    c->AddState("Mostrar", 0.5f).AddEvent(0.5f, "AlMitad", 7);
    c->AddState("Cerrar", 0.25f);
    c->AddTransition("Oculto", "Mostrar").If("activar");
    // An empty source name means any state, so this one can fire from Oculto and Mostrar alike.
    c->AddTransition("", "Cerrar").Equals("estado", 2);
    // Has no parameter condition: it is taken when Cerrar has played once through, 0.25 s after it
    // began.
    c->AddTransition("Cerrar", "Oculto").ExitTime(1);
    return c;
}

// Writes what it hears into a shared log.
class Listener : public Component, public IStateHook, public IAnimationEventReceiver {
public:
    // Points into the scene and isn't owned; it has to be set before the first state is entered,
    // because the hooks use it unchecked.
    std::vector<std::string>* log = nullptr;
    void OnStateEnter(Animator&, const AnimatorStateInfo& s) override { log->push_back("enter " + s.name); }
    void OnStateExit(Animator&, const AnimatorStateInfo& s) override { log->push_back("exit " + s.name); }
    void OnStateUpdate(Animator&, const AnimatorStateInfo& s) override {
        // Counted and not logged, so that the log can be compared as an exact list of enters,
        // exits and events.
        if (s.name == "Mostrar") ++updates;
    }
    bool OnAnimationEvent(const std::string& name, int arg) override {
        // False tells the animator that nobody here handles the event, which the SinReceptor case
        // below relies on.
        if (name != "AlMitad") return false;
        log->push_back(name + " " + std::to_string(arg));
        return true;
    }
    int updates = 0;
};

struct AnimatorScene {
    // Members are initialised in this order, so the engine has to come first: the object and its
    // components are created in it.
    Engine engine;
    std::vector<std::string> log;
    GameObject* object = GameObject::Create("popup");
    Listener* listener = object->AddComponentWith<Listener>([this](Listener& l) { l.log = &log; });
    Animator* animator = object->AddComponentWith<Animator>([](Animator& a) { a.SetController(PopupController()); });
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(1.0 / 60);
    }
    std::string State() const { return animator->GetCurrentAnimatorStateInfo(0).name; }
};

}  // namespace

TEST(Animator, ATriggerTakesOneTransitionAndIsConsumed) {
    AnimatorScene s;
    s.Frames(1);
    EXPECT_EQ("Oculto", s.State());
    s.animator->SetTrigger("activar");
    // A trigger that is set but not yet used reads as true through GetBool.
    EXPECT_TRUE(s.animator->GetBool("activar"));
    s.Frames(1);
    EXPECT_EQ("Mostrar", s.State());
    EXPECT_FALSE(s.animator->GetBool("activar"));

    s.animator->Play("Oculto");
    s.Frames(2);
    EXPECT_EQ("Oculto", s.State()) << "the trigger was used up";

    // Set and withdrawn before a frame runs, so no transition gets to see it.
    s.animator->SetTrigger("activar");
    s.animator->ResetTrigger("activar");
    s.Frames(2);
    EXPECT_EQ("Oculto", s.State());
}

TEST(Animator, IntConditionFromAnyStateAndExitTimeBack) {
    AnimatorScene s;
    s.Frames(1);
    s.animator->SetInteger("estado", 2);
    s.Frames(1);
    EXPECT_EQ("Cerrar", s.State());
    // estado is still 2 during these frames, so the any-state condition holds the whole time.
    s.Frames(5);
    EXPECT_EQ("Cerrar", s.State()) << "an any-state transition does not restart its own state";
    // With 2 left in place, the any-state transition would pull Oculto straight back into Cerrar
    // after the exit.
    s.animator->SetInteger("estado", 0);
    s.Frames(9);  // 14 frames in the state: 0.25 s is 15
    EXPECT_EQ("Cerrar", s.State());
    s.Frames(2);
    EXPECT_EQ("Oculto", s.State());
}

TEST(Animator, NormalisedTimeGrowsPastOneAndPlayStartsWhereAsked) {
    AnimatorScene s;
    s.animator->Play("Cerrar");  // 0.25 s, not looping
    // 30 frames are twice the length of Cerrar, enough to reach its exit time and go back.
    s.Frames(30);
    AnimatorStateInfo info = s.animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Oculto")) << "Cerrar leaves at its end";

    // Play takes effect at once: the state info shows the new state and its start time before a
    // frame has run.
    s.animator->Play("Mostrar", 0, 0.5f);
    EXPECT_NEAR(0.5f, s.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1e-5f);
    s.Frames(60);
    info = s.animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Mostrar"));
    EXPECT_TRUE(info.IsName("Base Layer.Mostrar"));
    // 60 frames are 1 s, two lengths of the 0.5 s state, added to the start at 0.5. The time isn't
    // held at 1 though the state doesn't loop.
    EXPECT_NEAR(2.5f, info.normalizedTime, 1e-3f);

    Time::SetTimeScale(0);
    s.Frames(6);
    EXPECT_NEAR(2.5f, s.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1e-3f);
    s.animator->updateMode = AnimatorUpdateMode::UnscaledTime;
    s.Frames(6);
    // Unscaled time goes on at scale 0: 6 frames are 0.1 s, or 0.2 of the state, so 2.5 becomes
    // 2.7.
    EXPECT_NEAR(2.7f, s.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1e-3f);

    LogCapture log;
    s.animator->Play("NoExiste");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "NoExiste"));
    EXPECT_TRUE(s.animator->GetCurrentAnimatorStateInfo(0).IsName("Mostrar"));
}

TEST(Animator, ParametersAreListedWithDefaultsAndWrongNamesAreLogged) {
    AnimatorScene s;
    std::vector<std::string> listed;
    for (const AnimatorParameter& p : s.animator->parameters())
        listed.push_back(p.name + ":" + std::to_string(static_cast<int>(p.type)));
    // Listed in the order they were added; the digit is the type's enum value, so renumbering the
    // enum breaks this line.
    EXPECT_EQ((std::vector<std::string>{"activar:3", "estado:1", "activo:2", "porcentaje:0"}), listed);
    EXPECT_EQ(1, s.animator->GetInteger("estado"));
    EXPECT_TRUE(s.animator->GetBool("activo"));
    EXPECT_FLOAT_EQ(0.5f, s.animator->GetFloat("porcentaje"));
    EXPECT_TRUE(s.animator->HasState("Cerrar"));
    EXPECT_FALSE(s.animator->HasState("Abrir"));

    LogCapture log;
    s.animator->SetBool("nada", true);
    // The parameter exists but is a Bool, so the call is logged like the unknown name and its
    // value stays.
    s.animator->SetInteger("activo", 3);
    EXPECT_EQ(2, log.Count(LogLevel::Warning));
    EXPECT_TRUE(s.animator->GetBool("activo"));
}

TEST(Animator, ClipEventAtHalfCallsTheMethodOnceAndHooksSeeTheStates) {
    AnimatorScene s;
    s.Frames(1);
    s.animator->SetTrigger("activar");
    s.Frames(1);
    s.Frames(14);  // 0.5 s state: its middle is at frame 15
    EXPECT_EQ((std::vector<std::string>{"enter Oculto", "exit Oculto", "enter Mostrar"}), s.log);
    s.Frames(2);
    EXPECT_EQ("AlMitad 7", s.log.back());
    s.Frames(60);
    EXPECT_EQ(1, std::count(s.log.begin(), s.log.end(), "AlMitad 7")) << "a state that does not loop plays it once";
    EXPECT_GT(s.listener->updates, 60);

    // Looping states send their events every loop.
    auto loop = std::make_shared<AnimatorController>();
    // 0.1 s is 6 frames, so 30 frames make five loops, each passing the event at its middle once.
    loop->AddState("Giro", 0.1f, true).AddEvent(0.5f, "AlMitad", 1);
    s.animator->SetController(loop);
    s.log.clear();
    s.Frames(30);  // half a second: five loops
    EXPECT_EQ(5, std::count(s.log.begin(), s.log.end(), "AlMitad 1"));

    LogCapture log;
    // The state is added to a controller already in use and can be played at once. Its event sits
    // at time 0, so the first frame has to send it.
    loop->AddState("Otro", 1).AddEvent(0, "SinReceptor");
    s.animator->Play("Otro");
    s.Frames(1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "SinReceptor"));
}
