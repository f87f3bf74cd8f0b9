/*
 * Runs the menu as a strip of equally wide screens and moves their container so that the chosen
 * one is centred. Start wires the tabs, picks the first screen and shows the opening messages.
 * After that, a change asked for by a tab, a drag release or the back key goes through
 * ChangeActiveScreen, which switches the old screen off and the new one on and then slides through
 * MoveTo. _canSwipe holds flicks back while a screen from outside the strip is open. Values that
 * must outlast a run are cached in members and written through to the preferences.
 */
#include "menu/MainMenuManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "backend/AdManager.h"
#include "backend/BackendManager.h"
#include "core/state/GlobalData.h"
#include "editor/ControlNivelesUsuario.h"
#include "menu/AnnouncementsManager.h"
#include "menu/ChallengesManager.h"
#include "menu/DailyRewardManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/store/Preferences.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Selectable.h"
#include "services/AudioManager.h"
#include "services/LanguageManager.h"
#include "services/PopupsManager.h"
#include "services/TransicionManager.h"
#include "services/TzVibrationManager.h"
#include "services/UIEstadoGenerico.h"
#include "services/UISuperiorManager.h"

namespace game {
namespace {

const std::string kUpdateNews = "updateSarvona";
const std::string kFirstTime = "firstTime";
constexpr int kBadgeEntries = 4;
constexpr float kReopenChallengesDelay = 0.1f;
constexpr float kBackKeyDelay = 0.15f;

// The version of the challenge catalogue in force: a new version shows the badge again.
int ChallengesVersion() {
    const ChallengesList* list = GlobalData::Challenges();
    return list ? list->challengesVersion : 0;
}

// The version is part of the key, so each catalogue has its own count: version 4 reads challenge_4
// and starts at 0 whatever challenge_3 holds. With no catalogue the key is challenge_0.
std::string NewIconChallengeKey() { return "challenge_" + std::to_string(ChallengesVersion()); }

void Click() {
    if (AudioManager* a = AudioManager::Instance()) a->PlaySound(AudioId::MenuBotones);
    if (TzVibrationManager* h = TzVibrationManager::Instance()) h->Haptic(platform::HapticKind::Selection);
}

}  // namespace

void MainMenuManager::Awake() { platform::ClaimSingleton(instance_, this, false); }

void MainMenuManager::OnApplicationFocus(bool focused) {
    if (focused)
        if (AdManager* ads = AdManager::Instance()) ads->RequestInterstitial();
}

void MainMenuManager::OnDestroy() {
    // The fill tween calls back through a plain this pointer, so it must not outlive the
    // component.
    containerTween_.Kill();
    fondoTween_.Kill();
    platform::ReleaseSingleton(instance_, this);
}

// ---- properties ----

int MainMenuManager::NewIconChallenge() {
    // -1 marks a value not read yet. Once the member is set the preference is not read again,
    // which is why the setter has to write both.
    if (newIconChallenge == -1) newIconChallenge = platform::Preferences::GetInt(NewIconChallengeKey(), 0);
    return newIconChallenge;
}

void MainMenuManager::NewIconChallenge(int value) {
    newIconChallenge = value;
    platform::Preferences::SetInt(NewIconChallengeKey(), value);
}

bool MainMenuManager::UpdateNews() {
    // A missing preference counts as 1, so a fresh install has news to show. Only true is
    // remembered: while the member is false, each call reads the preference again.
    updateNews = updateNews || platform::Preferences::GetInt(kUpdateNews, 1) == 1;
    return updateNews;
}

void MainMenuManager::UpdateNews(bool value) {
    updateNews = value;
    platform::Preferences::SetInt(kUpdateNews, value ? 1 : 0);
}

int MainMenuManager::FirstTime() {
    if (_firstTime == -1) _firstTime = platform::Preferences::GetInt(kFirstTime, 0);
    return _firstTime;
}

void MainMenuManager::FirstTime(int value) {
    _firstTime = value;
    platform::Preferences::SetInt(kFirstTime, value);
}

// With one tab (or none) the fill has nowhere to go: it sits in the middle and
// reads 0, rather than dividing by zero.
float MainMenuManager::OffsetColorFondo() const {
    if (TabCount() <= 1) return 0;
    float a = 0.5f / static_cast<float>(TabCount());
    float x = platform::Shader::GetGlobalVector(SHADER_FONDO_OFFSET).x;
    // Inverse of the setter: with five tabs a is 0.1, so an x of 0.3 gives (0.3 - 0.1) / 0.8 =
    // 0.25.
    return std::clamp((x - a) / (1 - 2 * a), 0.0f, 1.0f);
}

// Maps 0..1 onto the span from the middle of the first tab to the middle of the last. With five
// tabs a is 0.1, so 0 gives 0.1, 0.25 gives 0.3 and 1 gives 0.9.
void MainMenuManager::OffsetColorFondo(float value) {
    float a = 0.5f / static_cast<float>(std::max(1, TabCount()));
    float x = a + std::clamp(value, 0.0f, 1.0f) * (1 - 2 * a);
    platform::Shader::SetGlobalVector(SHADER_FONDO_OFFSET, {x, 0, 0, 0});
}

// ---- opening ----

void MainMenuManager::Start() {
    // The drag handlers compare against the scaled value, so the default of 6 means 30 pixels.
    _minDragDistance *= 5;
    if (TabCount() != ScreenCount())
        platform::Log::Error("MainMenuManager: {0} pestanias para {1} pantallas", TabCount(), ScreenCount());
    // All tabs start unselected; the opening screen's tab is selected further down. The listener
    // captures i by value, so each button keeps its own index.
    for (int i = 0; i < TabCount(); ++i) {
        SetTab(i, false);
        UIEstadoGenerico* tab = _screenSelectors[static_cast<size_t>(i)].Get();
        if (!tab) continue;
        platform::Button* button = tab->GetComponent<platform::Button>();
        if (!button) button = tab->iconoButton.Get();
        if (button) button->onClick.AddListener([this, i] { ChangeActiveScreen(i); });
    }
    _mainCamera.Reset(platform::Camera::main());
    // The instant MoveTo below leaves the fill alone, so it is set here. The middle matches screen
    // 2 of a five-tab strip: 2 / 4 = 0.5.
    OffsetColorFondo(0.5f);
    for (const auto& m : zunMaterials)
        if (m) m->SetColor("_color", platform::Color{0, 0, 0, 1});

    // -1 stands for not found. The opening screen is skipped in the loop, not switched off and on
    // again; if no entry matches, all are off by the end and screen 0 takes over.
    int inicial = -1;
    for (int i = 0; i < ScreenCount(); ++i) {
        if (_activarDesactivarEstos[static_cast<size_t>(i)] == _activoInicial.Get())
            inicial = i;
        else
            SetScreenActive(i, false);
    }
    if (inicial < 0 && ScreenCount() > 0) {
        platform::Log::Error("MainMenuManager: la pantalla inicial no es una de las pantallas; se usa la 0");
        inicial = 0;
    }
    if (inicial >= 0) {
        _actualScreenIndex = inicial;
        _activoActual = _activarDesactivarEstos[static_cast<size_t>(inicial)];
        SetTab(inicial, true);
        SetScreenActive(inicial, true);
        MoveTo(inicial, true);
    }

    GlobalData::NivelDeUsuario(nullptr);
    if (UISuperiorManager* bar = UISuperiorManager::Instance()) bar->Show();

    // Back from a challenge stage: the challenges screen opens again.
    if (ChallengesManager::challengesCanvasOppened)
        Invoke(
            [] {
                // Looked up when the delay ends, since the screen may have gone by then.
                if (ChallengesManager* screen = ChallengesManager::Instance()) screen->ShowChallengeCanvas(true);
            },
            kReopenChallengesDelay);

    // Counts menu entries: those that find 0, 1, 2 or 3 stored keep the badge and add one, and the
    // fifth finds 4 and hides it.
    if (NewIconChallenge() < kBadgeEntries)
        NewIconChallenge(NewIconChallenge() + 1);
    else if (platform::GameObject* badge = challengeNew.Get())
        badge->SetActive(false);

    ShowOpeningMessages();
}

// Tries the back end's notice first, then the news, then the daily calendar. messageShowed shuts
// out the later ones once one has been chosen; news that is passed over keeps its stored flag and
// can come up on a later entry.
void MainMenuManager::ShowOpeningMessages() {
    PopupsManager* popups = PopupsManager::Instance();
    if (BackendManager* backend = BackendManager::Instance) {
        using P = BackendManager::PopUpToShowAtStart;
        const char* key = nullptr;
        switch (backend->currentPopUpToShow) {
            case P::MultipleSessions: key = "multiple_sesions"; break;
            case P::ConectionError: key = "settings_log_error_internet"; break;
            case P::SessionClosed: key = "session_closed"; break;
            default: break;
        }
        if (key) {
            // Cleared as soon as it is taken, so that a later call does not pick the same notice
            // again.
            backend->currentPopUpToShow = P::Nothing;
            messageShowed = true;
            if (popups)
                popups->OpenPopUpMessage(LanguageManager::Trad(key), [] {
                    if (PopupsManager* p = PopupsManager::Instance()) p->OpenPopUpOptions();
                });
        } else if (backend->currentPopUpToShow == P::OnlinePrizeObteined) {
            messageShowed = true;
            backend->currentPopUpToShow = P::Nothing;
            if (popups)
                popups->OpenPopUpMessage(LanguageManager::Trad(backend->onlinePrizeMessage), {}, true,
                                         "activar_message_coin");
        }
    }
    if (UpdateNews() && !messageShowed) {
        messageShowed = true;
        if (AnnouncementsManager* news = _announcements.Get()) news->OpenPopup();
        // Stored as well as cached, so later entries skip the news until the flag is set again.
        UpdateNews(false);
    }
    // The calendar's wait means something only once it has server time; the
    // calendar may not have started yet, so it is asked to work it out now.
    DailyRewardManager* daily = DailyRewardManager::Instance();
    // The order of the tests matters: HasToWait is read only after CheckTime has succeeded. On the
    // very first entry FirstTime is still 0 here, as it becomes 1 only below, so the calendar
    // waits for a later entry.
    if (!showedDaily && !messageShowed && daily && FirstTime() >= 1 && daily->CheckTime() && !daily->HasToWait()) {
        messageShowed = true;
        showedDaily = true;
        daily->OpenPopUp();
    }
    if (FirstTime() == 0) FirstTime(1);
}

// ---- screens ----

void MainMenuManager::SetTab(int index, bool selected) {
    // Tabs and screens are counted separately, so a screen without a tab is simply passed over.
    if (index < 0 || index >= TabCount()) return;
    if (UIEstadoGenerico* tab = _screenSelectors[static_cast<size_t>(index)].Get()) tab->EstadoBool(selected);
}

void MainMenuManager::SetScreenActive(int index, bool active) {
    if (index < 0 || index >= ScreenCount()) return;
    platform::Component* screen = _activarDesactivarEstos[static_cast<size_t>(index)].Get();
    if (!screen) return;
    if (active) {
        screen->gameObject()->SetActive(true);
        screen->SetEnabled(true);
    } else {
        // The reverse of the order above: the component goes off while its object is still active.
        screen->SetEnabled(false);
        screen->gameObject()->SetActive(false);
    }
}

// An index out of range or equal to the current one is ignored before the click sounds, so callers
// may pass a clamped index without checking it.
void MainMenuManager::ChangeActiveScreen(int newScreenIndex) {
    if (newScreenIndex < 0 || newScreenIndex >= ScreenCount() || newScreenIndex == _actualScreenIndex) return;
    Click();
    if (!_canSwipe) ReturnToMenuScreen();

    // After LeaveMenuScreen, _activoActual is a screen outside the strip while _actualScreenIndex
    // still names the one beneath it. Both have to go off; closing only the indexed one could
    // leave the outside screen showing.
    if (platform::Component* left = _activoActual.Get();
        left && left != _activarDesactivarEstos[static_cast<size_t>(_actualScreenIndex)].Get()) {
        left->SetEnabled(false);
        left->gameObject()->SetActive(false);
    }
    SetScreenActive(_actualScreenIndex, false);
    SetTab(_actualScreenIndex, false);

    _actualScreenIndex = newScreenIndex;
    _activoActual = _activarDesactivarEstos[static_cast<size_t>(newScreenIndex)];
    SetScreenActive(newScreenIndex, true);
    SetTab(newScreenIndex, true);

    if (platform::Animator* fx = fxToqueDeBoton.Get()) {
        // Flicks wait until the slide started by MoveTo below completes and sets this back to
        // true.
        _canSwipe = false;
        if (newScreenIndex < TabCount())
            if (UIEstadoGenerico* tab = _screenSelectors[static_cast<size_t>(newScreenIndex)].Get()) {
                platform::Component* icon = tab->icono.Get();
                // A tab without an icon lends its own position to the effect.
                auto* from = platform::RectTransform::Of((icon ? icon : tab)->gameObject());
                platform::RectTransform::Of(fx->gameObject())->SetScreenPosition(from->ScreenPosition());
            }
        // Playing the current state again from 0 restarts the effect even if the last change has
        // not finished showing it.
        if (fx->controller()) fx->Play(fx->GetCurrentAnimatorStateInfo().name, 0, 0);
    }
    MoveTo(newScreenIndex, false);
}

// Opens a screen that is not part of the strip, centred on the view. _actualScreenIndex stays as
// it is, so the next ChangeActiveScreen still knows which strip screen to close.
void MainMenuManager::LeaveMenuScreen(platform::Component* screen) {
    if (!screen) return;
    _canSwipe = false;
    auto* rt = platform::RectTransform::Of(screen->gameObject());
    auto* view = GetComponent<platform::RectTransform>();
    rt->SetScreenPosition(view ? view->ScreenRect().center() : platform::Canvas::ScreenSize() / 2);
    // Only the component is disabled; the covered screen's object stays active.
    if (platform::Component* active = _activoActual.Get()) active->SetEnabled(false);
    _activoActual.Reset(screen);
    screen->gameObject()->SetActive(true);
    screen->SetEnabled(true);
}

void MainMenuManager::ReturnToMenuScreen() {
    _canSwipe = true;
    if (platform::Component* active = _activoActual.Get()) {
        active->gameObject()->SetActive(false);
        active->SetEnabled(false);
    }
}

// ---- slides ----

float MainMenuManager::ContainerWidth() const {
    platform::RectTransform* c = _screensContainer.Get();
    return c ? c->rect().width : 0;
}

float MainMenuManager::ContainerX() const {
    platform::RectTransform* c = _screensContainer.Get();
    return c ? c->anchoredPosition.x : 0;
}

void MainMenuManager::ContainerX(float x) {
    if (platform::RectTransform* c = _screensContainer.Get()) c->anchoredPosition.x = x;
}

// The container offset that centres a screen. With five screens in a container 5000 wide, index 0
// gives -500, index 2 gives -2500 and index 4 gives -4500. The result depends on the current
// width, so it is worked out for each move.
float MainMenuManager::TargetX(int index) const {
    int n = std::max(1, ScreenCount());
    return -((static_cast<float>(index) + 0.5f) * ContainerWidth()) / static_cast<float>(n);
}

// The instant form places the container only: it neither moves the fill nor touches _canSwipe.
void MainMenuManager::MoveTo(int index, bool instantaneo) {
    if (instantaneo) {
        containerTween_.Kill();
        ContainerX(TargetX(index));
        return;
    }
    if (TabCount() > 0) {
        // Spreads the tabs over 0..1: index 3 of five gives 3 / 4 = 0.75. A single tab would
        // divide by zero, so it gets 0.
        float to = TabCount() > 1 ? static_cast<float>(index) / static_cast<float>(TabCount() - 1) : 0;
        fondoTween_.Kill();
        // Starts from the value now in the shader, so a change made in mid-slide carries on
        // without a jump.
        fondoTween_ = platform::Tweens::Value(OffsetColorFondo(), to, tweenDuration, [this](float v) { OffsetColorFondo(v); });
    }
    SlideContainer(index, true);
}

// Replaces any slide under way, so two tweens never pull the container at once. releaseSwipe is
// true for a screen change; snapping back passes false and leaves _canSwipe as it was, so an
// outside screen keeps flicks off.
void MainMenuManager::SlideContainer(int index, bool releaseSwipe) {
    containerTween_.Kill();
    platform::Ref<MainMenuManager> self(this);
    containerTween_ = platform::Tweens::To([self] { return self ? self->ContainerX() : 0.0f; },
                                           [self](float x) { if (self) self->ContainerX(x); },
                                           TargetX(index), tweenDuration);
    if (releaseSwipe) containerTween_.OnComplete([self] { if (self) self->_canSwipe = true; });
}

// ---- drags ----

void MainMenuManager::OnBeginDrag(const DragEvent& e) {
    if (!dragAvailable) return;
    // OnEndDrag measures the flick's distance and speed from this position and time.
    _initialDragPosition = e.position;
    tiempoIniciaDrag = platform::Time::realtimeSinceStartup();
}

void MainMenuManager::OnDrag(const DragEvent& e) {
    if (!dragAvailable) return;
    if (!_dragging) {
        // Only horizontal travel starts a drag. The movement before the threshold is dropped, so
        // the container does not jump when it begins to follow.
        if (std::fabs(_initialDragPosition.x - e.position.x) <= _minDragDistance) return;
        _dragging = true;
    }
    platform::RectTransform* c = _screensContainer.Get();
    if (!c) return;
    // The pointer moves in screen pixels, the container in its parent's units.
    platform::RectTransform* parent = c->parentRect();
    // A 30 pixel move at a parent scale of 1.5 shifts the container 20 units. A scale that is not
    // positive counts as 1.
    float scale = parent ? parent->ScreenScale().x : 1;
    float n = static_cast<float>(std::max(1, ScreenCount()));
    float w = ContainerWidth();
    float x = ContainerX() + e.delta.x / (scale > 0 ? scale : 1);
    // The limits equal TargetX of the last and the first screen, so a drag cannot pull the strip
    // past either end. With five screens over 5000 units they are -4500 and -500.
    ContainerX(std::clamp(x, w * (0.5f - n) / n, -0.5f * w / n));
}

void MainMenuManager::OnEndDrag(const DragEvent& e) {
    if (!dragAvailable || ScreenCount() == 0) return;
    platform::Vector2 centre = platform::Canvas::ScreenSize() / 2;
    if (auto* view = GetComponent<platform::RectTransform>()) centre = view->ScreenRect().center();
    // Starts at the current screen, which therefore stays chosen if no screen can be measured. On
    // a tie the lower index wins.
    int nearest = _actualScreenIndex;
    float best = std::numeric_limits<float>::max();
    for (int i = 0; i < ScreenCount(); ++i) {
        platform::Component* s = _activarDesactivarEstos[static_cast<size_t>(i)].Get();
        if (!s) continue;
        float d = (platform::RectTransform::Of(s->gameObject())->ScreenRect().center() - centre).Magnitude();
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    _dragging = false;
    bool kept = nearest == _actualScreenIndex;
    if (kept)
        SlideContainer(_actualScreenIndex, false);
    else
        ChangeActiveScreen(nearest);

    // A flick only when the release kept the screen: otherwise it would move
    // one screen past the one the release chose.
    if (!kept || !_canSwipe) return;
    platform::Vector2 travel = e.position - _initialDragPosition;
    if (travel.Magnitude() <= _minDragDistance) return;
    // The floor avoids a division by zero when press and release share the same time.
    float seconds = std::max(platform::Time::realtimeSinceStartup() - tiempoIniciaDrag, 1e-4f);
    // Pixels per second, positive to the right. A move of 90 pixels in 0.2 s gives 450, above the
    // default 300, so the previous screen opens. At either end the clamped index is the current
    // one and the change is ignored, leaving the slide back to run.
    float speed = travel.x / seconds;
    if (speed > velocidadDeSwipe)
        ChangeActiveScreen(std::max(_actualScreenIndex - 1, 0));
    else if (speed < -velocidadDeSwipe)
        ChangeActiveScreen(std::min(_actualScreenIndex + 1, ScreenCount() - 1));
}

// ---- back key ----

// Per frame, so that a press is seen exactly once; the popup layer takes the
// key first when a dialog is open.
void MainMenuManager::Update() {
    if (!platform::Input::GetKeyDown(platform::KeyCode::Escape)) return;
    PopupsManager* popups = PopupsManager::Instance();
    if (popups && popups->PopUpOpened()) return;
    if (TransicionManager::bloqueada) return;
    if (ControlNivelesUsuario* editor = popupsEditor.Get(); editor && editor->popupsMostrados) return;
    // Takes the press only after the checks above, so one they turn away is left for others.
    if (!platform::Input::TakeBackKeyDown()) return;
    BackKey();
}

void MainMenuManager::BackKey() {
    if (_actualScreenIndex != kHomeScreen) {
        ChangeActiveScreen(kHomeScreen);
        return;
    }
    // Further presses during the delay are dropped, so only one routine waits at a time.
    if (backPending_) return;
    backPending_ = true;
    StartCoroutine(CloseOrAskToQuit());
}

platform::Routine MainMenuManager::CloseOrAskToQuit() {
    co_await platform::WaitForSeconds{kBackKeyDelay};
    // Cleared before the early exits below, or one of them would leave the back key dead on the
    // home screen.
    backPending_ = false;
    PopupsManager* popups = PopupsManager::Instance();
    if (!popups) co_return;
    // A popup may have opened during the delay; it is then closed and the quit question is not
    // asked.
    if (popups->PopUpOpened()) {
        popups->CloseLastPopUp();
        co_return;
    }
    popups->OpenPopUpConfirmAd(LanguageManager::Trad("popup_close_app"), [] {
        if (platform::Engine* e = platform::Engine::CurrentOrNull()) e->RequestQuit();
    });
}

}  // namespace game
