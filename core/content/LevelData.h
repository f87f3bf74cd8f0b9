#pragma once
// One chart: the song, author, name, rail count and notes of a level. It is also
// the play state of a level: every note carries the run-time state of its hit,
// which the stored forms never carry.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/content/DefinicionDePuntajesCombosEtc.h"
#include "core/content/TipoDeNota.h"
#include "platform/serial/Json.h"

namespace game {

class SongData;

class LevelData {
public:
    using TipoDeNota = game::TipoDeNota;
    using Reloj = std::chrono::system_clock;

    static constexpr std::uint16_t MAX_NOTAS_CUSTOM = 420;
    static constexpr std::uint16_t VERSION_FORMAT_ACTUAL = 5;

    class Nota {
    public:
        TipoDeNota Tipo() const { return duracion > 0 ? TipoDeNota::Larga : TipoDeNota::Simple; }

        float PrecisionToque() const { return precisionToque; }
        // Also regrades the note with the rules in force; a miss clears tier and held time.
        void PrecisionToque(float valor);
        bool Tocada() const { return precisionToque >= 0; }
        void Tocada(bool valor);
        double DuracionTocado() const { return duracionTocado; }
        void DuracionTocado(double valor);
        double SegundoFinal() const { return segundo + duracion; }
        void SegundoFinal(double valor);
        double SegundoConDuracionTocada() const { return segundo + duracionTocado; }

        // Touching spans collide too.
        static bool HayColision(const Nota* a, const Nota* b);
        // Grows this note over both spans; `otra` is left for the caller to remove.
        bool FusionarCon(const Nota& otra, bool ignorarChequeo);
        void Reset();

        static Nota FromJson(const platform::Json& j);
        platform::Json ToJson() const;

        float precisionToque = -1;
        bool bloqueada = false;
        int posicion = 0;
        int indiceDeBeat = 0;
        const DefinicionDePuntajesCombosEtc::ValorDePrecision* tipoDePrecision = nullptr;
        const DefinicionDePuntajesCombosEtc::ComboBonus* comboBonus = nullptr;
        float posicionNormalizada = 0;
        double segundo = 0;
        double duracion = 0;
        double duracionTocado = 0;
        int contVibracion = 0;
        int contEfectoParticulas = 0;
    };

    // The chart's header without its notes.
    struct MetaData {
        const std::string& SongId() const { return songId; }
        SongData* Song() const { return song; }
        void Song(SongData* s);

        std::string strAuthor;
        std::string strName;
        std::string strFileName;
        int cantRielesBase = -1;
        Reloj::time_point datetime = Reloj::now();
        std::string songId;
        SongData* song = nullptr;
    };

    // Notes are referenced by address from events and rails while the list is
    // edited and merged, so each note lives in its own allocation.
    using ListaDeNotas = std::vector<std::unique_ptr<Nota>>;

    LevelData() = default;
    LevelData(LevelData&&) = default;
    LevelData& operator=(LevelData&&) = default;
    LevelData(const LevelData&) = delete;  // MngFormats::Clonar makes the deep copy
    LevelData& operator=(const LevelData&) = delete;

    static LevelData CrearVacio(SongData* songOrigen);
    static LevelData CrearConData(int _version, const std::string& _songid, const std::string& _autor,
                                  const std::string& _nombre, int _rieles, bool _nivelCreado, ListaDeNotas _notas);
    // Text that is not a chart reads as an empty chart (with a developer error).
    static LevelData CrearFromJSON(const std::string& json, SongData* songOrigen);
    // Nothing, and no log, for text that is not a chart (EsNivel): the caller decides what to say.
    static std::optional<LevelData> CrearFromJSONSiEsNivel(const std::string& json, SongData* songOrigen);
    static LevelData CrearOriginal(const std::string& json) { return CrearFromJSON(json, nullptr); }
    static MetaData CrearMetaDataFromJSON(const std::string& json);

    int Versformat() const { return versformat; }
    int IdNum() const { return idnum; }
    const std::string& SongId() const { return songId; }
    SongData* Song() const { return song; }
    void Song(SongData* s);

    platform::Json ToJson() const;
    std::string ToJsonText() const { return platform::JsonPretty(ToJson()); }

    // Writes the player-made level file, naming it first when it has no name or one
    // that is not a level file name.
    // False (with a developer error) when nothing could be written.
    bool GuardarEnDisco();
    void CompartirPorEnlace() {}
    void RepartirNotasEnRielesYEliminarColisiones(int cantidadSeccionesRiel);
    void Reset();

    int versformat = VERSION_FORMAT_ACTUAL;
    int idnum = -1;
    std::string songId;
    SongData* song = nullptr;  // catalogue entry, not owned
    std::string strAuthor;
    std::string strName;
    std::string strFileName;
    int cantRielesBase = -1;
    bool nivelCreado = false;
    Reloj::time_point datetime = Reloj::now();
    ListaDeNotas notasLevel;

    // Whether a JSON value is a chart: an object with "notasLevel" as an array of note
    // objects, and every member of the chart and of its notes of the kind it has.
    static bool EsNivel(const platform::Json& j);

private:
    static LevelData DesdeJson(const platform::Json& j, SongData* songOrigen);
};

}  // namespace game
