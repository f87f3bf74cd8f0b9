#pragma once
// A reward: of a campaign chest, a challenge or a redeem code.
#include <cstdint>
#include <string>

#include "platform/serial/Json.h"

namespace game {

enum class TypeOfPremio { None = 0, Oro = 1, Gema = 2, Ropa = 3, Escudo = 4 };

struct Premiodata {
    TypeOfPremio premioType = TypeOfPremio::None;
    std::int32_t cantidad = 0;  // coins, gems or shields
    std::string ropa;           // the outfit item's id, for Ropa

    static Premiodata FromJson(const platform::Json& j) {
        return {static_cast<TypeOfPremio>(platform::JsonInt(j, "premioType")), platform::JsonInt(j, "cantidad"),
                platform::JsonString(j, "ropa")};
    }
};

}  // namespace game
