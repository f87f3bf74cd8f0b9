/*
 * Builds the song catalogue from parsed JSON and finds songs in it by position or by one of three
 * text keys. Lookups hand out raw pointers that the list still owns.
 */
#include "core/content/SongList.h"

#include "core/content/BusquedaPorId.h"
#include "core/content/ContentLoader.h"

namespace game {

SongData* SongList::Item(int indice) const {
    int n = Count();
    if (n == 0) return nullptr;
    int i = indice % n;
    // C++ remainders keep the sign of the dividend: with 5 songs, -1 % 5 is -1, and adding 5 gives
    // 4, the last song.
    if (i < 0) i += n;
    return canciones[static_cast<size_t>(i)].get();
}

SongData* SongList::Item(const std::string& id) const {
    int i = BuscarPorTresClaves(
        Count(),
        [this](int k) {
            const SongData& s = *canciones[static_cast<size_t>(k)];
            return std::array<const std::string*, 3>{&s.name, &s.strSongName, &s.strSongId};
        },
        id);
    return i < 0 ? nullptr : canciones[static_cast<size_t>(i)].get();
}

SongList SongList::FromJson(const platform::Json& j) {
    SongList list;
    const platform::Json* m = platform::JsonMember(j, "canciones");
    if (!m || !m->is_array()) return list;
    for (const platform::Json& e : *m) {
        std::optional<platform::Json> song = ContentLoader::Asset(&e);
        // An entry that yields no asset is skipped, so the songs after it move up one position.
        if (song) list.canciones.push_back(std::make_unique<SongData>(SongData::FromJson(*song)));
    }
    return list;
}

}  // namespace game
