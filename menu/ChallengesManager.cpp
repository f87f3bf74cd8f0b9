/*
 * Keeps three cards and one shared index in step: a drag or a press near a screen edge reaches
 * Navigate, which moves the index, rotates the card vector, repaints and finally snaps the cards
 * into place. An entry starts in PlayWithCurrency or PlayWithVideo, which take the challenge from
 * the index and lead through OpenChallenge to GoToChallengeLevel. SetUp must wait for the save,
 * because the contest record it points to lives inside it. Popup and ad callbacks hold a Ref to
 * the screen and test it, since they may run after the screen is gone.
 */
#include "menu/ChallengesManager.h"

#include <algorithm>
#include <random>

#include "backend/AdManager.h"
#include "backend/AnalyticsManager.h"
#include "backend/BackendManager.h"
#include "backend/ServerTimeManager.h"
#include "core/content/ChallengeData.h"
#include "core/content/SongData.h"
#include "core/state/GlobalData.h"
#include "core/state/MngCurrency.h"
#include "core/state/SaveData.h"
#include "core/state/SaveManager.h"
#include "gameplay/MngGameplay.h"
#include "menu/ChallengeUiController.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/render/Camera.h"
#include "services/AudioManager.h"
#include "services/LanguageManager.h"
#include "services/PopupsManager.h"
#include "services/TransicionManager.h"

