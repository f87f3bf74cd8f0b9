#pragma once
// An animator controller: named parameters, named states with a length, and the
// transitions between them. Built in code by the content and shared by the
// animators that use it.
//
//   auto c = std::make_shared<AnimatorController>();
//   c->AddParameter("activar", AnimatorParameterType::Trigger);
//   c->AddState("Oculto", 1.0f, true);
//   c->AddState("Mostrar", 0.5f).AddEvent(0.5f, "AlMitad", 3);
//   c->AddTransition("Oculto", "Mostrar").If("activar");
//   c->AddTransition("", "Oculto").Equals("estado", 0);  // from any state
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

// At `normalizedTime` of its state, `functionName` is sent to the animator's object.
struct AnimationEventDef {
    float normalizedTime = 0;
    std::string functionName;
    int intParameter = 0;
};

struct AnimatorStateDef {
    std::string name;
    float length = 1;  // seconds
    bool loop = false;
    float speed = 1;
    std::vector<AnimationEventDef> events;

    AnimatorStateDef& AddEvent(float normalizedTime, std::string functionName, int intParameter = 0) {
        events.push_back({normalizedTime, std::move(functionName), intParameter});
        return *this;
    }
};

enum class ConditionMode { If, IfNot, Equals, NotEqual, Greater, Less };

struct AnimatorCondition {
    ConditionMode mode = ConditionMode::If;
    std::string parameter;
    float threshold = 0;
};

struct AnimatorTransition {
    std::string from;  // empty: from any state
    std::string to;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;  // normalised time of the source state
    // From any state: whether it may restart the state it leads to.
    bool canTransitionToSelf = false;

    // A trigger is set, or a bool is true / false.
    AnimatorTransition& If(const std::string& p) { return Add(ConditionMode::If, p, 0); }
    AnimatorTransition& IfNot(const std::string& p) { return Add(ConditionMode::IfNot, p, 0); }
    AnimatorTransition& Equals(const std::string& p, int v) { return Add(ConditionMode::Equals, p, float(v)); }
    AnimatorTransition& NotEqual(const std::string& p, int v) { return Add(ConditionMode::NotEqual, p, float(v)); }
    AnimatorTransition& Greater(const std::string& p, float v) { return Add(ConditionMode::Greater, p, v); }
    AnimatorTransition& Less(const std::string& p, float v) { return Add(ConditionMode::Less, p, v); }
    // Waits until the source state reaches `normalizedTime`. A transition with no
    // condition always waits, for the end of the state (1) unless told otherwise.
    AnimatorTransition& ExitTime(float normalizedTime) {
        hasExitTime = true;
        exitTime = normalizedTime;
        return *this;
    }

private:
    AnimatorTransition& Add(ConditionMode m, const std::string& p, float v) {
        conditions.push_back({m, p, v});
        return *this;
    }
};

class AnimatorController {
public:
    std::string name;

    AnimatorParameter& AddParameter(const std::string& parameterName, AnimatorParameterType type);
    // The first state added is the default one unless SetDefaultState says otherwise.
    AnimatorStateDef& AddState(const std::string& stateName, float length = 1, bool loop = false);
    // `from` empty: from any state.
    AnimatorTransition& AddTransition(const std::string& from, const std::string& to);
    void SetDefaultState(const std::string& stateName) { defaultState_ = stateName; }

    const std::deque<AnimatorParameter>& parameters() const { return parameters_; }
    const std::deque<AnimatorStateDef>& states() const { return states_; }
    const std::deque<AnimatorTransition>& transitions() const { return transitions_; }
    const AnimatorParameter* FindParameter(const std::string& parameterName) const;
    const AnimatorStateDef* FindState(const std::string& stateName) const;
    const AnimatorStateDef* DefaultState() const;

private:
    // Deques, so the references the Add calls return stay valid.
    std::deque<AnimatorParameter> parameters_;
    std::deque<AnimatorStateDef> states_;
    std::deque<AnimatorTransition> transitions_;
    std::string defaultState_;
};

}  // namespace platform
