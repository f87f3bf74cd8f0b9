#pragma once
// The menu avatar's animation driver. Its own work fills in the animations;
// here only the two the carousel asks for, counted.
#include "platform/engine/GameObject.h"

namespace game {

class AnimZunMenu : public platform::Component {
public:
    AnimZunMenu() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }
    void Festejar() { ++festejos; }
    void AnimarDisparo() { ++disparos; }
    int festejos = 0;
    int disparos = 0;
};

}  // namespace game
