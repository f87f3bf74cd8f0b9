#pragma once
// The online-match manager. The online work fills in the room service; here
// only the two participants a level talks to.
#include "online/NetworkingPlayer.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

namespace game {

class RoomServiceManager : public platform::Component {
public:
    static RoomServiceManager* Instance() { return instance_; }

    platform::Ref<NetworkingPlayer> myPlayer;
    platform::Ref<NetworkingPlayer> otherPlayer;

protected:
    void Awake() override { platform::ClaimSingleton(instance_, this); }
    void OnDestroy() override { platform::ReleaseSingleton(instance_, this); }

private:
    static inline RoomServiceManager* instance_ = nullptr;
};

}  // namespace game
