#pragma once
// The contest's contact form. The entrant's data go to the save's contest
// record and, once, to the account's player data "Player Contact Data"; they
// are never written to a log, an analytics event or a notice.
#include <functional>
#include <string>

#include "platform/ui/InputField.h"
#include "services/PopupBase.h"

namespace game {

struct PlayerInfo;

class PopupPlayerData : public PopupBase {
public:
    static constexpr const char* kPlayerDataKey = "Player Contact Data";

    // Scene values.
    platform::Ref<platform::InputField> username, realname, mail, phone, adress, city, dni;
    // Real seconds a request of the form waits for the back end's answer.
    float maxTimeToWait = 20;

    void OpenPopup() override;
    void ClosePopup() override;
    void OnSubmitButton();
    void ConfirmSubmit();
    void OnUpdateDisplayNameFail();

    // The fields, in the record's order of the form.
    std::vector<platform::InputField*> Fields() const;

private:
    // Shows a notice; closing it brings the form back with the fields as typed.
    void NoticeThenReopen(const std::string& key);
    void Send(const PlayerInfo& record);
    // A request to the back end starts: the form waits, at most maxTimeToWait,
    // then runs `onTimeOut`. Returns the request's number.
    int BeginRequest(std::function<void()> onTimeOut);
    // The answer of request `request` came: true when it is still awaited
    // (the form is free again), false for a late or repeated one.
    bool EndRequest(int request);
    bool sending_ = false;
    int request_ = 0;
    int timeOut_ = 0;
};

}  // namespace game
