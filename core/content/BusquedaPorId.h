#pragma once
// The catalogues' look-up by id: the asset name over the whole list, then the
// display name, then the record's own id; failing all, the first entry with a
// developer message.
#include <array>
#include <string>

#include "platform/engine/Log.h"

namespace game {

// keysAt(i) gives the three keys of entry i (any may be null). Returns the
// index found, 0 when nothing matches, -1 for an empty list.
template <class KeysAt>
int BuscarPorTresClaves(int count, KeysAt keysAt, const std::string& id) {
    if (count <= 0) return -1;
    for (size_t key = 0; key < 3; ++key) {
        for (int i = 0; i < count; ++i) {
            std::array<const std::string*, 3> keys = keysAt(i);
            if (keys[key] && *keys[key] == id) return i;
        }
    }
    platform::Log::Message("SongId : {0} no hallada. se usara Song[0]", id);
    return 0;
}

}  // namespace game
