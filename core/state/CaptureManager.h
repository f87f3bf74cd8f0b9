/*
 * Lets a developer component ask the registered capture manager for a screenshot, a request that
 * ends as a log line. The manager registers itself when it awakes and withdraws when it is
 * destroyed, so a request outside that span does nothing.
 */
#pragma once
// Screen capture, a stub: it only logs. Testing is its developer button.
#include <functional>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace game {

class CaptureManager : public platform::Component {
public:
    static CaptureManager* Instance() { return instance_; }

    CaptureManager() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    bool isFocus = true;
    bool isProcessing = false;
    std::string shareSubject = "TestSubject";
    std::string shareMessage = "TestMessage";

    // Neither action runs: no capture is taken.
    void TakeScreen(const std::function<void()>& /*doBefore*/, const std::function<void()>& /*doAfter*/) {
        platform::Log::Message("Saco captura");
    }

protected:
    void Awake() override { platform::ClaimSingleton(instance_, this, false); }
    void OnDestroy() override { platform::ReleaseSingleton(instance_, this); }
    void OnApplicationFocus(bool focused) override { isFocus = focused; }

private:
    static inline CaptureManager* instance_ = nullptr;
};

class Testing : public platform::Component {
public:
    Testing() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }
    void TakeScreen() {
        // The two empty functions are accepted because the callee runs neither; calling an empty
        // std::function throws std::bad_function_call, so a TakeScreen that used them would have
        // to test them first.
        if (CaptureManager* c = CaptureManager::Instance()) c->TakeScreen({}, {});
    }
};

}  // namespace game
