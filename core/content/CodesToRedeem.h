#pragma once
// The redeem-code table. Codes are secrets, so the content holds only the
// SHA-256 of each normalised code (upper case, untrimmed); a typed code is
// normalised, hashed and compared.
#include <string>
#include <vector>

#include "core/content/Premiodata.h"
#include "platform/serial/Json.h"

namespace game {

enum class DesbloquearFuncion { None = 0, Online = 1 };

struct CodesData {
    std::string ID;        // stored in the save once redeemed
    std::string codeHash;  // lower-case hex SHA-256 of the normalised code
    TypeOfPremio gift = TypeOfPremio::None;
    int cantidad = 0;
    std::string ropa;  // the outfit item's id, for Ropa
    DesbloquearFuncion unlockFunc = DesbloquearFuncion::None;
    // An extra line for the reward message of this code (a brand's name).
    std::string textoAdicional;
    bool isAvailable = false;

    void CheckRemoteValue() { isAvailable = true; }
};

class CodesToRedeem {
public:
    // What the player typed, as the table hashes it.
    static std::string NormalizarCodigo(const std::string& typed);
    static std::string HashCodigo(const std::string& typed);

    // The first available entry for a typed code; null when none matches.
    const CodesData* Buscar(const std::string& typed) const;
    void CheckRemoteValue();

    static CodesToRedeem FromJson(const platform::Json& j);

    std::vector<CodesData> data;
};

}  // namespace game
