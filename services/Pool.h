#pragma once
// A generic pool of copies of one template, hidden until handed out.
#include <vector>

#include "platform/engine/GameObject.h"
#include "services/ObjectTemplate.h"

namespace game {

class Pool : public platform::Component {
public:
    Pool() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    ObjectTemplate prefab;
    platform::Ref<platform::GameObject> parent;
    int startSize = 0;
    bool canGrow = true;
    std::vector<platform::Ref<platform::GameObject>> _myObjects;

    // A hidden copy, now shown; a new one when all are in use and the pool may
    // grow; otherwise none.
    platform::GameObject* GetObj();

protected:
    void Awake() override;

private:
    platform::GameObject* Add(bool active);
};

}  // namespace game
