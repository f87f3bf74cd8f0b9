/*
 * Shows the leaderboards for classic levels, challenges and the online ranking, behind a gate that
 * asks for an account and a display name. A tab change picks a target button, and
 * DisplayLevelRanking then either shows the board that button already holds or requests it and
 * starts a routine that waits for the answer. The active button, the current tab and the running
 * fetch are shared state that the methods must change in step. Scores waiting for upload take over
 * the position line until they are sent.
 */
#include "menu/HighScoreManager.h"

#include <algorithm>

#include "backend/BackendManager.h"
#include "core/content/ChallengeData.h"
#include "core/state/GlobalData.h"
#include "menu/MainMenuManager.h"
#include "menu/RankPositionController.h"
#include "menu/RankingLevelSelector.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "services/LanguageManager.h"
#include "services/PopupLoginAccion.h"
#include "services/PopupsManager.h"

namespace game {

namespace {
// These helpers skip references that are not set, so callers need not check each scene object.
void Show(const platform::Ref<platform::GameObject>& o, bool on) {
    if (platform::GameObject* g = o.Get()) g->SetActive(on);
}
template <class T>
void ShowOf(const platform::Ref<T>& c, bool on) {
    if (T* t = c.Get()) t->gameObject()->SetActive(on);
}
void Put(const platform::Ref<platform::Text>& t, const std::string& text) {
    if (platform::Text* x = t.Get()) x->text = text;
}
constexpr int kPlaceholderButtons = 3;
}  // namespace

void HighScoreManager::Awake() {
    // An instance that fails to claim the singleton stops here and gets no click listener.
    if (!platform::ClaimSingleton(Instance, this, false)) return;
    if (platform::Button* b = _positionBg.Get())
        b->onClick.AddListener([self = platform::Ref<HighScoreManager>(this)] {
            if (HighScoreManager* m = self.Get()) m->UploadScores();
        });
    Show(_uploadImage, false);
}

void HighScoreManager::OnDestroy() {
    StopTexts();
    platform::ReleaseSingleton(Instance, this);
}

void HighScoreManager::OnEnable() {
    if (!_initialized) {
        // The scene sets the screen up the first time the hub shows it.
        MainMenuManager* hub = MainMenuManager::Instance();
        // Being enabled is not enough for the first setup: the hub must also name this screen as
        // the active one. Otherwise a later OnEnable tries again.
        if (!hub || hub->ActivoActual() != this) return;
        Initialize();
        return;
    }
    // OnDisable faded the active button off, so it is faded on again here.
    if (RankingLevelSelector* s = _activeSelector.Get()) SelectLater(s);
    // Holds a button only if leaving the screen cut its fetch short. Otherwise it is null, and
    // outside the classic tab the display call below does nothing, which leaves the current board
    // in place.
    RankingLevelSelector* interrupted = interrupted_.Get();
    interrupted_ = nullptr;
    if (currentRanking == Ranking::Classic)
        DisplayLevelRanking(CurrentLevelSelector(), true);
    else
        DisplayLevelRanking(interrupted, true);
}

void HighScoreManager::OnDisable() {
    // A fade-on still pending would otherwise light the button after it has been faded off.
    CancelInvoke(selectLater_);
    if (RankingLevelSelector* s = _activeSelector.Get()) s->FadeOff();
    // The fetch routine ends with the screen; its button is no longer the
    // active one, so coming back fetches its board again.
    if (checking) {
        StopFetch();
        interrupted_ = _activeSelector;
        _activeSelector = nullptr;
    }
}

void HighScoreManager::Initialize() {
    if (_initialized) return;
    _initialized = true;
    StartTexts();
    if (platform::InputField* in = inputText.Get())
        in->SetTextWithoutNotify(!GlobalData::authorName.empty() ? GlobalData::legacyAuthorName : std::string());
    Put(_placeHolderText, LanguageManager::Trad("settings_name"));
    Put(_failureText, LanguageManager::Trad("rankings_error"));
    ShowOf(_failureText, false);
    Show(_loadingImage, false);
    Show(_highScoreContainer, false);

    ChangeText();
    // Runs before the strips are built because it can clear _hasToUpload, which a won challenge
    // may set again further down.
    CheckWhatToShow();

    const float spacing = _horizontalLayout ? _horizontalLayout.Get()->spacing : 0;
    // The classic strip, in display order.
    if (platform::RectTransform* strip = _selectorsContainer.Get(); strip && _rankingButtonPrefab) {
        const int n = GlobalData::CampaniaCount();
        float plantilla = 0;
        for (int p = 0; p < n; ++p) {
            // p is the place in the strip; GetIndiceReordenado turns it into the level's index in
            // the campaign data.
            CampaniaData::NivelDeCampania* level = GlobalData::GetNivelDeCampania(GlobalData::GetIndiceReordenado(p));
            RankingLevelSelector* b = _rankingButtonPrefab(strip->gameObject());
            if (!b || !level) continue;
            b->SetRankingButton(*level, p + 1);
            plantilla = b->RectTransform()->sizeDelta.x;
            _levelSelectors.emplace_back(b);
        }
        if (AnyLevelToUpload()) ActiveUploadButton();
        // Counts the buttons really added, since levels or buttons that came back null were
        // skipped.
        const int count = static_cast<int>(_levelSelectors.size());
        // Ten buttons 200 wide with a spacing of 20 make a strip of 2200 and a step of 220 per
        // button, which MoveStrip uses later.
        strip->sizeDelta.x = (plantilla + spacing) * static_cast<float>(count);
        _selectorWidth = count > 0 ? strip->sizeDelta.x / static_cast<float>(count) : 0;
    }
    // The challenge strip, then three buttons announcing challenges to come.
    if (platform::RectTransform* strip = _selectorsChallengeContainer.Get(); strip && _challengeButtonPrefab) {
        float plantilla = 0;
        bool toUpload = false;
        for (int i = 0; i < GlobalData::ChallengeCount(); ++i) {
            std::shared_ptr<ChallengeData> c = GlobalData::GetChallenge(i);
            RankingLevelSelector* b = _challengeButtonPrefab(strip->gameObject());
            if (!b || !c) continue;
            b->SetRankingButton(*c);
            plantilla = b->RectTransform()->sizeDelta.x;
            _levelChallengeSelectors.emplace_back(b);
            // Only a won challenge has a score to upload.
            if (!c->EnNube() && c->TimesWon() > 0) toUpload = true;
        }
        for (int i = 0; i < kPlaceholderButtons; ++i)
            if (RankingLevelSelector* b = _challengeButtonPrefab(strip->gameObject())) {
                b->SetPlaceholder();
                plantilla = b->RectTransform()->sizeDelta.x;
                _levelChallengeSelectors.emplace_back(b);
            }
        if (toUpload) ActiveUploadButton();
        const int count = static_cast<int>(_levelChallengeSelectors.size());
        // The strip is at least 600 wide, and the step is taken from the final width: three
        // buttons of 150 with a spacing of 20 need 510, so the strip becomes 600 and the step 200.
        strip->sizeDelta.x = std::max(600.0f, (plantilla + spacing) * static_cast<float>(count));
        _challengeSelectorWidth = count > 0 ? strip->sizeDelta.x / static_cast<float>(count) : 0;
    }

    // The tab's look, then the board of the current campaign position.
    CurrentRanking(Ranking::Classic);
    DisplayLevelRanking(CurrentLevelSelector(), true);
}

RankingLevelSelector* HighScoreManager::CurrentLevelSelector() const {
    // Gives null when no button matches the current campaign position, or when the strip has not
    // been built; DisplayLevelRanking ignores a null selector.
    for (const auto& r : _levelSelectors)
        if (RankingLevelSelector* s = r.Get(); s && s->Index() == GlobalData::nivelDeCampaniaActualIndex) return s;
    return nullptr;
}

bool HighScoreManager::AnyLevelToUpload() const {
    // A level counts when it is completed but not yet in the cloud. Challenges are not looked at
    // here; Initialize checks them while building their strip.
    for (int i = 0; i < GlobalData::CampaniaCount(); ++i)
        if (CampaniaData::NivelDeCampania* l = GlobalData::GetNivelDeCampania(i); l && l->Completado() && !l->EnNube())
            return true;
    return false;
}

// ---- tabs ----

void HighScoreManager::ChangeRankingToShow(int value) {
    // Checked before the cast, so a number outside the three tabs changes nothing.
    if (value < 0 || value > 2) return;
    CurrentRanking(static_cast<Ranking>(value));
}

void HighScoreManager::CurrentRanking(Ranking value) {
    auto tab = [&](const platform::Ref<platform::Image>& img, bool on) {
        if (platform::Image* i = img.Get()) i->color = on ? _selected : _deselected;
    };
    // The target is worked out first, then the old selection is dropped, then the tab is switched,
    // and only then is the board displayed. The order matters because LeaderboardName, TitleFor
    // and MoveStrip all read currentRanking.
    RankingLevelSelector* target = nullptr;
    switch (value) {
        case Ranking::Classic:
            Show(classicScrollContainer, true);
            Show(challengeScrollContainer, false);
            target = CurrentLevelSelector();
            break;
        case Ranking::Online:
            Show(classicScrollContainer, false);
            Show(challengeScrollContainer, false);
            // The online ranking has no strip, so one hidden button is created on first use and
            // kept. It holds the board and lets this tab go through the same display path as the
            // others.
            if (!onlineRanking && _rankingButtonPrefab) {
                onlineRanking = _rankingButtonPrefab(gameObject());
                if (RankingLevelSelector* o = onlineRanking.Get()) o->gameObject()->SetActive(false);
            }
            target = onlineRanking.Get();
            break;
        case Ranking::Challenge:
            Show(classicScrollContainer, false);
            Show(challengeScrollContainer, true);
            target = _levelChallengeSelectors.empty() ? nullptr : _levelChallengeSelectors.front().Get();
            break;
        default:
            return;
    }
    if (RankingLevelSelector* s = _activeSelector.Get()) s->FadeOff();
    // The old button is left; the new one is chosen below.
    _activeSelector = nullptr;
    currentRanking = value;
    tab(_buttonClassicImage, value == Ranking::Classic);
    tab(_buttonChallengeImage, value == Ranking::Challenge);
    tab(_buttonOnlineImage, value == Ranking::Online);
    DisplayLevelRanking(target, true);
}

// ---- one leaderboard ----

std::string HighScoreManager::LeaderboardName(const RankingLevelSelector& s) const {
    switch (currentRanking) {
        case Ranking::Classic:
            // The request uses the reordered index while the title uses the place in the strip. If
            // Index() is 2 and maps to 5, the board is level_classic_6 but the title says level 3.
            return "level_classic_" + std::to_string(GlobalData::GetIndiceReordenado(s.Index()) + 1);
        case Ranking::Challenge:
            return "challenge_" + s.RankingId();
        case Ranking::Online:
            return "online_normal";
    }
    return {};
}

std::string HighScoreManager::TitleFor(const RankingLevelSelector& s) const {
    switch (currentRanking) {
        case Ranking::Classic:
            return LanguageManager::Trad("level") + " " + std::to_string(s.Index() + 1) + ": " + s.RankingName();
        case Ranking::Challenge:
            return LanguageManager::Trad("challenge") + " " + s.RankingName();
        case Ranking::Online:
            return LanguageManager::Trad("rankings_weekly");
    }
    return {};
}

void HighScoreManager::SelectLater(RankingLevelSelector* selector) {
    // At most one delayed fade-on is pending, so quick changes of selection light only the latest
    // button.
    CancelInvoke(selectLater_);
    selectLater_ = Invoke(
        [self = platform::Ref<HighScoreManager>(this), sel = platform::Ref<RankingLevelSelector>(selector)] {
            HighScoreManager* m = self.Get();
            RankingLevelSelector* s = sel.Get();
            // The selection may have been cleared or changed during the delay, so the button is
            // lit only if it is still the active one.
            if (m && s && m->_activeSelector.Get() == s) s->FadeOn();
        },
        0.1f);
}

void HighScoreManager::MoveStrip(RankingLevelSelector* selector) {
    const bool challenge = currentRanking == Ranking::Challenge;
    const auto& list = challenge ? _levelChallengeSelectors : _levelSelectors;
    platform::RectTransform* strip = (challenge ? _selectorsChallengeContainer : _selectorsContainer).Get();
    if (!strip) return;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& r) { return r.Get() == selector; });
    // A button outside the current list, or null, leaves the strip where it is.
    if (it == list.end()) return;
    const int n = static_cast<int>(list.size());
    const int i = static_cast<int>(it - list.begin());
    const float w = challenge ? _challengeSelectorWidth : _selectorWidth;
    // Shifts the strip one step per button. With 10 buttons and a step of 220, button 0 gives 110
    // + 220 * 4 = 990, button 4 gives 110 and button 5 gives -110.
    strip->anchoredPosition.x = w * 0.5f + w * static_cast<float>(n / 2 - i - 1);
}

