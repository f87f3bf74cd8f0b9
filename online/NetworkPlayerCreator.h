#pragma once
// Makes every client of a full room create its own participant: the master
// client's single message reaches both.
#include "platform/engine/GameObject.h"
#include "platform/hosted/RoomService.h"

namespace game {

class NetworkPlayerCreator : public platform::Component {
public:
    static constexpr int kViewId = 2;
    static NetworkPlayerCreator* Instance() { return instance_; }

    NetworkPlayerCreator() { wantsUpdate_ = wantsLateUpdate_ = false; }

    int _view = kViewId;

    void InstancePlayer();
    void InstantiatePlayerRPC();
    void Recibir(const platform::RoomCall& call);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    bool registrado_ = false;
    static inline NetworkPlayerCreator* instance_ = nullptr;
};

}  // namespace game
