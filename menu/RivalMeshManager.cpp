/*
 * Turns the rival's outfit ids into catalogue items and announces them through OnLoadSkins. Start
 * chooses the rival, VestirRival fills ropaActual and raises a waiting flag, and Update fires the
 * event on a later pass, which leaves updaters time to subscribe. Listeners then read their item
 * back with PrendaActual. The remaining methods move, turn and animate the rig.
 */
#include "menu/RivalMeshManager.h"

#include "core/state/GlobalData.h"
#include "online/NetworkingPlayer.h"
#include "online/RoomServiceManager.h"
#include "platform/anim/Tween.h"

namespace game {

void RivalMeshManager::Awake() {
    if (!platform::ClaimSingleton(instance_, this, false)) return;
    anim = gameObject()->GetComponentInChildren<platform::Animator>(true);
}

void RivalMeshManager::Start() {
    // The rig's animator may be added after the manager, which must come first.
    if (!anim) anim = gameObject()->GetComponentInChildren<platform::Animator>(true);
    // leerRival has the first say; when it is unset or returns nothing, the room's other player is
    // read.
    std::optional<Rival> rival = leerRival ? leerRival() : std::nullopt;
    // The room's rival, read once as the rig starts.
    if (!rival)
        if (RoomServiceManager* room = RoomServiceManager::Instance())
            if (NetworkingPlayer* otro = room->otherPlayer.Get()) rival = Rival{otro->MySkin(), otro->Trophy()};
    if (rival)
        VestirRival(rival->mySkin, rival->trophy);
    else
        VestirRival({}, std::nullopt);
}

void RivalMeshManager::VestirRival(const std::vector<std::string>& mySkin, std::optional<bool> showTrophy) {
    static constexpr Categoria kOrden[] = {Categoria::Top, Categoria::Bot, Categoria::Feet, Categoria::Face,
                                           Categoria::Hair};
    // Cleared first so that nothing of an earlier outfit remains; without a catalogue the map
    // stays empty.
    ropaActual.clear();
    const RopaList* lista = GlobalData::RopaList();
    for (Categoria c : kOrden) {
        if (!lista) break;
        // The category's numeric value picks the id, not its place in kOrden. With three ids
        // given, a category whose value is 3 looks up an empty id.
        const size_t i = static_cast<size_t>(c);
        const std::string id = i < mySkin.size() ? mySkin[i] : "";
        if (RopaData* item = lista->Item(id, c)) ropaActual[c] = item;
    }
    // An unset value leaves the trophy as it is; false hides it.
    if (showTrophy)
        if (platform::GameObject* t = trophy.Get()) t->SetActive(*showTrophy);
    esperando_ = true;
}

// Raises OnLoadSkins once the outfit is whole or someone listens, checking
// again every frame until then.
void RivalMeshManager::Update() {
    if (!esperando_) return;
    if (ropaActual.size() < static_cast<size_t>(RopaData::kCategorias) && OnLoadSkins.ListenerCount() == 0) return;
    // Lowered before the event, so a listener that dresses the rival again can raise it for
    // another round.
    esperando_ = false;
    OnLoadSkins.Invoke();
}

void RivalMeshManager::OnDestroy() {
    OnLoadSkins.RemoveAllListeners();
    platform::ReleaseSingleton(instance_, this);
}

RopaData* RivalMeshManager::PrendaActual(Categoria categoria) const {
    auto it = ropaActual.find(categoria);
    return it == ropaActual.end() ? nullptr : it->second;
}

void RivalMeshManager::MoveToVotePosition(platform::Vector3 point) {
    platform::Tweens::Move(transform(), point, 0.5f).SetEase(platform::Ease::OutQuad);
    platform::Tweens::RotateEuler(transform(), {0, 30, 0}, 0.5f).SetEase(platform::Ease::OutQuad);
}

void RivalMeshManager::StartFightAnimation() {
    platform::Animator* a = anim.Get();
    // Without an animator the rig does not turn either.
    if (!a) return;
    platform::Tweens::RotateEuler(transform(), {0, 85, 0}, 0.15f).SetEase(platform::Ease::OutQuad);
    a->SetTrigger("pelea");
}

void RivalMeshManager::AnimarIdleOnline() {
    if (platform::Animator* a = anim.Get()) a->SetBool("online_bool", true);
}

}  // namespace game
