#pragma once
// The modes of the account form, so that the popup layer can open it in one.
namespace game {

enum class PopupLoginAccion { REGISTER = 0, LOGIN = 1, RESETPASS = 2 };

class IPopupLogin {
public:
    virtual ~IPopupLogin() = default;
    virtual void SetAccion(PopupLoginAccion accion) = 0;
};

}  // namespace game
