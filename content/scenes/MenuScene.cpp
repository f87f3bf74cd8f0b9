#include "content/scenes/MenuScene.h"

#include "content/scenes/ConstruirMenu.h"
#include "content/scenes/PopupLayerBuilder.h"
#include "content/scenes/UiBuilder.h"
#include "services/LanguageManager.h"
#include "services/UISuperiorManager.h"
#ifdef ZQ_DEVELOPER_TOOLS
#include "core/state/MngDesbloqueo.h"
#endif

namespace game {

using namespace platform;

void BuildMenuScene() {
    GameObject* canvas = UiBuilder::Canvas("CanvasMenu", 0);
    UiBuilder::Box(UiBuilder::Fill("Fondo", canvas), {0.1f, 0.09f, 0.18f, 1}, false);
    // Above the hub, clear of the carousel and the top bar.
    UiBuilder::Label(UiBuilder::Place("Titulo", canvas, {0, 1}, {250, -45}, {460, 80}),
                     LanguageManager::Trad("menu_title"), 44);
    ConstruirMenu(canvas);
#ifdef ZQ_DEVELOPER_TOOLS
    // The developer tools: never in a release scene.
    auto* tools = canvas->AddComponent<MngDesbloqueo>();
    UiBuilder::Button("DesbloquearTodo", canvas, {0, 0}, {150, 50}, {260, 60}, "Unlock all",
                      {0.4f, 0.2f, 0.5f, 1}, [tools] { tools->DesbloquearTodo(); });
    UiBuilder::Button("ResetearTodo", canvas, {0, 0}, {430, 50}, {260, 60}, "Reset all", {0.4f, 0.2f, 0.5f, 1},
                      [tools] { tools->ResetearTodo(); });
#endif
    BuildPopupLayer();
    if (UISuperiorManager* bar = UISuperiorManager::Instance()) bar->Show();
}

}  // namespace game
