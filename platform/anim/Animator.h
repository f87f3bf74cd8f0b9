#pragma once
// Plays an AnimatorController on an object: holds the parameter values, the
// current state and its time, and follows the transitions each frame.
//
// A frame (Update, or Advance by hand): the state's time moves on, the clip
// events it passed are sent, OnStateUpdate hooks run, then the first transition
// whose conditions hold is taken (any-state ones first, then the current
// state's, each in the order added); the triggers it tested are consumed.
//
// Components on the same object hear the state machine through IStateHook and
// receive clip events through IAnimationEventReceiver (sent to every such
// component, enabled or not, as a message to the object would be).
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/engine/GameObject.h"

namespace platform {

class Animator;

struct AnimatorStateInfo {
    std::string name;
    // Time in the state over its length; keeps growing past 1 (loops count up too).
    float normalizedTime = 0;
    float length = 0;
    bool loop = false;
    // "Estado" and "Base Layer.Estado" both match.
    bool IsName(const std::string& stateName) const;
};

class IStateHook {
public:
    virtual ~IStateHook() = default;
    virtual void OnStateEnter(Animator&, const AnimatorStateInfo&) {}
    virtual void OnStateUpdate(Animator&, const AnimatorStateInfo&) {}
    virtual void OnStateExit(Animator&, const AnimatorStateInfo&) {}
};

class IAnimationEventReceiver {
public:
    virtual ~IAnimationEventReceiver() = default;
    // True when this receiver has the named method (and ran it).
    virtual bool OnAnimationEvent(const std::string& functionName, int intParameter) = 0;
};

enum class AnimatorUpdateMode { Normal, UnscaledTime };

class Animator : public Component {
public:
    Animator() { wantsLateUpdate_ = false; }

    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    float speed = 1;

    // Parameters go back to their defaults and the default state starts over.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }

    // Unknown names and wrong kinds are logged and change nothing.
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;  // a trigger reads as set or not
    void SetInteger(const std::string& name, int value);
    int GetInteger(const std::string& name) const;
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;

    // Switches now, with exit and enter hooks; an unknown state is logged.
    // There is one layer; layer -1 means it too.
    void Play(const std::string& stateName, int layer = 0, float normalizedTime = 0);
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
    bool HasState(const std::string& stateName, int layer = 0) const;
    std::vector<AnimatorParameter> parameters() const;
    int parameterCount() const;

    // One step of `seconds` (before speed); what Update does with the frame time.
    void Advance(float seconds);

protected:
    void Start() override;
    void Update() override;

private:
    struct Value {
        float f = 0;
        int i = 0;
        bool b = false;
    };
    int Index(const std::string& name) const;
    Value* Find(const std::string& name, AnimatorParameterType type, const char* op);
    const Value* Find(const std::string& name, AnimatorParameterType type, const char* op) const;
    void EnsureState();
    void ChangeState(const AnimatorStateDef* state, float normalizedTime);
    float Normalized() const;
    AnimatorStateInfo Info() const;
    void FireEvents(float from, float to);
    void SendEvent(const AnimationEventDef& e);
    bool ConditionHolds(const AnimatorCondition& c) const;
    void TakeTransition();
    template <class F>
    void ForEachHook(F&& f);

    std::shared_ptr<const AnimatorController> controller_;
    std::vector<Value> values_;
    const AnimatorStateDef* state_ = nullptr;
    float time_ = 0;
    int epoch_ = 0;  // counts state changes, so a step notices a hook's Play
};

}  // namespace platform
