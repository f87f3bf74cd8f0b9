#pragma once
// An authored objective record; levels carry their objective as a kind and an amount.
#include <string>

#include "platform/serial/Json.h"

namespace game {

struct DefinicionObjetivo {
    std::string strName;
    int value = 0;

    static DefinicionObjetivo FromJson(const platform::Json& j) {
        return {platform::JsonString(j, "strName"), platform::JsonInt(j, "value")};
    }
};

}  // namespace game
