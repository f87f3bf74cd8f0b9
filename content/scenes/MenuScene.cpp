/*
 * Assembles the menu scene in one pass: a canvas with a clear background, the avatar with its
 * camera, a title that reacts to taps, then the hub and the builders that fill its screens. The
 * hub builder returns a MenuConstruido that the wardrobe, level, challenge and ranking builders
 * read, so it has to run before them. The lobby builder is handed the canvas's children, which is
 * why it follows the code here that adds to that canvas. The developer buttons exist only when
 * ZQ_DEVELOPER_TOOLS is defined.
 */
#include "content/scenes/MenuScene.h"

#include "content/scenes/ConstruirMenu.h"
#include "content/scenes/EfectosDeEscena.h"
#include "content/scenes/MenuContenido.h"
#include "content/scenes/MenuVestidor.h"
#include "content/scenes/NivelesUsuarioBuilder.h"
#include "content/scenes/OnlineBuilder.h"
#include "content/scenes/PantallaDesafios.h"
#include "content/scenes/PantallaRankings.h"
#include "content/scenes/PopupLayerBuilder.h"
#include "content/scenes/UiBuilder.h"
#include "menu/MenuButtons.h"
#include "platform/anim/AnimatorController.h"
#include "services/LanguageManager.h"
#include "services/UISuperiorManager.h"
#ifdef ZQ_DEVELOPER_TOOLS
#include "core/state/CaptureManager.h"
#include "core/state/MngDesbloqueo.h"
#endif

namespace game {

using namespace platform;

void BuildMenuScene() {
    GameObject* canvas = UiBuilder::Canvas("CanvasMenu", 0);
    // The menu's background is the camera's, so the avatar shows through.
    UiBuilder::Box(UiBuilder::Fill("Fondo", canvas), Color::Clear(), false);
    // Has to come before ConstruirVestidor, which looks for the "Main Camera" object and the
    // avatar's rig that this step sets up.
    ConstruirAvatarMenu();
    // Above the hub, clear of the carousel and the top bar.
    // The title sprays itself in when tapped.
    RectTransform* titulo = UiBuilder::Place("Titulo", canvas, {0, 1}, {250, -45}, {460, 80});
    Text* textoTitulo = UiBuilder::Label(titulo, LanguageManager::Trad("menu_title"), 44);
    UiBuilder::Box(titulo, Color::Clear());
    Button* botonTitulo = titulo->gameObject()->AddComponent<Button>();
    auto* animTitulo = titulo->gameObject()->AddComponent<Animator>();
    animTitulo->SetController(GrafoDeDisparos("TituloSpray", "Idle", {{"animar_spray_title", "Spray", 0.8f}}));
    titulo->gameObject()->AddComponentWith<TintePorEstado>([&](TintePorEstado& t) {
        t.animator = animTitulo;
        t.grafico = textoTitulo;
        t.tramos = {{"Spray", {1, 0.4f, 0.8f, 0.2f}, Color::White()}};
    });
    auto* spray = titulo->gameObject()->AddComponentWith<AnimatorEntradaDeDatosSpray>(
        [&](AnimatorEntradaDeDatosSpray& s) { s.animator = animTitulo; });
    // The listener keeps a Ref and tests it, so a tap that outlives the spray component does
    // nothing.
    botonTitulo->onClick.AddListener([ref = Ref<AnimatorEntradaDeDatosSpray>(spray)] {
        if (ref) ref->Animar();
    });
    MenuConstruido menu = ConstruirMenu(canvas);
    ConstruirContenidoMenu(canvas, menu);
    ConstruirVestidor(menu);
    ConstruirNivelesUsuario(menu);
    // Index 3 is read only when there are at least four screens; with fewer, the challenges
    // builder receives nullptr as its screen.
    ConstruirDesafios(canvas, menu.pantallas.size() > 3 ? menu.pantallas[3] : nullptr);
    ConstruirRankings(menu);
#ifdef ZQ_DEVELOPER_TOOLS
    // The developer tools: never in a release scene.
    auto* tools = canvas->AddComponent<MngDesbloqueo>();
    UiBuilder::Button("DesbloquearTodo", canvas, {0, 0}, {150, 50}, {260, 60}, "Unlock all",
                      {0.4f, 0.2f, 0.5f, 1}, [tools] { tools->DesbloquearTodo(); });
    UiBuilder::Button("ResetearTodo", canvas, {0, 0}, {430, 50}, {260, 60}, "Reset all", {0.4f, 0.2f, 0.5f, 1},
                      [tools] { tools->ResetearTodo(); });
    // The capture stub's button: it only logs.
    auto* capture = canvas->AddComponent<Testing>();
    UiBuilder::Button("TakeScreen", canvas, {0, 0}, {710, 50}, {260, 60}, "Capture", {0.4f, 0.2f, 0.5f, 1},
                      [capture] { capture->TakeScreen(); });
#endif
    // Everything the menu canvas shows so far gives way to the vote.
    ConstruirLobby(canvas->children());
    BuildPopupLayer();
    // The top bar is optional here: with no instance the scene is still built, just without
    // showing it.
    if (UISuperiorManager* bar = UISuperiorManager::Instance()) bar->Show();
}

}  // namespace game
