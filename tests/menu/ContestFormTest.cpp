// The contest's unlock and contact form in the real menu scene with the
// embedded back end: logged out it only asks to log in; the terms, the
// country question and the form follow; an empty field or a taken name
// stores nothing and brings the form back as typed; the entrant's record is
// saved and sent once as the account's player data, and is never logged or
// shown.
#include <gtest/gtest.h>

#include <thread>
#include <chrono>

#include "backend/BackendManager.h"
#include "core/content/ChallengeData.h"
#include "core/state/NetworkReachability.h"
#include "core/state/SaveData.h"
#include "core/state/SaveManager.h"
#include "menu/ChallengeUiController.h"
#include "menu/ChallengesManager.h"
#include "menu/PopupLogin.h"
#include "menu/PopupPlayerData.h"
#include "platform/engine/Log.h"
#include "platform/hosted/BackendClient.h"
#include "platform/serial/Json.h"
#include "services/PopupAgreement.h"
#include "services/PopupConfirm.h"
#include "tests/content/scenes/RoadFixture.h"

namespace {

using namespace game;

// The embedded service, except that the display-name and player-data
// requests can be left without any answer (a back end that hangs).
class HangingService : public platform::LocalBackendService {
public:
    void UpdateDisplayName(std::string name, platform::BackendCallback<std::string> done) override {
        if (!hangName) LocalBackendService::UpdateDisplayName(std::move(name), std::move(done));
    }
    void UpdateUserData(std::map<std::string, std::string> data,
                        platform::BackendCallback<platform::BackendNone> done) override {
        if (!hangData) LocalBackendService::UpdateUserData(std::move(data), std::move(done));
    }
    bool hangName = false, hangData = false;
};

class ContestFormTest : public boottest::RoadFixture {
protected:
    void SetUp() override {
        RoadFixture::SetUp();
        service = std::make_unique<HangingService>();
        platform::Backend::Install(service.get());
        ChallengesManager::_challengeIndex = 2;  // the contest
        ChallengesManager::challengesCanvasOppened = false;
        // The contest cannot be entered while the device reports no network,
        // and its card shows the unlock.
        NetworkReachability::probe = [] { return false; };
        ASSERT_NE(Boot(), nullptr);
        Tap(h->engine().FindObject("Pestania_menu_tab_challenges"));
        h->Seconds(0.5);
        Tap(h->engine().FindObject("AbrirDesafios"));
        screen = ChallengesManager::Instance();
        ASSERT_TRUE(screen && h->RunUntil([&] { return screen->IsOpen(); }, 60 * 2));
        contest = GlobalData::GetChallenge(2).get();
        ASSERT_EQ(contest->ChallengeId(), "secreto");
        ASSERT_FALSE(contest->Available());
        card = screen->Cards().at(1).Get();
        ASSERT_TRUE(card->_unlock.Get()->gameObject()->activeInHierarchy());
    }
    void TearDown() override {
        NetworkReachability::probe = nullptr;
        RoadFixture::TearDown();
        platform::Backend::Install(nullptr);
        service.reset();
        ChallengesManager::_challengeIndex = 0;
    }
    // Waits for one answer of the embedded service.
    template <class T>
    T Await(const std::function<void(platform::BackendCallback<T>)>& call) {
        bool done = false;
        T out{};
        call([&](const platform::BackendResult<T>& r) {
            EXPECT_TRUE(r.Ok()) << r.report;
            out = r.value;
            done = true;
        });
        EXPECT_TRUE(WaitReal([&] { return done; }));
        return out;
    }
    // The embedded service answers from its own thread in real time, while
    // frames run faster than that: each frame waits a little.
    bool WaitReal(const std::function<bool()>& done) {
        for (int f = 0; f < 60 * 10; ++f) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            h->Frames(1);
        }
        return done();
    }
    void LogIn() {
        Await<platform::BackendNone>([&](auto cb) { service->RegisterWithEmail("ana@example.com", "a long passphrase 9", cb); });
        Await<platform::BackendSession>([&](auto cb) { service->LoginWithEmail("ana@example.com", "a long passphrase 9", cb); });
        BackendManager::Instance->LoggedWithMail(true);
    }
    void TapUnlock() { Tap(card->_unlock.Get()->gameObject()); }
    // Logged in, the terms accepted on an earlier visit: the unlock, yes to
    // the country, and the form.
    void OpenFormLoggedIn() {
        LogIn();
        Record().agreedment = true;
        TapUnlock();
        Yes();
        h->Seconds(0.3);
        ASSERT_TRUE(Form()->isOpened);
    }
    PopupBase* Top() { return PopupsManager::Instance()->LastOpenPopup(); }
    void Yes() {
        ASSERT_NE(Top(), nullptr);
        Tap(Top()->gameObject()->FindChild("Si"));
    }
    PopupPlayerData* Form() { return PopupsManager::Instance()->Get<PopupPlayerData>(PopupName::PLAYERDATA); }
    void Fill(const std::vector<std::string>& values) {
        std::vector<platform::InputField*> fields = Form()->Fields();
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i]->interactable) fields[i]->SetText(values[i]);
    }
    void Submit() { Tap(Form()->gameObject()->FindChild("Enviar")); }
    std::string LastNotice() {
        const auto& all = h->Notices();
        return all.empty() ? std::string() : all.back().text;
    }
    PlayerInfo& Record() { return SaveManager::save->globalData.dremloChallengePlayerInfo; }
    std::string Sent() {
        auto data = Await<std::map<std::string, std::string>>(
            [&](auto cb) { service->GetUserData({PopupPlayerData::kPlayerDataKey}, cb); });
        return data.count(PopupPlayerData::kPlayerDataKey) ? data[PopupPlayerData::kPlayerDataKey] : std::string();
    }

    platform::LogCapture log;
    std::unique_ptr<HangingService> service;
    ChallengesManager* screen = nullptr;
    ChallengeData* contest = nullptr;
    ChallengeUiController* card = nullptr;
};