namespace game {

namespace {

// Seconds between a yes to the country question and the call that opens the player form.
constexpr float kCountryFormDelay = 0.25f;

void Sound(AudioId id) {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound(id);
}

}  // namespace

// No per-frame update is needed: the work runs from events, routines and Invoke. An instance that
// fails to claim the singleton returns before it attaches any listener, so its buttons stay
// without an action here.
void ChallengesManager::Awake() {
    wantsUpdate_ = wantsLateUpdate_ = false;
    if (!platform::ClaimSingleton(instance_, this, false)) return;
    if (platform::Button* info = _infoButton.Get()) info->onClick.AddListener([this] { ShowInfo(); });
    if (platform::Button* back = _backButton.Get()) back->onClick.AddListener([this] { ShowChallengeCanvas(false); });
}

void ChallengesManager::OnDestroy() { platform::ReleaseSingleton(instance_, this); }

void ChallengesManager::Start() {
    if (platform::Camera* cam = platform::Camera::main()) {
        float aspect = cam->aspect();
        // Distance between card centres, by screen shape: an aspect of 0.75 gives 640, 0.5625
        // gives 500 and 0.45 gives 480. It is chosen before the routine below, which leads to
        // RelocateControllers and places the cards with it.
        _xOffSet = aspect >= 0.7f ? 640.f : aspect >= 0.55f ? 500.f : 480.f;
    }
    if (!_initialized) StartCoroutine(WaitForSave());
}

// Polls once a frame until the save exists. If it is already there the loop is skipped and SetUp
// follows without a wait.
platform::Routine ChallengesManager::WaitForSave() {
    while (!SaveManager::save) co_await platform::NextFrame{};
    SetUp();
}

void ChallengesManager::SetUp() {
    if (SaveManager::save) {
        challengeDremloPlayerInfo = &SaveManager::save->globalData.dremloChallengePlayerInfo;
        // Each menu start asks the contest's country question again.
        challengeDremloPlayerInfo->readyToPlay = false;
    }
    // The record above is taken again on a repeated call, but the cards are built once; a second
    // pass would append another three.
    if (_initialized) return;
    platform::GameObject* parent = _challengesContainer ? _challengesContainer->gameObject() : gameObject();
    // Without a template no card is made, and a null result from the template is left out of the
    // vector, so the count is checked afterwards.
    for (int i = 0; i < static_cast<int>(_challengeLevels) && cardTemplate; ++i)
        if (ChallengeUiController* card = cardTemplate(parent)) _challengeControllers.emplace_back(card);
    // A wrong count is only logged. With fewer than three cards SetChallengeUi draws nothing and
    // Navigate refuses to move, so neither indexes past the end.
    if (_challengeControllers.size() != 3)
        platform::Log::Error("ChallengesManager: {0} cartas; la pantalla usa 3", _challengeControllers.size());
    RelocateControllers();
    SetChallengeUi();
    _screenWidth = static_cast<float>(platform::Screen::width());
    _initialized = true;
}

void ChallengesManager::Restart() {
    // A cloud download or a log-out replaces the whole save tree, the
    // contest's record with it.
    challengeDremloPlayerInfo = SaveManager::save ? &SaveManager::save->globalData.dremloChallengePlayerInfo : nullptr;
    // The pointer is replaced even before the first SetUp, but there are no cards to redraw until
    // then, and SetUp draws them itself.
    if (!_initialized) return;
    SetChallengeUi();
}

// Puts the cards at rest by their place in the vector: with a spacing of 500 they stand at -500, 0
// and 500. It also ends a move by clearing _navigating and turning the card buttons back on, so
// both opening the screen and finishing a slide go through it.
void ChallengesManager::RelocateControllers() {
    for (size_t i = 0; i < _challengeControllers.size(); ++i)
        if (ChallengeUiController* card = _challengeControllers[i].Get())
            platform::RectTransform::Of(card->gameObject())->anchoredPosition = {
                (static_cast<float>(i) - 1) * _xOffSet, 0};
    _navigating = false;
    for (const auto& c : _challengeControllers)
        if (ChallengeUiController* card = c.Get()) card->TurnButtonOnOff(true);
}

void ChallengesManager::SetChallengeUi() {
    // The index is static and outlives the screen, so it is checked against the catalogue on every
    // redraw and falls back to 0 when out of range.
    if (_challengeIndex < 0 || _challengeIndex >= GlobalData::ChallengeCount()) _challengeIndex = 0;
    std::shared_ptr<ChallengeData> c = GlobalData::GetChallenge(_challengeIndex);
    _currentChallenge = c.get();
    if (!c || _challengeControllers.size() < 3) return;
    if (platform::Image* down = _gradientDown.Get()) down->color = c->BackgroundColorDown();
    if (platform::Image* up = _gradientUp.Get()) up->color = c->BackgroundColorUp();
    // Only the middle card carries a challenge; the outer two are blank until Navigate rotates one
    // of them into the middle.
    if (ChallengeUiController* l = _challengeControllers[0].Get()) l->TurnOff();
    if (ChallengeUiController* r = _challengeControllers[2].Get()) r->TurnOff();
    if (ChallengeUiController* m = _challengeControllers[1].Get()) m->SetChallengeController(c.get());
}

// ---- opening and closing ----

void ChallengesManager::ShowChallengeCanvas(bool value) {
    Sound(AudioId::SettingsButton);
    // Input is shut off at once in both directions. Opening turns it on again only after half a
    // second, so Navigate ignores swipes while the opening animation starts.
    isOpen = false;
    if (platform::Animator* a = anim.Get()) a->SetTrigger(value ? "open_popup" : "close_popup");
    // Both titles and their sprays are hidden first, so that only the one ShowTitle picks is left
    // visible.
    for (int i = 0; i < 2; ++i)
        for (const auto* a : {&title[i], &sprayTitle[i]})
            if (platform::Animator* x = a->Get()) x->gameObject()->SetActive(false);
    if (value) {
        if (platform::GameObject* play = _playThings.Get()) play->SetActive(false);
        if (platform::Image* bg = _backgroundImage.Get()) bg->gameObject()->SetActive(true);
        challengesCanvasOppened = true;
        ShowTitle(0);
        RelocateControllers();
        Invoke(
            [this] {
                if (platform::Image* i = _infoButtonImage.Get()) i->color.a = 1;
                isOpen = true;
            },
            0.5f);
    } else {
        if (platform::GameObject* play = _playThings.Get()) play->SetActive(true);
        // The background and the open flag last 0.2 seconds longer than the press, which leaves
        // the closing animation something to play over; only then does the menu title return.
        Invoke(
            [this] {
                if (platform::Image* i = _infoButtonImage.Get()) i->color.a = 0;
                if (platform::Image* bg = _backgroundImage.Get()) bg->gameObject()->SetActive(false);
                challengesCanvasOppened = false;
                ShowTitle(1);
            },
            0.2f);
    }
}

// The argument indexes two arrays of two without a check, so it must be 0 or 1.
void ChallengesManager::ShowTitle(int which) {
    if (platform::Animator* t = title[which].Get()) {
        t->gameObject()->SetActive(true);
        t->SetTrigger("empezar");
    }
    if (platform::Animator* s = sprayTitle[which].Get()) {
        s->gameObject()->SetActive(true);
        s->SetTrigger("animar_spray_title");
    }
}

// ---- browsing ----

void ChallengesManager::Navigate(int dir) {
    platform::Image* bg = _backgroundImage.Get();
    // One move at a time: a second one during a slide would rotate the vector while the cards are
    // still travelling to the places of the first.
    if (_navigating || !bg || !bg->gameObject()->activeSelf() || !isOpen || _challengeControllers.size() < 3) return;
    if (platform::Animator* line = _senLine.Get()) {
        static std::mt19937 rng{std::random_device{}()};
        // Picks one of three triggers, animar1 to animar3, from a generator seeded once for the
        // whole run.
        line->SetTrigger("animar" + std::to_string(std::uniform_int_distribution<int>(1, 3)(rng)));
    }
    _navigating = true;
    for (const auto& c : _challengeControllers)
        if (ChallengeUiController* card = c.Get()) card->TurnButtonOnOff(false);
    int count = GlobalData::ChallengeCount();
    // The index runs against the direction and wraps at both ends. With five challenges, dir 1 at
    // index 0 gives -1 and then 4, while dir -1 at index 4 gives 5 and then 0. An empty catalogue
    // ends at 0.
    _challengeIndex -= dir;
    if (_challengeIndex < 0) _challengeIndex = std::max(0, count - 1);
    if (_challengeIndex >= count) _challengeIndex = 0;
    auto& cards = _challengeControllers;
    if (dir == 1) {
        Sound(AudioId::SlideDerecha);
        // All cards move right, and the right one must reappear on the left. With a spacing of 500
        // and a speed of 0.3 it goes from 500 to 1000 in 0.15 seconds, then from -1000 to -500 in
        // 0.075, so it arrives before the other two.
        Slide(cards[0].Get(), -_xOffSet, 0, _scrollSpeed);
        Slide(cards[1].Get(), 0, _xOffSet, _scrollSpeed);
        Slide(cards[2].Get(), _xOffSet, 2 * _xOffSet, _scrollSpeed / 2);
        Slide(cards[2].Get(), -2 * _xOffSet, -_xOffSet, _scrollSpeed / 4, _scrollSpeed / 2);
        // Left, centre, right becomes right, left, centre, which makes the old left card the
        // middle one. The slides above are started first because they pick cards by their old
        // places.
        std::rotate(cards.rbegin(), cards.rbegin() + 1, cards.rend());
    } else {
        Sound(AudioId::SlideIzquierda);
        // The mirror case: the left card leaves on the left and comes back from the right, and the
        // rotation then puts the old right card in the middle.
        Slide(cards[0].Get(), -_xOffSet, -2 * _xOffSet, _scrollSpeed / 2);
        Slide(cards[0].Get(), 2 * _xOffSet, _xOffSet, _scrollSpeed / 4, _scrollSpeed / 2);
        Slide(cards[1].Get(), 0, -_xOffSet, _scrollSpeed);
        Slide(cards[2].Get(), _xOffSet, 0, _scrollSpeed);
        std::rotate(cards.begin(), cards.begin() + 1, cards.end());
    }
    // Runs after the rotation, so the new middle card is already painted as it slides in.
    SetChallengeUi();
    // Timed to the longest slide; it sets the exact resting places and allows the next move.
    Invoke([this] { RelocateControllers(); }, _scrollSpeed);
}

void ChallengesManager::Slide(ChallengeUiController* card, float from, float to, float seconds, float delay) {
    if (!card) return;
    platform::Ref<ChallengeUiController> ref = card;
    // The values are passed as arguments, not captured: a coroutine copies its parameters into its
    // own frame, while the captures would die with this temporary lambda at the first suspension.
    StartCoroutine([](platform::Ref<ChallengeUiController> c, float a, float b, float s, float wait) -> platform::Routine {
        if (wait > 0) co_await platform::WaitForSeconds{wait};
        for (float t = 0;; t += platform::Time::deltaTime()) {
            ChallengeUiController* x = c.Get();
            if (!x) co_return;
            // Linear progress capped at 1, so the last step lands exactly on the target: from -500
            // to 0 in 0.3 seconds, the card is at -250 after 0.15. A duration of zero or less
            // jumps straight to the end.
            float k = s > 0 ? std::min(1.f, t / s) : 1.f;
            platform::RectTransform::Of(x->gameObject())->anchoredPosition.x = a + (b - a) * k;
            if (k >= 1) co_return;
            co_await platform::NextFrame{};
        }
    }(ref, from, to, seconds, delay));
}

void ChallengesManager::OnDrag(const DragEvent& e) {
    // The threshold is a share of the screen width: 1280 times 0.01 is 12.8. A smaller movement
    // keeps the last direction. Drag events that arrive during a slide are dropped by Navigate, so
    // a long drag moves one card per slide.
    float threshold = _screenWidth * _minScrollDelta;
    if (e.delta.x > threshold)
        _direction = 1;
    else if (e.delta.x < -threshold)
        _direction = -1;
    Navigate(_direction);
}

void ChallengesManager::OnPointerDown(const DragEvent& e) {
    // The outer sixths of the screen act as arrows. At a width of 1200, a press below 200 shows
    // the previous challenge and one above 1000 the next; between them nothing happens.
    if (e.position.x < _screenWidth / 6)
        Navigate(1);
    else if (e.position.x > _screenWidth * 5 / 6)
        Navigate(-1);
}

// ---- entering ----

void ChallengesManager::Notice(const std::string& key, std::function<void()> then) {
    // The key is stored before the popup lookup, so it can be read even without a popup layer; in
    // that case the follow-up action does not run.
    lastMessage = key;
    if (PopupsManager* popups = PopupsManager::Instance())
        popups->OpenPopUpMessage(LanguageManager::Trad(key), std::move(then), true, "activar_message_gral");
}

void ChallengesManager::ShowInfo() { Notice("challenge_rules"); }

bool ChallengesManager::CheckSecretTime(bool video) {
    // Only the challenge with this id depends on the clock. A confirmed answer is remembered in
    // timeChecked until GoToChallengeLevel clears it.
    if (timeChecked || !_currentChallenge || _currentChallenge->ChallengeId() != "secreto") return true;
    ServerTimeManager* clock = ServerTimeManager::Instance();
    if (clock && clock->Online()) {
        timeChecked = true;
        return true;
    }
    if (!clock) {
        Notice("check_internet_connection");
        return false;
    }
    // A press during a running check starts no second one; the first wait repeats the operation it
    // was started for.
    if (_waitServerTime != 0) return false;
    clock->CheckAgain();
    // The routine waits at least one frame before it zeroes this handle, so the reset cannot come
    // before the assignment.
    _waitServerTime = StartCoroutine(WaitForClock(video));
    return false;
}

// An offline clock keeps retrying, so the wait is for the answer to this
// check, not for the clock to stop checking.
platform::Routine ChallengesManager::WaitForClock(bool video) {
    // The backend is looked up again on each pass, so the loop also ends if the instance
    // disappears during the wait.
    for (BackendManager* b = BackendManager::Instance; b && !b->TimeUpdated(); b = BackendManager::Instance)
        co_await platform::NextFrame{};
    co_await platform::NextFrame{};  // the clock reads the answer in its frame
    // Cleared before either outcome, so that after a failure the next press can start a new check.
    _waitServerTime = 0;
    ServerTimeManager* clock = ServerTimeManager::Instance();
    if (clock && clock->Online()) {
        // Set before the operation is repeated, which makes CheckSecretTime pass at once instead
        // of starting another wait.
        timeChecked = true;
        if (video)
            PlayWithVideo();
        else
            PlayWithCurrency();
    } else {
        Notice("check_internet_connection");
    }
}

bool ChallengesManager::PlayWithCurrency() {
    lastMessage.clear();
    // Fetched again by index, so the entry is charged for the challenge shown now and not for a
    // pointer kept from an earlier redraw.
    _currentChallenge = GlobalData::GetChallenge(_challengeIndex).get();
    ChallengeData* c = _currentChallenge;
    if (!c || !c->Available()) return false;
    if (!CheckSecretTime(false)) return false;
    int cost = c->EntryCost();
    bool gemas = c->EntryCurrency() == CurrencyType::Gemas;
    // Captures by value because the confirm callback keeps a copy and runs it after this method
    // has returned. The first argument of CanBuy is the gold amount and the second the gems.
    auto covered = [cost, gemas] { return gemas ? MngCurrency::CanBuy(0, cost) : MngCurrency::CanBuy(cost, 0); };
    if (!covered()) {
        Notice(gemas ? "shop_not_gems" : "shop_not_gold");
        return false;
    }
    PopupsManager* popups = PopupsManager::Instance();
    if (!popups) {
        Pay(cost, gemas);
        OpenChallenge();
        return true;
    }
    platform::Ref<ChallengesManager> self = this;
    popups->OpenPopUpConfirm(
        LanguageManager::TradFormat("challenge_price", cost, LanguageManager::Trad(gemas ? "gems" : "coins")),
        [self, cost, gemas, covered] {
            ChallengesManager* m = self.Get();
            if (!m) return;
            // The wallet may have changed while the question was up.
            if (!covered()) {
                m->Notice(gemas ? "shop_not_gems" : "shop_not_gold");
                return;
            }
            // The price is taken at once and the challenge opens after the popup's delay.
            m->Pay(cost, gemas);
            m->Invoke([m] { m->OpenChallenge(); }, PopupsManager::kPayActionDelay);
        },
        [] {});
    return true;
}

void ChallengesManager::Pay(int cost, bool gemas) {
    // Remembers that this entry was bought; GoToChallengeLevel reports it to analytics.
    // PlayWithVideo sets it to false.
    _paying = true;
    if (gemas)
        MngCurrency::RestGemas(cost, true);
    else
        MngCurrency::RestMonedas(cost, true);
}

void ChallengesManager::PlayWithVideo() {
    _currentChallenge = GlobalData::GetChallenge(_challengeIndex).get();
    // _buttonPressed blocks a second ad request while one is pending. It is set just before the
    // video is asked for and cleared by OpenChallenge or by either failure callback.
    if (!_currentChallenge || !_currentChallenge->Available() || !CheckSecretTime(true) || _buttonPressed) return;
    AdManager* ads = AdManager::Instance();
    if (!ads) {
        Notice("shop_no_video");
        return;
    }
    _paying = false;
    _buttonPressed = true;
    platform::Ref<ChallengesManager> self = this;
    // Of the three callbacks only the first opens the challenge; the other two free the button and
    // each show their own notice.
    ads->ShowVideoReward(
        [self] {
            if (ChallengesManager* m = self.Get()) m->OpenChallenge();
        },
        [self] {
            if (ChallengesManager* m = self.Get()) {
                m->_buttonPressed = false;
                m->Notice("shop_no_video");
            }
        },
        [self] {
            if (ChallengesManager* m = self.Get()) {
                m->_buttonPressed = false;
                m->Notice("shop_video_before");
            }
        },
        true);
}

void ChallengesManager::OpenChallenge() {
    platform::Log::Message("El Challenge index es: " + std::to_string(_challengeIndex));
    ChallengeData* c = GlobalData::UnlockNewChallenge(_challengeIndex);
    // Cleared before the null check, so a failed unlock does not leave the video button blocked.
    _buttonPressed = false;
    if (!c) return;
    // Set by hand because the text needs the challenge name filled in, while Notice translates a
    // bare key.
    lastMessage = "begin_challenge";
    if (PopupsManager* popups = PopupsManager::Instance()) {
        platform::Ref<ChallengesManager> self = this;
        popups->OpenPopUpMessage(LanguageManager::TradFormat("begin_challenge", c->ChallengeScreenName()),
                                 [self] {
                                     if (ChallengesManager* m = self.Get()) m->GoToChallengeLevel();
                                 },
                                 true, "activar_message_gral");
    }
}

void ChallengesManager::ContinueChallenge() {
    _currentChallenge = GlobalData::GetChallenge(_challengeIndex).get();
    // A run already entered costs nothing and skips the clock check, but it must still be active
    // and be accepted by GlobalData before the stage starts.
    if (!_currentChallenge || !_currentChallenge->Active()) return;
    if (!GlobalData::ContinueChallenge(_challengeIndex)) return;
    GoToChallengeLevel();
}

void ChallengesManager::GoToChallengeLevel() {
    // The clock confirmation serves one entry; the next one has to ask again.
    timeChecked = false;
    GlobalData::ModoDeNivel(LevelMode::Challenge);
    MngGameplay::elegirModoDeJuego = MngGameplay::ModoDeJuego::Jugando;
    ChallengeData* c = GlobalData::CurrentChallenge();
    if (!c) return;
    AnalyticsManager::AddChallengeBegin(c->ChallengeId(), _paying);
    AnalyticsManager::AddEventWithParameters("ChallengeBegin_2", "challenge_name", c->ChallengeId());
    if (SongData* song = GlobalData::CurrentSong()) TransicionManager::IniciarTransicion(song->strSceneForSong, 0, false);
}

// ---- the contest ----

void ChallengesManager::UnlockChallenge() {
    PlayerInfo* info = challengeDremloPlayerInfo;
    BackendManager* backend = BackendManager::Instance;
    // The steps are login, agreement and country question, in that order. The login branch only
    // offers the popup, so the player must press again once logged in.
    if (!backend || !backend->isLogged) {
        Notice("login_challenge", [] {
            if (PopupsManager* p = PopupsManager::Instance()) p->OpenPopupLogin(PopupLoginAccion::LOGIN);
        });
        return;
    }
    if (!info) return;
    if (!info->agreedment) {
        if (PopupsManager* popups = PopupsManager::Instance()) {
            platform::Ref<ChallengesManager> self = this;
            popups->OpenPopUpAgreement("", [self] {
                if (ChallengesManager* m = self.Get()) m->OnAgreement();
            });
        }
        return;
    }
    // The country question has already been answered since SetUp last reset the flag.
    if (info->readyToPlay) return;
    CountryQuestion();
}

void ChallengesManager::OnAgreement() {
    if (!challengeDremloPlayerInfo) return;
    challengeDremloPlayerInfo->agreedment = true;
    // The acceptance is sent to the save before the next question, so leaving at that point does
    // not depend on an answer to it.
    if (SaveManager* saves = SaveManager::Instance) saves->SaveGameData(false);
    CountryQuestion();
}

void ChallengesManager::CountryQuestion() {
    PopupsManager* popups = PopupsManager::Instance();
    if (!popups) return;
    platform::Ref<ChallengesManager> self = this;
    popups->OpenPopUpConfirm(
        LanguageManager::Trad("are_you_argentinian"),
        [self] {
            if (ChallengesManager* m = self.Get()) m->Invoke([m] { m->OnPlayerFromArgentina(); }, kCountryFormDelay);
        },
        [self] {
            ChallengesManager* m = self.Get();
            if (!m || !m->challengeDremloPlayerInfo) return;
            // A no needs no form, so this branch completes the unlock: it marks the record ready,
            // saves, tells the player and redraws the cards.
            m->challengeDremloPlayerInfo->argentina = false;
            m->challengeDremloPlayerInfo->readyToPlay = true;
            if (SaveManager* saves = SaveManager::Instance) saves->SaveGameData(false);
            m->Notice("challenge_unlocked");
            m->Restart();
        });
}

void ChallengesManager::OnPlayerFromArgentina() {
    if (!challengeDremloPlayerInfo) return;
    // Unlike the no answer, this leaves readyToPlay as it was; until something sets it,
    // UnlockChallenge asks the question again.
    challengeDremloPlayerInfo->argentina = true;
    if (PopupsManager* popups = PopupsManager::Instance()) popups->OpenPopUpPlayerData();
}

}  // namespace game
