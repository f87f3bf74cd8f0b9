/*
 * Stores the parameters, states and transitions of a state machine and finds them by name. Lookups
 * walk the list in order and return null when nothing matches. A transition is stored without
 * checking its state names, so it may be added before the states it joins.
 */
#include "platform/anim/AnimatorController.h"

#include "platform/engine/Log.h"

namespace platform {

AnimatorParameter& AnimatorController::AddParameter(const std::string& parameterName, AnimatorParameterType type) {
    for (AnimatorParameter& p : parameters_)
        if (p.name == parameterName) {
            Log::Warning("AnimatorController '{0}': parameter '{1}' added twice", name, parameterName);
            // The later type wins, while defaults already set on the parameter stay.
            p.type = type;
            return p;
        }
    parameters_.push_back({parameterName, type});
    return parameters_.back();
}

AnimatorStateDef& AnimatorController::AddState(const std::string& stateName, float length, bool loop) {
    for (AnimatorStateDef& s : states_)
        if (s.name == stateName) {
            Log::Warning("AnimatorController '{0}': state '{1}' added twice", name, stateName);
            // Unlike a repeated parameter, a repeated state keeps its first settings; the new
            // length and loop flag are ignored.
            return s;
        }
    AnimatorStateDef s;
    s.name = stateName;
    s.length = length;
    s.loop = loop;
    states_.push_back(std::move(s));
    return states_.back();
}

AnimatorTransition& AnimatorController::AddTransition(const std::string& from, const std::string& to) {
    AnimatorTransition t;
    t.from = from;
    t.to = to;
    transitions_.push_back(std::move(t));
    return transitions_.back();
}

const AnimatorParameter* AnimatorController::FindParameter(const std::string& parameterName) const {
    for (const AnimatorParameter& p : parameters_)
        if (p.name == parameterName) return &p;
    return nullptr;
}

const AnimatorStateDef* AnimatorController::FindState(const std::string& stateName) const {
    for (const AnimatorStateDef& s : states_)
        if (s.name == stateName) return &s;
    return nullptr;
}

const AnimatorStateDef* AnimatorController::DefaultState() const {
    // A default name that is unset or matches no state falls back to the first state added.
    if (const AnimatorStateDef* s = defaultState_.empty() ? nullptr : FindState(defaultState_)) return s;
    return states_.empty() ? nullptr : &states_.front();
}

}  // namespace platform