void HighScoreManager::StopFetch() {
    // checking is 0 with no fetch, -1 while the routine is being started and has no id yet, and
    // otherwise the routine's id. Only a real id can be stopped.
    if (checking > 0) StopCoroutine(checking);
    checking = 0;
}

void HighScoreManager::DisplayLevelRanking(RankingLevelSelector* selector, bool move) {
    // Choosing the active button again does nothing, so callers that want its board fetched anew
    // must clear _activeSelector first, as OnDisable does.
    if (!selector || selector == _activeSelector.Get()) return;
    // The running fetch is dropped: the next request's answer replaces its own.
    if (checking) StopFetch();
    if (RankingLevelSelector* old = _activeSelector.Get()) old->FadeOff();
    _activeSelector = selector;
    SelectLater(selector);
    if (move && currentRanking != Ranking::Online) MoveStrip(selector);
    Put(_titleText, LanguageManager::Trad("loading") + "...");
    // While an upload is due this line carries the upload message and must not be blanked.
    if (!_hasToUpload) Put(_rankingPositionText, "");
    // A board fetched earlier is kept in its button, so going back to it needs no request and no
    // loading image.
    if (selector->DataSet()) {
        DisplayRanking(selector->MyLeaderboard());
        return;
    }
    const std::string name = LeaderboardName(*selector);
    Show(_highScoreContainer, false);
    ShowOf(_failureText, false);
    Show(_loadingImage, true);
    // The wait is a member shared by all fetches, so each request starts it from zero.
    _timeWaited = 0;
    BackendManager* b = BackendManager::Instance;
    if (!b) {
        ShowFailure();
        return;
    }
    // Sent before the routine starts, because the routine gives up as soon as the back end's
    // current board id differs from this name.
    b->RequestLeaderboard(name, kRows);
    checking = -1;  // the routine may end before it returns
    int id = StartCoroutine(CheckLevelRanking(name));
    // If the routine has already finished it has set checking to 0. Storing the id then would make
    // a finished fetch look as if it were still running.
    if (checking == -1) checking = id;
}