TEST_F(ContestFormTest, TheEntrantIsSavedAndSentOnceAfterTheFormsChecksAndNeverLogged) {
    // Logged out: only the request to log in.
    TapUnlock();
    EXPECT_EQ(LastNotice(), LanguageManager::Trad("login_challenge"));
    EXPECT_FALSE(Record().agreedment);
    // Its closing opens the account form, ready to log in.
    h->Seconds(1);
    AnswerNotice();
    auto* login = PopupsManager::Instance()->Get<PopupLogin>(PopupName::LOGIN);
    ASSERT_TRUE(login && login->isOpened);
    EXPECT_EQ(login->myAction, PopupLogin::Accion::LOGIN);
    PopupsManager::Instance()->ForceCloseLastPopUp();
    h->Seconds(1);

    LogIn();
    TapUnlock();
    ASSERT_NE(dynamic_cast<PopupAgreement*>(Top()), nullptr);
    Yes();
    EXPECT_TRUE(Record().agreedment);
    auto* ask = dynamic_cast<PopupConfirm*>(Top());
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->menuText->text, LanguageManager::Trad("are_you_argentinian"));
    Yes();
    h->Seconds(0.3);
    ASSERT_TRUE(Form()->isOpened);
    EXPECT_TRUE(Record().argentina);

    const std::vector<std::string> entrant{"ana_luz", "Ana Luz Pérez", "ana@example.com", "+54 11 5555 0101",
                                           "Av. \"Siempre\" 742", "Rosario", "30111222"};
    // One field left empty: the notice, nothing stored, the form back as typed.
    std::vector<std::string> partial = entrant;
    partial[6].clear();
    Fill(partial);
    Submit();
    EXPECT_EQ(LastNotice(), LanguageManager::Trad("settings_missing"));
    EXPECT_FALSE(Record().dni.has_value());
    EXPECT_FALSE(Record().realName.has_value());
    AnswerNotice();
    h->Seconds(0.2);
    ASSERT_TRUE(Form()->isOpened);
    EXPECT_EQ(Form()->realname->text(), entrant[1]);

    Fill(entrant);
    Submit();
    ASSERT_TRUE(WaitReal([&] { return Record().readyToPlay; }));
    h->Frames(2);
    EXPECT_EQ(LastNotice(), LanguageManager::Trad("challenge_unlocked"));
    EXPECT_EQ(BackendManager::Instance->titleDisplayName, "ana_luz");
    EXPECT_EQ(Record().realName, entrant[1]);
    EXPECT_EQ(Record().streetAdrees, entrant[4]);
    EXPECT_EQ(Record().dni, entrant[6]);
    // The record as the back end holds it: the whole record, escaped, in its order.
    const std::string sent = Sent();
    EXPECT_EQ(sent, PlayerInfoJson(Record()));
    platform::Json j = platform::Json::parse(sent);
    EXPECT_EQ(platform::JsonString(j, "streetAdrees"), entrant[4]);
    EXPECT_LT(sent.find("\"agreedment\""), sent.find("\"dni\""));

    // Done for this menu visit: the unlock does nothing more.
    AnswerNotice();
    h->Seconds(1);
    const size_t notices = h->Notices().size();
    TapUnlock();
    EXPECT_EQ(Top(), nullptr);
    EXPECT_EQ(h->Notices().size(), notices);

    // Personal data in no log line and no notice.
    ASSERT_FALSE(log.Entries().empty());
    for (const std::string& v : {entrant[1], entrant[2], entrant[3], entrant[6]}) {
        EXPECT_FALSE(log.Contains(v)) << v;
        for (const auto& n : h->Notices()) EXPECT_EQ(n.text.find(v), std::string::npos);
    }
}

