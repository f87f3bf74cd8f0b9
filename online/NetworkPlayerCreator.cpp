/*
 * Gets one participant made per client from a single message. InstancePlayer sends it through the
 * room service when this client owns the view; on arrival Recibir checks that the master sent it
 * and hands over to InstantiatePlayerRPC, which asks the RoomServiceManager to create the local
 * participant. Awake registers the view's handler and OnDestroy removes it.
 */
#include "online/NetworkPlayerCreator.h"

#include "online/RechazosDeRival.h"
#include "online/RoomServiceManager.h"
#include "platform/engine/Log.h"

namespace game {

void NetworkPlayerCreator::Awake() {
    if (!instance_) instance_ = this;
    if (platform::IRoomService* s = RoomServiceManager::Servicio()) {
        platform::Ref<NetworkPlayerCreator> self = this;
        // The service keeps this handler after Awake returns, so it goes through a Ref and does
        // nothing once the component is gone.
        s->RegisterView(_view, [self](const platform::RoomCall& call) {
            if (NetworkPlayerCreator* c = self.Get()) c->Recibir(call);
        });
        registrado_ = true;
    }
}

void NetworkPlayerCreator::OnDestroy() {
    if (registrado_)
        if (platform::IRoomService* s = RoomServiceManager::Servicio()) s->UnregisterView(_view);
    if (instance_ == this) instance_ = nullptr;
}

void NetworkPlayerCreator::InstancePlayer() {
    platform::IRoomService* s = RoomServiceManager::Servicio();
    if (s && s->IsMine(_view)) s->Call(_view, "InstantiatePlayerRPC", {});
}

void NetworkPlayerCreator::InstantiatePlayerRPC() {
    if (RoomServiceManager* m = RoomServiceManager::Instance()) m->CrearParticipantePropio();
}

void NetworkPlayerCreator::Recibir(const platform::RoomCall& call) {
    platform::IRoomService* s = RoomServiceManager::Servicio();
    if (call.method != "InstantiatePlayerRPC") {
        RechazosDeRival::Rechazar(call.senderActor, "NetworkPlayerCreator: mensaje desconocido " + call.method);
        return;
    }
    // Only the master asks; a second ask makes nothing more.
    if (!s || call.senderActor != s->MasterActor()) {
        RechazosDeRival::Rechazar(
            call.senderActor,
            platform::Format("NetworkPlayerCreator: InstantiatePlayerRPC rechazado: el actor {0} no es el master",
                             call.senderActor));
        return;
    }
    // A repeated ask ends in CrearParticipantePropio, which returns early once participantePropio_
    // is set.
    InstantiatePlayerRPC();
}

}  // namespace game
