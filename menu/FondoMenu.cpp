/*
 * Centres the band's horizontal anchors on the x of the shared shader vector, keeping their width,
 * once the frame's updates have run.
 */
#include "menu/FondoMenu.h"

#include "menu/MainMenuManager.h"
#include "platform/render/Material.h"
#include "platform/ui/RectTransform.h"

namespace game {

void FondoMenu::LateUpdate() {
    float x = platform::Shader::GetGlobalVector(MainMenuManager::SHADER_FONDO_OFFSET).x;
    auto* rt = platform::RectTransform::Of(gameObject());
    float half = (rt->anchorMax.x - rt->anchorMin.x) / 2;
    rt->anchorMin.x = x - half;
    rt->anchorMax.x = x + half;
}

}  // namespace game
