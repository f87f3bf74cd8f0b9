/*
 * Holds the current screen in two forms, an index into the strip and a reference to the screen on
 * show, which differ while a screen from outside the strip is open. Public calls and the drag
 * handlers change both through the private helpers, which are the ones that move the container and
 * the fill. The accessors for the saved values read the preferences when first needed.
 */
#pragma once
// The hub of the menu scene: its screens stand side by side in one container
// and exactly one is active and centred. Tabs, drags, flicks and the back key
// change the screen; a background fill follows the slide; each menu entry runs
// an opening sequence that shows at most one message.
#include <memory>
#include <string>
#include <vector>

#include "menu/DragRouter.h"
#include "platform/anim/Animator.h"
#include "platform/anim/Tween.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/ui/RectTransform.h"

namespace game {

class AnnouncementsManager;
class ControlNivelesUsuario;
class UIEstadoGenerico;

// Expects the tab and screen lists to run in parallel: tab i opens screen i. Start logs a mismatch
// and carries on.
class MainMenuManager : public platform::Component, public IDragReceiver {
public:
    static inline const std::string SHADER_FONDO_OFFSET = "_OffsetFillFondo_Global";
    // An index into _activarDesactivarEstos where the back key leads, so the strip needs at least
    // three screens.
    static constexpr int kHomeScreen = 2;
    static MainMenuManager* Instance() { return instance_; }

    // Scene values.
    float tweenDuration = 0.2f;
    std::vector<platform::Ref<UIEstadoGenerico>> _screenSelectors;
    std::vector<platform::Ref<platform::Component>> _activarDesactivarEstos;
    // Screen pixels, before Start multiplies it by five.
    float _minDragDistance = 6;
    // Pixels per second a release must exceed to count as a flick.
    float velocidadDeSwipe = 300;
    platform::Ref<platform::Component> _activoInicial;
    platform::Ref<platform::RectTransform> _screensContainer;
    platform::Ref<platform::Animator> fxToqueDeBoton;
    // While false, all three drag handlers return at once.
    bool dragAvailable = true;
    std::vector<std::shared_ptr<platform::Material>> zunMaterials;
    platform::Ref<ControlNivelesUsuario> popupsEditor;
    platform::Ref<platform::GameObject> challengeNew;
    platform::Ref<AnnouncementsManager> _announcements;

    void ChangeActiveScreen(int newScreenIndex);
    void LeaveMenuScreen(platform::Component* screen);
    void ReturnToMenuScreen();

    int NewIconChallenge();
    void NewIconChallenge(int value);
    bool UpdateNews();
    void UpdateNews(bool value);
    int FirstTime();
    void FirstTime(int value);
    float OffsetColorFondo() const;
    void OffsetColorFondo(float value);

    void OnBeginDrag(const DragEvent& e) override;
    void OnDrag(const DragEvent& e) override;
    void OnEndDrag(const DragEvent& e) override;

    int ActualScreenIndex() const { return _actualScreenIndex; }
    platform::Component* ActivoActual() const { return _activoActual.Get(); }
    bool CanSwipe() const { return _canSwipe; }
    bool MessageShowed() const { return messageShowed; }
    // Lasts for the run of the application.
    static inline bool showedDaily = false;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool focused) override;

private:
    int ScreenCount() const { return static_cast<int>(_activarDesactivarEstos.size()); }
    int TabCount() const { return static_cast<int>(_screenSelectors.size()); }
    void SetTab(int index, bool selected);
    void SetScreenActive(int index, bool active);
    float ContainerWidth() const;
    float ContainerX() const;
    void ContainerX(float x);
    float TargetX(int index) const;
    void MoveTo(int index, bool instantaneo);
    void SlideContainer(int index, bool releaseSwipe);
    void ShowOpeningMessages();
    void BackKey();
    platform::Routine CloseOrAskToQuit();

    platform::Ref<platform::Camera> _mainCamera;
    int _actualScreenIndex = 0;
    platform::Vector2 _initialDragPosition;
    // -1 means not read from the preferences yet, as for _firstTime.
    int newIconChallenge = -1;
    bool updateNews = false;
    bool messageShowed = false;
    int _firstTime = -1;
    // Blocks flicks only; dragging and tab clicks do not depend on it.
    bool _canSwipe = true;
    bool _dragging = false;
    float tiempoIniciaDrag = 0;
    // Usually the strip's current screen, but LeaveMenuScreen points it at the outside one.
    platform::Ref<platform::Component> _activoActual;
    // Kept so that a new slide can stop the one before it and OnDestroy can stop both.
    platform::Tween containerTween_, fondoTween_;
    bool backPending_ = false;

    static inline MainMenuManager* instance_ = nullptr;
};

}  // namespace game
