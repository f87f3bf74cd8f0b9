#pragma once
// The avatar as scene content: low-poly meshes for every garment of the
// outfit catalogue (one shape per item, in its own colours), the player's rig
// with its outfit updaters, head, earrings, hand variants, trophy and pet, the
// online rival's rig, and the avatar's animation graph.
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"

namespace game {

class AnimZunMenu;
class PetController;
class RivalMeshManager;
class ZunMeshReferences;

// Builds (once per run) and registers the mesh of every catalogue item under
// its "mesh" name, and the rig's own parts.
void RegistrarMallasDeAvatar();
// Whether a garment's mesh name has a shape of its own (not the plain stand-in).
bool TieneFormaPropia(const std::string& mesh);

struct AvatarConstruido {
    platform::GameObject* raiz = nullptr;    // the rig's object (turned by drags, moved online)
    platform::GameObject* cuerpo = nullptr;  // the posed body under it
    ZunMeshReferences* rig = nullptr;
    AnimZunMenu* anim = nullptr;             // menu only
    PetController* pet = nullptr;
};

// The player's rig standing at `pos` (feet on it), `escala` times the
// avatar's 1.8 units of height. `enMenu` adds the menu's animation driver and
// graph; in a song scene the pet circles the avatar.
AvatarConstruido ConstruirAvatar(platform::GameObject* parent, platform::Vector3 pos, float escala, bool enMenu);

// The online rival's rig (menu scene): its manager first, then its updaters.
RivalMeshManager* ConstruirAvatarRival(platform::GameObject* parent, platform::Vector3 pos, float escala);

}  // namespace game
