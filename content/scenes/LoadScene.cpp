/*
 * Builds the boot screen and, beneath one root object, the services that outlive it.
 * BuildLoadScene makes the services first, then the remaining managers, and last its own canvas,
 * whose LoadScreen component is handed the images and the text it drives. The service builder also
 * makes two canvases of its own, the transition cover and the currency bar. Objects are made
 * before the component that refers to them, so each manager gets its references in its setup
 * lambda.
 */
#include "content/scenes/LoadScene.h"

#include <memory>

#include "backend/AdManager.h"
#include "backend/AnalyticsManager.h"
#include "content/scenes/CortinaDeTransicion.h"
#include "content/scenes/PersistentManagers.h"
#include "content/scenes/UiBuilder.h"
#include "core/state/CaptureManager.h"
#include "core/state/LoadScreen.h"
#include "core/state/PowerupManager.h"
#include "core/state/SaveManager.h"
#include "online/RoomServiceManager.h"
#include "platform/anim/Animator.h"
#include "platform/ui/EventSystem.h"
#include "services/AnchoRielesManager.h"
#include "services/AudioManager.h"
#include "services/QualityManager.h"
#include "services/SingletonObject.h"
#include "services/TransicionManager.h"
#include "services/TzVibrationManager.h"
#include "services/UISuperiorManager.h"

