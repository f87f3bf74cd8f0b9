#pragma once
// The dialog through which the player enters online play: the account gate
// when not logged in with an e-mail account, the display-name chooser when the
// account has no name, the online panel (rank, trophies, random match, create
// or join a room, three info texts) and the room panel with its name input.
#include <functional>
#include <string>

#include "platform/anim/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "services/PopupBase.h"

namespace game {

class RankUpdater;

class PopupOnline : public PopupBase {
public:
    enum class RoomOptions { Create = 0, Join = 1 };
    enum class InfoType { online_info = 0, trophy_info = 1, rank_info = 2 };

    PopupOnline() { canBeClosed = true; }

    platform::Ref<platform::Animator> animator;
    platform::Ref<platform::GameObject> offlineThings, onlineThings, DisplayNameThings, salaThings, trophyThings;
    platform::Ref<platform::Text> salaText, buttonText, trophyCount, placeHolderRoom, placeHolderDisplay;
    platform::Ref<RankUpdater> rank;
    platform::Ref<platform::InputField> inputRoom, inputDisplay;
    RoomOptions currentRoomOption = RoomOptions::Create;

    void OpenPopup() override;
    void ClosePopup() override;

    void ShowPopupThings();
    void Register();
    void Login();
    void SelectDisplayName();
    void RandomRoom();
    void ShowRoomOptions(int option);
    void OnRoomButton();
    void ShowInfo(int info);
    void OnSelectTextBox();
    void OnDeselectTextBox();

    // Room names: letters and digits only, as the room service takes them.
    static char32_t ValidarNombreDeSala(const std::string& text, int charIndex, char32_t c);
};

}  // namespace game
