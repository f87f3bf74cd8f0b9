/*
 * Picks the material's shader and its _speed from the current graphics quality, once at start and
 * again on each quality change the manager announces, until this component is destroyed.
 */
#include "gameplay/VelmarinoMaterialManager.h"

#include "services/QualityManager.h"

namespace game {

void VelmarinoMaterialManager::Start() {
    Aplicar();
    if (QualityManager* q = QualityManager::Instance()) {
        fuente_ = q;
        listener_ = q->onChangeQuality.AddListener([this] { Aplicar(); });
    }
}

void VelmarinoMaterialManager::OnDestroy() {
    // Removal goes to the manager that was subscribed to, not to whatever Instance() returns by
    // now.
    if (QualityManager* q = fuente_.Get()) q->onChangeQuality.RemoveListener(listener_);
}

void VelmarinoMaterialManager::Aplicar() {
    if (!mesh) return;
    bool alta = QualityManager::currentSettings == GraphicsQuality::High ||
                QualityManager::currentSettings == GraphicsQuality::Ultra;
    mesh->shader = alta ? shaderHighSpecs : shaderLowSpecs;
    mesh->SetFloat("_speed", alta ? 0.25f : 0.05f);
}

}  // namespace game
