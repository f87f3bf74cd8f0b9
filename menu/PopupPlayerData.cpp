/*
 * Collects the entrant's contact details, stores them in the save and sends them to the back end.
 * OnSubmitButton requires every field and, if the account has no display name, registers one
 * first; ConfirmSubmit then writes the record locally and Send uploads it. The entrant becomes
 * ready only when the upload succeeds. sending_ spans both requests, so a second press in the
 * meantime is ignored.
 */
#include "menu/PopupPlayerData.h"

#include "backend/BackendManager.h"
#include "core/state/GlobalData.h"
#include "core/state/SaveData.h"
#include "core/state/SaveManager.h"
#include "menu/ChallengesManager.h"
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
    // One gap is enough to stop, with a single notice. Passing this loop is also what lets the
    // code below, and ConfirmSubmit, use the fields without null checks.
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
    // Set before the call: if the reply came at once, setting it afterwards would leave the form
    // locked.
    sending_ = true;
    platform::Ref<PopupPlayerData> self = this;
    backend->UpdateDisplayName(
        username.Get()->text(),
        [self] {
            if (PopupPlayerData* form = self.Get()) {
                // Released before ConfirmSubmit, because Send sets it again for its own request.
                form->sending_ = false;
                form->ConfirmSubmit();
            }
        },
        [self] {
            if (PopupPlayerData* form = self.Get()) form->OnUpdateDisplayNameFail();
        });
}

// The back-end client has already said why ("user_already_exists" for a name
// taken or refused, another text for a lost connection); this runs when its
// notice closes, so the player gets one notice and then the form as typed.
void PopupPlayerData::OnUpdateDisplayNameFail() {
    sending_ = false;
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
    // Captures nothing, so the reply callback can carry its own copy after Send has returned.
    auto failed = [] {
        if (PopupsManager* p = PopupsManager::Instance())
            p->OpenPopUpMessage(LanguageManager::Trad("challenge_contact_not_sent"));
    };
    if (!backend || !backend->isLogged) {
        failed();
        return;
    }
    sending_ = true;
    platform::Ref<PopupPlayerData> self = this;
    // The record as it stands once the entrant is ready.
    PlayerInfo sent = record;
    sent.readyToPlay = true;
    backend->UpdatePlayerData(kPlayerDataKey, PlayerInfoJson(sent), [self, failed](bool ok) {
        // Only this step needs the form. The rest works on the shared managers, so a successful
        // reply still counts if the form is gone.
        if (PopupPlayerData* form = self.Get()) form->sending_ = false;
        if (!ok || !SaveManager::save) {
            failed();
            return;
        }
        // Reached through SaveManager again instead of the record parameter, since the save may
        // have been replaced or dropped while waiting.
        SaveManager::save->globalData.dremloChallengePlayerInfo.readyToPlay = true;
        if (SaveManager* saves = SaveManager::Instance) saves->SaveGameData(false);
        if (ChallengesManager* screen = ChallengesManager::Instance()) screen->Restart();
        if (PopupsManager* p = PopupsManager::Instance()) p->OpenPopUpMessage(LanguageManager::Trad("challenge_unlocked"));
    });
}

}  // namespace game
