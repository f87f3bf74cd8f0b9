#include "menu/PopupPlayerData.h"

#include <map>

#include "backend/BackendManager.h"
#include "core/state/GlobalData.h"
#include "core/state/SaveData.h"
#include "core/state/SaveManager.h"
#include "menu/ChallengesManager.h"
#include "platform/hosted/BackendService.h"
#include "services/LanguageManager.h"
#include "services/PopupsManager.h"

namespace game {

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
    platform::IBackendService* service = BackendManager::Service();
    if (!service) {
        OnUpdateDisplayNameFail();
        return;
    }
    sending_ = true;
    platform::Ref<PopupPlayerData> self = this;
    service->UpdateDisplayName(username.Get()->text(), [self](const platform::BackendResult<std::string>& r) {
        PopupPlayerData* form = self.Get();
        if (!form) return;
        form->sending_ = false;
        if (!r.Ok()) {
            form->OnUpdateDisplayNameFail();
            return;
        }
        if (BackendManager* b = BackendManager::Instance) b->titleDisplayName = r.value;
        form->ConfirmSubmit();
    });
}

void PopupPlayerData::OnUpdateDisplayNameFail() { NoticeThenReopen("user_already_exists"); }

void PopupPlayerData::ConfirmSubmit() {
    if (!SaveManager::save) return;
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
    if (SaveManager* saves = SaveManager::Instance) saves->SaveGameData(false);
    if (PopupsManager* popups = PopupsManager::Instance()) popups->ClosePopUp(this);
    Send(record);
}

void PopupPlayerData::Send(const PlayerInfo& record) {
    platform::IBackendService* service = BackendManager::Service();
    BackendManager* backend = BackendManager::Instance;
    auto failed = [] {
        if (PopupsManager* p = PopupsManager::Instance())
            p->OpenPopUpMessage(LanguageManager::Trad("challenge_contact_not_sent"));
    };
    if (!service || !backend || !backend->isLogged) {
        failed();
        return;
    }
    sending_ = true;
    platform::Ref<PopupPlayerData> self = this;
    // The record as it stands once the entrant is ready.
    PlayerInfo sent = record;
    sent.readyToPlay = true;
    std::map<std::string, std::string> data{{kPlayerDataKey, PlayerInfoJson(sent)}};
    service->UpdateUserData(std::move(data), [self, failed](const platform::BackendResult<platform::BackendNone>& r) {
        if (PopupPlayerData* form = self.Get()) form->sending_ = false;
        if (!r.Ok() || !SaveManager::save) {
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
