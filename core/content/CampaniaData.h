#pragma once
// The campaign: its levels in list order (the list index is a level's identity
// in the save and on the leaderboards), the difficulties they point into, and
// the order in which they are shown.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/content/DefinicionDificultad.h"
#include "core/content/LevelResult.h"
#include "core/content/Premiodata.h"
#include "core/content/TypeOfObjective.h"
#include "platform/serial/Json.h"

namespace game {

class SongData;
class SongList;

class CampaniaData {
public:
    // Localisation keys of the objectives, by TypeOfObjective.
    static const std::array<std::string, 5> descObjectivos;

    struct IndiceDeNiveles {
        int Position = 0;
        int Index = 0;  // list index + 1 of the level shown at this place
    };

    class NivelDeCampania {
    public:
        const std::string& NombreDeCancion() const;
        // Through the global state: out of range gives the empty difficulty.
        std::shared_ptr<const DefinicionDificultad> Dificultad() const;
        SongData* Song() const { return cancion; }
        TypeOfObjective Objetivo() const { return objetivo; }
        int ObjetivoCantidad() const { return objetivoCantidad; }
        bool HasPremios() const { return hasPremios; }
        const std::array<Premiodata, 3>& Premios() const { return premios; }
        int Indice() const { return indice; }
        // A different index reloads the result stored there.
        void Indice(int value);
        const LevelResult& Resultados() const { return resultados; }
        // The level's own chart, else its song's default chart; null with neither.
        const std::string* NivelJson() const;
        int Estrellas() const { return resultados.CantEstrellas(); }
        bool Completado() const { return resultados.completado; }
        bool EnNube() const { return resultados.enNube; }

        void LimpiarResultados();
        // Makes `resultado` the level's result and stores it at the level's index.
        void GuardarResultados(LevelResult resultado);

        static NivelDeCampania FromJson(const platform::Json& j, const SongList* songs);

        SongData* cancion = nullptr;  // catalogue entry, not owned
        std::optional<std::string> jsonNivel;
        TypeOfObjective objetivo = TypeOfObjective::None;
        int objetivoCantidad = 0;
        int dificultad = -1;
        int indiceEditor = 0;
        bool nuevoNivel = false;
        bool hasPremios = false;
        std::array<Premiodata, 3> premios{};
        // Run-time state, rebuilt from the save after every load.
        int indice = -1;
        bool jugable = false;
        LevelResult resultados;
    };

    int Count() const { return static_cast<int>(nivelesDeCampania.size()); }
    // Null when there are no levels; the index wraps modulo the count (negative
    // counting back from the end) and the level learns its index.
    NivelDeCampania* Item(int i);
    // The list index of the level shown at a display position; the position
    // itself when the display order has no valid entry for it.
    int IndiceEnLista(int posicion) const;
    // The display position of a list index: the inverse of IndiceEnLista.
    int PosicionDeIndice(int indice) const;

    void CargarData();
    void DesbloquearTodo();
    void ResetearTodo();

    // "jsonNivel" names a chart asset or holds the chart inline; songs are
    // resolved in `songs` (the catalogue in force when null).
    static CampaniaData FromJson(const platform::Json& j, const SongList* songs = nullptr);

    std::vector<std::shared_ptr<const DefinicionDificultad>> dificultades;
    std::vector<std::shared_ptr<NivelDeCampania>> nivelesDeCampania;
    std::vector<IndiceDeNiveles> indices;
};

}  // namespace game
