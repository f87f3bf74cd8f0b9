/*
 * Creates one hub and one service joined to it on the first call, then returns that same instance
 * without giving up ownership.
 */
#include "online/ServicioDeSalas.h"

#include <memory>

#include "platform/hosted/LocalRoomService.h"

namespace game {

platform::IRoomService* ServicioDeSalas::PorDefecto() {
    static std::shared_ptr<platform::LocalRoomHub> hub = std::make_shared<platform::LocalRoomHub>();
    static std::unique_ptr<platform::LocalRoomService> servicio = std::make_unique<platform::LocalRoomService>(hub);
    return servicio.get();
}

}  // namespace game