TEST_F(ContestFormTest, AnsweringNoStoresNoContactDataAndALostSendCanBeRetried) {
    LogIn();
    Record().agreedment = true;  // asked once, in an earlier visit
    TapUnlock();
    auto* ask = dynamic_cast<PopupConfirm*>(Top());
    ASSERT_NE(ask, nullptr);
    Tap(ask->gameObject()->FindChild("No"));
    EXPECT_FALSE(Record().argentina);
    EXPECT_TRUE(Record().readyToPlay);
    EXPECT_FALSE(Record().dni.has_value());
    EXPECT_EQ(LastNotice(), LanguageManager::Trad("challenge_unlocked"));
    EXPECT_EQ(Sent(), "");
    AnswerNotice();

    // The next menu visit asks the country again, not the terms; a send that
    // fails leaves the entrant not ready and the form can be sent again.
    Record().readyToPlay = false;
    TapUnlock();
    ASSERT_NE(dynamic_cast<PopupConfirm*>(Top()), nullptr);
    Yes();
    h->Seconds(0.3);
    ASSERT_TRUE(Form()->isOpened);
    Fill({"ana_luz", "Ana Luz", "ana@example.com", "123", "Calle 1", "Rosario", "30111222"});
    BackendManager::Instance->titleDisplayName = "ana_luz";
    platform::Backend::Install(nullptr);
    Submit();
    h->Frames(2);
    EXPECT_EQ(LastNotice(), LanguageManager::Trad("challenge_contact_not_sent"));
    EXPECT_FALSE(Record().readyToPlay);
    AnswerNotice();
    platform::Backend::Install(service.get());
    TapUnlock();
    Yes();
    h->Seconds(0.3);
    ASSERT_TRUE(Form()->isOpened);
    EXPECT_EQ(Form()->dni->text(), "30111222") << "the form keeps what was typed";
    Submit();
    ASSERT_TRUE(WaitReal([&] { return Record().readyToPlay; }));
    EXPECT_EQ(Sent(), PlayerInfoJson(Record()));
}

