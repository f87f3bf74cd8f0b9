#pragma once
// One outfit category on an avatar rig (the player's or the online rival's):
// puts an outfit item on the figure, either by switching on the child mesh of
// the item (`PrendeApaga`) or by replacing its own renderer's mesh
// (`ReemplazaMesh`), and keeps the hair, head, earrings and hands rules.
#include <memory>
#include <vector>

#include "core/content/RopaData.h"
#include "menu/RivalMeshManager.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/render/Mesh.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace game {

class SkinUpdater : public platform::Component {
public:
    enum class Modo { PrendeApaga = 0, ReemplazaMesh = 1 };
    enum class Player { MyPlayer = 0, RivalPlayer = 1 };
    using Renderer = platform::Ref<platform::SkinnedMeshRenderer>;

    SkinUpdater() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    // Scene values.
    RopaData::Categoria categoria = RopaData::Categoria::Top;
    Modo modo = Modo::ReemplazaMesh;
    Player player = Player::MyPlayer;

    // Set at creation.
    Renderer meshRenderer;
    Renderer ultimoMeshActualizado;
    std::vector<Renderer> meshRenderersChilds;
    std::shared_ptr<platform::Mesh> initMesh;

    void CambiarRopa(RopaData* item);
    void ChangeRivalSkin();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    platform::Material* Material();
    void SubscribeRival();
    platform::Routine VestirAlCargar();
    platform::ScopedListener<RopaData*> ropa_;
    platform::Material* material_ = nullptr;
    bool rivalSubscribed_ = false;
    bool vestido_ = false;
    platform::Ref<RivalMeshManager> rivalMgr_;
    int rivalId_ = 0;
};

}  // namespace game