// The name is taken by value because the coroutine outlives the caller's local string; a reference
// would dangle after the first wait.
platform::Routine HighScoreManager::CheckLevelRanking(std::string leaderboardName) {
    // Only the answer to this request counts: a later request of anyone else
    // takes the flags over, and this one is then abandoned.
    auto mine = [&] {
        BackendManager* b = BackendManager::Instance;
        return b && b->rankingLeaderboardId == leaderboardName;
    };
    auto answered = [&] { return mine() && BackendManager::Instance->RankingRequestDone; };
    // Ends when the answer arrives, when another request takes over, or when the time limit is
    // reached.
    while (mine() && !answered() && _timeWaited < _maxTimeToWait) {
        _timeWaited += platform::Time::deltaTime();
        co_await platform::EndOfFrame{};
    }
    // Cleared before the result is shown, so that OnDisable and the next selection do not try to
    // stop a routine that is ending by itself.
    checking = 0;
    BackendManager* b = BackendManager::Instance;
    RankingLevelSelector* s = _activeSelector.Get();
    // answered() comes first because it is false when there is no back end, which keeps b from
    // being read as null. An answer that arrives only as the limit is reached still counts as a
    // failure.
    if (!answered() || _timeWaited >= _maxTimeToWait || !b->RankingSuccess || !s) {
        ShowFailure();
        co_return;
    }
    // The board is stored in the button first and displayed from there, so the next visit finds
    // DataSet() true.
    s->SetData(b->CurrentLeaderboard);
    DisplayRanking(s->MyLeaderboard());
}

