#include "backend/ServerTimeManager.h"

#include "platform/engine/Time.h"

namespace game {

void ServerTimeManager::Update() {
    if (online_) elapsed_ += platform::Time::deltaTime();
}

}  // namespace game
