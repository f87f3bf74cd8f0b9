#include "content/scenes/SongEntry.h"

#include <filesystem>

#include "content/scenes/SongScene.h"
#include "core/content/CampaniaData.h"
#include "core/content/ContentLoader.h"
#include "core/content/DefinicionDePuntajesCombosEtc.h"
#include "core/content/LevelData.h"
#include "core/content/MngFiles.h"
#include "core/content/RopaData.h"
#include "core/content/SongList.h"
#include "core/state/GlobalData.h"
#include "gameplay/MngGameplay.h"

namespace game {

bool SongEntry::Entrar(std::string& scene, std::string& error) const {
    SongList* songs = GlobalData::Songs();
    SongData* found = nullptr;
    if (songs)
        for (const auto& s : songs->canciones)
            if (s->name == song || s->strSongName == song || s->strSongId == song || s->strSceneForSong == song)
                found = s.get();
    if (!found) {
        error = "no song '" + song + "'; the songs are:";
        if (songs)
            for (const auto& s : songs->canciones) error += " " + s->name;
        return false;
    }
    // The scoring rules a boot would have loaded, and the outfits the avatar wears.
    if (auto rules = ContentLoader::Load("rules"))
        GlobalData::SetPuntosCombosEtc(
            std::make_shared<DefinicionDePuntajesCombosEtc>(DefinicionDePuntajesCombosEtc::FromJson(*rules)));
    if (!GlobalData::RopaList())
        if (auto outfits = ContentLoader::Load("outfits"))
            GlobalData::SetRopaList(std::make_shared<RopaList>(RopaList::FromJson(*outfits)));

    GlobalData::ResetCurrentPlay();
    MngGameplay::elegirModoDeJuego = MngGameplay::ModoDeJuego::Jugando;
    if (edit && campaignLevel > 0) {
        error = "the editor opens player-made levels, not campaign levels";
        return false;
    }
    if (edit && chart.empty()) {
        // A new level, as the wizard makes it: no notes, no name, a fresh file
        // name, nothing written until the scene loads it.
        std::string fileName = MngFiles::GenerarNombreDeArchivo();
        if (fileName.empty()) {
            error = "no free level file name in " + MngFiles::PathArchivosCreados().string();
            return false;
        }
        auto level = std::make_shared<LevelData>(LevelData::CrearVacio(found));
        level->strAuthor = GlobalData::AuthorName();
        level->strName = "";
        level->strFileName = fileName;
        level->cantRielesBase = rails;
        MngGameplay::elegirModoDeJuego = MngGameplay::ModoDeJuego::Editando;
        GlobalData::ModoDeNivel(LevelMode::Custom);
        GlobalData::NivelDeUsuario(level);
        scene = SongScene::Nombre(*found);
        return true;
    }
    if (campaignLevel > 0) {
        if (!GlobalData::Campania())
            if (auto j = ContentLoader::Load("campaign"))
                GlobalData::SetCampania(std::make_shared<CampaniaData>(CampaniaData::FromJson(*j, songs)));
        CampaniaData* campania = GlobalData::Campania();
        int count = campania ? campania->Count() : 0;
        if (campaignLevel > count) {
            error = "no campaign level " + std::to_string(campaignLevel) + "; the campaign has " + std::to_string(count);
            return false;
        }
        campania->Item(campaignLevel - 1);  // the level learns its index
        const auto& nivel = campania->nivelesDeCampania[static_cast<size_t>(campaignLevel - 1)];
        if (nivel->Song() != found) {
            error = "campaign level " + std::to_string(campaignLevel) + " is played to " +
                    (nivel->Song() ? nivel->Song()->name : std::string("no song")) + ", not " + found->name;
            return false;
        }
        GlobalData::ModoDeNivel(LevelMode::Campaign);
        // The campaign position is a display position; not saved, as no carousel chose it.
        GlobalData::nivelDeCampaniaActualIndex = campania->PosicionDeIndice(campaignLevel - 1);
        scene = SongScene::Nombre(*found);
        return true;
    }
    std::shared_ptr<LevelData> level;
    std::string fileName;
    if (!chart.empty()) {
        std::filesystem::path path = chart;
        // A bare level file name that is not a file here is one of the data folder's levels.
        std::error_code ec;
        if (MngFiles::EsNombreDeNivel(chart) && !std::filesystem::exists(path, ec)) path = MngFiles::FullPathNivel(chart);
        // A level file of the data folder keeps its name, so playing or editing it
        // rewrites it in place; one from elsewhere would overwrite the data
        // folder's level of that name, so it becomes a new level instead.
        std::string name = path.filename().string();
        if (MngFiles::EsNombreDeNivel(name) && std::filesystem::equivalent(path, MngFiles::FullPathNivel(name), ec))
            fileName = name;
        // A file that is not a chart is never played, as the scene would write the
        // empty chart over it: the data folder's own is kept aside, any other left.
        std::optional<LevelData> read;
        if (!fileName.empty()) {
            read = MngFiles::CargarLevelDataDeDisco(fileName);
            if (!read) error = "the level file " + fileName + " cannot be played (too large or not a level; the log says which)";
        } else {
            read = MngFiles::LeerArchivoDeNivel(path, error);
        }
        if (!read) return false;
        level = std::make_shared<LevelData>(std::move(*read));
        level->Song(found);
    } else if (const std::string* own = found->OriginalLevelData()) {
        level = std::make_shared<LevelData>(LevelData::CrearFromJSON(*own, found));
    } else {
        error = "song '" + song + "' has no chart of its own; give --chart FILE";
        return false;
    }
    // Played as a player-made level: without a level file name of its own the
    // controller saves the played copy as a new one, as for any unsaved level.
    level->strFileName = fileName;
    if (edit) {
        if (fileName.empty()) {
            // A chart from elsewhere is edited as a new level of its own; the file stays untouched.
            fileName = MngFiles::GenerarNombreDeArchivo();
            level->strFileName = fileName;
            level->strName = "";
            level->nivelCreado = false;
        }
        MngGameplay::elegirModoDeJuego = MngGameplay::ModoDeJuego::Editando;
    }
    GlobalData::ModoDeNivel(LevelMode::Custom);
    GlobalData::NivelDeUsuario(level);
    scene = SongScene::Nombre(*found);
    return true;
}

}  // namespace game