void HighScoreManager::ShowFailure() {
    Show(_loadingImage, false);
    ShowOf(_failureText, true);
    Show(_highScoreContainer, false);
}

std::string HighScoreManager::PositionLine(const std::vector<LeaderboardEntry>& board) const {
    BackendManager* b = BackendManager::Instance;
    const std::string me = b ? b->titleDisplayName : std::string();
    auto own = std::find_if(board.begin(), board.end(),
                            [&](const LeaderboardEntry& e) { return !me.empty() && e.displayName == me; });
    // An entry with the value 0 counts as not ranked. Positions start at 0, so position 4 is shown
    // as 5.
    if (own != board.end() && own->value != 0) return LanguageManager::TradFormat("rankings_your", own->position + 1);
    return LanguageManager::Trad("rankings_not_ranked");
}

void HighScoreManager::DisplayRanking(const std::vector<LeaderboardEntry>& board) {
    BackendManager* b = BackendManager::Instance;
    const std::string me = b ? b->titleDisplayName : std::string();
    // Goes by the rows on screen, not by the board: entries beyond the last row are left out, and
    // rows beyond the board's end are shown empty. An empty display name marks no row as the
    // player's own.
    for (size_t k = 0; k < _rankDisplays.size(); ++k) {
        RankPositionController* row = _rankDisplays[k].Get();
        if (!row) continue;
        const int rank = static_cast<int>(k) + 1;
        if (k < board.size())
            row->SetRank(rank, board[k].displayName, board[k].value, !me.empty() && board[k].displayName == me);
        else
            row->SetEmptyRank(rank);
    }
    if (!_hasToUpload) {
        const std::string line = PositionLine(board);
        // Whether the player is ranked is read back from the text, so this key must stay the same
        // as the one PositionLine returns for an unranked player.
        _isPlayerRanked = line != LanguageManager::Trad("rankings_not_ranked");
        Put(_rankingPositionText, line);
    }
    if (RankingLevelSelector* s = _activeSelector.Get()) Put(_titleText, TitleFor(*s));
    ShowOf(_failureText, false);
    Show(_loadingImage, false);
    Show(_highScoreContainer, true);
}