namespace game {

using namespace platform;
using namespace estilo;

namespace {


// The manager sits on the canvas and not on the cover, because the cover starts inactive and a
// component on an inactive object gets no updates. Sort value 100, against 40 for the currency bar
// and 0 for the boot canvas, puts the cover over both.
void BuildTransicion(GameObject* root) {
    GameObject* canvas = UiBuilder::Canvas("CanvasTransicion", 100, root);
    RectTransform* block = UiBuilder::Fill("Bloqueo", canvas);
    Image* blockImg = UiBuilder::Box(block, Color::Clear());
    // Transparent and stretched over the canvas, so while enabled it can catch presses without
    // being seen. It starts disabled, or the screen beneath would get no input.
    blockImg->SetEnabled(false);

    RectTransform* cover = UiBuilder::Fill("Cortina", canvas);
    UiBuilder::Box(cover, {0.06f, 0.05f, 0.1f, 1}, false);
    // CortinaDeTransicion looks up the CanvasGroup on its own object and does nothing without one,
    // so both must stay on the cover. Alpha 0 matches the start of the entry fade.
    cover->gameObject()->AddComponent<CanvasGroup>()->alpha = 0;
    auto* cortina = cover->gameObject()->AddComponent<CortinaDeTransicion>();
    Text* caption = UiBuilder::Label(UiBuilder::Place("Cargando", cover->gameObject(), {1, 0}, {-180, 60}, {320, 60}),
                                     "", 30);
    cortina->caption = caption;
    auto controller = std::make_shared<AnimatorController>();
    controller->name = "Transicion";
    // No transitions are added, so the graph does not pass from one state to another by itself: a
    // state has to be played by name.
    controller->AddState("Idle", 1, true);
    // The curtain turns normalised time into alpha. At 0.1 s of these 0.4 s the time is 0.25, so
    // the cover's alpha is 0.25 and the caption is still hidden; at the same point of the exit
    // state the alpha is 0.75 and the caption shows.
    controller->AddState(CortinaDeTransicion::kEntrada, 0.4f);
    controller->AddState(CortinaDeTransicion::kSalida, 0.4f);
    Animator* anim = cover->gameObject()->AddComponent<Animator>();
    anim->SetController(controller);
    anim->SetEnabled(false);
    cover->gameObject()->SetActive(false);

    canvas->AddComponentWith<TransicionManager>([&](TransicionManager& t) {
        // These must be the names the states were added under, which the curtain also compares
        // against; sharing the constants keeps all three in step.
        t.animInicia = CortinaDeTransicion::kEntrada;
        t.animTermina = CortinaDeTransicion::kSalida;
        t.loadingText = caption;
        t.animator = anim;
        t.contAnimation = cover->gameObject();
        t.blockingImg = blockImg;
    });
}

// The bar starts hidden, so its manager is on the canvas, which stays active, and holds the bar as
// the object to show.
void BuildTopBar(GameObject* root) {
    GameObject* canvas = UiBuilder::Canvas("CanvasSuperior", 40, root);
    RectTransform* bar = UiBuilder::Place("Monedas", canvas, {1, 1}, {-250, -45}, {460, 70});
    UiBuilder::Box(bar, {0, 0, 0, 0.45f}, false);
    UiBuilder::Icon(UiBuilder::Place("IconoOro", bar->gameObject(), {0, 0.5f}, {40, 0}, {50, 50}), sprites::kMoneda);
    Text* oro = UiBuilder::Label(UiBuilder::Place("Oro", bar->gameObject(), {0, 0.5f}, {140, 0}, {140, 60}), "0", 30,
                                 TextAnchor::MiddleLeft);
    UiBuilder::Icon(UiBuilder::Place("IconoGemas", bar->gameObject(), {0, 0.5f}, {270, 0}, {50, 50}), sprites::kGema);
    Text* gemas = UiBuilder::Label(UiBuilder::Place("Gemas", bar->gameObject(), {0, 0.5f}, {370, 0}, {140, 60}), "0",
                                   30, TextAnchor::MiddleLeft);
    bar->gameObject()->SetActive(false);
    canvas->AddComponentWith<UISuperiorManager>([&](UISuperiorManager& u) {
        u.oroText = oro;
        u.gemasText = gemas;
        u.currencyObj = bar->gameObject();
    });
}

}  // namespace

void BuildPersistentServices() {
    // Makes a repeated call harmless: once the singleton exists, no second set of services is
    // built.
    if (SingletonObject::Instance()) return;
    GameObject* root = GameObject::Create("SingletonObject");
    root->AddComponent<SingletonObject>();
    GameObject::Create("SaveManager", root)->AddComponent<SaveManager>();
    // The effects and the menu theme come from the sound table; without it
    // every sound of the game is silent.
    GameObject::Create("AudioManager", root)->AddComponentWith<AudioManager>(
        [](AudioManager& a) { a._audioDatabases = AudioDatabase::Load(); });
    // Haptics before quality: the quality's first run turns haptics off.
    GameObject::Create("TzVibrationManager", root)->AddComponent<TzVibrationManager>();
    GameObject::Create("QualityManager", root)->AddComponent<QualityManager>();
    GameObject::Create("AnchoRielesManager", root)->AddComponentWith<AnchoRielesManager>(
        [](AnchoRielesManager& a) { a.values = {"1", "1.5", "2"}; });
    GameObject::Create("AdManager", root)->AddComponent<AdManager>();
    GameObject::Create("AnalyticsManager", root)->AddComponent<AnalyticsManager>();
    GameObject::Create("RemoteConfigMng", root)->AddComponent<RemoteConfigMng>();
    GameObject::Create("StoreReviewManager", root)->AddComponent<StoreReviewManager>();
    GameObject::Create("PowerupManager", root)->AddComponent<PowerupManager>();
    GameObject::Create("CaptureManager", root)->AddComponent<CaptureManager>();
    GameObject::Create("EventSystem", root)->AddComponent<EventSystem>();
    GameObject::Create("RoomServiceManager", root)->AddComponent<RoomServiceManager>();
    BuildTransicion(root);
    BuildTopBar(root);
}

void BuildLoadScene() {
    BuildPersistentServices();
    // The hub and the managers the services above do not make.
    CreatePersistentManagers();
    GameObject* canvas = UiBuilder::Canvas("CanvasLoad", 0);
    UiBuilder::Icon(UiBuilder::Fill("Fondo", canvas), sprites::kFondoMenu);
    RectTransform* title = UiBuilder::Place("Logo", canvas, kCentre, {0, 170}, {800, 120});
    // The image itself is clear; the visible title is the text of its child. The image is still
    // needed as the first entry of the logo list below.
    Image* logo = UiBuilder::Box(title, Color::Clear(), false);
    UiBuilder::Label(UiBuilder::Fill("Nombre", title->gameObject()), "ZUN Quenzo", 72);
    // The emblem fades in; then the game loads.
    Image* emblem = UiBuilder::Icon(UiBuilder::Place("Emblema", canvas, kCentre, {0, -40}, {220, 220}), sprites::kLogo,
                                    false, {1, 1, 1, 0});
    Text* loading = UiBuilder::Label(UiBuilder::Place("TextLoading", canvas, {0.5f, 0}, {0, 90}, {600, 60}), "", 30);
    // Kept inactive with an empty text; LoadScreen holds the reference through which it can be
    // shown.
    loading->gameObject()->SetActive(false);
    canvas->AddComponentWith<LoadScreen>([&](LoadScreen& l) {
        l._logos = {logo, emblem};
        l.textLoading = loading;
    });
}

}  // namespace game
