#pragma once
// The online rival's rig in the menu scene: the rival's outfit (one item per
// category, read from its five outfit ids), its special meshes and trophy,
// and its vote and fight poses. Its outfit updaters listen to OnLoadSkins.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/content/RopaData.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "menu/MallasEspeciales.h"
#include "platform/engine/Object.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace game {

class RivalMeshManager : public platform::Component, public MallasEspeciales {
public:
    using Categoria = RopaData::Categoria;

    static RivalMeshManager* Instance() { return instance_; }
    // Where the rival's outfit comes from when the rig starts: its five ids
    // in category order and whether it shows a trophy. Unset, the room's rival
    // participant (when there is one) is read; with no rival the rig wears
    // the catalogue's fallback items.
    struct Rival {
        std::vector<std::string> mySkin;
        bool trophy = false;
    };
    static inline std::function<std::optional<Rival>()> leerRival;

    RivalMeshManager() { wantsLateUpdate_ = false; }

    platform::Event<> OnLoadSkins;
    platform::Ref<platform::GameObject> trophy;
    std::map<Categoria, RopaData*> ropaActual;
    platform::Ref<platform::Animator> anim;

    RopaData* PrendaActual(Categoria categoria) const;
    // Dresses the rival from its outfit ids, in the order Top, Bot, Feet, Face,
    // Hair; a missing or unknown id gets the catalogue's fallback for that
    // category. `trophy` set: the trophy shows exactly when it is true. The
    // rig's updaters are dressed as soon as they listen.
    void VestirRival(const std::vector<std::string>& mySkin, std::optional<bool> trophy);
    void MoveToVotePosition(platform::Vector3 point);
    void StartFightAnimation();
    void AnimarIdleOnline();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    static inline RivalMeshManager* instance_ = nullptr;
    bool esperando_ = false;
};

}  // namespace game
