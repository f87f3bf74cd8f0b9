/*
 * Dresses one outfit category of an avatar rig. Awake collects the renderers, then dresses the
 * player from MngSkin or subscribes to the rival manager; Start covers a catalogue or manager that
 * was not ready by then. Each of these paths ends in CambiarRopa, which chooses the mesh, applies
 * the visibility rules and sets the texture. Head, earrings and hands belong to the rig rather
 * than to an updater, so the Face and Top updaters reach them through the rig's references.
 */
#include "menu/SkinUpdater.h"

#include <string>

#include "core/state/GlobalData.h"
#include "core/state/MngSkin.h"
#include "menu/RivalMeshManager.h"
#include "menu/ZunMeshReferences.h"
#include "platform/engine/Log.h"
#include "platform/render/MeshBuilder.h"

namespace game {

namespace {

using Cat = RopaData::Categoria;

// The special meshes of one rig, gathered so that CambiarRopa can treat the player's and the
// rival's alike. With no rig all the pointers stay null.
struct Mallas {
    platform::SkinnedMeshRenderer *head, *earrings, *hands, *arlequin, *dravent, *tesmuro, *halloween, *visualizer,
        *mansion;
};

Mallas De(const MallasEspeciales& r) {
    // Filled by position, so this order must match the members of Mallas. They share one type, so
    // a swapped pair would still compile and show the wrong mesh.
    return {r.meshHeadBasic.Get(),        r.meshEarrings1.Get(),      r.meshHands.Get(),
            r.meshHandsArlequin.Get(),    r.meshHandsDravent.Get(),   r.meshHandsTesmuro.Get(),
            r.meshHandsHalloweenMk.Get(), r.meshHandsVisualizer.Get(), r.meshHandsMansion.Get()};
}

void Mostrar(platform::SkinnedMeshRenderer* r, bool on) {
    if (r) r->SetEnabled(on);
}

std::string Texto(const RopaData& r) {
    return r.ID() + " (" + r.nombreVisible + ", categoria " + std::to_string(static_cast<int>(r.categoria)) +
           ", mesh " + r.mesh + ")";
}

}  // namespace

void SkinUpdater::Awake() {
    meshRenderersChilds.clear();
    platform::SkinnedMeshRenderer* own = GetComponent<platform::SkinnedMeshRenderer>();
    // A replaced mesh never changes its renderer's visibility, so that one
    // renderer stays on; every other starts off.
    for (platform::SkinnedMeshRenderer* r : gameObject()->GetComponentsInChildren<platform::SkinnedMeshRenderer>(true)) {
        meshRenderersChilds.emplace_back(r);
        if (!(modo == Modo::ReemplazaMesh && r == own)) r->SetEnabled(false);
    }
    meshRenderer = own;
    // Kept as the fallback for items whose mesh name is empty or not found.
    initMesh = own ? own->sharedMesh : nullptr;
    if (player == Player::RivalPlayer) {
        SubscribeRival();
    } else {
        // Asked only once the catalogue is read, so the outfit is never built empty.
        vestido_ = GlobalData::RopaList() != nullptr;
        if (vestido_) CambiarRopa(MngSkin::PrendaActual(categoria));
        // The listener receives changes of any category; CambiarRopa sorts out which ones concern
        // this updater.
        ropa_ = platform::ScopedListener<RopaData*>(MngSkin::AlCambiarRopa(), [this](RopaData* r) { CambiarRopa(r); });
    }
    if (ZunMeshReferences* rig = ZunMeshReferences::Singleton()) rig->myMeshes.emplace_back(own);
}

void SkinUpdater::SubscribeRival() {
    // With no manager yet, rivalSubscribed_ stays false and Start tries again.
    if (RivalMeshManager* m = RivalMeshManager::Instance()) {
        rivalMgr_ = m;
        rivalId_ = m->OnLoadSkins.AddListener([this] { ChangeRivalSkin(); });
        rivalSubscribed_ = true;
    }
}

void SkinUpdater::Start() {
    // A scene built before the catalogue was read (a song entered straight
    // from the command line) is dressed once the outfit is known.
    if (player == Player::MyPlayer) {
        // vestido_ is false when Awake found no catalogue, so the dressing is left to the
        // coroutine.
        if (!vestido_) StartCoroutine(VestirAlCargar());
        return;
    }
    // A rival updater made before its manager looks once more, so a scene
    // built in another order still dresses the rival.
    if (RivalMeshManager::Instance() == nullptr) {
        platform::Log::Warning("SkinUpdater {0}: no RivalMeshManager in the scene; the rival stays undressed",
                               gameObject()->name());
        return;
    }
    // Subscribing twice would dress the rival twice per event and overwrite the id needed to
    // remove the first listener.
    if (!rivalSubscribed_) SubscribeRival();
}

platform::Routine SkinUpdater::VestirAlCargar() {
    // The hub's load replaces the outfit with the save's; without a hub the catalogue's is worn.
    co_await platform::WaitUntil{
        [] { return GlobalData::RopaList() != nullptr && (GlobalData::Loaded || !GlobalData::Singleton()); }};
    CambiarRopa(MngSkin::PrendaActual(categoria));
}

void SkinUpdater::OnDestroy() {
    ropa_.Reset();
    // The manager drops its listeners when it goes first.
    if (RivalMeshManager* m = rivalMgr_.Get()) m->OnLoadSkins.RemoveListener(rivalId_);
}

void SkinUpdater::ChangeRivalSkin() {
    // The event carries no item, so each updater fetches the one of its own category.
    if (RivalMeshManager* m = RivalMeshManager::Instance()) CambiarRopa(m->PrendaActual(categoria));
}

platform::Material* SkinUpdater::Material() {
    // Fetched on first use and kept; while there is no renderer it stays null and is looked for
    // again on the next call.
    if (!material_)
        if (platform::SkinnedMeshRenderer* r = meshRenderer.Get()) material_ = r->material();
    return material_;
}

void SkinUpdater::CambiarRopa(RopaData* item) {
    if (!item) return;
    const bool rival = player == Player::RivalPlayer;
    RivalMeshManager* rivalRig = RivalMeshManager::Instance();
    ZunMeshReferences* localRig = ZunMeshReferences::Singleton();
    // The face worn on the same rig, needed because the face item decides whether hair shows.
    auto faceActual = [&]() -> RopaData* {
        return rival ? (rivalRig ? rivalRig->PrendaActual(Cat::Face) : nullptr) : MngSkin::PrendaActual(Cat::Face);
    };
    if (item->categoria != categoria) {
        // A new face reaches the hair updater too: only the visibility of the current hair mesh
        // follows it, while mesh and texture stay. Any other item of a foreign category is
        // ignored.
        if (categoria == Cat::Hair && item->categoria == Cat::Face)
            if (platform::SkinnedMeshRenderer* hair = ultimoMeshActualizado.Get()) hair->SetEnabled(item->showHair);
        return;
    }
    platform::Log::Message("CambiarRopa :) {0}", item->name.empty() ? item->ID() : item->name);
    platform::Log::Message("CambiarRopa SU: {0}", Texto(*item));
    if (modo == Modo::ReemplazaMesh) {
        if (platform::SkinnedMeshRenderer* own = meshRenderer.Get()) {
            std::shared_ptr<platform::Mesh> mesh = item->mesh.empty() ? nullptr : platform::MeshLibrary::Find(item->mesh);
            // Going back to initMesh keeps the previous item's mesh from staying on when the new
            // one has none.
            own->sharedMesh = mesh ? mesh : initMesh;
        }
    } else {
        // The old mesh goes off and is forgotten before the search, so when no child matches,
        // neither the old mesh nor a stale reference is left.
        if (platform::SkinnedMeshRenderer* last = ultimoMeshActualizado.Get()) last->SetEnabled(false);
        ultimoMeshActualizado = {};
        for (const Renderer& ref : meshRenderersChilds) {
            platform::SkinnedMeshRenderer* r = ref.Get();
            // Children are matched by the name of their shared mesh, and the first match wins. An
            // item with an empty mesh name matches none.
            if (r && r->sharedMesh && !item->mesh.empty() && r->sharedMesh->name == item->mesh) {
                ultimoMeshActualizado = r;
                r->SetEnabled(true);
                break;
            }
        }
    }
    if (categoria == Cat::Hair) {
        if (platform::SkinnedMeshRenderer* hair = ultimoMeshActualizado.Get()) {
            // The hair mesh was just switched on above, so the face rule has to be applied after
            // it. With no known face the hair is hidden.
            RopaData* face = faceActual();
            hair->SetEnabled(face && face->showHair);
        }
    }
    Mallas m{};
    if (rival) {
        if (rivalRig) m = De(*rivalRig);
    } else if (localRig) {
        m = De(*localRig);
    }
    if (categoria == Cat::Face) {
        // Earrings follow the head's flag: a face item that hides the head hides them as well.
        Mostrar(m.head, item->showHead);
        Mostrar(m.earrings, item->showHead);
    }
    // Hands are touched only when the rig has both the basic and the arlequin mesh; the other
    // variants may be null, which Mostrar skips.
    if (categoria == Cat::Top && m.hands && m.arlequin) {
        platform::SkinnedMeshRenderer* all[] = {m.hands,     m.arlequin,   m.dravent, m.tesmuro,
                                                m.halloween, m.visualizer, m.mansion};
        // All variants go off first so that two pairs of hands are not shown together.
        for (auto* r : all) Mostrar(r, false);
        const std::string& h = item->handsToShow;
        // An empty or unlisted name falls through to the basic hands: "dravent" picks m.dravent,
        // "" picks m.hands.
        platform::SkinnedMeshRenderer* on = h == "arlequin"     ? m.arlequin
                                            : h == "dravent"    ? m.dravent
                                            : h == "tesmuro"    ? m.tesmuro
                                            : h == "halloween"  ? m.halloween
                                            : h == "visualizer" ? m.visualizer
                                            : h == "mansion"    ? m.mansion
                                                                : m.hands;
        Mostrar(on, true);
    }
    if (platform::Material* mat = Material()) mat->SetTexture(platform::kBaseMap, item->texture);
}

}  // namespace game
