#pragma once
// The code field of the settings dialog: redeems the typed code once per save.
// The table holds only hashes, so a code is matched by the hash of its
// upper-case form.
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/ui/InputField.h"

namespace game {

struct CodesData;

class CanjeadorDeCodigos : public platform::Component {
public:
    enum class Resultado { Invalido, Usado, Canjeado };

    CanjeadorDeCodigos() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    platform::Ref<platform::InputField> codeField;

    // Bound to the field's confirm button.
    void CheckCode();
    // Redeems one typed code and opens its notice.
    Resultado Canjear(const std::string& typed);

private:
    // Grants the gift and gives the reward text; false when the gift cannot be
    // delivered now, which leaves the code unused.
    bool Otorgar(const CodesData& code, std::string& texto);
    void Aviso(const std::string& key, bool reabrirAjustes);
};

}  // namespace game