TEST_F(ContestFormTest, ATakenNameStoresNothingAndAChosenNameIsNotEditable) {
    // Someone else holds the name.
    Await<platform::BackendNone>([&](auto cb) { service->RegisterWithEmail("otra@example.com", "a long passphrase 8", cb); });
    Await<platform::BackendSession>([&](auto cb) { service->LoginWithEmail("otra@example.com", "a long passphrase 8", cb); });
    Await<std::string>([&](auto cb) { service->UpdateDisplayName("ana_luz", cb); });
    Await<platform::BackendNone>([&](auto cb) { service->LogOut(cb); });
    OpenFormLoggedIn();
    EXPECT_TRUE(Form()->username->interactable);
    Fill({"ana_luz", "Ana Luz", "ana@example.com", "123", "Calle 1", "Rosario", "30111222"});
    const size_t before = h->Notices().size();
    Submit();
    ASSERT_TRUE(WaitReal([&] { return LastNotice() == LanguageManager::Trad("user_already_exists"); }));
    h->Frames(2);
    EXPECT_EQ(h->Notices().size(), before + 1) << "one notice says why";
    EXPECT_FALSE(Record().dni.has_value());
    EXPECT_FALSE(Record().readyToPlay);
    EXPECT_EQ(Sent(), "");
    AnswerNotice();
    h->Seconds(0.2);
    ASSERT_TRUE(Form()->isOpened);
    EXPECT_EQ(h->Notices().size(), before + 1);
    EXPECT_EQ(Form()->mail->text(), "ana@example.com");
    // No way to ask: the client's own reason, once, and the form back.
    platform::Backend::Install(nullptr);
    h->Seconds(1);
    Submit();
    h->Frames(2);
    EXPECT_EQ(LastNotice(), LanguageManager::Trad("settings_log_error_internet"));
    EXPECT_EQ(h->Notices().size(), before + 2);
    h->Seconds(1);
    AnswerNotice();
    h->Seconds(0.2);
    ASSERT_TRUE(Form()->isOpened);
    EXPECT_EQ(Form()->dni->text(), "30111222");
    platform::Backend::Install(service.get());
    PopupsManager::Instance()->ForceCloseLastPopUp();
    h->Seconds(1);

    // A player with a name already chosen sees it and cannot change it.
    GlobalData::AuthorName("ana_2");
    PopupsManager::Instance()->OpenPopUpPlayerData();
    EXPECT_EQ(Form()->username->text(), "ana_2");
    EXPECT_FALSE(Form()->username->interactable);
}

// Neither the display name's nor the record's request answers: each wait
// ends with a notice and the form usable again, and the entrant can send.
TEST_F(ContestFormTest, ARequestWithoutAnswerEndsWithANoticeAndTheFormUsableAgain) {
    OpenFormLoggedIn();
    Fill({"ana_luz", "Ana Luz", "ana@example.com", "123", "Calle 1", "Rosario", "30111222"});
    const float wait = Form()->maxTimeToWait;

    service->hangName = true;
    Submit();
    h->Seconds(wait - 1);
    EXPECT_TRUE(Form()->isOpened) << "the form waits for the name";
    h->Seconds(1.5);
    EXPECT_EQ(LastNotice(), LanguageManager::Trad("settings_log_error_internet"));
    EXPECT_FALSE(Record().dni.has_value());
    h->Seconds(1);
    AnswerNotice();
    h->Seconds(0.2);
    ASSERT_TRUE(Form()->isOpened);
    EXPECT_EQ(Form()->dni->text(), "30111222");

    // The name answers now; the record's send does not.
    service->hangName = false;
    service->hangData = true;
    Submit();
    ASSERT_TRUE(WaitReal([&] { return !Form()->isOpened; }));
    EXPECT_EQ(Record().dni, "30111222");
    h->Seconds(wait + 0.5f);
    EXPECT_EQ(LastNotice(), LanguageManager::Trad("challenge_contact_not_sent"));
    EXPECT_FALSE(Record().readyToPlay);
    h->Seconds(1);
    AnswerNotice();

    // A new try goes through.
    service->hangData = false;
    TapUnlock();
    Yes();
    h->Seconds(0.3);
    ASSERT_TRUE(Form()->isOpened);
    Submit();
    ASSERT_TRUE(WaitReal([&] { return Record().readyToPlay; }));
    EXPECT_EQ(Sent(), PlayerInfoJson(Record()));
}

}  // namespace