// ---- the account gate and the upload ----

void HighScoreManager::CheckWhatToShow() {
    // Starts with the popup in front and brings up the board only for a mail login with a display
    // name. A mail login without a name is asked for one, and anyone else gets the account popup.
    Show(_highScore, false);
    Show(_popupBack, true);
    BackendManager* b = BackendManager::Instance;
    const bool mail = b && b->LoggedWithMail();
    if (mail && !b->titleDisplayName.empty()) {
        Show(_popupBack, false);
        Show(_highScore, true);
        if (AnyLevelToUpload()) {
            ActiveUploadButton();
        } else {
            Show(_uploadImage, false);
            // Gives the position line back to the ranking text, which DisplayRanking writes only
            // while this flag is off.
            _hasToUpload = false;
        }
    } else if (mail) {
        Show(_createAccountPopup, false);
        Show(_displayNamePopup, true);
    } else {
        Show(_createAccountPopup, true);
        Show(_displayNamePopup, false);
    }
}

void HighScoreManager::ActiveUploadButton() {
    // Safe to repeat: Initialize can reach it through the account check and again for each strip.
    _hasToUpload = true;
    Put(_rankingPositionText, LanguageManager::Trad("rankings_must_upload"));
    Show(_uploadImage, true);
}

void HighScoreManager::UploadScores() {
    if (!_hasToUpload) return;
    if (GlobalData* g = GlobalData::Singleton()) g->CheckForLevelsOnCloud();
    Show(_uploadImage, false);
    // With the flag down, further clicks are ignored until ActiveUploadButton raises it again.
    _hasToUpload = false;
}

