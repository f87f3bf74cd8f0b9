/*
 * Switches the online dialog between its panels and turns each button into a request to another
 * manager. ShowPopupThings picks the account gate, the name chooser or the online panel from the
 * login state. ShowRoomOptions stores create or join in currentRoomOption, which OnRoomButton
 * reads later. Random and created matches go on through the difficulty menu, while a join connects
 * at once. Managers and widgets are looked up at the moment of use and tested before they are
 * touched.
 */
#include "online/PopupOnline.h"

#include "backend/BackendManager.h"
#include "core/state/GlobalData.h"
#include "core/state/NetworkReachability.h"
#include "gameplay/RankUpdater.h"
#include "online/MatchmakingManager.h"
#include "online/RoomServiceManager.h"
#include "platform/engine/Log.h"
#include "services/AudioManager.h"
#include "services/LanguageManager.h"
#include "services/PopupsManager.h"

namespace game {

namespace {

void Mostrar(const platform::Ref<platform::GameObject>& o, bool on) {
    if (platform::GameObject* g = o.Get()) g->SetActive(on);
}
void Poner(const platform::Ref<platform::Text>& t, const std::string& s) {
    if (platform::Text* x = t.Get()) x->text = s;
}
void Click() {
    if (AudioManager* a = AudioManager::Instance()) a->PlaySound(AudioId::SettingsButton);
}
void SinInternet() {
    if (PopupsManager* p = PopupsManager::Instance())
        p->OpenPopUpMessage(LanguageManager::Trad("check_internet_connection"), [] {
            if (PopupsManager* x = PopupsManager::Instance()) x->ForceCloseLastPopUp();
        }, true, "activar_message_gral");
}

}  // namespace

void PopupOnline::OpenPopup() {
    if (AudioManager* a = AudioManager::Instance()) {
        a->PlaySound(AudioId::SettingsButton);
        a->PlaySound(AudioId::PopOptionsOpen);
    }
    PopupBase::OpenPopup();
    ShowPopupThings();
}

void PopupOnline::ClosePopup() { PopupBase::ClosePopup(); }

// The room panel is hidden first, because ShowRoomOptions is what opens it. A display name without
// an e-mail login still leads to the account gate, since both earlier branches need conMail.
void PopupOnline::ShowPopupThings() {
    Mostrar(salaThings, false);
    if (platform::Animator* a = animator.Get()) a->SetTrigger("menu");
    BackendManager* b = BackendManager::Instance;
    // A missing backend makes both flags false and so reads as logged out.
    bool conMail = b && b->loggedWithMail;
    bool conNombre = b && !b->titleDisplayName.empty();
    if (conMail && conNombre) {
        Mostrar(offlineThings, false);
        Mostrar(DisplayNameThings, false);
        Mostrar(onlineThings, true);
        if (RankUpdater* r = rank.Get()) r->CheckRank();
        Mostrar(trophyThings, true);
        // 12 trophies are shown as "x12".
        Poner(trophyCount, "x" + std::to_string(GlobalData::trophies));
    } else if (conMail) {
        Mostrar(offlineThings, false);
        Mostrar(onlineThings, false);
        Mostrar(DisplayNameThings, true);
        // Set again on each visit, since OnSelectTextBox blanks the placeholder.
        Poner(placeHolderDisplay, LanguageManager::Trad("settings_name"));
    } else {
        Mostrar(offlineThings, true);
        Mostrar(onlineThings, false);
        Mostrar(DisplayNameThings, false);
    }
}

void PopupOnline::Register() {
    Click();
    if (PopupsManager* p = PopupsManager::Instance()) p->OpenPopupLogin(PopupLoginAccion::REGISTER);
}

void PopupOnline::Login() {
    Click();
    if (PopupsManager* p = PopupsManager::Instance()) p->OpenPopupLogin(PopupLoginAccion::LOGIN);
}

void PopupOnline::SelectDisplayName() {
    PopupsManager* p = PopupsManager::Instance();
    platform::InputField* in = inputDisplay.Get();
    std::string nombre = in ? in->text() : std::string();
    if (!p) return;
    if (nombre.empty()) {
        p->OpenPopUpMessage(LanguageManager::Trad("empty_username"), {}, true, "activar_message_gral");
        return;
    }
    // The answer to the confirm dialog comes later, when this popup may be gone, so the callbacks
    // hold a Ref and test it instead of using this. The name is captured by value: what gets saved
    // is the text that was confirmed, even if the field changes meanwhile.
    platform::Ref<PopupOnline> self = this;
    auto cerrar = [self] {
        if (PopupOnline* s = self.Get()) s->ClosePopup();
    };
    p->OpenPopUpConfirm(
        LanguageManager::Trad("confirm_username"),
        [self, nombre, cerrar] {
            PopupOnline* s = self.Get();
            if (!s) return;
            // Running the panel choice again moves the player on to the online panel once
            // titleDisplayName is filled.
            auto ok = [self] {
                if (PopupOnline* x = self.Get()) x->ShowPopupThings();
            };
            if (BackendManager* b = BackendManager::Instance)
                b->UpdateDisplayName(nombre, ok, cerrar);
            else
                cerrar();
        },
        cerrar);
}

void PopupOnline::RandomRoom() {
    Click();
    if (!NetworkReachability::Any()) {
        SinInternet();
        return;
    }
    // The false flag and empty name stand for a random match; OnRoomButton passes true and the
    // typed name.
    if (MatchmakingManager* m = MatchmakingManager::Instance()) m->OpenDifficultyMenu(false, "");
    if (PopupsManager* p = PopupsManager::Instance()) p->ForceCloseLastPopUp();
}

void PopupOnline::ShowRoomOptions(int option) {
    // Only 1 means join. 0 and an unexpected value such as 5 both open the create panel.
    currentRoomOption = option == 1 ? RoomOptions::Join : RoomOptions::Create;
    // Clears what was typed on an earlier visit, so a name for creating is not carried over to
    // joining.
    if (platform::InputField* in = inputRoom.Get()) in->SetText("");
    Poner(placeHolderRoom, LanguageManager::Trad("room_name"));
    Mostrar(offlineThings, false);
    Mostrar(onlineThings, false);
    Mostrar(salaThings, true);
    if (platform::Animator* a = animator.Get()) a->SetTrigger("room");
    bool crear = currentRoomOption == RoomOptions::Create;
    Poner(salaText, LanguageManager::Trad(crear ? "create_description" : "join_description"));
    Poner(buttonText, LanguageManager::Trad(crear ? "create_button" : "join_button"));
}

void PopupOnline::OnRoomButton() {
    Click();
    if (!NetworkReachability::Any()) {
        SinInternet();
        return;
    }
    platform::InputField* in = inputRoom.Get();
    std::string nombre = in ? in->text() : std::string();
    // A join asks for no difficulty here, and Connect checks the name itself.
    if (currentRoomOption == RoomOptions::Join) {
        if (RoomServiceManager* r = RoomServiceManager::Instance())
            r->Connect(RoomServiceManager::ConnectionType::JoinRoom, nombre);
        return;
    }
    if (MatchmakingManager* m = MatchmakingManager::Instance()) m->OpenDifficultyMenu(true, nombre);
    if (PopupsManager* p = PopupsManager::Instance()) p->ForceCloseLastPopUp();
}

void PopupOnline::ShowInfo(int info) {
    static const char* const claves[] = {"online_info", "trophy_info", "rank_info"};
    // The bound must follow the size of claves: 0 to 2 are its indexes, and 3 would read past the
    // end.
    if (info < 0 || info > 2) return;
    if (PopupsManager* p = PopupsManager::Instance())
        p->OpenPopUpMessage(LanguageManager::Trad(claves[info]), [] {
            // The message's action brings the online dialog back.
            if (PopupsManager* x = PopupsManager::Instance()) x->OpenPopUpOnline();
        }, true, "activar_message_gral");
}

// Blanks both placeholders, as the handler is not told which field took the focus.
void PopupOnline::OnSelectTextBox() {
    Poner(placeHolderRoom, "");
    Poner(placeHolderDisplay, "");
}

// Restores a placeholder only where nothing was typed, so it does not come back behind a name. A
// missing field counts as empty.
void PopupOnline::OnDeselectTextBox() {
    auto vacio = [](const platform::Ref<platform::InputField>& f) {
        platform::InputField* x = f.Get();
        return !x || x->text().empty();
    };
    if (vacio(inputRoom)) Poner(placeHolderRoom, LanguageManager::Trad("room_name"));
    if (vacio(inputDisplay)) Poner(placeHolderDisplay, LanguageManager::Trad("settings_name"));
}

// Returns the character to keep it or 0 to refuse it, so 'b' passes and a space or an accented
// letter does not. Only ASCII gets through, which makes the byte count in size() equal to the
// number of characters.
char32_t PopupOnline::ValidarNombreDeSala(const std::string& text, int /*charIndex*/, char32_t c) {
    if (text.size() >= static_cast<size_t>(platform::kMaxRoomNameChars)) return 0;
    bool ok = (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
    return ok ? c : 0;
}

}  // namespace game
