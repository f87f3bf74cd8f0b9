/*
 * Holds a level's difficulty and resolves its -1 fields against the scoring rules each time a
 * getter is called, so a change of rules takes effect at once. GlobalData must have rules in force
 * before a getter meets a -1.
 */
#include "core/content/DefinicionDificultad.h"

#include "core/content/DefinicionDePuntajesCombosEtc.h"
#include "core/state/GlobalData.h"

namespace game {

const DefinicionDificultad* DefinicionDificultad::DificultadVacia() {
    // Built once, on the first call, and shared by pointer; callers must not delete it.
    static const DefinicionDificultad vacia = [] {
        DefinicionDificultad d;
        d.editable = false;
        return d;
    }();
    return &vacia;
}

int DefinicionDificultad::CantidadDeRieles() const {
    // Only -1 means default: with a base of 4, -1 gives 4 and 6 stays 6, while 0 is returned as it
    // is.
    return cantidadDeRieles == -1 ? GlobalData::PuntosCombosEtc()->cantidadDeRielesBase : cantidadDeRieles;
}

int DefinicionDificultad::VidaMaxima() const {
    return vidaMaxima == -1 ? GlobalData::PuntosCombosEtc()->vidaMaximaBase : vidaMaxima;
}

double DefinicionDificultad::TiempoVistoFuturo() const {
    return tiempoVistoFuturo == -1 ? GlobalData::PuntosCombosEtc()->tiempoFuturoMostradoBase
                                   : static_cast<double>(tiempoVistoFuturo);
}

DefinicionDificultad DefinicionDificultad::FromJson(const platform::Json& j) {
    DefinicionDificultad d;
    d.name = platform::JsonString(j, "name");
    d.cantidadDeRieles = platform::JsonInt(j, "cantidadDeRieles", d.cantidadDeRieles);
    d.vidaMaxima = platform::JsonInt(j, "vidaMaxima", d.vidaMaxima);
    d.tiempoVistoFuturo = platform::JsonGetFloat(j, "tiempoVistoFuturo", d.tiempoVistoFuturo);
    d.dificultadEstrellas = platform::JsonGetFloat(j, "dificultadEstrellas", d.dificultadEstrellas);
    return d;
}

platform::Json DefinicionDificultad::ToJson() const {
    // Writes the raw fields, so a -1 remains a default after reloading.
    return platform::Json{{"name", name},
                          {"cantidadDeRieles", cantidadDeRieles},
                          {"vidaMaxima", vidaMaxima},
                          {"tiempoVistoFuturo", platform::JsonFloat(tiempoVistoFuturo)},
                          {"dificultadEstrellas", platform::JsonFloat(dificultadEstrellas)}};
}

}  // namespace game
