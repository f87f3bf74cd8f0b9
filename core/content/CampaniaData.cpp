/*
 * Reads the campaign from JSON and joins its levels to the results in the save. Levels start with
 * index -1; Item gives a level its list index, and that change makes it load the result stored
 * there. CargarData, DesbloquearTodo and normal look-ups go through Item for this reason, while
 * LimpiarResultados sets the index back to -1 to force a fresh load. The display order is a
 * separate table that only translates positions to list indices and back.
 */
#include "core/content/CampaniaData.h"

#include "core/content/ContentLoader.h"
#include "core/content/SongList.h"
#include "core/state/GlobalData.h"
#include "core/state/SaveManager.h"
#include "platform/engine/Log.h"

namespace game {

using platform::Json;

// The position in this array is the numeric value of the objective, so the order must follow the
// enum.
const std::array<std::string, 5> CampaniaData::descObjectivos = {"", "objective_combo", "objective_combo_less",
                                                                 "objective_stars", "objective_fail"};

namespace {

// Scores above 999999 come from an old scoring and are cut back, on old saves only.
bool EsSaveAntiguo() { return SaveManager::save && SaveManager::save->globalData.version == 0; }

// On an old save 1234567 becomes 12345, while 999999 stays as it is. A second pass leaves 12345
// alone, being under the limit.
int CorregirPuntaje(int puntaje) { return EsSaveAntiguo() && puntaje > 999999 ? puntaje / 100 : puntaje; }

}  // namespace

const std::string& CampaniaData::NivelDeCampania::NombreDeCancion() const {
    // Static because the method returns a reference, which must outlive the call.
    static const std::string sinSong = "sin song data!";
    return cancion ? cancion->strSongName : sinSong;
}

std::shared_ptr<const DefinicionDificultad> CampaniaData::NivelDeCampania::Dificultad() const {
    return GlobalData::GetDificultad(dificultad);
}

void CampaniaData::NivelDeCampania::Indice(int value) {
    // The same index keeps the result in memory, so repeated look-ups neither read the save again
    // nor undo a change made to the result.
    if (value == indice) return;
    indice = value;
    resultados = LevelResult::CargarData(value);
}

const std::string* CampaniaData::NivelDeCampania::NivelJson() const {
    // The pointer leads into this level's own string, so it must not be used after the level is
    // gone or its chart replaced.
    if (jsonNivel) return &*jsonNivel;
    return cancion ? cancion->OriginalLevelData() : nullptr;
}

void CampaniaData::NivelDeCampania::LimpiarResultados() {
    resultados = LevelResult{};
    jugable = false;
    // No list index equals -1, so the next Item call sees a change and reloads the result.
    indice = -1;
}

void CampaniaData::NivelDeCampania::GuardarResultados(LevelResult resultado) {
    resultados = std::move(resultado);
    // Stores under the current index, so the level must have been fetched through Item first;
    // after LimpiarResultados the index is -1.
    LevelResult::GuardarData(resultados, indice, true);
}

CampaniaData::NivelDeCampania CampaniaData::NivelDeCampania::FromJson(const Json& j, const SongList* songs) {
    NivelDeCampania n;
    if (const Json* c = platform::JsonMember(j, "cancion"); c && c->is_string() && songs)
        n.cancion = songs->Item(c->get<std::string>());
    if (const Json* chart = platform::JsonMember(j, "jsonNivel")) {
        std::optional<Json> asset = ContentLoader::Asset(chart);
        // The chart is kept as text, the same form a song's default chart has, so NivelJson can
        // return either one.
        if (asset) n.jsonNivel = platform::JsonCompact(*asset);
    }
    n.objetivo = static_cast<TypeOfObjective>(platform::JsonInt(j, "objetivo"));
    n.objetivoCantidad = platform::JsonInt(j, "objetivoCantidad");
    n.dificultad = platform::JsonInt(j, "dificultad", -1);
    n.indiceEditor = platform::JsonInt(j, "indiceEditor");
    n.nuevoNivel = platform::JsonBool(j, "nuevoNivel");
    n.hasPremios = platform::JsonBool(j, "hasPremios");
    // Each reward keeps its slot: an entry that is not an object leaves that slot at its default,
    // and entries past the third are ignored.
    if (const Json* p = platform::JsonMember(j, "premios"); p && p->is_array())
        for (std::size_t i = 0; i < n.premios.size() && i < p->size(); ++i)
            if ((*p)[i].is_object()) n.premios[i] = Premiodata::FromJson((*p)[i]);
    return n;
}

CampaniaData::NivelDeCampania* CampaniaData::Item(int i) {
    int n = Count();
    if (n == 0) return nullptr;
    // The remainder of a negative number is negative in C++, hence the correction. With 5 levels,
    // 7 gives 2, and -1 gives -1 + 5 = 4.
    int k = i % n;
    if (k < 0) k += n;
    NivelDeCampania* nivel = nivelesDeCampania[static_cast<std::size_t>(k)].get();
    nivel->Indice(k);
    return nivel;
}

int CampaniaData::IndiceEnLista(int posicion) const {
    if (posicion >= 0 && static_cast<std::size_t>(posicion) < indices.size()) {
        // The table counts levels from 1: an Index of 3 means list index 2. A result outside the
        // list falls through to the position itself.
        int index = indices[static_cast<std::size_t>(posicion)].Index - 1;
        if (index >= 0 && index < Count()) return index;
    }
    return posicion;
}

int CampaniaData::PosicionDeIndice(int indice) const {
    // Searches through IndiceEnLista so that positions using its fallback are matched too. If two
    // positions show the same level the first wins, and a level shown nowhere returns its own
    // index.
    for (int p = 0; p < static_cast<int>(indices.size()); ++p)
        if (IndiceEnLista(p) == indice) return p;
    return indice;
}

void CampaniaData::CargarData() {
    // Clearing comes first, even when there is no save to read: it drops results of a previous
    // save and makes Item below reload each level.
    for (auto& nivel : nivelesDeCampania) nivel->LimpiarResultados();
    if (!SaveManager::save || SaveManager::save->levelData.levelsResults.empty()) return;
    for (int i = 0; i < Count(); ++i) {
        NivelDeCampania* nivel = Item(i);  // loads the stored result
        // Corrects the copy in memory only; nothing is written to the save here.
        nivel->resultados.puntajeFinal = CorregirPuntaje(nivel->resultados.puntajeFinal);
    }
}

void CampaniaData::DesbloquearTodo() {
    // Through the indexer, so every level knows its index before it is stored.
    for (int i = 0; i < Count(); ++i) {
        NivelDeCampania* nivel = Item(i);
        // Starts from an empty result and carries over just the score and the stars, so the other
        // fields return to their defaults.
        LevelResult nuevo;
        nuevo.completado = true;
        nuevo.puntajeFinal = CorregirPuntaje(nivel->resultados.puntajeFinal);
        nuevo.cantEstrellasFloat = nivel->resultados.cantEstrellasFloat;
        nivel->resultados = std::move(nuevo);
        LevelResult::GuardarData(nivel->resultados, nivel->indice, true);
    }
    // One write after the loop covers all levels.
    if (SaveManager::Instance) SaveManager::Instance->SaveGameData(false);
    GlobalData::NivelDeCampaniaActualIndex(0);
}

void CampaniaData::ResetearTodo() {
    // Memory only: the stored results stay, and the next look-up of a level
    // reads its stored result back, so memory and save never disagree.
    for (int i = 0; i < Count(); ++i) {
        NivelDeCampania& nivel = *nivelesDeCampania[static_cast<std::size_t>(i)];
        platform::Log::Message("RESETEO NIVEL: " + std::to_string(i) + " " + (nivel.cancion ? nivel.cancion->name : ""));
        nivel.LimpiarResultados();
    }
    GlobalData::NivelDeCampaniaActualIndex(0);
}

CampaniaData CampaniaData::FromJson(const Json& j, const SongList* songs) {
    // Must be settled before the levels are read, since their song names are resolved while
    // parsing.
    if (!songs) songs = GlobalData::Songs();
    CampaniaData c;
    if (const Json* ds = platform::JsonMember(j, "dificultades"); ds && ds->is_array())
        for (const Json& ref : *ds)
            if (std::optional<Json> d = ContentLoader::Asset(&ref))
                c.dificultades.push_back(std::make_shared<DefinicionDificultad>(DefinicionDificultad::FromJson(*d)));
    // Entries that are not objects are skipped without leaving a gap, so the levels after them
    // move up one list index.
    if (const Json* ns = platform::JsonMember(j, "nivelesDeCampania"); ns && ns->is_array())
        for (const Json& n : *ns)
            if (n.is_object()) c.nivelesDeCampania.push_back(std::make_shared<NivelDeCampania>(NivelDeCampania::FromJson(n, songs)));
    if (const Json* is = platform::JsonMember(j, "indices"); is && is->is_array())
        for (const Json& e : *is)
            c.indices.push_back({platform::JsonInt(e, "Position"), platform::JsonInt(e, "Index")});
    return c;
}

}  // namespace game
