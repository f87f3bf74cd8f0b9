#pragma once
// The stage material takes the low- or high-spec shader with the graphics quality.
#include <memory>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/render/Material.h"

namespace game {

class QualityManager;

class VelmarinoMaterialManager : public platform::Component {
public:
    VelmarinoMaterialManager() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }
    std::string shaderLowSpecs, shaderHighSpecs;
    // The stage's material instance (the engine has no mesh renderer to hold it).
    std::shared_ptr<platform::Material> mesh;

    void Aplicar();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    platform::Ref<QualityManager> fuente_;
    int listener_ = 0;
};

}  // namespace game
