/*
 * Runs a calendar of daily gifts: it waits out a delay on the server clock, lights the next cell,
 * pays it when pressed and then offers the same amount again for a video. Start and Update go
 * through CheckTime, which begins the wait once the clock is valid. A pressed cell reports to
 * LastRewardObtained, which advances and saves the index and restarts the wait. The notice shown
 * for the gift leads on to the video offer. The flags timeChecked and hasToWait say whether the
 * calendar is offline, counting or ready, and _canDouble guards the offer.
 */
#include "menu/DailyRewardManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "backend/AdManager.h"
#include "backend/AnalyticsManager.h"
#include "backend/NotificationManager.h"
#include "backend/ServerTimeManager.h"
#include "core/state/GlobalData.h"
#include "core/state/MngCurrency.h"
#include "platform/engine/Time.h"
#include "services/AudioManager.h"
#include "services/CurrencyFXManager.h"
#include "services/LanguageManager.h"
#include "services/PopupsManager.h"

namespace game {

namespace {

using L = LanguageManager;

void SetText(const platform::Ref<platform::Text>& t, const std::string& value) {
    if (platform::Text* text = t.Get()) text->text = value;
}
void Show(const platform::Ref<platform::GameObject>& o, bool on) {
    if (platform::GameObject* g = o.Get()) g->SetActive(on);
}
void Click() {
    if (AudioManager* a = AudioManager::Instance()) a->PlaySound(AudioId::SettingsButton);
}
bool ClockValid() {
    ServerTimeManager* clock = ServerTimeManager::Instance();
    return clock && clock->Online();
}

std::string GotGold(int gold) { return L::Trad("shop_got") + " " + std::to_string(gold) + " " + L::Trad("coins"); }
std::string GotGems(int gems) {
    return L::Trad("shop_got") + " " + std::to_string(gems) + " " + L::Trad("shop_gems");
}
std::string AndGems(int gems) {
    return "\n" + L::Trad("and") + " " + std::to_string(gems) + " " + L::Trad("shop_gems");
}

// Flies gold, gems or both towards the wallet.
void Fly(int gold, int gems) {
    CurrencyFXManager* fx = CurrencyFXManager::Instance();
    if (!fx) return;
    if (gold != 0) {
        fx->currentCurrency = CurrencyType::Oro;
        fx->DoEffect();
    }
    if (gems != 0) {
        fx->currentCurrency = CurrencyType::Gemas;
        fx->DoEffect();
    }
}

void Grant(int gold, int gems) {
    if (gold != 0) MngCurrency::AddMonedas(gold, true);
    if (gems != 0) MngCurrency::AddGemas(gems, true);
}

}  // namespace

// ---- one cell ----

void DailyRewardButton::Awake() {
    if (platform::Button* b = _rewardButton.Get()) click_ = platform::ScopedListener<>(b->onClick, [this] { OnReward(); });
}

void DailyRewardButton::SetButtonIndex(int index) {
    _buttonIndex = index;
    ChangeText();
}

// The index is zero-based while the label starts at day 1. A cell with both gold and gems shows
// just the gold amount here; the notice in OnReward names both.
void DailyRewardButton::ChangeText() {
    SetText(_dayText, L::Trad("day") + " " + std::to_string(_buttonIndex + 1));
    SetText(_obtainedText, L::Trad("obtained"));
    SetText(_rewardText, "x " + std::to_string(_goldAmount != 0 ? _goldAmount : _gemAmount));
}

void DailyRewardButton::ActivateButton() {
    _canGetReward = true;
    if (platform::Button* b = _rewardButton.Get()) b->interactable = true;
    Show(_availabilityToggle, false);
    Show(_rewardImage, true);
}

// With consumed true the cell reads as obtained; with false it is merely locked, and an earlier
// obtained mark is removed.
void DailyRewardButton::DeactivateButton(bool consumed) {
    _canGetReward = false;
    if (platform::Button* b = _rewardButton.Get()) b->interactable = false;
    Show(_availabilityToggle, true);
    Show(_obtainedContainer, consumed);
}

// Clears the obtained mark without touching _canGetReward or the button, so a cell that could be
// claimed still can be.
void DailyRewardButton::ActivateRewardImage() {
    Show(_availabilityToggle, true);
    Show(_obtainedContainer, false);
}

// Pays the cell's gift once: LastRewardObtained deactivates the lit cell, so a second press stops
// at the _canGetReward test. A gift of zero gold and zero gems opens no notice, and so no video
// offer follows it.
void DailyRewardButton::OnReward() {
    DailyRewardManager* manager = DailyRewardManager::Instance();
    if (!_canGetReward || !manager) return;
    const int gold = _goldAmount;
    const int gems = _gemAmount;
    AnalyticsManager::AddEventWithParameters("RegaloDiarioNormal_Obtained", "Dia",
                                             "Dia_" + std::to_string(_buttonIndex + 1));
    std::string notice;
    if (gold != 0 && gems != 0)
        notice = GotGold(gold) + AndGems(gems);
    else if (gold != 0)
        notice = GotGold(gold) + "!";
    else if (gems != 0)
        notice = GotGems(gems);
    if (!notice.empty()) {
        if (PopupsManager* p = PopupsManager::Instance())
            p->OpenPopUpMessage(
                notice,
                [] {
                    // The manager is looked up again when the callback runs, because the popup may
                    // outlast it. OpenVideoPopUp does nothing until LastRewardObtained has set
                    // _canDouble.
                    if (DailyRewardManager* m = DailyRewardManager::Instance()) m->OpenVideoPopUp();
                },
                true, "activar_message_coin");
    }
    manager->LastRewardObtained(gold, gems);
    Fly(gold, gems);
    Grant(gold, gems);
}

// ---- the calendar ----

void DailyRewardManager::Awake() {
    platform::ClaimSingleton(instance_, this, false);
    _popUpAnimator = gameObject()->GetComponent<platform::Animator>();
    // Each button is tied to a member function through one helper. The listeners hold this, which
    // is why OnDestroy empties clicks_.
    auto bind = [this](const platform::Ref<platform::Button>& b, void (DailyRewardManager::*f)()) {
        if (platform::Button* button = b.Get()) clicks_.emplace_back(button->onClick, [this, f] { (this->*f)(); });
    };
    bind(_openButton, &DailyRewardManager::OpenPopUp);
    bind(_bgButton, &DailyRewardManager::ClosePopUp);
    bind(_closeButton, &DailyRewardManager::ClosePopUp);
    bind(_doubleButton, &DailyRewardManager::DoubleReward);
    bind(_skipDoubleButton, &DailyRewardManager::CloseDuplicatePopUp);
}

void DailyRewardManager::OnDestroy() {
    StopTexts();
    clicks_.clear();
    platform::ReleaseSingleton(instance_, this);
}

void DailyRewardManager::Start() {
    SetUp();
    StartTexts();
    CheckTime();
}

// Runs once, from Start or from an earlier CheckTime, so the cells are prepared whichever comes
// first. Cells below the saved index are marked obtained: index 3 marks cells 0, 1 and 2.
void DailyRewardManager::SetUp() {
    if (setUp_) return;
    setUp_ = true;
    if (platform::Animator* a = _openButtonAnimator.Get()) a->SetEnabled(false);
    Show(_duplicateContainer, false);
    _rewardIndex = GlobalData::dailyRewardIndex;
    for (size_t i = 0; i < _rewardButtons.size(); ++i) {
        DailyRewardButton* cell = _rewardButtons[i].Get();
        if (!cell) continue;
        cell->SetButtonIndex(static_cast<int>(i));
        cell->DeactivateButton(static_cast<int>(i) < _rewardIndex);
    }
    // A saved index that is negative or past the last cell falls back to the first.
    if (_rewardIndex >= static_cast<int>(_rewardButtons.size()) || _rewardIndex < 0) _rewardIndex = 0;
    if (!ClockValid()) ShowOffline();
}

// Returns whether the wait has been worked out. The server time is read once, on the first valid
// answer; after that Update counts down by itself until a claim asks again.
bool DailyRewardManager::CheckTime() {
    SetUp();
    // Nothing is claimable until the server clock answers.
    if (!timeChecked && ClockValid()) {
        timeChecked = true;
        SetRemainingTime();
    }
    return timeChecked;
}

// Idle while offline or while a gift is ready. Counting uses frame time, so losing the clock
// halfway does not stop it.
void DailyRewardManager::Update() {
    if (!CheckTime() || !hasToWait) return;
    _remainingTime -= platform::Time::deltaTime();
    if (_remainingTime <= 0) {
        ActivateNextReward();
        return;
    }
    ShowCountdown();
}

void DailyRewardManager::SetRemainingTime() {
    if (!ClockValid()) return;
    // With a wait of 3600 seconds and a claim 1000 seconds ago, 2600 remain. If the claim was 5000
    // seconds ago the result is -1400, and the gift is ready at once.
    const std::int64_t since =
        ServerTimeManager::Instance()->STime().seconds - GlobalData::initialDailyRewardTime.seconds;
    // A claim time ahead of the server (a clock moved back) never waits longer than one full wait.
    const std::int64_t remaining = std::min<std::int64_t>(SecondsToNextReward() - since, SecondsToNextReward());
    _timeToReward = static_cast<float>(remaining);
    _remainingTime = _timeToReward;
    if (remaining > 0) {
        if (platform::Animator* a = _openButtonAnimator.Get()) a->SetEnabled(false);
        hasToWait = true;
        ShowCountdown();
    } else {
        ActivateNextReward();
    }
}

// Fractions are rounded down and negatives become zero: 3725.9 gives "01:02:05". Hours can go past
// 24.
std::string DailyRewardManager::FormatCountdown(float seconds) {
    const long total = std::max(0L, static_cast<long>(std::floor(seconds)));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", total / 3600, (total % 3600) / 60, total % 60);
    return buf;
}

void DailyRewardManager::ShowOffline() {
    SetText(_openButtonText, L::Trad("offline"));
    SetText(_popUpTimerText, L::Trad("offline"));
}

void DailyRewardManager::ShowCountdown() {
    _timerString = FormatCountdown(_remainingTime);
    SetText(_openButtonText, _timerString);
    Show(_availableIcon, false);
    SetText(_popUpTimerText, L::Trad("daily_next") + _timerString);
}

void DailyRewardManager::ShowReady() {
    Show(_availableIcon, true);
    _timerString = L::Trad("daily_available");
    SetText(_openButtonText, _timerString);
    SetText(_popUpTimerText, L::Trad("daily_claim"));
}

// Lights the cell at the current index and ends the wait. Clearing hasToWait keeps Update from
// coming back here every frame. With no cell at that index the texts still change to ready.
void DailyRewardManager::ActivateNextReward() {
    _remainingTime = 0;
    if (platform::Animator* a = _openButtonAnimator.Get()) a->SetEnabled(true);
    if (_rewardIndex >= 0 && _rewardIndex < static_cast<int>(_rewardButtons.size()))
        if (DailyRewardButton* cell = _rewardButtons[static_cast<size_t>(_rewardIndex)].Get()) cell->ActivateButton();
    hasToWait = false;
    ShowReady();
}

// Rewrites the texts in the current language. The status line is chosen by testing timeChecked
// before hasToWait, since hasToWait means nothing until the clock has been read.
void DailyRewardManager::ChangeText() {
    SetText(_popUpTitleText, L::Trad("daily_title"));
    SetText(_popUpExplanationText, L::Trad("daily_explanation"));
    SetText(_doubleTitle, L::Trad("daily_double_title"));
    SetText(_skipDoubleText, L::Trad("daily_double_skip"));
    if (!timeChecked)
        ShowOffline();
    else if (hasToWait)
        ShowCountdown();
    else
        ShowReady();
    for (auto& c : _rewardButtons)
        if (DailyRewardButton* cell = c.Get()) cell->ChangeText();
}

void DailyRewardManager::OpenPopUp() {
    ++aperturas;
    if (AudioManager* a = AudioManager::Instance()) a->PlaySound(AudioId::PopOptionsOpen);
    Click();
    Show(_popUpContainer, true);
    // The state is looked up first, so a controller without it simply opens the popup with no
    // animation.
    if (platform::Animator* a = _popUpAnimator.Get())
        if (a->HasState(PopUpAnimationState)) a->Play(PopUpAnimationState, -1, 0);
}

// Hides the offer without declining it: _canDouble keeps its value, unlike in CloseDuplicatePopUp.
void DailyRewardManager::ClosePopUp() {
    Click();
    Show(_duplicateContainer, false);
    Show(_popUpContainer, false);
}

// Records a claim, moves the calendar on and restarts the wait. The amounts and the index are
// stored before the index advances, because the video offer later pays and reports this gift, not
// the next one.
void DailyRewardManager::LastRewardObtained(int gold, int gems) {
    _lastRewardGold = gold;
    _lastRewardGems = gems;
    _lastRewardIndex = _rewardIndex;
    _canDouble = true;
    if (platform::Animator* a = _openButtonAnimator.Get()) a->SetEnabled(false);
    SetText(_goldText, "+" + std::to_string(gold));
    Show(_goldIcon, gold != 0);
    if (platform::Text* t = _goldText.Get()) t->gameObject()->SetActive(gold != 0);
    SetText(_gemsText, "+" + std::to_string(gems));
    Show(_gemIcon, gems != 0);
    if (platform::Text* t = _gemsText.Get()) t->gameObject()->SetActive(gems != 0);

    const int n = static_cast<int>(_rewardButtons.size());
    if (_rewardIndex >= 0 && _rewardIndex < n)
        if (DailyRewardButton* cell = _rewardButtons[static_cast<size_t>(_rewardIndex)].Get())
            cell->DeactivateButton(true);
    // After the last cell the calendar starts over: with 7 cells, index 6 becomes 7, wraps to 0,
    // and all cells lose their obtained mark, including the one just claimed.
    ++_rewardIndex;
    if (_rewardIndex >= n) {
        _rewardIndex = 0;
        for (auto& c : _rewardButtons)
            if (DailyRewardButton* cell = c.Get()) cell->DeactivateButton(false);
    }
    // The notification is set in minutes, hence the division by 60.
    if (NotificationManager* nm = NotificationManager::Instance())
        nm->SetNewNotification(SecondsToNextReward() / 60, L::Trad("notification_daily_gift"));

    // The new claim time has to be stored before SetRemainingTime below, which measures the wait
    // from it.
    GlobalData::dailyRewardIndex = _rewardIndex;
    if (ServerTimeManager* clock = ServerTimeManager::Instance()) GlobalData::initialDailyRewardTime = clock->STime();
    GlobalData::SaveDataFromOutside();
    if (ClockValid()) {
        SetRemainingTime();
    } else {
        // The clock went away since the gift was ready: wait for it again.
        timeChecked = false;
        hasToWait = false;
        ShowOffline();
    }
}

void DailyRewardManager::OpenVideoPopUp() {
    if (!_canDouble) return;
    Show(_duplicateContainer, true);
}

// Asks for the video and leaves _canDouble set. The two failure callbacks just show a message, so
// the player can try again from the same offer.
void DailyRewardManager::DoubleReward() {
    if (!_canDouble) return;
    AnalyticsManager::AddEventWithParameters("RegaloDiarioDup_BtnTouched", "Dia", Dia(_lastRewardIndex));
    AdManager* ads = AdManager::Instance();
    if (!ads) return;
    auto notice = [](const char* key) {
        if (PopupsManager* p = PopupsManager::Instance())
            p->OpenPopUpMessage(L::Trad(key), {}, true, "activar_message_gral");
    };
    ads->ShowVideoReward([this] { OnReward(); }, [notice] { notice("shop_no_video"); },
                         [notice] { notice("shop_video_before"); }, true);
}

// Clearing _canDouble ends the offer: OpenVideoPopUp will not show it again for this gift, and a
// video callback that arrives later pays nothing.
void DailyRewardManager::CloseDuplicatePopUp() {
    AnalyticsManager::AddEventWithParameters("RegaloDiarioDup_Declined", "Dia", Dia(_lastRewardIndex));
    _canDouble = false;
    Show(_duplicateContainer, false);
}

// Pays the stored amounts a second time. A gift of 50 gold was paid in full when claimed, so
// another 50 here makes 100.
void DailyRewardManager::OnReward() {
    // A second finished callback must not pay the double twice.
    if (!_canDouble) return;
    // Cleared before anything is paid, so a repeated call stops at the test above.
    _canDouble = false;
    AnalyticsManager::AddEventWithParameters("RegaloDiarioDup_Obtained", "Dia", Dia(_lastRewardIndex));
    Show(_duplicateContainer, false);
    const int gold = _lastRewardGold;
    const int gems = _lastRewardGems;
    std::string notice;
    if (gold != 0)
        notice = GotGold(gold) + (gems != 0 ? AndGems(gems) : std::string("!"));
    else if (gems != 0)
        notice = GotGems(gems);
    if (!notice.empty())
        if (PopupsManager* p = PopupsManager::Instance())
            p->OpenPopUpMessage(
                notice,
                [] {
                    if (DailyRewardManager* m = DailyRewardManager::Instance()) Show(m->_duplicateContainer, false);
                },
                true, "activar_message_coin");
    Fly(gold, gems);
    Grant(gold, gems);
}

// Takes the obtained marks off the cells and returns to the first. The saved index is not written
// here; the next claim stores it.
void DailyRewardManager::ResetRewards() {
    for (auto& c : _rewardButtons)
        if (DailyRewardButton* cell = c.Get()) cell->ActivateRewardImage();
    _rewardIndex = 0;
}

}  // namespace game
