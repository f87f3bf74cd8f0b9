#include "menu/PopupPlayerData.h"

#include "backend/BackendManager.h"
#include "core/state/GlobalData.h"
#include "core/state/SaveData.h"
#include "core/state/SaveManager.h"
#include "menu/ChallengesManager.h"
#include "platform/engine/Log.h"
#include "services/LanguageManager.h"
#include "services/PopupsManager.h"

namespace game {

// Entries may be null. ClosePopup skips those, while OnSubmitButton counts them as unfilled.
std::vector<platform::InputField*> PopupPlayerData::Fields() const {
    return {username.Get(), realname.Get(), mail.Get(), phone.Get(), adress.Get(), city.Get(), dni.Get()};
}

void PopupPlayerData::OpenPopup() {
    PopupBase::OpenPopup();
    if (platform::InputField* name = username.Get()) {
        const std::string& author = GlobalData::AuthorName();
        // A name already chosen is the account's: shown, not edited.
        if (!author.empty()) name->SetTextWithoutNotify(author);
        name->interactable = author.empty();
    }
}

void PopupPlayerData::ClosePopup() {
    for (platform::InputField* f : Fields())
        if (f && f->isFocused()) f->Deactivate();
    PopupBase::ClosePopup();
}

// The callback looks up PopupsManager again and captures nothing, so it does not depend on this
// form.
void PopupPlayerData::NoticeThenReopen(const std::string& key) {
    if (PopupsManager* popups = PopupsManager::Instance())
        popups->OpenPopUpMessage(LanguageManager::Trad(key), [] {
            if (PopupsManager* p = PopupsManager::Instance()) p->OpenPopUpPlayerData();
        });
}

void PopupPlayerData::OnSubmitButton() {
    if (sending_) return;
    for (platform::InputField* f : Fields())
        if (!f || f->text().empty()) {
            NoticeThenReopen("settings_missing");
            return;
        }
    BackendManager* backend = BackendManager::Instance;
    if (backend && !backend->titleDisplayName.empty()) {
        ConfirmSubmit();
        return;
    }
    if (!backend) {
        NoticeThenReopen("settings_log_error_internet");
        return;
    }
    // The client's failure notice comes first and its closing runs the
    // failure, so a wait that ends under that notice only frees the form.
    const int request = BeginRequest([this] {
        if (isOpened) NoticeThenReopen("settings_log_error_internet");
    });
    platform::Ref<PopupPlayerData> self = this;
    backend->UpdateDisplayName(
        username.Get()->text(),
        [self, request] {
            PopupPlayerData* form = self.Get();
            if (form && form->EndRequest(request)) form->ConfirmSubmit();
        },
        [self, request] {
            if (PopupPlayerData* form = self.Get()) {
                form->EndRequest(request);
                form->OnUpdateDisplayNameFail();
            }
        });
}

int PopupPlayerData::BeginRequest(std::function<void()> onTimeOut) {
    sending_ = true;
    const int request = ++request_;
    CancelInvoke(timeOut_);
    // A back end that never answers must not hold the form for good: past the
    // wait the request counts as lost, and an answer after that is dropped.
    timeOut_ = Invoke(
        [this, request, onTimeOut = std::move(onTimeOut)] {
            if (!EndRequest(request)) return;
            platform::Log::Warning("Sin respuesta del back end en {0} s para el formulario de contacto", maxTimeToWait);
            onTimeOut();
        },
        maxTimeToWait, true);
    return request;
}

bool PopupPlayerData::EndRequest(int request) {
    if (!sending_ || request != request_) return false;
    sending_ = false;
    ++request_;
    CancelInvoke(timeOut_);
    timeOut_ = 0;
    return true;
}

// The back-end client has already said why ("user_already_exists" for a name
// taken or refused, another text for a lost connection); this runs when its
// notice closes, so the player gets one notice and then the form as typed.
void PopupPlayerData::OnUpdateDisplayNameFail() {
    if (PopupsManager* p = PopupsManager::Instance()) p->OpenPopUpPlayerData();
}

void PopupPlayerData::ConfirmSubmit() {
    if (!SaveManager::save) return;
    // A reference into the save, so these assignments change the stored data directly.
    PlayerInfo& record = SaveManager::save->globalData.dremloChallengePlayerInfo;
    record.userName = username.Get()->text();
    record.realName = realname.Get()->text();
    record.mail = mail.Get()->text();
    record.phone = phone.Get()->text();
    record.streetAdrees = adress.Get()->text();
    record.city = city.Get()->text();
    record.dni = dni.Get()->text();
    // Ready only once the back end has the record: a lost send is tried again.
    record.readyToPlay = false;
    // Saved before sending, so the details survive a failed upload, still marked as not ready.
    if (SaveManager* saves = SaveManager::Instance) saves->SaveGameData(false);
    if (PopupsManager* popups = PopupsManager::Instance()) popups->ClosePopUp(this);
    Send(record);
}

void PopupPlayerData::Send(const PlayerInfo& record) {
    BackendManager* backend = BackendManager::Instance;
    auto failed = [] {
        if (PopupsManager* p = PopupsManager::Instance())
            p->OpenPopUpMessage(LanguageManager::Trad("challenge_contact_not_sent"));
    };
    if (!backend || !backend->isLogged) {
        failed();
        return;
    }
    const int request = BeginRequest(failed);
    platform::Ref<PopupPlayerData> self = this;
    // The record as it stands once the entrant is ready.
    PlayerInfo sent = record;
    sent.readyToPlay = true;
    backend->UpdatePlayerData(kPlayerDataKey, PlayerInfoJson(sent), [self, failed, request](bool ok) {
        PopupPlayerData* form = self.Get();
        if (!form || !form->EndRequest(request)) return;
        if (!ok || !SaveManager::save) {
            failed();
            return;
        }
        SaveManager::save->globalData.dremloChallengePlayerInfo.readyToPlay = true;
        if (SaveManager* saves = SaveManager::Instance) saves->SaveGameData(false);
        if (ChallengesManager* screen = ChallengesManager::Instance()) screen->Restart();
        if (PopupsManager* p = PopupsManager::Instance()) p->OpenPopUpMessage(LanguageManager::Trad("challenge_unlocked"));
    });
}

}  // namespace game
