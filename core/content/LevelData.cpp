/*
 * Reads charts from JSON text, writes them back and prepares their notes for play. Both JSON
 * factories end in DesdeJson, which fills the fields, puts the notes in start order and links the
 * song; one accepts whatever it is given, the other first insists on EsNivel.
 * RepartirNotasEnRielesYEliminarColisiones then assigns rails and merges overlapping notes. Songs
 * and scoring rules come from GlobalData, and the rules must be in force before a note's precision
 * is set or rails are assigned, because they are dereferenced without a null check.
 */
#include "core/content/LevelData.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/content/MngFiles.h"
#include "core/content/SongList.h"
#include "core/state/GlobalData.h"
#include "platform/engine/Log.h"

namespace game {

using platform::Json;
using Nota = LevelData::Nota;

namespace {

SongData* BuscarCancion(const std::string& id) {
    SongList* songs = GlobalData::Songs();
    return songs ? songs->Item(id) : nullptr;
}

// The header members shared by the chart and its metadata.
template <class T>
void LeerCabecera(const Json& j, T& out) {
    out.songId = platform::JsonString(j, "songId", out.songId);
    out.strAuthor = platform::JsonString(j, "strAuthor", out.strAuthor);
    out.strName = platform::JsonString(j, "strName", out.strName);
    out.strFileName = platform::JsonString(j, "strFileName", out.strFileName);
    out.cantRielesBase = platform::JsonInt(j, "cantRielesBase", out.cantRielesBase);
}

// The kind of each member of a chart and of a note in the JSON form.
enum class Clase { Entero, Real, Flotante, Texto, Booleano };

// EsNivel uses this to tell whether a value has the kind its reader expects, before DesdeJson
// applies defaults.
bool EsDeClase(const Json& v, Clase clase) {
    switch (clase) {
        case Clase::Entero: return platform::JsonIsInt(v);
        case Clase::Real: return v.is_number();
        case Clase::Flotante: return platform::JsonIsFloat(v);
        case Clase::Texto: return v.is_string();
        case Clase::Booleano: return v.is_boolean();
    }
    return false;
}

struct Miembro {
    const char* nombre;
    Clase clase;
};

constexpr Miembro kMiembrosDeNivel[] = {
    {"versformat", Clase::Entero},  {"idnum", Clase::Entero},          {"songId", Clase::Texto},
    {"strAuthor", Clase::Texto},    {"strName", Clase::Texto},         {"strFileName", Clase::Texto},
    {"cantRielesBase", Clase::Entero}, {"nivelCreado", Clase::Booleano},
};
constexpr Miembro kMiembrosDeNota[] = {
    {"posicionNormalizada", Clase::Flotante}, {"segundo", Clase::Real},          {"duracion", Clase::Real},
    {"contVibracion", Clase::Entero},         {"contEfectoParticulas", Clase::Entero},
};

// A member that is not found passes, since DesdeJson has a default for it; one found with the
// wrong kind fails the whole object.
template <size_t N>
bool MiembrosDeSuClase(const Json& j, const Miembro (&miembros)[N]) {
    if (!j.is_object()) return false;
    for (const Miembro& m : miembros)
        if (const Json* v = platform::JsonMember(j, m.nombre); v && !EsDeClase(*v, m.clase)) return false;
    return true;
}

// Falls back to an empty object, so callers go on to build a chart or metadata with default values
// instead of handling a failure.
Json ParseChart(const std::string& text) {
    std::optional<Json> j = platform::ParseJson(text, "LevelData");
    if (j && j->is_object()) return std::move(*j);
    if (j) platform::Log::Error("LevelData: el texto no es un nivel");
    return Json::object();
}

// Keeps pointer and id in step. A null song also empties the id, even one just read from a chart's
// text.
void AsignarCancion(SongData* s, SongData*& song, std::string& songId) {
    song = s;
    songId = s ? s->name : "";
}

}  // namespace

// ---- notes ----

void Nota::PrecisionToque(float valor) {
    precisionToque = valor;
    // A negative precision is what Tocada(false) sets, so the combo tier and the held time of the
    // earlier touch are dropped with it.
    if (valor < 0) {
        comboBonus = nullptr;
        duracionTocado = std::min(0.0, duracion);
    }
    tipoDePrecision = GlobalData::PuntosCombosEtc()->PrecisionDeNota(valor, true);
}

void Nota::Tocada(bool valor) {
    if (valor)
        platform::Log::Message(
            "Las notas no deberian setearse Tocada=true, sino que debe darsele una PrecisionToque = x, mas bien");
    // A note already in the requested state is left alone, so Tocada(true) does not replace a
    // measured precision with 1. The two counters are also cleared only on a real change.
    if (Tocada() == valor) return;
    PrecisionToque(valor ? 1.0f : -1.0f);
    contVibracion = 0;
    contEfectoParticulas = 0;
}

// Held time stays within the note: with a duration of 2, a value of 2.5 becomes 2 and -1 becomes
// 0.
void Nota::DuracionTocado(double valor) { duracionTocado = valor < 0 ? 0 : std::min(valor, duracion); }

void Nota::SegundoFinal(double valor) {
    // The start stays fixed and the duration follows: for a start of 10, an end of 12.5 gives 2.5.
    // An end before the start is ignored.
    if (valor >= segundo) duracion = valor - segundo;
}

bool Nota::HayColision(const Nota* a, const Nota* b) {
    if (!a || !b || a == b) return false;
    const Nota* first = a->segundo <= b->segundo ? a : b;
    const Nota* later = first == a ? b : a;
    // Touching counts as a collision: a note from 1.0 to 2.0 collides with one starting at 2.0,
    // and two zero-length notes collide when they share a second.
    return later->segundo <= first->SegundoFinal();
}

bool Nota::FusionarCon(const Nota& otra, bool ignorarChequeo) {
    if (!ignorarChequeo && !HayColision(this, &otra)) return false;
    // Both ends are taken before segundo is overwritten, because the final second depends on it.
    // Merging 1.0 to 2.0 with 1.5 to 3.0 gives start 1.0 and duration 2.0. Only this note changes;
    // discarding the other is up to the caller. With the check skipped, a gap between the two is
    // covered as well.
    double start = std::min(segundo, otra.segundo);
    double end = std::max(SegundoFinal(), otra.SegundoFinal());
    segundo = start;
    duracion = end - start;
    return true;
}

void Nota::Reset() {
    Tocada(false);
    bloqueada = false;
}

Nota Nota::FromJson(const Json& j) {
    Nota n;
    n.posicionNormalizada = platform::JsonGetFloat(j, "posicionNormalizada");
    n.segundo = platform::JsonDouble(j, "segundo");
    n.duracion = platform::JsonDouble(j, "duracion");
    n.contVibracion = platform::JsonInt(j, "contVibracion");
    n.contEfectoParticulas = platform::JsonInt(j, "contEfectoParticulas");
    return n;
}

// Holds the same five members that FromJson reads and kMiembrosDeNota checks, so a new stored
// member must be added in all three places. The touch state and the assigned rail are not stored.
Json Nota::ToJson() const {
    return Json{{"posicionNormalizada", platform::JsonFloat(posicionNormalizada)},
                {"segundo", segundo},
                {"duracion", duracion},
                {"contVibracion", contVibracion},
                {"contEfectoParticulas", contEfectoParticulas}};
}

// ---- chart ----

void LevelData::MetaData::Song(SongData* s) { AsignarCancion(s, song, songId); }
void LevelData::Song(SongData* s) { AsignarCancion(s, song, songId); }

LevelData LevelData::CrearVacio(SongData* songOrigen) {
    LevelData l;
    l.Song(songOrigen);
    l.strName = songOrigen ? songOrigen->strSongName : "";
    return l;
}

// Unlike DesdeJson, this takes the notes in the order given and does not sort them.
LevelData LevelData::CrearConData(int _version, const std::string& _songid, const std::string& _autor,
                                  const std::string& _nombre, int _rieles, bool _nivelCreado, ListaDeNotas _notas) {
    platform::Log::Message("CrearConData " + _songid);
    LevelData l;
    l.versformat = _version;
    l.songId = _songid;
    l.strAuthor = _autor;
    l.strName = _nombre;
    l.cantRielesBase = _rieles;
    l.notasLevel = std::move(_notas);
    l.nivelCreado = _nivelCreado;
    l.song = BuscarCancion(_songid);  // songId keeps the text it was given
    return l;
}

LevelData LevelData::CrearFromJSON(const std::string& json, SongData* songOrigen) {
    return DesdeJson(ParseChart(json), songOrigen);
}

// For text that may be something else: a parse failure or a wrong member gives no level, where
// CrearFromJSON would give one filled with defaults.
std::optional<LevelData> LevelData::CrearFromJSONSiEsNivel(const std::string& json, SongData* songOrigen) {
    std::string error;
    std::optional<Json> j = platform::TryParseJson(json, error);
    if (!j || !EsNivel(*j)) return std::nullopt;
    return DesdeJson(*j, songOrigen);
}

// A file is read as a chart only when it holds its notes and nothing it holds
// would be dropped for a default: any other text would be written back emptied.
bool LevelData::EsNivel(const Json& j) {
    if (!MiembrosDeSuClase(j, kMiembrosDeNivel)) return false;
    // The note list is the one member that must be present; an empty array is enough.
    const Json* notas = platform::JsonMember(j, "notasLevel");
    if (!notas || !notas->is_array()) return false;
    return std::all_of(notas->begin(), notas->end(),
                       [](const Json& n) { return MiembrosDeSuClase(n, kMiembrosDeNota); });
}

LevelData LevelData::DesdeJson(const Json& j, SongData* songOrigen) {
    LevelData l;
    l.versformat = platform::JsonInt(j, "versformat", l.versformat);
    l.idnum = platform::JsonInt(j, "idnum", l.idnum);
    LeerCabecera(j, l);
    l.nivelCreado = platform::JsonBool(j, "nivelCreado", l.nivelCreado);
    if (const Json* notas = platform::JsonMember(j, "notasLevel"); notas && notas->is_array()) {
        l.notasLevel.reserve(notas->size());
        for (const Json& n : *notas)
            if (n.is_object()) l.notasLevel.push_back(std::make_unique<Nota>(Nota::FromJson(n)));
    }
    // Play walks the notes in start order; a hand-edited file may not keep it.
    auto porInicio = [](const std::unique_ptr<Nota>& a, const std::unique_ptr<Nota>& b) {
        return a->segundo < b->segundo;
    };
    if (!std::is_sorted(l.notasLevel.begin(), l.notasLevel.end(), porInicio)) {
        platform::Log::Warning("Notas fuera de orden en el nivel '{0}'; se ordenan por segundo",
                               l.strName);
        // The stable sort keeps notes that share a second in their file order.
        std::stable_sort(l.notasLevel.begin(), l.notasLevel.end(), porInicio);
    }
    // A song passed by the caller wins over the id in the text, and Song then rewrites songId to
    // match it.
    l.Song(songOrigen ? songOrigen : BuscarCancion(l.songId));
    return l;
}

// Parses the whole text but builds no notes, so it suits listings that need just the header.
LevelData::MetaData LevelData::CrearMetaDataFromJSON(const std::string& json) {
    Json j = ParseChart(json);
    MetaData m;
    LeerCabecera(j, m);
    m.Song(BuscarCancion(m.songId));
    return m;
}

Json LevelData::ToJson() const {
    Json notas = Json::array();
    for (const auto& n : notasLevel) notas.push_back(n->ToJson());
    return Json{{"versformat", versformat},   {"idnum", idnum},
                {"songId", songId},           {"strAuthor", strAuthor},
                {"strName", strName},         {"strFileName", strFileName},
                {"cantRielesBase", cantRielesBase}, {"nivelCreado", nivelCreado},
                {"notasLevel", std::move(notas)}};
}

bool LevelData::GuardarEnDisco() {
    // The name comes from the chart's text, so anything but a level file name is
    // replaced rather than let near the file system.
    if (!strFileName.empty() && !MngFiles::EsNombreDeNivel(strFileName)) {
        platform::Log::Warning("Nombre de archivo de nivel invalido '{0}'; se usa uno nuevo", strFileName);
        strFileName.clear();
    }
    std::string text = ToJsonText();
    // The generated name stays in strFileName, so a later save reuses it as long as it passes the
    // check above.
    if (strFileName.empty()) strFileName = MngFiles::GenerarNombreDeArchivo();
    if (strFileName.empty()) {
        platform::Log::Error("No hay nombre libre para guardar el nivel");
        return false;
    }
    return MngFiles::GuardarNivelEnDisco(strFileName, text);
}

void LevelData::RepartirNotasEnRielesYEliminarColisiones(int cantidadSeccionesRiel) {
    const DefinicionDePuntajesCombosEtc& reglas = *GlobalData::PuntosCombosEtc();
    // A positive argument overrides the chart's own count. Otherwise -1 means the chart has no
    // count and takes the rules' default, and other values go on to the range check.
    if (cantidadSeccionesRiel > 0)
        cantRielesBase = cantidadSeccionesRiel;
    else if (cantRielesBase == -1)
        cantRielesBase = reglas.cantidadDeRielesBase;
    // A damaged file can hold any count; the rails only exist within the rules' range.
    if (cantRielesBase < reglas.cantRielesMinimo || cantRielesBase > reglas.cantRielesMaximo) {
        platform::Log::Warning("Cantidad de rieles {0} fuera de rango; se usa {1}", cantRielesBase,
                               reglas.cantidadDeRielesBase);
        cantRielesBase = reglas.cantidadDeRielesBase;
    }

    const float rieles = static_cast<float>(cantRielesBase);
    std::map<int, std::vector<size_t>> porRiel;
    for (size_t i = 0; i < notasLevel.size(); ++i) {
        Nota& n = *notasLevel[i];
        // The nudge settles a position on a rail border toward the middle.
        float nudge = n.posicionNormalizada < 0.5f ? 0.01f : -0.01f;
        // With 4 rails, 0.25 becomes 0.26 * 4 = 1.04, rail 1, and 0.75 becomes 0.74 * 4 = 2.96,
        // rail 2. Exactly 0.5 is nudged down to 1.96, rail 1. Clamping precedes the cast because
        // converting a float that does not fit an int is undefined; NaN and infinity go to rail 0.
        float scaled = (n.posicionNormalizada + nudge) * rieles;
        // A position outside 0..1 lands on the nearest real rail, so every note can be hit.
        n.posicion = std::isfinite(scaled)
                         ? static_cast<int>(std::clamp(std::floor(scaled), 0.0f, rieles - 1.0f))
                         : 0;
        // Indices are kept rather than pointers because removals are flagged by position in
        // notasLevel.
        porRiel[n.posicion].push_back(i);
    }

    std::vector<bool> eliminada(notasLevel.size(), false);
    bool alguna = false;
    for (auto& [riel, indices] : porRiel) {
        if (indices.size() < 2) continue;
        std::stable_sort(indices.begin(), indices.end(), [this](size_t a, size_t b) {
            return notasLevel[a]->segundo < notasLevel[b]->segundo;
        });
        // Within a rail sorted by start, comparing with the last kept note is enough, since it
        // grows with each merge. Notes at 1.0 to 2.0, 1.8 to 3.0 and a tap at 2.5 become one note
        // from 1.0 to 3.0: the tap misses the first note but falls inside the merged one.
        Nota* kept = notasLevel[indices[0]].get();
        for (size_t k = 1; k < indices.size(); ++k) {
            Nota* n = notasLevel[indices[k]].get();
            if (kept->FusionarCon(*n, false)) {
                eliminada[indices[k]] = true;
                alguna = true;
            } else {
                kept = n;
            }
        }
    }
    if (!alguna) return;
    // Survivors move forward in place; out never passes i, so no unread note is overwritten. Kept
    // notes retain their start, so the list stays in start order. Merged notes are destroyed here,
    // which leaves pointers to them dangling, while pointers to survivors stay valid.
    size_t out = 0;
    for (size_t i = 0; i < notasLevel.size(); ++i)
        if (!eliminada[i]) notasLevel[out++] = std::move(notasLevel[i]);
    notasLevel.resize(out);
}

// Clears touches and blocks for another run; rails and merged durations remain as they were
// assigned.
void LevelData::Reset() {
    for (auto& n : notasLevel) n->Reset();
}

}  // namespace game
