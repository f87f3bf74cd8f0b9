#pragma once
// The song catalogue. Songs are held by pointer so that charts can refer to
// them while the catalogue lives (the whole run).
#include <memory>
#include <string>
#include <vector>

#include "core/content/SongData.h"
#include "platform/serial/Json.h"

namespace game {

class SongList {
public:
    int Count() const { return static_cast<int>(canciones.size()); }
    // Wraps modulo the count, negative positions counting back from the end.
    SongData* Item(int indice) const;
    // Asset name, then display name, then strSongId; else the first song.
    SongData* Item(const std::string& id) const;

    // "canciones": song objects, or asset names loaded from the content folder.
    static SongList FromJson(const platform::Json& j);

    std::vector<std::unique_ptr<SongData>> canciones;
};

}  // namespace game
