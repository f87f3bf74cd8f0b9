#pragma once
// Plays its sounds, in order, each time it is enabled.
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/engine/GameObject.h"
#include "services/AudioManager.h"

namespace game {

class PlaySoundOnEnable : public platform::Component {
public:
    PlaySoundOnEnable() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }
    std::vector<AudioId> audioIds;

protected:
    void OnEnable() override {
        if (AudioManager* audio = AudioManager::Instance())
            for (AudioId id : audioIds) audio->PlaySound(id);
    }
};

// The chest animations call this to play the chest's loop.
class SonidoCofreLoop : public platform::Component, public platform::IAnimationEventReceiver {
public:
    SonidoCofreLoop() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }
    void PlaySonidoCofre() {
        if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound(AudioId::CofreLoop);
    }
    bool OnAnimationEvent(const std::string& functionName, int) override {
        if (functionName != "PlaySonidoCofre") return false;
        PlaySonidoCofre();
        return true;
    }
};

}  // namespace game