// ---- the display name ----

void HighScoreManager::CrearDisplayName() {
    PopupsManager* popups = PopupsManager::Instance();
    // The name is copied now and captured by the confirm callback, so editing the field while the
    // question is open does not change what is sent.
    const std::string name = inputText ? inputText.Get()->text() : std::string();
    if (name.empty()) {
        if (popups) popups->OpenPopUpMessage(LanguageManager::Trad("empty_username"), {}, true, "activar_message_gral");
        return;
    }
    if (!popups) return;
    popups->OpenPopUpConfirm(LanguageManager::Trad("confirm_username"),
                             [self = platform::Ref<HighScoreManager>(this), name] {
                                 BackendManager* b = BackendManager::Instance;
                                 // The screen or the back end may be gone by the time the player
                                 // confirms, so both are checked again.
                                 if (!b || !self) return;
                                 // A refusal shows the back end's own notice.
                                 b->UpdateDisplayName(
                                     name,
                                     [self] {
                                         // Once the name is accepted the gate is evaluated again,
                                         // which can replace the name popup with the board.
                                         if (HighScoreManager* m = self.Get()) m->CheckWhatToShow();
                                     },
                                     {});
                             });
}

void HighScoreManager::Register() {
    if (PopupsManager* p = PopupsManager::Instance()) p->OpenPopupLogin(PopupLoginAccion::REGISTER);
}

void HighScoreManager::Login() {
    if (PopupsManager* p = PopupsManager::Instance()) p->OpenPopupLogin(PopupLoginAccion::LOGIN);
}

void HighScoreManager::OnSelectTextBox() { Put(_placeHolderText, ""); }

void HighScoreManager::OnDeselectTextBox() { Put(_placeHolderText, LanguageManager::Trad("settings_name")); }

void HighScoreManager::ChangeText() {
    Put(_placeHolderText, LanguageManager::Trad("settings_name"));
    Put(_popupAccountText, LanguageManager::Trad("create_account_ranking"));
    Put(_popupDisplayNameText, LanguageManager::Trad("create_name_ranking"));
    Put(_registerButtonText, LanguageManager::Trad("settings_register"));
    Put(_logInButtonText, LanguageManager::Trad("settings_log"));
    Put(_continueText, LanguageManager::Trad("settings_continue"));
    Put(_failureText, LanguageManager::Trad("rankings_error"));
    Put(_buttonClassicText, LanguageManager::Trad("classics"));
    Put(_buttonChallengeText, LanguageManager::Trad("challenges"));
    RankingLevelSelector* s = _activeSelector.Get();
    // With no active button there is no title or position to translate; the fixed labels above are
    // already done.
    if (!s) return;
    Put(_titleText, TitleFor(*s));
    // Follows the same rule as the display path: the upload message has priority over the player's
    // position.
    if (_hasToUpload)
        Put(_rankingPositionText, LanguageManager::Trad("rankings_must_upload"));
    else
        Put(_rankingPositionText, PositionLine(s->MyLeaderboard()));
}

}  // namespace game
